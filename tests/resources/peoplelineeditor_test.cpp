// The employee picker from the estimate line editor, as the user reaches it: F10 (typed as F5)
// in the employee box goes through the work order forms' dispatcher to getemp, whose choice
// fills the line's code and rate, and the editor's labour total follows. Also the look of the
// employee window.
#include <QLineEdit>

#include "formclasses/layoutcheck.h"
#include "locations/zuvlpop.h"
#include "resources/peoplesite.h"
#include "runtime/dataenv.h"
#include "runtime/order.h"
#include "workorders/wodeta.h"

namespace {

using peoplesite::num;
using peoplesite::text;

struct EmployeeLineEditorLookup : ::testing::Test {
  formtest::Site site;
  lookups::Lookups lookupSet;
  xbase::DataSession data{site.session.settings()};

  void SetUp() override {
    lookupSet.addDispatcher(locations::moduleFormsDispatcher());
    resources::addPeoplePickers(lookupSet);
    site.table("project", {{{"recnum", num("7")}}});
    site.table("wodetail", {{{"recnum", num("7")}, {"emp1", text("AL")}, {"emp1reg", num("2.00")},
                             {"emp1rate", num("18.0000")}, {"eq1hrs", num("1.00")}, {"eq1cost", num("5.0000")}}});
    site.table("dwsfmast", peoplesite::employees());
    for (const char* t : {"moptab", "mtable", "vehicle", "raw"}) site.table(t);
    for (const char* t : {"project", "wodetail", "dwsfmast", "moptab", "mtable", "vehicle", "raw"})
      data.open(site.path(t), t).setBuffering(xbase::Buffering::OptimisticTable);
    runtime::initVars(data);
    ASSERT_TRUE(runtime::setOrder(data.get("wodetail"), "recnum"));
    ASSERT_TRUE(runtime::setOrder(data.get("dwsfmast"), "initial"));
    data.select("wodetail");
    site.session.setLogical("keepedit", false);
  }
};

TEST_F(EmployeeLineEditorLookup, F10OnTheEmployeeFillsCodeAndRateAndTheLabourTotalFollows) {
  workorders::WodetaForm form(site.env(&data), lookupSet);
  formtest::showActive(&form);
  std::string shown;
  lookupSet.runDialog = [&](lookups::PickerDialog& d) {
    shown = d.objectName().toStdString();
    peoplesite::Site::doubleClick(d, 1);  // BOB
    return 0;
  };
  auto* emp = form.findChild<QLineEdit*>("emp1");
  ASSERT_NE(emp, nullptr);
  emp->setFocus();
  QTest::keyClick(emp, Qt::Key_F5);
  EXPECT_EQ(shown, "getemp");
  xbase::Cursor& line = data.get("wodetail");
  EXPECT_EQ(runtime::rtrim(line.get("emp1").str()), "BOB");
  EXPECT_EQ(line.get("emp1rate").asDecimal(), xbase::Decimal(*xbase::Decimal::parse("21.5")));
  EXPECT_EQ(line.get("emp1reg").asDecimal(), xbase::Decimal(2));
  EXPECT_EQ(emp->text().trimmed(), QStringLiteral("BOB"));
  EXPECT_EQ(form.findChild<QLineEdit*>("labor")->text(), QStringLiteral("43.00"));
  EXPECT_EQ(form.findChild<QLineEdit*>("totcost")->text(), QStringLiteral("48.00"));
  // The editor's own rates stay open for the rate it fetches on leaving the box.
  EXPECT_TRUE(data.used("dwsfmast"));
  EXPECT_EQ(data.get("dwsfmast").orderName(), "INITIAL");
  EXPECT_EQ(site.field("wodetail", 1, "emp1"), "AL   ");  // in the buffer until the work order is saved
  EXPECT_TRUE(site.notifier.texts().empty());
}

TEST_F(EmployeeLineEditorLookup, TheEmployeeWindowShowsEveryControlWhole) {
  const lookups::PickerDef* def = lookupSet.picker("getemp");
  ASSERT_NE(def, nullptr);
  xbase::Cursor& view = data.open(site.path("dwsfmast"), "dwsfmast_v");
  runtime::setOrder(view, "initial");
  const lookups::LookupContext ctx{&site.session, &data, nullptr, "Caption"};
  view.setFilter([&](const xbase::Cursor& r) { return def->filter(r, ctx); });
  view.goTop();
  layoutcheck::expectWhole("getemp", [&] { return std::make_unique<lookups::PickerDialog>(*def, view); });
}

}  // namespace
