#include "locations/install.h"

#include "locations/assigners.h"
#include "locations/zuvlpop.h"
#include "lookups/lookups.h"
#include "runtime/registry.h"

namespace locations {

void install(runtime::Registry& registry) {
  lookups::Lookups& set = registry.part<lookups::Lookups>();
  set.addDispatcher(moduleFormsDispatcher());
  addNumberAssigners(set);
}

}  // namespace locations
