// The cost-table material pickers: getmat, getmat2 and getmat3 (the active materials by code,
// description and supplier, switching among themselves by their sort buttons) and getmtab
// (every row of the cost table, for the cost table browse's code range).
#pragma once

#include <vector>

#include "lookups/lookups.h"

namespace resources {

std::vector<lookups::PickerDef> costTableMaterialPickers();

void addCostTableMaterialPickers(lookups::Lookups& set);

}  // namespace resources
