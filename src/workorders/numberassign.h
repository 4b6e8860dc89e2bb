// The work order number assigner as the lookup dispatchers run it: zuvlpop's case for
// project.workord (the lookup key in "Project/W.O #:") runs wonumasl in the caller's data session.
#pragma once

#include "lookups/lookups.h"

namespace workorders {

void addNumberAssigners(lookups::Lookups& set);

}  // namespace workorders
