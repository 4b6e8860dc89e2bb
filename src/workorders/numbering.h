// The two numbers of a work order, handed out to the header current in the caller's `project`:
//
//   getprec   the estimate number project.recnum, the work order's identity, from the
//             next-value counter prrec.recnum. Numbers the project table already holds (a
//             counter restored from an old copy) are passed over.
//   wonumasl  the work order number project.workord, from the last-number counter
//             lnumber.lstwonum by the rule incrlastno; only when the stored number reads above
//             zero (a blank counter hands out nothing, silently, and the field keeps what it has).
//
// Both counters are written at once, outside the form's buffered changes, so a number taken
// stays taken when the work order is reverted. The number goes into the caller's row as a
// pending change (written at once when the table is not buffered) and `project` is left
// selected. A refused lock, a missing counter, a number that would not fit: the user is told
// and nothing changes. Field widths are those of the tables' own headers.
//
// A header, or an estimate line, whose recnum is 0 is never saved: the save asks
// unnumberedRowProblem() first.
#pragma once

#include <string>

#include "runtime/counters.h"
#include "runtime/session.h"
#include "xbase/cursor.h"
#include "xbase/session.h"

namespace workorders {

inline constexpr const char* kNoCurrentHeader = "There is no current work order to number.";
inline constexpr const char* kUnnumberedHeader =
    "This work order has no estimate number and cannot be saved.";
inline constexpr const char* kUnnumberedLine =
    "An estimate line with no estimate number cannot be saved.";

// True when the current header received an estimate number.
bool getprec(runtime::Session& s, xbase::DataSession& data, const std::string& title,
             const runtime::LockRetry& retry = {});

// True when the current header received a work order number (workwo holds it too).
bool wonumasl(runtime::Session& s, xbase::DataSession& data, const std::string& title,
              const runtime::LockRetry& retry = {});

// The check a save makes before it writes: the message to show when a pending row of `c` that is
// not deleted (the current one only under row buffering) has a recnum of 0 or blank; empty when
// every one is numbered. `message` is kUnnumberedHeader or kUnnumberedLine. The pointer is kept.
std::string unnumberedRowProblem(xbase::Cursor& c, const std::string& message);

}  // namespace workorders
