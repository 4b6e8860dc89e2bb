# The layering of the source folders: a folder includes and links only folders of the layers
# beneath it, never one beside it or above it, and every folder has its place here.
# Run as a test: cmake -DSOURCE_DIR=<checkout>/src -P layers.cmake
set(layers
  "xbase"
  "data"
  "runtime"
  "platform"
  "formclasses"
  "lookups"
  "shell upkeep workorders roads locations resources reports"
  "app")

set(rank 0)
foreach(layer IN LISTS layers)
  separate_arguments(folders UNIX_COMMAND "${layer}")
  foreach(folder IN LISTS folders)
    set(rank_${folder} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

set(faults "")
file(GLOB folders LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${folder}")
    continue()
  endif()
  if(NOT DEFINED rank_${folder})
    string(APPEND faults "\n  src/${folder} has no place among the layers")
    continue()
  endif()
  # Includes of another folder: "folder/file.h".
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^#include \"[a-z]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z]+)/.*" "\\1" other "${line}")
      if(other STREQUAL folder)
        continue()
      endif()
      file(RELATIVE_PATH where "${SOURCE_DIR}/.." "${source}")
      if(NOT DEFINED rank_${other})
        string(APPEND faults "\n  ${where} includes ${other}/, which is no folder of the layers")
      elseif(NOT rank_${other} LESS rank_${folder})
        string(APPEND faults "\n  ${where} includes ${other}/, beside or above ${folder}/")
      endif()
    endforeach()
  endforeach()
  # Libraries linked: roadwork_<folder>.
  if(EXISTS "${SOURCE_DIR}/${folder}/CMakeLists.txt")
    file(READ "${SOURCE_DIR}/${folder}/CMakeLists.txt" lists)
    string(REGEX MATCHALL "target_link_libraries\\([^)]*\\)" links "${lists}")
    string(REGEX MATCHALL "roadwork_[a-z]+" linked "${links}")
    foreach(target IN LISTS linked)
      string(REGEX REPLACE "^roadwork_" "" other "${target}")
      if(other STREQUAL folder OR other STREQUAL "site")
        continue()
      endif()
      if(DEFINED rank_${other} AND NOT rank_${other} LESS rank_${folder})
        string(APPEND faults "\n  src/${folder}/CMakeLists.txt links ${target}, beside or above ${folder}/")
      endif()
    endforeach()
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "Folders reach beside or above their layer:${faults}")
endif()
