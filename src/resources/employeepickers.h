// The employee pickers over the employee rates table dwsfmast.
//
//   getemp    active employees with a code, in code order (tag initial)
//   getemp2o  the same in employee number order (tag emp01)
//   getemp2n  the same in name order (tag name)
// The three are one window in three orders: each one's own sort button re-sorts in place, the
// other two hand the lookup to the sibling of that order, which writes back the same way. They
// read the table under its own alias (the caller's work area of dwsfmast, when it has one, is
// left where it stands: the line editors read the rate from it after the lookup). A chosen
// employee's code goes into the target (the name, for a crew's foreman and a requisition's
// employee name); a range variable is stored, a field written; for the labour lines of this
// module and of the siblings the rates, pay type and accounts follow.
//
//   getempno, getempid, getempn2  every rate record (inactive and codeless ones too) under the
//             alias dwsfmast2, in number, code or name order; the chosen number, code or name is
//             stored into the browse screen's range variable, whatever it is named. No table is
//             written.
#pragma once

#include <vector>

#include "lookups/picker.h"

namespace resources {

lookups::PickerDef employeePicker();        // getemp
lookups::PickerDef employeeNumberPicker();  // getemp2o
lookups::PickerDef employeeNamePicker();    // getemp2n
std::vector<lookups::PickerDef> employeeRangePickers();  // getempno, getempid, getempn2

}  // namespace resources
