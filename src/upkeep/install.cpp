#include "upkeep/install.h"

#include "formclasses/savedfilters.h"
#include "runtime/registry.h"
#include "upkeep/dfilter.h"
#include "upkeep/backup.h"
#include "upkeep/indexdata.h"
#include "upkeep/sysupdate.h"
#include "upkeep/tblexcel.h"

namespace upkeep {

void install(runtime::Registry& registry) {
  using runtime::AfterRun;
  using runtime::FormEnv;
  using runtime::FormShow;
  // The saved browse filters, for the forms and browse screens that keep and restore them.
  auto& filters = registry.part<formclasses::SavedFilters>();
  filters.reapply = [](runtime::Session& s, xbase::DataSession& d, std::string_view alias) { dfilter::reapply(s, d, alias); };
  filters.save = [](runtime::Session& s, xbase::DataSession& d) { dfilter::save(s, d); };
  filters.forget = [](runtime::Session& s, xbase::DataSession& d) { dfilter::forget(s, d); };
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
