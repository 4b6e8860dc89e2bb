// Three small pickers, each putting one code into the target and copying nothing else:
//
//   getcrew   a crew of rm3crew (view rm3crew2, tag crew; a crew with a blank code lists first
//             and can be chosen)
//   getdwsws  a daily crew worksheet number of rm3head (view dwshead), opening in number order;
//             five sort buttons re-sort in place by number, date, work order and date, road name
//             and date, and project code
//   getzuser  a user id of the response log's zuser, in the order the users were added
// A target holding one of the picker's stems at its place is a range variable and is stored;
// any other is written as a field.
#pragma once

#include "lookups/picker.h"

namespace resources {

lookups::PickerDef crewPicker();       // getcrew
lookups::PickerDef worksheetPicker();  // getdwsws
lookups::PickerDef userPicker();       // getzuser

}  // namespace resources
