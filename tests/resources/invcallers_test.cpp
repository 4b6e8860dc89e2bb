// The inventory pickers as their callers reach them: the module dispatcher choosing the material
// source by cfmatp and sending the global change's location bounds to the location picker, the
// estimate line editor pricing a material line from inventory, and System Variables picking the
// default inventory location.
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "common/pickerfixture.h"
#include "formclasses/cursormodel.h"
#include "formclasses/formtest.h"
#include "locations/install.h"
#include "locations/zuvlpop.h"
#include "lookups/lookups.h"
#include "lookups/pickerdialog.h"
#include "lookups/targets.h"
#include "resources/install.h"
#include "resources/invpickers.h"
#include "runtime/dataenv.h"
#include "runtime/order.h"
#include "runtime/registry.h"
#include "runtime/text.h"
#include "shell/install.h"
#include "shell/sysvarl.h"
#include "workorders/wodeta.h"

using formtest::num;
using formtest::text;

namespace {

using pickertest::doubleClick;

// GRAVEL at two yards (in tag order YARD1 first) and an inactive item at YARD2.
std::vector<formtest::Row> items() {
  // Both GRAVEL rows leave acode blank, which counts as active. Their cost and units differ (4 per
  // CY at YARD2, 3.25 per TON at YARD1), so the values that reach a line show which row was
  // chosen.
  return {{{"tagnum", text("GRAVEL")}, {"loc", text("YARD2")}, {"acost", num("4")}, {"units", text("CY")}},
          {{"tagnum", text("GRAVEL")}, {"loc", text("YARD1")}, {"acost", num("3.25")}, {"units", text("TON")}},
          {{"tagnum", text("OLDPIPE")}, {"loc", text("YARD2")}, {"acode", text("N")}}};
}

TEST(InventoryDispatch, TheModuleDispatcherChoosesTheSourceAndSendsLocationBoundsToTheLocationPicker) {
  formtest::Site site;
  site.table("raw", items());
  site.table("rinvloc", {{{"loc", text("YARD1")}}, {{"loc", text("YARD2")}}});
  site.table("wodetail", {{{"recnum", num("1")}}});
  xbase::DataSession& data = site.session.defaultData();
  data.open(site.path("wodetail"), "wodetail").setBuffering(xbase::Buffering::OptimisticTable);
  lookups::Lookups set;
  set.addDispatcher(locations::moduleFormsDispatcher());
  resources::addInventoryPickers(set);
  std::vector<std::string> ran;
  set.addPickerProgram("getmat", [&](const lookups::LookupContext&, const std::string&) { ran.push_back("getmat"); });
  // Row 1 is the second row of whichever list opens: GRAVEL at YARD1 in the item list, YARD2 in
  // the location list.
  set.runDialog = [&](lookups::PickerDialog& d) {
    ran.push_back(d.objectName().toStdString());
    doubleClick(d, 1);
    return 0;
  };
  lookups::LookupContext ctx{&site.session, &data, nullptr, "Caption"};
  // A blank default location lists the items of both yards. With YARD1 or YARD2 here only one
  // GRAVEL row would be left and row 1 would not exist.
  site.session.setText("cfinvloc", std::string(10, ' '));
  for (const char* v : {"bmat1loc", "emat1"}) site.session.setText(v, "");
  struct Case {
    const char* name;
    const char* cfmatp;
    const char* opened;
    const char* readBack;
    const char* expect;
  };
  // The record is shared between cases, so the cost table case has to come before the inventory
  // one, which fills mat1. A blank cfmatp goes to inventory as well, and a location bound opens
  // getinvl even when the cost table is the source.
  const Case cases[] = {
      {"wodetail.mat1", "Cost Table File", "getmat", "wodetail.mat1", ""},
      {"wodetail.mat1", "Inventory Master", "getmatgp", "wodetail.mat1loc", "YARD1"},
      {"emat1", "", "getmatgp", "emat1", "GRAVEL"},
      {"bmat1loc", "Cost Table File", "getinvl", "bmat1loc", "YARD2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ran.clear();
    site.session.setText("cfmatp", c.cfmatp);
    set.dispatch("zuvlpop", c.name, ctx);
    EXPECT_EQ(ran, std::vector<std::string>{c.opened});
    // The result of readTarget is dereferenced directly, so each readBack must name a field or
    // variable that exists.
    EXPECT_EQ(runtime::rtrim(lookups::readTarget(ctx, c.readBack)->str()), c.expect);
  }
}

TEST(InventoryDispatch, TheLineEditorPricesAMaterialLineFromTheChosenItem) {
  formtest::Site site;
  site.table("project", {{{"recnum", num("7")}}});
  // The starting cost of 1 differs from both yards' costs, so a line that was not priced again
  // would show up in the checks below.
  site.table("wodetail", {{{"recnum", num("7")}, {"mat1qty", num("4.000")}, {"mat1cost", num("1.0000")}}});
  site.table("mtable", {{{"cdtype", text("M")}, {"cd", text("SALT")}, {"unit", num("2.5000")}}});
  site.table("raw", items());
  for (const char* t : {"dwsfmast", "vehicle", "moptab"}) site.table(t);
  xbase::DataSession data{site.session.settings()};
  for (const char* t : {"project", "wodetail", "dwsfmast", "mtable", "vehicle", "raw", "moptab"})
    data.open(site.path(t), t);
  runtime::initVars(data);
  ASSERT_TRUE(runtime::setOrder(data.get("wodetail"), "recnum"));
  data.select("wodetail");
  site.session.setText("cfmatp", "Inventory Master");
  // With YARD2 as the default, the list comes down to one row: GRAVEL at YARD1 is filtered out by
  // location and OLDPIPE by its inactive flag.
  site.session.setText("cfinvloc", "YARD2     ");
  lookups::Lookups set;
  set.addDispatcher(locations::moduleFormsDispatcher());
  resources::addInventoryPickers(set);
  std::vector<std::string> listed;
  set.runDialog = [&](lookups::PickerDialog& d) {
    for (int r = 0; r < d.model().rowCount(); ++r)
      listed.push_back(runtime::rtrim(d.model().data(d.model().index(r, 1)).toString().toStdString()));
    doubleClick(d, 0);
    return 0;
  };
  // Declared after the data session and the lookups it is given, the form is destroyed before
  // them.
  workorders::WodetaForm form(site.env(&data), set);
  formtest::showActive(&form);
  auto* mat = form.findChild<QLineEdit*>("mat1");
  mat->setFocus();
  QTest::keyClick(mat, Qt::Key_F5);
  EXPECT_EQ(listed, std::vector<std::string>{"YARD2"});  // the default location's active item
  EXPECT_EQ(mat->text().trimmed(), QStringLiteral("GRAVEL"));
  QTest::keyClick(mat, Qt::Key_Tab);  // leaving the field prices it at the chosen location
  xbase::Cursor& line = data.get("wodetail");
  EXPECT_EQ(runtime::rtrim(line.get("mat1loc").str()), "YARD2");
  EXPECT_EQ(line.get("mat1cost").asDecimal(), xbase::Decimal(4));
  EXPECT_EQ(runtime::rtrim(line.get("unittype").str()), "CY");
  // Quantity 4.000 times the YARD2 cost of 4 gives 16.00; the YARD1 cost would give 13.00 and the
  // old cost 4.00.
  EXPECT_EQ(form.findChild<QLineEdit*>("mattotal")->text(), QStringLiteral("16.00"));
  EXPECT_TRUE(site.notifier.messages().empty()) << ::testing::PrintToString(site.notifier.texts());
}

TEST(InventoryDispatch, SystemVariablesPicksTheDefaultInventoryLocation) {
  formtest::Site site;
  site.table("lnumber", {{}});
  site.table("rinvloc", {{{"loc", text("YARD1")}}, {{"loc", text("YARD2")}}});
  site.session.setText("cfinvloc", "YARD1     ");
  runtime::Registry& registry = site.session.registry();
  shell::install(registry);
  locations::install(registry);
  resources::install(registry);
  std::vector<std::string> opened;
  // The hook is set on the registry's own Lookups, the one the form's lookup key reaches, so it
  // must be in place before the key is pressed.
  registry.part<lookups::Lookups>().runDialog = [&](lookups::PickerDialog& d) {
    opened.push_back(d.objectName().toStdString());
    doubleClick(d, 1);
    return 0;
  };
  shell::SysVarsForm form(site.session, registry);
  formtest::showActive(&form);
  auto* loc = form.findChild<QLineEdit*>("cfinvloc");
  ASSERT_NE(loc, nullptr);
  loc->setFocus();
  QTest::keyClick(loc, Qt::Key_F5);
  EXPECT_EQ(opened, std::vector<std::string>{"getinvl"});
  EXPECT_EQ(loc->text(), QStringLiteral("YARD2"));
  // The box shows the bare code, while the session variable keeps its width of ten: five letters
  // and five spaces.
  EXPECT_EQ(site.session.text("cfinvloc"), "YARD2     ");
}

}  // namespace
