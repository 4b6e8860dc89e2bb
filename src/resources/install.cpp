#include "resources/install.h"

#include "lookups/lookups.h"
#include "resources/accountpickers.h"
#include "resources/equippickers.h"
#include "resources/matpickers.h"
#include "runtime/registry.h"

namespace resources {

void install(runtime::Registry& registry) {
  lookups::Lookups& set = registry.part<lookups::Lookups>();
  // Equipment, vehicles and maintenance codes; cost-table materials; expenditure accounts.
  addEquipmentPickers(set);
  addCostTableMaterialPickers(set);
  addAccountPickers(set);
}

}  // namespace resources
