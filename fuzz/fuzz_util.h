// Shared by the fuzz targets: a folder of this process's own under $TMPDIR (or /tmp), removed
// at exit, where each input is written as a file for the engine to open.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzutil {

inline const std::string& workDir() {
  static const std::string dir = [] {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/roadwork-fuzz.XXXXXX";
    if (!::mkdtemp(tmpl.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    static std::string removeAtExit;
    removeAtExit = tmpl;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removeAtExit, ec);
    });
    return tmpl;
  }();
  return dir;
}

// Writes the bytes to `name` in the work folder, replacing what an earlier input left there, and
// returns its path. An empty input makes an empty file.
inline std::string writeInput(const std::string& name, const uint8_t* data, size_t size) {
  std::string path = workDir() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::abort();
  }
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}

inline void removeInput(const std::string& name) { ::unlink((workDir() + "/" + name).c_str()); }

// A little-endian unsigned number of n bytes.
inline uint32_t le(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The length of the table at the start of the input, as its header gives it (with its end
// mark), or the whole input when the header claims more.
inline size_t tableSize(const uint8_t* data, size_t size) {
  if (size < 12) return size;
  uint64_t end = uint64_t(le(data + 8, 2)) + uint64_t(le(data + 4, 4)) * le(data + 10, 2);
  if (end >= size) return size;
  if (data[end] == 0x1A) ++end;
  return size_t(end);
}

}  // namespace fuzzutil
