// The lookup dispatchers of the road master browse (poproadr, which also serves the road master
// report selection's bounds) and of the employee rates browse (popempm). Both choose by the
// characters of the name at fixed positions, case-sensitively, the first matching case winning.
#pragma once

#include "lookups/dispatcher.h"

namespace roads {

// poproadr
const lookups::DispatcherDef& roadBrowseDispatcher();
// popempm
const lookups::DispatcherDef& employeeBrowseDispatcher();

}  // namespace roads
