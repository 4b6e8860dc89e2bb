// zuvbpop3: the lookup dispatcher of the sign record form, which edits the sign table as
// sign2: road location, legend and sign attribute pickers, the next user sign number, and the
// sibling tables of sign inspections, sign materials, inventory issues and sign maintenance.
#pragma once

#include "lookups/dispatcher.h"

namespace locations {

// zuvbpop3
const lookups::DispatcherDef& signDispatcher();

}  // namespace locations
