// The header's duplicates: a copy of the current work order under a new estimate number, without
// its estimate lines or with the lines as last saved. Programs over the caller's tables
// (`project` and `wodetail` open in `data`); the caller saves afterwards.
#pragma once

#include <string>

#include "runtime/session.h"
#include "xbase/session.h"

namespace workorders {

// Appends a header holding every field of the current one but its estimate number, numbers it
// with getprec and leaves `project` on it. With `withLines`, the current header's lines as the
// table holds them (changes not yet saved, new lines and deleted lines left out) are appended
// under the new number and `wodetail` is left on the first of them. False when there is no
// current header or no number could be taken; nothing is then left appended.
bool duplicateHeader(runtime::Session& s, xbase::DataSession& data, const std::string& title, bool withLines);

}  // namespace workorders
