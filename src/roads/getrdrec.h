// getrdrec: the next road record number, for the current row of rdmast.
//
// The number comes from the one-row counter rdrec (its recnum holds the next number to hand
// out) through the next-value counter of runtime/counters.h: the counter row is locked (a
// refused lock is tried again for up to two seconds, then the user is told), read from disk,
// advanced and released at once. A number rdmast or rdhist already holds is passed over, so a
// new section never shares a number, nor inherits another section's history; a number that
// does not fit rdmast.recnum (seven digits) is refused with a message. Nothing is handed out
// twice and 0 is never handed out.
//
// The number goes into the current rdmast row as a pending change of its buffer (at once when
// the table is not buffered), and rdmast is left the selected table either way.
#pragma once

#include <string>

#include "runtime/counters.h"
#include "runtime/session.h"
#include "xbase/decimal.h"
#include "xbase/session.h"
#include "xbase/table.h"

namespace roads {

inline constexpr const char* kNoCurrentSection = "There is no current road section to number.";

// True when the current rdmast row of `data` received a number.
bool getrdrec(runtime::Session& s, xbase::DataSession& data, const std::string& title,
              const runtime::LockRetry& retry = {});

}  // namespace roads
