// zuvmpop2: the second lookup dispatcher of the maintenance side (F11, typed as F6), in this
// module the sign maintenance form's. It gives the other source of equipment and material
// than the first lookup, the response log for work order numbers, the constituents for a
// worksheet's vendor, and the custom code category and class pickers for the names that
// begin with FCD1, TCD1, FCD2 or TCD2 in any case.
#pragma once

#include "lookups/dispatcher.h"

namespace locations {

// zuvmpop2
const lookups::DispatcherDef& sharedSecondDispatcher();

}  // namespace locations
