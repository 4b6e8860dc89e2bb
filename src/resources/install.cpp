#include "resources/install.h"

#include "lookups/lookups.h"
#include "resources/codepickers.h"
#include "runtime/registry.h"

namespace resources {

void install(runtime::Registry& registry) {
  lookups::Lookups& set = registry.part<lookups::Lookups>();
  addCodePickers(set);
}

}  // namespace resources
