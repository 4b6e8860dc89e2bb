// The sign legend lookups and the sign attribute pickers as tables of cases: where a chosen
// code goes, the fill rules of getsleg (keeps what the sign has) and getslegd (replaces it), the
// fills from a code already in the sign (getsleg2, getsleg3, getsleg4), the inverted attribute
// pickers, their windows, the dispatcher reaching them and the missing tables.
#include <QLabel>
#include <QPushButton>
#include <filesystem>

#include "locations/pickersite.h"
#include "locations/signlegend.h"
#include "locations/zuvbpop3.h"
#include "locations/zuvmpop.h"

namespace {

using pickersite::Case;
using pickersite::num;
using pickersite::text;

// The base SetUp has to run first, because the tables are added to the site it prepares. The
// legend, colour and sheeting rows are stored in a different order from the one their pickers list
// by code, so a row number in a case counts in the picker's order and not in the table's: row 0 of
// getsleg is R1-1 although W1-1 is stored first. W1-1 is given no mattype, which lets a case tell
// a replaced attribute (blank) from a kept one (M).
struct Signs : pickersite::Site {
  void SetUp() override {
    pickersite::Site::SetUp();
    // In code order R1-1, W1-1; in description order CURVE AHEAD (W1-1), STOP (R1-1).
    site.table("sleg", {{{"legend", text("W1-1")}, {"ldesc", text("CURVE AHEAD")}, {"back_color", text("YELLOW")},
                         {"leg_color", text("BLACK")}, {"size", text("24X24")}, {"type", text("WARN")},
                         {"lprice", num("30")}},
                        {{"legend", text("R1-1")}, {"ldesc", text("STOP")}, {"back_color", text("RED")},
                         {"leg_color", text("WHITE")}, {"size", text("30X30")}, {"mattype", text("ALUM")},
                         {"type", text("REG")}, {"lprice", num("45")}}});
    // Stored RED first but listed BLUE first, so a picker that showed the table's own order would
    // fail the colour cases.
    site.table("tabcolor", {{{"color", text("RED")}}, {{"color", text("BLUE")}}});
    site.table("tabmanuf", {{{"manuf", text("HIP")}, {"lifeyears", num("10")}},
                            {{"manuf", text("EG")}, {"lifeyears", num("7")}}});
    // This table and the four after it hold one row each, so row 0 is the only choice and their
    // cases check where the code goes, not the order.
    site.table("tabstype", {{{"sign_type", text("STOP SIGN")}}});
    site.table("tabmattp", {{{"mattype", text("ALUMINUM")}}});
    site.table("tabmntre", {{{"owner", text("COUNTY")}}});
    site.table("tabsuptp", {{{"support", text("U-CHANNEL")}}});
    site.table("tabclass", {{{"sign_class", text("REGULATORY")}}});
  }
  // Sets a field, as a number when the field is one, or makes a variable.
  void setAny(const std::string& name, const std::string& value) {
    std::string alias, field;
    // The split is tested first because a plain variable such as bleg7 has no alias to look up.
    // Cases carry their values as strings, so the type is taken from the value the field holds
    // now: "12" for sign2.cost is stored as a number, while "S" for sign2.size goes through set as
    // text.
    if (lookups::splitField(name, alias, field) && data.get(alias).get(field).isNumeric())
      data.get(alias).replace(field, num(value));
    else
      set(name, value);
  }
};

// A sign whose attributes are all set.
const std::vector<std::pair<std::string, std::string>> kFilled = {
    {"sign2.back_color", "BLUE"}, {"sign2.leg_color", "GREEN"}, {"sign2.size", "S"}, {"sign2.mattype", "M"},
    {"sign2.type", "T"},          {"sign2.cost", "12"},         {"sign2.desc", "MINE"}};

// Each case runs as a test of its own with fresh tables and a fresh sign, so no case sees what an
// earlier one stored.
struct SignChoices : Signs, ::testing::WithParamInterface<Case> {};

// Puts the sign or variable into its starting state, makes the choice and compares the named
// values as text. A field that a case does not name is not checked, so a fill that must leave
// something alone needs that field in its expected list.
TEST_P(SignChoices, ChosenCodeGoesToItsTargetWithItsFill) {
  const Case& c = GetParam();
  for (const auto& [name, value] : c.before) setAny(name, value);
  // A row of -1 stands for leaving without a choice; the cases that use it expect the target and
  // the other fields unchanged.
  pick(c.picker, c.target, c.row);
  for (const auto& [name, value] : c.after) EXPECT_EQ(get(name), value) << name;
}

// In each entry the expected values come first and the starting values last; without starting
// values the sign stays as SetUp left it. The row depends on the picker: W1-1 is row 1 in getsleg,
// which lists by code, but row 0 in getslegd, which lists by description.
const Case kLegendCases[] = {
    // getsleg keeps the sign's price and attributes and replaces the description.
    {"getsleg", "sign2.legend", 1,
     {{"sign2.legend", "W1-1"}, {"sign2.desc", "CURVE AHEAD"}, {"sign2.back_color", "BLUE"},
      {"sign2.leg_color", "GREEN"}, {"sign2.size", "S"}, {"sign2.mattype", "M"}, {"sign2.type", "T"},
      {"sign2.cost", "12"}},
     kFilled},
    // getslegd replaces all seven, the legend's blank material type included.
    {"getslegd", "sign2.legend", 0,
     {{"sign2.legend", "W1-1"}, {"sign2.desc", "CURVE AHEAD"}, {"sign2.back_color", "YELLOW"},
      {"sign2.leg_color", "BLACK"}, {"sign2.size", "24X24"}, {"sign2.mattype", ""}, {"sign2.type", "WARN"},
      {"sign2.cost", "30"}},
     kFilled},
    // A blank sign with cost 0 takes everything from getsleg.
    {"getsleg", "sign2.legend", 0,
     {{"sign2.legend", "R1-1"}, {"sign2.desc", "STOP"}, {"sign2.back_color", "RED"}, {"sign2.leg_color", "WHITE"},
      {"sign2.size", "30X30"}, {"sign2.mattype", "ALUM"}, {"sign2.type", "REG"}, {"sign2.cost", "45"}}},
    // Only the cost is 0: getsleg fills it and keeps the rest.
    {"getsleg", "sign2.legend", 1, {{"sign2.cost", "30"}, {"sign2.back_color", "BLUE"}},
     {{"sign2.back_color", "BLUE"}, {"sign2.cost", "0"}}},
    // The second and third codes take their description only.
    {"getsleg", "sign2.mutcd2", 0,
     {{"sign2.mutcd2", "R1-1"}, {"sign2.desc2", "STOP"}, {"sign2.desc", "MINE"}, {"sign2.cost", "12"},
      {"sign2.legend", ""}, {"sign2.desc3", ""}},
     kFilled},
    {"getslegd", "sign2.mutcd3", 1,
     {{"sign2.mutcd3", "R1-1"}, {"sign2.desc3", "STOP"}, {"sign2.desc2", ""}, {"sign2.back_color", "BLUE"}},
     kFilled},
    // Selection variables ("leg" at 1, 3 or 2; "mutcd" at 2): the code alone.
    {"getsleg", "bleg7", 0, {{"bleg7", "R1-1"}, {"sign2.legend", ""}, {"sign2.desc", "MINE"}},
     {{"bleg7", ""}, {"sign2.desc", "MINE"}}},
    {"getsleg", "legendb", 1, {{"legendb", "W1-1"}}, {{"legendb", ""}}},
    {"getslegd", "xxleg", 0, {{"xxleg", "W1-1"}}, {{"xxleg", ""}}},
    {"getsleg", "bmutcd", 0, {{"bmutcd", "R1-1"}, {"sign2.desc", ""}}, {{"bmutcd", ""}}},
    {"getsleg", "sign2.legend", -1, {{"sign2.legend", ""}, {"sign2.desc", "MINE"}}, kFilled},
};
// Test names end in the position of the case in its table, so a case inserted in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Legends, SignChoices, ::testing::ValuesIn(kLegendCases));

// Where a case targets one colour, the other starts with a value of its own (OLDB or OLDL), so a
// picker that wrote both fields or the wrong one would be noticed. The target with trailing blanks
// must reach the same field as the trimmed name.
const Case kAttributeCases[] = {
    // Colours in code order: BLUE, RED; each colour field alone.
    {"getcolor", "sign2.leg_color", 0, {{"sign2.leg_color", "BLUE"}, {"sign2.back_color", "OLDB"}},
     {{"sign2.back_color", "OLDB"}, {"sign2.leg_color", "OLDL"}}},
    {"getcolor", "sign2.back_color", 1, {{"sign2.back_color", "RED"}, {"sign2.leg_color", "OLDL"}},
     {{"sign2.back_color", "OLDB"}, {"sign2.leg_color", "OLDL"}}},
    {"getcolor", "sign2.leg_color  ", 1, {{"sign2.leg_color", "RED"}}},
    // Any name the picker does not list is a variable.
    {"getcolor", "bcolor", 0, {{"bcolor", "BLUE"}, {"sign2.back_color", "OLDB"}, {"sign2.leg_color", "OLDL"}},
     {{"bcolor", ""}, {"sign2.back_color", "OLDB"}, {"sign2.leg_color", "OLDL"}}},
    {"getcolor", "sign2.leg_color", -1, {{"sign2.leg_color", "OLDL"}}, {{"sign2.leg_color", "OLDL"}}},
    {"getmanuf", "sign2.manuf", 0, {{"sign2.manuf", "EG"}}},
    {"getstype", "sign2.type", 0, {{"sign2.type", "STOP SIGN"}}},
    {"getstype", "btype", 0, {{"btype", "STOP SIGN"}, {"sign2.type", ""}}, {{"btype", ""}}},
    {"getsmatt", "sign2.mattype", 0, {{"sign2.mattype", "ALUMINUM"}}},
    {"getmntre", "sign2.owner", 0, {{"sign2.owner", "COUNTY"}}},
    {"getsuptp", "sign2.support", 0, {{"sign2.support", "U-CHANNEL"}}},
    {"getsclas", "sign2.sign_class", 0, {{"sign2.sign_class", "REGULATORY"}}},
};
INSTANTIATE_TEST_SUITE_P(Attributes, SignChoices, ::testing::ValuesIn(kAttributeCases));

// The fills from a code already in the sign; the row is not used.
const Case kFillCases[] = {
    // The typed description gives way; a cost of 0 takes the price; set colours stay.
    {"getsleg2", "", 0,
     {{"sign2.desc", "CURVE AHEAD"}, {"sign2.cost", "30"}, {"sign2.back_color", "BLUE"},
      {"sign2.leg_color", "BLACK"}, {"sign2.type", "WARN"}, {"sign2.mattype", ""}},
     {{"sign2.legend", "W1-1"}, {"sign2.desc", "TYPED"}, {"sign2.back_color", "BLUE"}}},
    // A code the table does not hold changes nothing.
    {"getsleg2", "", 0, {{"sign2.desc", "TYPED"}, {"sign2.cost", "0"}, {"sign2.back_color", ""}},
     {{"sign2.legend", "W1"}, {"sign2.desc", "TYPED"}}},
    {"getsleg3", "", 0, {{"sign2.desc2", "STOP"}, {"sign2.desc", "TYPED"}, {"sign2.cost", "0"}},
     {{"sign2.legend", "W1-1"}, {"sign2.mutcd2", "R1-1"}, {"sign2.desc", "TYPED"}}},
    {"getsleg4", "", 0, {{"sign2.desc3", "CURVE AHEAD"}, {"sign2.desc2", ""}, {"sign2.back_color", ""}},
     {{"sign2.mutcd3", "W1-1"}}},
};

// A fixture type separate from SignChoices, because these programs run under a different test body
// that also checks the state of the open tables.
struct LegendFills : Signs, ::testing::WithParamInterface<Case> {};

// Unlike the pickers, these programs get an empty target and find the legend through the code the
// sign already holds, so legend, mutcd2 or mutcd3 must be set before the call.
TEST_P(LegendFills, FillTheSignFromItsCodeAndLeaveTheCallersTablesAsTheyWere) {
  const Case& c = GetParam();
  for (const auto& [name, value] : c.before) setAny(name, value);
  data.open(site.path("sleg"), "sleg");  // a form of the caller's holds the legends open
  // The selection starts on another table, so finding sign2 selected afterwards must come from the
  // call and not from the setup.
  data.select("project");
  pick(c.picker, c.target, c.row);
  for (const auto& [name, value] : c.after) EXPECT_EQ(get(name), value) << name;
  // The fill happens without any window being shown.
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(data.selected()->alias(), "sign2");
  EXPECT_TRUE(data.used("sleg"));
  // The caller's sleg must survive the lookup, and no second alias for the same table may be left
  // open.
  EXPECT_FALSE(data.used("sleg2"));
  // This holds for the code W1 as well, which is not in the table: an unknown code is passed over
  // in silence.
  EXPECT_TRUE(site.notifier.shown.empty());
}
INSTANTIATE_TEST_SUITE_P(Programs, LegendFills, ::testing::ValuesIn(kFillCases));

// Opens each picker without choosing anything and reads its texts from the live dialog. Caption
// and title are compared separately because they can differ, as in getstype with "Sign TYPE" and
// "Sign Type".
TEST_F(Signs, WindowsShowTheirTextsAndCodesInOrder) {
  struct Window {
    const char* picker;
    const char* caption;
    const char* title;
    const char* headings;  // joined by "|"
    const char* rows;      // rows joined by "|", their cells by ","
    const char* sort;      // the sort label and buttons, joined by "|"
  };
  // The label comes first, then the push buttons in the order the dialog holds them. Every push
  // button of the window is collected, so an additional one would break the comparison.
  const char* legendSort = "Sort Codes by:|Description|MUTCD Code";
  const Window windows[] = {
      {"getsleg", "Select Sign MUTCD Code", "Select Sign MUTCD Code",
       "MUTCD Code|Description|Back|Legend|Size|Material Type",
       "R1-1,STOP,RED,WHITE,30X30,ALUM|W1-1,CURVE AHEAD,YELLOW,BLACK,24X24,", legendSort},
      {"getslegd", "Select Sign MUTCD Code", "Select Sign MUTCD Code",
       "Description|MUTCD Code|Back|Legend|Size|Material Type",
       "CURVE AHEAD,W1-1,YELLOW,BLACK,24X24,|STOP,R1-1,RED,WHITE,30X30,ALUM", legendSort},
      {"getcolor", "Select Color", "Select Color", "Color", "BLUE|RED", ""},
      {"getmanuf", "Select Sheeting Type", "Select Sheeting Type", "Sheeting Type|Lifetime Expectancy (YEARS)",
       "EG,7|HIP,10", ""},
      {"getstype", "Select Sign TYPE", "Select Sign Type", "Sign TYPE", "STOP SIGN", ""},
      {"getsmatt", "Select Material Type", "Select Material Type", "Material Type", "ALUMINUM", ""},
      {"getmntre", "Select Maintenance Responsibility", "Select Maintenance Responsibility",
       "Maintenance Responsibility", "COUNTY", ""},
      {"getsuptp", "Select Support Type", "Select Support Type", "Support Type", "U-CHANNEL", ""},
      {"getsclas", "Select Sign Classification", "Select Sign Classification", "Sign Classification", "REGULATORY",
       ""},
  };
  for (const Window& w : windows) {
    SCOPED_TRACE(w.picker);
    // Declared inside the loop so that each window starts with empty lists; the callback is set
    // again on each pass because it fills the lists of that pass.
    QStringList headings, rows, sort;
    QString caption, title;
    lookupSet.runDialog = [&](lookups::PickerDialog& d) {
      caption = d.windowTitle();
      title = d.titleLabel()->text();
      for (int i = 0; i < d.model().columnCount(); ++i)
        headings << d.model().headerData(i, Qt::Horizontal).toString();
      for (int r = 0; r < d.model().rowCount(); ++r) {
        QStringList cells;
        // Cells are trimmed so that padding does not count. A blank cell still takes its place in
        // the join, which is why the W1-1 row ends in a comma: "24X24" is followed by its empty
        // material type.
        for (int i = 0; i < d.model().columnCount(); ++i)
          cells << d.model().data(d.model().index(r, i)).toString().trimmed();
        rows << cells.join(',');
      }
      // Only the two legend pickers have this label. For the others the list stays empty and
      // matches the "" in the table.
      if (auto* l = d.findChild<QLabel*>("lblSort")) {
        sort << l->text();
        for (QPushButton* b : d.findChildren<QPushButton*>()) sort << b->text();
      }
      return 0;
    };
    // The same target serves all the pickers, colours and support types included, because no row
    // is chosen and nothing is written to it.
    lookupSet.openPicker(w.picker, "sign2.legend", ctx);
    EXPECT_EQ(caption, QString::fromUtf8(w.caption));
    EXPECT_EQ(title, QString::fromUtf8(w.title));
    EXPECT_EQ(headings.join('|'), QString::fromUtf8(w.headings));
    EXPECT_EQ(rows.join('|'), QString::fromUtf8(w.rows));
    EXPECT_EQ(sort.join('|'), QString::fromUtf8(w.sort));
  }
  EXPECT_FALSE(anyPending());
}

// The sign starts filled so that the two fills give different results. getsleg would keep BLUE and
// 12; RED and 45 show that the choice was applied by the rule of getslegd, the window it was made
// in, and not by that of the picker first opened.
TEST_F(Signs, DescriptionButtonOpensTheSiblingWhoseFillApplies) {
  for (const auto& [name, value] : kFilled) setAny(name, value);
  lookupSet.runDialog = [&](lookups::PickerDialog& d) {
    // The callback runs once for each dialog. The name is recorded before the size is tested, so
    // size 1 means the first window, where the sort button is clicked, and size 2 the sibling,
    // where a row is chosen.
    opened.push_back(d.objectName().toStdString());
    formtest::showActive(&d);
    if (opened.size() == 1)
      QTest::mouseClick(d.sortButton(0), Qt::LeftButton);  // "Description"
    else
      doubleClick(d, 1);  // STOP
    // The return value does not carry the choice: it is 0 here too, although the double click has
    // picked a row.
    return 0;
  };
  lookupSet.openPicker("getsleg", "sign2.legend", ctx);
  EXPECT_EQ(opened, (std::vector<std::string>{"getsleg", "getslegd"}));
  EXPECT_EQ(get("sign2.legend"), "R1-1");
  EXPECT_EQ(get("sign2.back_color"), "RED");
  EXPECT_EQ(get("sign2.cost"), "45");
}

TEST_F(Signs, SignDispatcherReachesThemAndMissingTablesAreNamed) {
  lookupSet.addDispatcher(locations::signDispatcher());
  lookupSet.addDispatcher(locations::sharedDispatcher());
  // The zuvmpop cases target sign.legend, so a table must be open under the alias sign besides
  // sign2.
  data.open(site.path("sign"), "sign").setBuffering(xbase::Buffering::OptimisticTable);
  // Each entry gives the dispatcher, the target field and the picker expected to open. The first
  // code and the third both lead to getsleg; getslegd has no entry here.
  const std::tuple<const char*, const char*, const char*> reach[] = {
      {"zuvbpop3", "sign2.legend", "getsleg"},       {"zuvbpop3", "sign2.mutcd3", "getsleg"},
      {"zuvmpop", "sign.legend", "getsleg"},         {"zuvbpop3", "sign2.type", "getstype"},
      {"zuvbpop3", "sign2.mattype", "getsmatt"},     {"zuvbpop3", "sign2.leg_color", "getcolor"},
      {"zuvbpop3", "sign2.back_color", "getcolor"},  {"zuvbpop3", "sign2.owner", "getmntre"},
      {"zuvbpop3", "sign2.support", "getsuptp"},     {"zuvbpop3", "sign2.manuf", "getmanuf"},
      {"zuvbpop3", "sign2.sign_class", "getsclas"},
  };
  for (const auto& [dispatcher, target, picker] : reach) {
    // Cleared for each target, since the comparison is with a list of exactly one name and would
    // also fail if a second picker opened.
    opened.clear();
    lookupSet.runDialog = [&](lookups::PickerDialog& d) {
      opened.push_back(d.objectName().toStdString());
      return 0;
    };
    lookupSet.dispatch(dispatcher, target, ctx);
    EXPECT_EQ(opened, std::vector<std::string>{picker}) << target;
  }
  EXPECT_TRUE(site.notifier.shown.empty());

  // The files are removed only now because the pass above needs them to open its windows.
  for (const char* t : {"sleg", "tabcolor", "tabmanuf"}) std::filesystem::remove(site.path(t));
  // The recording callback of the loop above is still installed, so the list being empty at the
  // end proves that no window opened for a missing table.
  opened.clear();
  set("sign2.legend", "W1-1");
  set("sign2.desc", "TYPED");
  const std::tuple<const char*, const char*, const char*> missing[] = {
      {"zuvbpop3", "sign2.legend", "Sign Legend File not found"},
      {"zuvmpop", "sign.legend", "Sign Legend File not found"},
  };
  for (const auto& [dispatcher, target, message] : missing) {
    // Earlier messages are dropped so that each dispatch is shown to give its message exactly
    // once.
    site.notifier.clear();
    lookupSet.dispatch(dispatcher, target, ctx);
    EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{message}) << target;
  }
  site.notifier.clear();
  // The fill program, called directly and not through a dispatcher, reports the missing legend
  // table in the same words as the picker.
  lookupSet.openPicker("getsleg2", "", ctx);
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{"Sign Legend File not found"});
  // The code tables have no text of their own: the message names the file.
  for (const char* target : {"sign2.leg_color", "sign2.manuf"}) {
    site.notifier.clear();
    lookupSet.dispatch("zuvbpop3", target, ctx);
    // This has to be an ASSERT, because the next check reads the first message and there must be
    // one.
    ASSERT_EQ(site.notifier.texts().size(), 1u) << target;
    // Only the table's name is looked for, so the rest of the wording may change without failing
    // the test.
    EXPECT_NE(site.notifier.texts()[0].find(std::string(target) == "sign2.manuf" ? "tabmanuf" : "tabcolor"),
              std::string::npos)
        << site.notifier.texts()[0];
  }
  EXPECT_TRUE(opened.empty());
  // A missing table must cost the user nothing: both the typed description and the code are still
  // in the sign after all the failed calls.
  EXPECT_EQ(get("sign2.desc"), "TYPED");
  EXPECT_EQ(get("sign2.legend"), "W1-1");
}

}  // namespace
