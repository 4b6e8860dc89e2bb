// The work order status report selection "selworks": the work order number range (F10 opens
// the work order picker getwork), the transaction date range and the four status layouts
// wostatus, wostatcd, wostats and wostats2, to the printer, the preview or a PDF file. Each
// output gathers the status table (wostatus.h) afresh as BEGFILE and deletes it afterwards.
#pragma once

#include "reports/reportdef.h"

namespace reports {

ReportDef workOrderStatusReport();

}  // namespace reports
