// System Update (updzuvl): brings the installation's tables to the layouts a release ships in
// its update folder NEWTAVRI (present only while it holds RUNUPD.FXP), in the catalogue's
// order, after the confirmation key "Y".
//
// For each table of the list whose shipped copy exists:
//   missing live table        the shipped one is copied in (lnumber with one blank row more;
//                              rdrec, when new, numbers the road sections that need a number);
//   migrate                   when its fields differ from the shipped table's (names, types,
//                              widths, decimals), the live rows not marked deleted are saved
//                              in OLDTAVRI under the table's name, the shipped table takes the
//                              live one's place and the saved rows are appended after the
//                              shipped ones, field by field by name; a value the new layout
//                              cannot hold as it was is listed to the user, never changed
//                              silently;
//   copy only when missing    an existing table stays as it is (gpsdeflt too, so a site's GPS
//                              port and speed survive);
//   always replace            the shipped table takes the live one's place.
// A table is replaced only while this program holds it exclusively: one that another user or
// window has open is named to the user and left exactly as it was. The new table is built
// completely beside the live one as a work table and then put in its place, so a failure at any
// point leaves the live table as it was; the work table goes on every way out. A replaced
// table's old index file goes with it (its tags no longer describe the rows); Index Data Files
// builds the new ones.
//
// The closing text "System Update Completed - Please run Index Data Files" is shown only when
// every table could be brought up to date; otherwise the tables left as they were are named.
#pragma once

#include <functional>

#include "runtime/session.h"

namespace upkeep {

inline constexpr const char* kUpdateNotPresent = "System Update Directory Not Present -- Press Any Key";
inline constexpr const char* kUpdateConfirm = "Press Y to Confirm System Update";
inline constexpr const char* kUpdateCompleted = "System Update Completed - Please run Index Data Files";

// The key typed at the confirmation question: its character, 0 for a click or a key without one.
using KeyReader = std::function<int()>;

// updzuvl. `readKey` is asked for one key while the question is shown.
void updateSystem(runtime::Session& session, const KeyReader& readKey);

// The running program's key reader: waits for one key press or mouse click anywhere in the
// program and gives the key's character (0 for a click). Modifier keys alone do not count.
int readKeyPress();

}  // namespace upkeep
