// poppaytp: the lookup dispatcher of the employee rates form and of the work code form. Its
// cases know the payroll and accounting data that may be installed beside this module: the
// payroll employee pickers need the payroll employee file, the work code form's pay type the
// pay type file, and the account fields go through the accounting module's own account file
// when acctloc names its folder.
#pragma once

#include "lookups/dispatcher.h"

namespace locations {

// poppaytp
const lookups::DispatcherDef& payFieldsDispatcher();

}  // namespace locations
