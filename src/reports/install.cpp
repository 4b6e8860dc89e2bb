#include "reports/install.h"

#include "reports/codelists.h"
#include "reports/reportform.h"
#include "reports/selfiles.h"
#include "reports/selworko.h"
#include "runtime/registry.h"

namespace reports {

void install(runtime::Registry& registry) {
  // A converted spreadsheet opens in the desktop's spreadsheet program (the application's to
  // find; when there is none the window says so).
  installReportServices(registry, [&registry](const std::string& path) { registry.openFile(path); });
  for (ReportDef& def : codeListings()) addReport(registry, std::move(def));
  addReport(registry, tableListing());
  addReport(registry, workOrderReport());
}

}  // namespace reports
