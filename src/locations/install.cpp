#include "locations/install.h"

#include "locations/zuvlpop.h"
#include "lookups/lookups.h"
#include "runtime/registry.h"

namespace locations {

void install(runtime::Registry& registry) { registry.part<lookups::Lookups>().addDispatcher(moduleFormsDispatcher()); }

}  // namespace locations
