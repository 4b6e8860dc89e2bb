#include "resources/install.h"

#include "lookups/lookups.h"
#include "resources/invpickers.h"
#include "runtime/registry.h"

namespace resources {

void install(runtime::Registry& registry) {
  lookups::Lookups& set = registry.part<lookups::Lookups>();
  // The inventory pickers.
  addInventoryPickers(set);
}

}  // namespace resources
