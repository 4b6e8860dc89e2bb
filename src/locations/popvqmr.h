// popvqmr: the lookup dispatcher of the sibling inventory module's forms (requisitions,
// purchase orders, inventory items and their code tables, vendors, structures). Every case is
// a stem; pickers over a sibling's table first look for it in the data location and, when it is
// missing, say so in that table's own words. No form of this module calls it.
#pragma once

#include "lookups/dispatcher.h"

namespace locations {

// popvqmr
const lookups::DispatcherDef& inventoryDispatcher();

}  // namespace locations
