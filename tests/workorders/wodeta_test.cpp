// The estimate line editor offscreen over the work order form's tables: the rate fetched on
// leaving each code field, the four warnings, the totals on show, and what its two buttons
// hand back. Also the look of both line dialogs.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "common/pickerfixture.h"
#include "formclasses/cursormodel.h"
#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "locations/zuvlpop.h"
#include "lookups/lookups.h"
#include "lookups/pickerdialog.h"
#include "platform/report/layout.h"
#include "resources/equippickers.h"
#include "runtime/dataenv.h"
#include "runtime/order.h"
#include "runtime/text.h"
#include "workorders/projectform.h"
#include "workorders/projectprint.h"
#include "workorders/wodeta.h"
#include "workorders/wodetc.h"

using formtest::num;
using formtest::text;
using xbase::Decimal;

namespace {

struct LineEditorTest : ::testing::Test {
  formtest::Site site;
  lookups::Lookups lookupSet;
  xbase::DataSession data{site.session.settings()};
  std::unique_ptr<workorders::WodetaForm> form;

  void SetUp() override {
    lookupSet.addDispatcher(locations::moduleFormsDispatcher());
    site.table("project", {{{"recnum", num("7")}}});
    site.table("wodetail", {{{"recnum", num("7")}, {"emp1reg", num("2.00")}, {"emp1rate", num("9.9900")},
                             {"eq1hrs", num("3.00")}, {"mat1qty", num("4.000")}, {"mat1cost", num("1.0000")}}});
    site.table("dwsfmast", {{{"initial01", text("BOB")}, {"rate01", num("21.5000")}}});
    site.table("mtable", {{{"cdtype", text("E")}, {"cd", text("TRUCK1")}, {"unit", num("40.0000")}},
                          {{"cdtype", text("M")}, {"cd", text("SALT")}, {"unit", num("2.5000")}, {"unittype", text("BAG")}}});
    site.table("vehicle", {{{"inv_no", text("TRUCK1")}, {"rental", num("30.0000")}},
                           {{"inv_no", text("V9")}, {"rental", num("12.0000")}}});
    // The item's rows in tag order: YARD1 before YARD2, though written the other way.
    site.table("raw", {{{"tagnum", text("GRAVEL")}, {"loc", text("YARD2")}, {"acost", num("4.000")}, {"units", text("CY")}},
                       {{"tagnum", text("GRAVEL")}, {"loc", text("YARD1")}, {"acost", num("3.250")}, {"units", text("TON")}}});
    site.table("moptab", {{{"opno", text("R")}, {"opcode", num("12.5")}, {"opdesc", text("PATCHING")}}});
    for (const char* t : {"project", "wodetail", "dwsfmast", "mtable", "vehicle", "raw", "moptab"})
      data.open(site.path(t), t);
    runtime::initVars(data);
    ASSERT_TRUE(runtime::setOrder(data.get("wodetail"), "recnum"));
    data.select("wodetail");
    site.session.setLogical("keepedit", false);
    form = std::make_unique<workorders::WodetaForm>(site.env(&data), lookupSet);
    formtest::showActive(form.get());
  }
  void TearDown() override { form.reset(); }

