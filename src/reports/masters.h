// The master-file listings of the Reports menu: employee rates (selemp), materials (selmalst),
// equipment (seleqlst) and townships (seltown), each a selection form of the report frame with
// its ranges and choices; the road master report (selrdmast) is in rdmastrep.h.
#pragma once

#include <vector>

#include "reports/reportdef.h"

namespace reports {

ReportDef employeeRates();
ReportDef materialListing();
ReportDef equipmentListing();
ReportDef townshipListing();

}  // namespace reports
