#include "reports/install.h"

#include "reports/codelists.h"
#include "reports/masters.h"
#include "reports/rdmastrep.h"
#include "reports/reportform.h"
#include "reports/selfiles.h"
#include "reports/selworko.h"
#include "reports/wostatusform.h"
#include "runtime/registry.h"

namespace reports {

void install(runtime::Registry& registry) {
  // A converted spreadsheet opens in the desktop's spreadsheet program (the application's to
  // find; when there is none the window says so).
  installReportServices(registry, [&registry](const std::string& path) { registry.openFile(path); });
  for (ReportDef& def : codeListings()) addReport(registry, std::move(def));
  addReport(registry, tableListing());
  addReport(registry, workOrderStatusReport());
  for (ReportDef (*make)() : {employeeRates, materialListing, equipmentListing, townshipListing, roadMasterReport})
    addReport(registry, make());
  addReport(registry, workOrderReport());
}

}  // namespace reports
