// The dispatchers reach the people pickers by name: each name the forms and the sibling
// modules pass opens its picker (in place of the not-available notice), and the pickers write
// into the sibling's record open under its own alias.
#include "locations/poppaytp.h"
#include "locations/zuvbpop3.h"
#include "locations/zuvlpop.h"
#include "locations/zuvmpop.h"
#include "resources/peoplesite.h"

namespace {

using peoplesite::num;
using peoplesite::text;

struct Dispatch : peoplesite::Site {
  void SetUp() override {
    peoplesite::Site::SetUp();
    for (const lookups::DispatcherDef* d : {&locations::moduleFormsDispatcher(), &locations::sharedDispatcher(),
                                            &locations::payFieldsDispatcher(), &locations::signDispatcher()})
      lookupSet.addDispatcher(*d);
    site.session.setText("cfiemp", "");
    site.session.setText("cfcompany", "");
    site.session.setText("cfeqpp", "");
    site.session.setText("cfmatp", "");
    site.table("paytab", {{{"code", text("REG")}, {"regact", text("R-ACT")}}});
    site.table("rm3head", {{{"recnum", num("4")}}});
    site.table("zuser", {{{"id", text("ANN")}}});
    caller("rm3crew", {{"crew", text("C1")}});  // the crew form's record is the crew listed
    for (const char* t : {"rm3det", "maint2", "moptab", "project"}) caller(t);
    xbase::Cursor& rates = data.open(site.path("dwsfmast"), "dwsfmast");
    rates.setBuffering(xbase::Buffering::OptimisticTable);
    rates.appendBlank();
    callers.push_back("dwsfmast");
  }
};

TEST_F(Dispatch, EachNameOpensItsPickerWhichWritesTheCallersRecord) {
  struct Route {
    const char* dispatcher;
    const char* target;
    const char* picker;  // "" when a notice is shown instead
    const char* name;    // read back after choosing the first row
    const char* value;
    const char* notice = "";
  };
  const Route routes[] = {
      {"zuvlpop", "project.inspector", "getemp", "project.inspector", "AL"},
      {"zuvmpop", "rm3crew.foreman", "getemp", "rm3crew.foreman", "JONES,AL"},
      {"zuvmpop", "maint2.employee", "getemp", "maint2.rate", "18"},
      {"zuvbpop3", "maint2.employee", "getemp", "maint2.employee", "AL"},
      {"zuvmpop", "rm3det.paytype", "getpaytp", "rm3det.regact", "R-ACT"},
      {"zuvlpop", "moptab.paytype", "getpaytp", "moptab.regact", "R-ACT"},
      {"poppaytp", "dwsfmast.crew", "getcrew", "dwsfmast.crew", "C1"},
      {"zuvmpop", "brecnum", "getdwsws", "brecnum", "4"},
      {"zuvmpop", "bbbuser", "getzuser", "bbbuser", "ANN"},
      // The payroll employee master is not in this data location.
      {"poppaytp", "dwsfmast.emp01", "", "dwsfmast.emp01", "0", "Payroll data is not in this folder"},
      {"poppaytp", "dwsfmast.name01", "", "dwsfmast.name01", "", "Payroll data is not in this folder"},
  };
  for (const Route& r : routes) {
    SCOPED_TRACE(std::string(r.dispatcher) + " " + r.target);
    opened.clear();
    site.notifier.clear();
    std::string alias, field;
    if (!lookups::splitField(r.target, alias, field)) site.session.setText(r.target, "");
    lookupSet.runDialog = [&](lookups::PickerDialog& d) {
      opened.push_back(d.objectName().toStdString());
      doubleClick(d, 0);
      return 0;
    };
    lookupSet.dispatch(r.dispatcher, r.target, ctx);
    EXPECT_EQ(opened, *r.picker ? std::vector<std::string>{r.picker} : std::vector<std::string>{});
    EXPECT_EQ(site.notifier.texts(), *r.notice ? std::vector<std::string>{r.notice} : std::vector<std::string>{});
    EXPECT_EQ(get(r.name), r.value);
  }
}

}  // namespace
