// The data location rule (setdatapath): every table a form lists in its design opens from
// cfsysdrv + cfi followed by the file name of its designed source, whatever folder the design
// names, once either variable holds more than blanks.
#pragma once

#include <string>

namespace runtime {

class Session;

// The source a designed table path takes: unchanged when cfsysdrv and cfi are both blank,
// else trim(cfsysdrv) + trim(cfi) + the trimmed part after the designed path's last backslash.
// No separator is put between the parts (cfi ends with one).
std::string setDataPath(const std::string& designed, const std::string& cfsysdrv, const std::string& cfi);

// The file a designed table opens from in this session: setDataPath over the session's cfsysdrv
// and cfi, read with '\' or '/' as separators, relative to the current folder, the file name
// matched without regard to case. Throws xbase::error (errc::not_found, naming the path) when
// no such table exists.
std::string tableFile(const runtime::Session& session, const std::string& designed);

}  // namespace runtime
