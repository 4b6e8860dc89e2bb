// The payroll employee and pay type pickers.
//
//   getemppm  active payroll employees (paymastv, acode not "N") under the alias vpaymast in
//             number order; the chosen number goes into the target
//   getempnm  the same in last-name order; the chosen last name goes into the target
//   getpaytp  the pay types of paytab under the alias paytabx in code order
//
// For the employee rate record in hand (dwsfmast.emp01, dwsfmast.name01) a payroll employee
// also gives the record its name (last name, a comma, first and middle name, cut to the field),
// its number and social security number, and the class, rates, pay type and the pay type's two
// accounts only where the record has none yet (a blank text, a zero rate). The accounts are
// those of the payroll employee's own pay type, looked up in paytab when the choice is made; a
// code paytab lacks gives none. A number another rate record already holds is taken, and the
// user is warned, naming that record.
//
// A pay type fills its accounts into an employee rate or work code record as they stand (blank
// ones included), into a worksheet line only where it has them, with the pay type's own rates
// when it has a regular one; a window line shows the configured bonus cost category title.
#pragma once

#include <vector>

#include "lookups/picker.h"

namespace resources {

lookups::PickerDef payrollNumberPicker();  // getemppm
lookups::PickerDef payrollNamePicker();    // getempnm
lookups::PickerDef payTypePicker();        // getpaytp

// "LAST,FIRST MIDDLE", each part without its trailing blanks, cut to `width` characters.
std::string payrollName(const std::string& last, const std::string& first, const std::string& middle, size_t width);

}  // namespace resources
