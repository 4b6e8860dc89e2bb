#include "upkeep/install.h"

#include "runtime/registry.h"
#include "upkeep/backup.h"
#include "upkeep/indexdata.h"
#include "upkeep/sysupdate.h"
#include "upkeep/tblexcel.h"

namespace upkeep {

void install(runtime::Registry& registry) {
  using runtime::AfterRun;
  using runtime::FormEnv;
  using runtime::FormShow;
  registry.add("zuvlidx", [](runtime::Session& s) { indexDataFiles(s); }, AfterRun::SystemMenuAgain);
  registry.add("updzuvl", [](runtime::Session& s) { updateSystem(s, readKeyPress); }, AfterRun::SystemMenuAgain);
  // No menu bar opens backup and restore; they are run by name.
  registry.addForm("databack", FormShow::Modal, [](const FormEnv& env) { return new DataBackForm(env); });
  registry.addForm("datarest", FormShow::Modal, [](const FormEnv& env) { return new DataRestForm(env); });
  // The written workbook opens in the desktop's program, as the application finds it.
  registry.addForm("tblexcel", FormShow::Modal, [&registry](const FormEnv& env) {
    auto* form = new TblExcelForm(env);
    form->openWorkbook = [&registry](const std::string& path) { registry.openFile(path); };
    return form;
  });
}

}  // namespace upkeep
