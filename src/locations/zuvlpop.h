// zuvlpop: the lookup dispatcher of this module's own forms (the work order forms and line
// editors, the road-section grid, the work order browse screen, the type and priority forms,
// the work order number change, System Variables and the work order and status selections).
#pragma once

#include "lookups/dispatcher.h"

namespace locations {

// zuvlpop
const lookups::DispatcherDef& moduleFormsDispatcher();

}  // namespace locations