  QLineEdit* edit(const char* name) { return form->findChild<QLineEdit*>(name); }
  xbase::Cursor& line() { return data.get("wodetail"); }
  std::string value(const char* field) { return runtime::rtrim(line().get(field).toText()); }
  // Types into the box and leaves it with Tab.
  void type(const char* name, const QString& what) {
    QLineEdit* e = edit(name);
    e->setFocus();
    e->selectAll();
    if (what.isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, what);
    QTest::keyClick(e, Qt::Key_Tab);
  }
  std::vector<std::string> warnings() {
    std::vector<std::string> out;
    for (const auto& m : site.notifier.messages())
      if (m.title == "W A R N I N G") out.push_back(m.text);
    return out;
  }
};

TEST_F(LineEditorTest, LeavingACodeFieldFetchesItsRateAndTheTotalsFollow) {
  EXPECT_EQ(form->windowTitle(), QStringLiteral("WODETAIL"));
  EXPECT_EQ(form->Label1->text(), QStringLiteral("Edit Estimate Detail"));
  EXPECT_EQ(edit("labor")->text(), QStringLiteral("19.98"));
  EXPECT_EQ(edit("totcost")->text(), QStringLiteral("23.98"));

  type("emp1", QStringLiteral("BOB"));
  EXPECT_EQ(value("emp1rate"), "21.5");
  EXPECT_EQ(edit("emp1rate")->text().trimmed(), QStringLiteral("21.5000"));
  EXPECT_EQ(edit("labor")->text(), QStringLiteral("43.00"));

  // A rate typed by hand is fetched again when the employee field is left, even unchanged.
  type("emp1rate", QStringLiteral("1"));
  EXPECT_EQ(edit("labor")->text(), QStringLiteral("2.00"));
  type("emp1", QStringLiteral("BOB"));
  EXPECT_EQ(value("emp1rate"), "21.5");

  // The cost table comes before the vehicle of the same number; a vehicle alone gives its rental.
  type("eq1", QStringLiteral("TRUCK1"));
  EXPECT_EQ(value("eq1cost"), "40");
  EXPECT_EQ(edit("eqtotal")->text(), QStringLiteral("120.00"));
  type("eq1", QStringLiteral("V9"));
  EXPECT_EQ(value("eq1cost"), "12");

  // A cost-table material sets cost and unit and leaves the location as typed.
  type("mat1loc", QStringLiteral("shed"));
  type("mat1", QStringLiteral("SALT"));
  EXPECT_EQ(value("mat1cost"), "2.5");
  EXPECT_EQ(value("unittype"), "BAG");
  EXPECT_EQ(value("mat1loc"), "SHED");
  EXPECT_EQ(edit("mattotal")->text(), QStringLiteral("10.00"));
  // An inventory item on a line without location takes its first row's location, cost and unit.
  type("mat1loc", QString());
  type("mat1", QStringLiteral("GRAVEL"));
  EXPECT_EQ(value("mat1loc"), "YARD1");
  EXPECT_EQ(value("mat1cost"), "3.25");
  EXPECT_EQ(value("unittype"), "TON");
  EXPECT_EQ(edit("totcost")->text(), QStringLiteral("92.00"));  // 43 + 36 + 13

  type("opno", QStringLiteral("R"));  // R with work code 0: not a pair of the table
  type("workcode", QStringLiteral("12.5"));
  EXPECT_EQ(edit("opdesc")->text(), QStringLiteral("PATCHING"));
  EXPECT_EQ(warnings(), std::vector<std::string>{"Work Code Not Found in Work Code Table File"});
}

// F10 on the equipment opens the cost table's equipment or the vehicle master by cfeqpp; the
// chosen row's rate is the line's and the equipment total follows.
TEST_F(LineEditorTest, EquipmentPickedFromTheCostTableOrTheVehicleMasterIsPriced) {
  resources::addEquipmentPickers(lookupSet);
  struct Way {
    const char* cfeqpp;
    const char* picker;
    int row;
    const char* code;
    const char* cost;
    QString total;
  };
  for (const Way& w : {Way{"Cost Table File", "geteqp", 0, "TRUCK1", "40", QStringLiteral("120.00")},
                       Way{"Vehicle Master File", "getveh", 1, "V9", "12", QStringLiteral("36.00")}}) {
    site.session.setText("cfeqpp", w.cfeqpp);
    std::vector<std::string> shown;
    lookupSet.runDialog = [&](lookups::PickerDialog& d) {
      shown.push_back(d.objectName().toStdString());
      pickertest::doubleClick(d, w.row);
      return 0;
    };
    edit("eq1")->setFocus();
    QTest::keyClick(edit("eq1"), Qt::Key_F5);  // the key F10 types
    QTest::keyClick(edit("eq1"), Qt::Key_Tab);
    EXPECT_EQ(shown, std::vector<std::string>{w.picker}) << w.cfeqpp;
    EXPECT_EQ(value("eq1"), w.code);
    EXPECT_EQ(value("eq1cost"), w.cost);
    EXPECT_EQ(edit("eqtotal")->text(), w.total);
  }
  EXPECT_EQ(warnings(), std::vector<std::string>{});
}

TEST_F(LineEditorTest, CodesFoundNowhereWarnAndKeepTheRates) {
  type("emp1", QStringLiteral("ZED"));
  type("eq1", QStringLiteral("NOPE"));
  type("mat1", QStringLiteral("NOPE"));
  type("opno", QStringLiteral("Q"));
  EXPECT_EQ(warnings(), (std::vector<std::string>{"Employee Not Found in Employee File",
                                                  "Equipment Not Found in Cost Table or Vehicle Master File",
                                                  "Material Not Found in Cost Table or VQM Master File",
                                                  "Work Code Not Found in Work Code Table File"}));
  EXPECT_EQ(value("emp1rate"), "9.99");
  EXPECT_EQ(value("mat1cost"), "1");
  EXPECT_EQ(value("emp1"), "ZED");  // the typed code stays
}

TEST_F(LineEditorTest, SaveHandsTheLineBackPendingAndRevertDiscardsIt) {
  type("emp1", QStringLiteral("BOB"));
  QTest::mouseClick(form->button("save"), Qt::LeftButton);
  EXPECT_TRUE(site.session.logical("keepedit"));
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(line().hasPending());  // the work order form's save commits it with the header
  EXPECT_EQ(site.field("wodetail", 1, "emp1rate"), "9.99");

  site.session.setLogical("keepedit", false);
  form = std::make_unique<workorders::WodetaForm>(site.env(&data), lookupSet);
  formtest::showActive(form.get());
  type("emp1reg", QStringLiteral("5"));
  QTest::mouseClick(form->button("revert"), Qt::LeftButton);
  EXPECT_FALSE(site.session.logical("keepedit"));
  EXPECT_FALSE(line().hasPending());
  EXPECT_EQ(value("emp1reg"), "2");
}

// The global change as the work order form's header popup opens it: over the form's own tables,
// its From and To boxes bound to the range variables the form made.
TEST_F(LineEditorTest, TheHeaderPopupOpensTheGlobalChangeOverTheFormsTablesAndItsButtonMakesTheChange) {
  form.reset();
  data.closeAll();
  site.table("rdmast");
  site.table("town");
  site.session.registry().addForm("wodetc", runtime::FormShow::Modal, [this](const runtime::FormEnv& env) {
    return new workorders::WodetcForm(env, lookupSet);
  });
  report::LayoutRegistry layouts;
  workorders::addWorkOrderLayouts(layouts);
  workorders::ProjectForm project(site.env(), workorders::ProjectMode::Project2, lookupSet, layouts);
  formtest::showActive(&project);
  std::string wo, shownOnF5;
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<workorders::WodetcForm*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    wo = dialog->findChild<QLineEdit*>("recnum")->text().trimmed().toStdString();
    // The location bounds reach the location picker (here without its table).
    QLineEdit* loc = dialog->findChild<QLineEdit*>("bmat1loc");
    loc->setFocus();
    QTest::keyClick(loc, Qt::Key_F5);
    shownOnF5 = site.notifier.texts().empty() ? "" : site.notifier.texts().back();
    QLineEdit* to = dialog->findChild<QLineEdit*>("eemp1");
    to->setFocus();
    QTest::keyClicks(to, QStringLiteral("BOB"));
    QTest::mouseClick(dialog->button("change"), Qt::LeftButton);
  });
  project.gridpop1(3);
  EXPECT_EQ(wo, "7");
  EXPECT_EQ(shownOnF5, "Inventory Locations File not found");
  EXPECT_EQ(runtime::rtrim(site.field("wodetail", 1, "emp1")), "BOB");
  EXPECT_EQ(site.field("wodetail", 1, "emp1rate"), "21.5");
  EXPECT_EQ(site.notifier.texts().back(), "Global change made: 1 estimate line changed, 0 in use by another user.");
  EXPECT_TRUE(site.session.logical("keepedit"));
  EXPECT_FALSE(site.session.vars().has("eemp1"));  // the range variables are released
  // The header's labour total is re-summed and left to the work order form's Save.
  EXPECT_EQ(project.tables().get("project").get("allemptot").asDecimal(), Decimal(43));
  EXPECT_EQ(site.field("project", 1, "allemptot"), "");
}

TEST_F(LineEditorTest, BothDialogsShowEveryControlWhole) {
  layoutcheck::expectWhole("wodeta", [this] { return std::make_unique<workorders::WodetaForm>(site.env(&data), lookupSet); });
  data.select("project");
  for (const char* v : workorders::kRangeVariables) site.session.setText(v, "");
  layoutcheck::expectWhole("wodetc", [this] { return std::make_unique<workorders::WodetcForm>(site.env(&data), lookupSet); });
}

}  // namespace
