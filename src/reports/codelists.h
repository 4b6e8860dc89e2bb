// The six code-table listings of the Reports menu (work order types, priorities, work codes,
// crews, road classes, road surface types): each lists every row of one table in one index
// order through the report selection frame, with no selections and no lookups. install() adds
// them to the registry under their launchers' names.
#pragma once

#include <vector>

#include "reports/reportdef.h"

namespace reports {

// The six, in the order of the Reports menu.
std::vector<ReportDef> codeListings();

}  // namespace reports
