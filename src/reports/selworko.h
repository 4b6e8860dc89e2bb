// selworko: the work order report selection. Twenty-two From/To ranges on two pages ("Work
// Order Values", "Work Location Values"), the report type, sort, subtotal and township lists,
// and the sixteen layouts of the nine report types (the two work order reports share the work
// order form's own print layouts). No spreadsheet output.
#pragma once

#include <vector>

#include "reports/reportdef.h"

namespace reports {

ReportDef workOrderReport();
// The fourteen layouts of this report beside the shared `project` and `projectp`.
std::vector<report::Layout> workOrderReportLayouts();

}  // namespace reports
