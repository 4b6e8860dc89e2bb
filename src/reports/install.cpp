#include "reports/install.h"

#include <QDesktopServices>
#include <QUrl>

#include "reports/codelists.h"
#include "reports/reportform.h"
#include "reports/selfiles.h"
#include "runtime/registry.h"

namespace reports {

void install(runtime::Registry& registry) {
  // A converted spreadsheet opens in the desktop's spreadsheet program.
  installReportServices(registry, [](const std::string& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
  });
  for (ReportDef& def : codeListings()) addReport(registry, std::move(def));
  addReport(registry, tableListing());
}

}  // namespace reports
