// The township, mail route, receivable customer, road class and surface type pickers as tables
// of cases; the windows of all the location pickers (texts, columns, the rows listed in their
// order and under their filter); and the answer of a picker whose table is missing.
#include <QLabel>
#include <QPushButton>
#include <filesystem>

#include "locations/pickersite.h"
#include "locations/zuvlpop.h"

namespace {

using pickersite::Case;

// Drives the location pickers through real picker windows and checks the session fields and
// notices they leave behind. The parameterised test takes its cases from a table: it sets the
// starting values, chooses a row and compares the named fields. The window tests put their own
// handler in place of the set's runDialog, so they can read a dialog or click in it without a
// modal loop, and check afterwards what the handler copied out. The last test deletes the table
// files and expects a notice in place of a window.
struct CodePickers : pickersite::Site, ::testing::WithParamInterface<Case> {};

// The before list comes first because it gives the target its starting value; a case without one
// leaves the list empty. The after list is the whole check, so a field that a case doesn't name
// can change unnoticed.
TEST_P(CodePickers, ChosenRowFillsTheTargetAndItsCompanions) {
  const Case& c = GetParam();
  for (const auto& [name, value] : c.before) set(name, value);
  pick(c.picker, c.target, c.row);
  for (const auto& [name, value] : c.after) EXPECT_EQ(get(name), value) << name;
}

// A case reads picker, target, chosen row counted from 0, fields afterwards and, where needed,
// fields beforehand. The afterwards list also names neighbours that have to keep OLD or an empty
// text, which catches a picker that writes too much: gettwp with row 0 into btwp7 gives btwp7 T01
// while project.twp stays OLD. The last case passes row -1 and expects the target to be empty.
const Case kTownshipCases[] = {
    // By township name: ADAMS TWP (T01) lists first.
    {"gettwp", "oh1.unit", 0, {{"oh1.unit", "T01"}, {"oh1.city", "ADAMS TWP"}}},
    {"gettwp", "mail.twp", 1, {{"mail.twp", "T02"}, {"mail.city", "BAKERTON"}, {"mail.state", "OH"}, {"mail.zip", "43002"}}},
    {"gettwp", "project.twp", 0, {{"project.twp", "T01"}, {"project.route", "OLD"}}},
    {"gettwp", "rdmast.twp", 1, {{"rdmast.twp", "T02"}}},
    {"gettwp", "btwp7", 0, {{"btwp7", "T01"}, {"project.twp", "OLD"}}, {{"btwp7", ""}}},
    {"gettwp", "unitb2", 1, {{"unitb2", "T02"}}, {{"unitb2", ""}}},
    // By city: the township form's city gets state and zip, never the identifier.
    {"getcity", "town.city", 0, {{"town.city", "ADA"}, {"town.state", "OH"}, {"town.zip", "45810"}, {"town.unit", "T02"}}},
    {"getcity", "hinv.city", 1,
     {{"hinv.city", "ZANE"}, {"hinv.mail", "M9"}, {"hinv.state", "PA"}, {"hinv.zip", "15001"}, {"hinv.twp", "T09"}}},
    {"getcity", "zlog.city", 0, {{"zlog.state", "OH"}, {"zlog.zip", "45810"}, {"zlog.twp", "T01"}}},
    {"getcity", "rm3head.cityb", 0, {{"rm3head.cityb", "ADA"}, {"rm3head.state", ""}, {"rm3head.twp", "OLD"}}},
    {"getcity", "permits.ccity", 1, {{"permits.ccity", "ZANE"}, {"permits.cstate", "PA"}, {"permits.czip", "15001"}, {"permits.state", ""}}},
    // Customers: by identifier, or by name in the order the rows stand in the table.
    {"gettwpr", "brtwp", 0, {{"brtwp", "C10"}}, {{"brtwp", ""}}},
    {"gettwpr", "billto2", 2, {{"billto2", "C30"}}, {{"billto2", ""}}},
    {"gettwprn", "btname", 1, {{"btname", "ZENITH"}}, {{"btname", ""}}},
    // Road classes and surface types: the code alone.
    {"getclass", "rdmast.class", 0, {{"rdmast.class", "ARTERIAL"}, {"rdmast.roadname", "OAK ST"}}},
    {"getclass", "classb2", 1, {{"classb2", "LOCAL"}, {"project.class", ""}}, {{"classb2", ""}}},
    {"gettype", "project.type", 1, {{"project.type", "GRAVEL"}}},
    {"gettype", "typeb2", 0, {{"typeb2", "ASPHALT"}, {"project.type", ""}}, {{"typeb2", ""}}},
    {"gettype", "project.type", -1, {{"project.type", ""}}},
};
// Each array element becomes a test of its own, numbered by its place, so a case inserted in the
// middle shifts the numbers in the names of those after it.
INSTANTIATE_TEST_SUITE_P(TownshipCityCustomerClassType, CodePickers, ::testing::ValuesIn(kTownshipCases));

struct LocationWindows : pickersite::Site {};

TEST_F(LocationWindows, TextsColumnsAndRowsInTheirOrder) {
  struct Window {
    const char* picker;
    const char* caption;
    const char* title;
    const char* headings;  // joined by "|"
    int column;            // the column whose values are listed
    const char* rows;      // joined by "|"
  };
  // The texts are compared as whole strings, so blanks at the end of a title and empty headings
  // count: Township||City has an unnamed second column, and the closing bar of the getsubd
  // headings stands for an unnamed sixth. The getsnrte row lists K3|L1 without L2, which getroute
  // does list.
  const Window windows[] = {
      {"getroad", "Select Road Section", "Select Road Section By Road Name",
       "Road Name|Route|Road Sec.|From Location|To Location|Class", 2, "L1|K3|L2"},
      {"getrdsec", "Select Road Section", "Select Road Section ",
       "Road Sec.|Route|Road Name|From Location|To Location|Type", 0, "K3|L1|L2"},
      {"getroute", "Select Road Section", "Select Road Section by Route",
       "Route|Road Name|Road Sec.|From Location|To Location|Type", 2, "K3|L1|L2"},
      {"getsnrte", "Select Road Section", "Select Snow Route ",
       "Snow Route|Road Name|Road Sec.|From Location|To Location|Type", 2, "K3|L1"},
      {"getsubd", "Select Road Section", "Select Subdivision ", "Subdivision|Location|Route|Road Name|From Location|",
       1, "L2|K3|L1"},
      {"getrdblc", "Select Road Section", "Select Road Beginning Location",
       "From Location|To Location|Road Sec.|Route|Road Name|Type", 0, "FIRST ST|MAPLE AVE|SECOND ST"},
      {"getrdelc", "Select Road Section", "Select Road Ending Location",
       "To Location|From Location|Road Sec.|Route|Road Name|Type", 0, "PINE AVE|SECOND ST|THIRD ST"},
      {"gettwp", "Select Township", "Select Township", "Township||City|State|Zip", 0, "T01|T02"},
      {"getcity", "Select Mail Route", "Select Mail Route (by City)", "City|Mail Route|State|Zip|Twp", 0, "ADA|ZANE"},
      {"gettwpr", "Select A/R Identifier", "Select A/R Identifier", "A/R ID||Current Balance", 0, "C10|C20|C30"},
      {"gettwpr2", "Select A/R Identifier", "Select A/R Identifier", "A/R NAME|A/R ID|Current Balance", 0,
       "ACME|BETA|ZENITH"},
      {"gettwprn", "Select A/R Company Name", "Select A/R Company Name", "|A/R ID", 0, "ACME|ZENITH|BETA"},
      {"getclass", "Select Road Class", "Select Road Class", "Class|Description", 0, "ARTERIAL|LOCAL"},
      {"gettype", "Select Road Surface Type", "Select Road Surface Type ", "Surface Type|Description", 0,
       "ASPHALT|GRAVEL"},
  };
  for (const Window& w : windows) {
    // The checks below don't stop the loop, and without the trace a failure wouldn't say which
    // picker it belongs to.
    SCOPED_TRACE(w.picker);
    QStringList headings, rows;
    QString caption, title;
    // Runs in place of the dialog and copies the texts out while the dialog exists. It picks no
    // row, so one target field serves all the pickers here.
    lookupSet.runDialog = [&](lookups::PickerDialog& d) {
      caption = d.windowTitle();
      title = d.titleLabel()->text();
      for (int i = 0; i < d.model().columnCount(); ++i)
        headings << d.model().headerData(i, Qt::Horizontal).toString();
      for (int r = 0; r < d.model().rowCount(); ++r) rows << d.model().data(d.model().index(r, w.column)).toString();
      return 0;
    };
    lookupSet.openPicker(w.picker, "project.roadname", ctx);
    EXPECT_EQ(caption, QString::fromUtf8(w.caption));
    EXPECT_EQ(title, QString::fromUtf8(w.title));
    EXPECT_EQ(headings.join('|'), QString::fromUtf8(w.headings));
    EXPECT_EQ(rows.join('|'), QString::fromUtf8(w.rows));
  }
  EXPECT_FALSE(anyPending());
  EXPECT_TRUE(site.notifier.shown.empty());
}

TEST_F(LocationWindows, CustomerSortSwitchesSiblingsAndTheChoosingOneWritesTheIdentifier) {
  site.session.setText("brtwp", "");
  int shown = 0;
  std::vector<QString> buttons;
  lookupSet.runDialog = [&](lookups::PickerDialog& d) {
    opened.push_back(d.objectName().toStdString());
    formtest::showActive(&d);
    // The handler runs once per window. The first run clicks the sort button, and the second picks
    // row 0 of the name order, ACME, whose identifier is C20; row 0 of the identifier order would
    // have given C10.
    if (++shown == 1) {
      buttons = {d.findChild<QLabel*>("lblSort")->text(), d.sortButton(0)->text(), d.sortButton(1)->text()};
      QTest::mouseClick(d.sortButton(1), Qt::LeftButton);  // "Company Name": the name sibling opens
    } else {
      doubleClick(d, 0);  // ACME
    }
    return 0;
  };
  lookupSet.openPicker("gettwpr", "brtwp", ctx);
  EXPECT_EQ(opened, (std::vector<std::string>{"gettwpr", "gettwpr2"}));
  EXPECT_EQ(buttons, (std::vector<QString>{"Sort by:", "A/R Identifier", "Company Name"}));
  EXPECT_EQ(get("brtwp"), "C20");
}

TEST_F(LocationWindows, MissingTableIsNamedAndNothingOpens) {
  const std::pair<const char*, const char*> cases[] = {
      {"getroad", "Road Master File not found"},        {"getrdblc", "Road Master File not found"},
      {"gettwp", "Township File not found"},            {"getcity", "Mail Routes File not found"},
      {"gettwpr", "A/R Customer File not found"},       {"gettwprn", "A/R Customer File not found"},
      {"getclass", "Road Class File not found"},        {"gettype", "Road Surface Type File not found"},
  };
  for (const char* table : {"rdmast", "town", "mail", "townr", "rdclass", "rdtype"})
    std::filesystem::remove(site.path(table));
  for (const auto& [picker, text] : cases) {
    // Cleared for each picker so that the comparison sees exactly one new text, and a second
    // notice would fail it.
    site.notifier.clear();
    pick(picker, "project.twp", 0);
    EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{text}) << picker;
  }
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(anyPending());
  // Through the dispatcher too, which keeps the caller's table selected.
  lookupSet.addDispatcher(locations::moduleFormsDispatcher());
  // With zlog selected beforehand, the last check shows that a lookup ending in a notice still
  // gives the caller its table back.
  data.select("zlog");
  site.notifier.clear();
  lookupSet.dispatch("zuvlpop", "project.class", ctx);
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{"Road Class File not found"});
  EXPECT_EQ(data.selected()->alias(), "zlog");
}

}  // namespace
