// The road master report (selrdmast): road sections of rdmast inside eleven From/To ranges,
// in one of six orders, each related to its township, under one of nine report types (twelve
// layouts: three types take a second layout under the order "Township").
#pragma once

#include <string>

#include "reports/reportdef.h"

namespace reports {

ReportDef roadMasterReport();

// The layout of a report type under an order ("Road Inspection Report", "Township": "Rdmastit").
std::string roadMasterLayout(const std::string& type, const std::string& order);

}  // namespace reports
