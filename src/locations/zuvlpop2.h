// zuvlpop2: the second lookup dispatcher of the two work order forms (F11, typed as F6). Only
// the work order number has a case: the response log picker, when the response log is there.
#pragma once

#include "lookups/dispatcher.h"

namespace locations {

// zuvlpop2
const lookups::DispatcherDef& workOrderSecondDispatcher();

}  // namespace locations
