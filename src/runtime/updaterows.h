// UpdateRows, the save routine of the record button set: commits the pending changes of every
// buffered table of a data session.
//
// It locks and compares before it writes anything:
//   1. Every pending row of every buffered table that has one (changed, new or deleted) is
//      locked, one try each. A row another user holds: "Failed to update table: Record in use
//      by another user"; every lock is released, nothing is written, and every change stays
//      pending, so the user can save again or revert.
//   2. Table by table, each locked row's values as read are compared with the values on disk,
//      field by field (embedded objects excepted; new rows have nothing to compare). At the
//      first difference in a table the user is asked, once for that table, whether to
//      overwrite the other user's changes: Yes writes all of the table's pending rows over
//      them; No discards the table's pending changes without a message.
//   3. Every remaining table is prepared for its commit (values checked against their fields,
//      candidate keys against the index); a refusal shows "Failed to update table: " with the
//      message of its kind, and again nothing is written and everything stays pending.
//   4. Only then are the tables written, one after another, and the locks released.
// So tables are saved together or not at all, a deleted row is compared like any other, and
// what the user typed is lost only when the user answers No.
//
// `units` names tables that belong together (a work order's header and its lines): when the user
// answers No for one of them, the others of its unit are not written either this time; their
// changes stay pending, so one is never saved without the other.
//
// `only`, when not empty, names the tables this save is for (a modal form that shares its
// caller's tables commits its own and leaves the caller's pending for the caller to save).
#pragma once

#include <string>
#include <vector>

#include "xbase/cursor.h"
#include "xbase/session.h"

namespace runtime {

class Notifier;

inline constexpr const char* kRecordInUse = "Record in use by another user";
inline constexpr const char* kOverwriteQuestion =
    "Data has been changed by another user. Overwrite changes with your edits?";
inline constexpr const char* kFailedToUpdate = "Failed to update table: ";

// The message a commit failure of this kind shows after "Failed to update table: "; empty for
// a row changed by another user since it was read.
std::string commitFailureMessage(const xbase::CommitFailure& f);

// True when every table that had something to commit was committed (or none had anything);
// false when a table failed or its changes were discarded at the user's No. The selected work
// area is the same afterwards.
using SaveUnits = std::vector<std::vector<std::string>>;
bool updateRows(xbase::DataSession& data, runtime::Notifier& notifier, const std::string& title,
                const SaveUnits& units = {}, const std::vector<std::string>& only = {});

}  // namespace runtime
