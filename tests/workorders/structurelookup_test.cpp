// The structure fields of the work order form with the lookup key: a culvert, a bridge and a
// guardrail picked into the work order being edited fill its location and length, the form
// shows them, and the save keeps them; without the structure tables the key says which is
// missing and the work order keeps what was typed.
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <filesystem>

#include "common/pickerfixture.h"
#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "locations/install.h"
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

// Holds one work order form over prepared tables. The checks look at three places: edit() reads
// what a box shows, field() the form's own project cursor, and site.field() the stored row after a
// save. The form is built from references into site, lookupSet and layouts, so TearDown destroys
// it while those still exist.
struct StructureLookup : ::testing::Test {
  formtest::Site site;
  lookups::Lookups lookupSet;
  report::LayoutRegistry layouts;
  std::unique_ptr<workorders::ProjectForm> form;
  std::vector<std::string> pickers;  // the pickers shown, in order

  void SetUp() override {
    lookupSet.addDispatcher(locations::moduleFormsDispatcher());
    locations::addLocationPickers(lookupSet);
    workorders::addWorkOrderLayouts(layouts);
    for (const char* t : {"rdmast", "town", "dwsfmast", "mtable", "raw", "vehicle", "moptab", "wodetail"})
      site.table(t);
    // Both culverts and bridges live in this table, told apart by typestr. The bridge row has no
    // route_no, log_point, loccode or unit, which lets the test see what a pick does with a blank
    // source field.
    site.table("culvert",
               {{{"culv_no", text("C-9")}, {"typestr", text("CULVERT")}, {"route_no", text("R4")},
                 {"road_name", text("MILL RD")}, {"log_point", num("0.75")}, {"loccode", text("L9")},
                 {"unit", text("T09")}, {"length", num("36")}, {"diameter_n", num("18")}},
                {{"culv_no", text("B-2")}, {"typestr", text("BRIDGE")}, {"road_name", text("RIVER RD")},
                 {"length", num("80")}}});
    // The begin lies after the end on purpose: 200 - 500 gives a length of -300, so the sign of
    // the result is tested too.
    site.table("guard", {{{"guard_no", text("G-7")}, {"route_no", text("R5")}, {"begfeet", num("500")},
                          {"endfeet", num("200")}}});
    // The route starts as OLD so that a pick which fails to replace it shows up.
    site.table("project", {{{"recnum", num("7")}, {"workord", text("W7")}, {"route", text("OLD")}}});
    form = std::make_unique<workorders::ProjectForm>(site.env(), workorders::ProjectMode::Project2, lookupSet, layouts);
    formtest::showActive(form.get());
  }
  void TearDown() override { form.reset(); }

  QLineEdit* edit(const char* name) { return form->findChild<QLineEdit*>(name); }
  // Reads through the form's data session, so an edit shows here before it is saved. Trailing
  // blanks of the fixed-width field are cut so that plain literals compare equal.
  std::string field(const char* name) { return runtime::rtrim(form->tables().find("project")->get(name).toText()); }
  // The lookup key in the box; the user double-clicks the first row of the picker it opens.
  void lookup(const char* box) {
    // Runs in place of the dialog's own loop, which would wait for a user. The name is noted
    // first, so pickers stays empty when the key opens no picker. The handler must be set before
    // F5 is sent.
    lookupSet.runDialog = [this](lookups::PickerDialog& d) {
      pickers.push_back(d.objectName().toStdString());
      formtest::showActive(&d);
      layoutcheck::shot(pickers.back(), &d);
      pickertest::doubleClick(d, 0);
      return 0;
    };
    edit(box)->setFocus();
    QTest::keyClick(edit(box), Qt::Key_F5);
  }
};

TEST_F(StructureLookup, CulvertBridgeAndGuardrailFillTheWorkOrder) {
  // The picks write into the work order, so it has to be in edit mode first; the assertion stops
  // the test if it is not.
  QTest::mouseClick(form->buttons()->editButton(), Qt::LeftButton);
  ASSERT_TRUE(form->editing());
  lookup("culv_no");
  EXPECT_EQ(field("culv_no"), "C-9");
  EXPECT_EQ(field("roadname"), "MILL RD");
  EXPECT_EQ(field("twp"), "T09");
  EXPECT_EQ(edit("culv_no")->text().trimmed(), QStringLiteral("C-9"));
  EXPECT_EQ(edit("route")->text().trimmed(), QStringLiteral("R4"));
  // The width comes from the culvert's diameter_n of 18, shown with two decimals.
  EXPECT_EQ(edit("width")->text().trimmed(), QStringLiteral("18.00"));
  // Row 0 is now B-2, although C-9 is the first row of the same table: the two keys offer
  // different rows.
  lookup("bridge");
  EXPECT_EQ(field("bridge"), "B-2");
  EXPECT_EQ(field("roadname"), "RIVER RD");
  EXPECT_EQ(field("route"), "R4");  // the bridge has none
  // Replaces the 36 that the culvert carried.
  EXPECT_EQ(field("length"), "80");
  lookup("guard_no");
  EXPECT_EQ(field("guard_no"), "G-7");
  // The guardrail has no length field of its own; the value is endfeet less begfeet, and the sign
  // is kept.
  EXPECT_EQ(edit("length")->text().trimmed(), QStringLiteral("-300.00"));
  EXPECT_EQ(pickers, (std::vector<std::string>{"getculv", "getbrdg", "getguard"}));
  EXPECT_TRUE(site.notifier.shown.empty()) << ::testing::PrintToString(site.notifier.texts());
  EXPECT_TRUE(form->saveForm());
  // The three numbers stand side by side: a later pick leaves the earlier structure's number
  // alone, while route and length hold what the last pick gave, R5 over R4 and -300 over 80.
  EXPECT_EQ(runtime::rtrim(site.field("project", 1, "culv_no")), "C-9");
  EXPECT_EQ(runtime::rtrim(site.field("project", 1, "bridge")), "B-2");
  EXPECT_EQ(runtime::rtrim(site.field("project", 1, "route")), "R5");
  EXPECT_EQ(runtime::rtrim(site.field("project", 1, "length")), "-300");
}

TEST_F(StructureLookup, MissingStructureTablesAreNamedAndTheTypedNumberStays) {
  // The form is already open by now, so the tables are found missing when the key is pressed, not
  // when the form starts.
  std::filesystem::remove(site.path("culvert"));
  std::filesystem::remove(site.path("guard"));
  QTest::mouseClick(form->buttons()->editButton(), Qt::LeftButton);
  edit("culv_no")->setFocus();
  QTest::keyClicks(edit("culv_no"), QStringLiteral("C-1"));
  lookup("culv_no");
  lookup("bridge");
  lookup("guard_no");
  EXPECT_TRUE(pickers.empty());
  // Culvert and bridge read the same table, hence the same notice twice, in the order the keys
  // were pressed.
  EXPECT_EQ(site.notifier.texts(), (std::vector<std::string>{"Culvert/Bridge File not found",
                                                             "Culvert/Bridge File not found",
                                                             "Guardrail File not found"}));
  EXPECT_EQ(edit("culv_no")->text().trimmed(), QStringLiteral("C-1"));
  // The failed lookups must not block the save or drop the typed number on its way to the stored
  // row.
  EXPECT_TRUE(form->saveForm());
  EXPECT_EQ(runtime::rtrim(site.field("project", 1, "culv_no")), "C-1");
}

}  // namespace
