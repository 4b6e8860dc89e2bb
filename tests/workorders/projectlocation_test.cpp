// The location block of the work order form with the lookup key: the road section, location,
// township and surface type pickers fill the work order as it is being edited, the form shows
// what they wrote, and the save keeps it.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "common/pickerfixture.h"
#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "locations/install.h"
#include "locations/pickersite.h"
#include "locations/zuvlpop.h"
#include "lookups/lookups.h"
#include "lookups/pickerdialog.h"
#include "platform/report/output.h"
#include "runtime/text.h"
#include "workorders/projectform.h"
#include "workorders/projectprint.h"

namespace {

using formtest::num;
using formtest::text;

struct ProjectLocation : ::testing::Test {
  formtest::Site site;
  lookups::Lookups lookupSet;
  report::LayoutRegistry layouts;
  std::unique_ptr<workorders::ProjectForm> form;
  std::vector<std::string> pickers;  // the pickers shown, in order

  void SetUp() override {
    lookupSet.addDispatcher(locations::moduleFormsDispatcher());
    locations::addLocationPickers(lookupSet);
    workorders::addWorkOrderLayouts(layouts);
    site.table("rdmast", pickersite::sections());
    site.table("town", {{{"unit", text("T07")}, {"tname", text("CLAY TWP")}}});
    site.table("rdtype", {{{"type", text("GRAVEL")}, {"desc", text("Gravel")}}});
    for (const char* t : {"dwsfmast", "mtable", "raw", "vehicle", "moptab", "wodetail"}) site.table(t);
    site.table("project", {{{"recnum", num("7")}, {"workord", text("W7")}}});
    form = std::make_unique<workorders::ProjectForm>(site.env(), workorders::ProjectMode::Project2, lookupSet, layouts);
    formtest::showActive(form.get());
  }
  void TearDown() override { form.reset(); }

  QLineEdit* edit(const char* name) { return form->findChild<QLineEdit*>(name); }
  std::string field(const char* name) { return runtime::rtrim(form->tables().find("project")->get(name).toText()); }
  // The lookup key in the box; the user double-clicks list row `row` of the picker it opens.
  void lookup(const char* box, int row) {
    lookupSet.runDialog = [this, row](lookups::PickerDialog& d) {
      pickers.push_back(d.objectName().toStdString());
      formtest::showActive(&d);
      EXPECT_EQ(layoutcheck::problems(&d), std::vector<std::string>{}) << pickers.back();
      layoutcheck::shot(pickers.back(), &d);
      pickertest::doubleClick(d, row);
      return 0;
    };
    edit(box)->setFocus();
    QTest::keyClick(edit(box), Qt::Key_F5);
  }
};

TEST_F(ProjectLocation, LookupKeyInTheLocationFieldsFillsTheWorkOrder) {
  QTest::mouseClick(form->buttons()->editButton(), Qt::LeftButton);
  ASSERT_TRUE(form->editing());
  const int64_t roadRow = form->tables().find("rdmast")->recno();

  lookup("loccode", 1);  // by section code: K3, L1, L2
  EXPECT_EQ(field("loccode"), "L1");
  EXPECT_EQ(field("roadname"), "ELM ST");
  EXPECT_EQ(field("route"), "R1");
  EXPECT_EQ(field("twp"), "T01");
  EXPECT_EQ(field("priority"), "8");  // the pavement condition 7.5, in a field of no decimals
  EXPECT_EQ(field("type"), "ASPHALT");
  // The form shows what the picker wrote.
  EXPECT_EQ(edit("roadname")->text().trimmed(), QStringLiteral("ELM ST"));
  EXPECT_EQ(edit("fromloc")->text().trimmed(), QStringLiteral("FIRST ST"));
  EXPECT_EQ(edit("toloc")->text().trimmed(), QStringLiteral("SECOND ST"));
  EXPECT_EQ(edit("beglog")->text().trimmed(), QStringLiteral("1.5000"));
  EXPECT_EQ(edit("endlog")->text().trimmed(), QStringLiteral("2.2500"));
  EXPECT_EQ(edit("sec")->text().trimmed(), QStringLiteral("4"));

  // The township picker over the form's own open township table.
  lookup("twp", 0);
  EXPECT_EQ(field("twp"), "T07");
  // A beginning location keeps the work order's township, and fills the rest from its section.
  lookup("fromloc", 1);  // MAPLE AVE: the section with no township
  EXPECT_EQ(field("fromloc"), "MAPLE AVE");
  EXPECT_EQ(field("loccode"), "L2");
  EXPECT_EQ(field("twp"), "T07");
  EXPECT_EQ(edit("route")->text().trimmed(), QStringLiteral("R2"));
  lookup("type", 0);
  EXPECT_EQ(field("type"), "GRAVEL");
  lookup("roadname", 2);  // by road name: ELM ST, ELM ST, OAK ST
  EXPECT_EQ(field("toloc"), "PINE AVE");
  EXPECT_EQ(field("twp"), "T07");  // the section has none

  EXPECT_EQ(pickers, (std::vector<std::string>{"getrdsec", "gettwp", "getrdblc", "gettype", "getroad"}));
  EXPECT_TRUE(site.notifier.shown.empty()) << ::testing::PrintToString(site.notifier.texts());
  EXPECT_EQ(form->tables().find("rdmast")->recno(), roadRow);  // the form's road table did not move
  EXPECT_TRUE(form->saveForm());
  EXPECT_EQ(runtime::rtrim(site.field("project", 1, "loccode")), "L2");
  EXPECT_EQ(runtime::rtrim(site.field("project", 1, "twp")), "T07");
  EXPECT_EQ(runtime::rtrim(site.field("project", 1, "type")), "GRAVEL");
}

}  // namespace
