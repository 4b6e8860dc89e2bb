/*
 * Fills the registry's lookup set with the pickers and item editors of this module. The people
 * pickers are gathered into one list and moved in here; the other groups add themselves through
 * their own functions.
 */
#include "resources/install.h"

#include "lookups/lookups.h"
#include "resources/accountpickers.h"
#include "resources/codepickers.h"
#include "resources/crewpickers.h"
#include "resources/employeepickers.h"
#include "resources/equippickers.h"
#include "resources/invpickers.h"
#include "resources/matpickers.h"
#include "resources/payrollpickers.h"
#include "resources/raweditor.h"
#include "resources/reqpickers.h"
#include "resources/vendorpickers.h"
#include "runtime/registry.h"

namespace resources {

void addPeoplePickers(lookups::Lookups& lookups) {
  std::vector<lookups::PickerDef> defs = {employeePicker(),      employeeNumberPicker(), employeeNamePicker(),
                                          payrollNumberPicker(), payrollNamePicker(),    payTypePicker(),
                                          crewPicker(),          worksheetPicker(),      userPicker()};
  for (lookups::PickerDef& p : employeeRangePickers()) defs.push_back(std::move(p));
  for (lookups::PickerDef& p : defs) lookups.addPicker(std::move(p));
}

void install(runtime::Registry& registry) {
  // Some registered handlers keep the address of this set, so it must stay in place for as long as
  // they can be called.
  lookups::Lookups& set = registry.part<lookups::Lookups>();
  addPeoplePickers(set);
  addCodePickers(set);
  // These may precede the editors because their buttons ask for the editor form when pressed, not
  // now.
  addInventoryPickers(set);
  // Equipment, vehicles and maintenance codes; cost-table materials; expenditure accounts.
  addEquipmentPickers(set);
  addCostTableMaterialPickers(set);
  addAccountPickers(set);
  // The inventory item editors the material pickers open.
  addRawEditors(set);
  addRequisitionPickers(set);
  addVendorPickers(set);
}

}  // namespace resources
