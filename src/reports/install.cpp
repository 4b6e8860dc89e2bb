#include "reports/install.h"

#include <QDesktopServices>
#include <QUrl>

#include "reports/codelists.h"
#include "reports/selfiles.h"
#include "runtime/registry.h"

namespace reports {

void install(runtime::Registry& registry) {
  // A converted spreadsheet opens in the desktop's spreadsheet program.
  installReportServices(registry, [](const std::string& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
  });
  registerListingLayouts(registry);
  for (const ListingDef& def : codeListings())
    registry.addForm(def.launcher, runtime::FormShow::Modal,
                     [def](const runtime::FormEnv& env) { return new ListingForm(env, def); });
  registerTableListingLayouts(registry);
  registry.addForm("selfiles", runtime::FormShow::Modal, [](const runtime::FormEnv& env) { return new SelFilesForm(env); });
}

}  // namespace reports
