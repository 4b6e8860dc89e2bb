// The culvert, bridge and guardrail pickers as tables of cases: the rows each member lists,
// what a chosen structure writes into each work record (the blank and zero guards, the
// culvert-only lengths, the guardrail's length from its feet or transects), the range
// variables, the sort buttons switching members, the dispatchers reaching them and a missing
// table's text.
#include <QLabel>
#include <QPushButton>
#include <filesystem>

#include "formclasses/layoutcheck.h"
#include "locations/pickersite.h"
#include "locations/zuvlpop.h"
#include "locations/zuvmpop.h"
#include "runtime/order.h"

namespace {

using pickersite::Case;
using pickersite::num;
using pickersite::text;

// Builds one culvert table row from positional strings, so the argument order matters: log comes
// before section and length before diameter. Both ends are derived from place: "ONE" gives "FROM
// ONE" and "TO ONE", which lets a case tell the two location fields apart.
formtest::Row structure(const char* no, const char* type, const char* inactive, const char* route, const char* road,
                        const char* log, const char* section, const char* place, const char* twp, const char* length,
                        const char* diameter) {
  return {{"culv_no", text(no)}, {"typestr", text(type)}, {"inactive", text(inactive)}, {"route_no", text(route)},
          {"road_name", text(road)}, {"log_point", num(log)}, {"loccode", text(section)},
          {"fromloc", text(std::string("FROM ") + place)}, {"toloc", text(std::string("TO ") + place)},
          {"unit", text(twp)}, {"length", num(length)}, {"diameter_n", num(diameter)}};
}

// The road name is built from the number ("RAIL RD G-2"), so road name order and number order
// agree for guardrails. Section, ends and township are the same in each row; route, log point and
// the four measures are what tell rows apart.
formtest::Row guardrail(const char* no, const char* route, const char* log, const char* feet0, const char* feet1,
                        const char* trans0, const char* trans1) {
  return {{"guard_no", text(no)}, {"route_no", text(route)}, {"road_name", text(std::string("RAIL RD ") + no)},
          {"log_point", num(log)}, {"loccode", text("G5")}, {"fromloc", text("GFROM")}, {"toloc", text("GTO")},
          {"unit", text("T05")}, {"begfeet", num(feet0)}, {"endfeet", num(feet1)}, {"btrans", num(trans0)},
          {"etrans", num(trans1)}};
}

// Adds the structure tables, a filler number in the guarded fields and blank range variables to
// the base site. SetUp runs before each test and each parameter case, so no case sees what another
// wrote.
struct Structures : pickersite::Site {
  void SetUp() override {
    // Goes first: the steps below close, open and write through the session and cursors it
    // prepares.
    pickersite::Site::SetUp();
    // The structure tables as the sibling module keeps them, replacing the callers' copies.
    data.close("culvert");
    data.close("guard");
    // Rows are stored out of number, road and route order, so a sorted list can't come from record
    // order. C-050 with its lower-case type and X-1 with a blank type are there to be left out of
    // every window. C-100 and B-1 are marked inactive: for culverts only the road name member
    // shows such a row, while the bridge members all do.
    site.table("culvert",
               {structure("C-200", "CULVERT", "", "R7", "ELM ST", "1.5", "L1", "ONE", "T01", "40", "24"),
                structure("C-100", "CULVERT", "Y", "R5", "ASH RD", "3", "L2", "TWO", "T02", "10", "12"),
                // No route, no log point, no length or diameter.
                structure("C-300", "CULVERT", "", "", "OAK RD", "0", "L3", "THREE", "T03", "0", "0"),
                structure("B-1", "BRIDGE", "Y", "R3", "BIRCH RD", "2", "L4", "FOUR", "T04", "120", "9"),
                structure("C-050", "culvert", "", "R1", "LOW RD", "1", "L5", "FIVE", "T05", "1", "1"),
                structure("X-1", "", "", "R1", "NONE RD", "1", "L6", "SIX", "T06", "1", "1")});
    // Feet and transects give different lengths on purpose. G-1 has both: 350 - 100 = 250 by feet,
    // 500 - 120 = 380 by transects, so the result shows which pair was used.
    site.table("guard", {guardrail("G-2", "R9", "1.25", "100", "350", "0", "0"),
                         guardrail("G-1", "R8", "2", "100", "350", "120", "500"),
                         guardrail("G-3", "", "0", "0", "0", "30", "0"),
                         guardrail("G-4", "R6", "4", "400", "150", "0", "0")});
    // The sibling's forms hold them open as they stand, on their last row.
    for (const char* t : {"culvert", "guard"}) {
      data.open(site.path(t), t).setBuffering(xbase::Buffering::OptimisticTable);
      // Record 6 is the last culvert row. The window test checks that this cursor still stands
      // there after the pickers have run on their own views.
      data.get(t).goBottom();
    }
    caller("rm3code", "rm3code", {});
    // What the guards must leave alone.
    for (const char* f : {"project.beglog", "project.length", "project.width", "rm3head.length", "rm3det.length",
                          "rm3time.length", "zlog.log_point"})
      setNumber(f, "7");
    // Commits the filler values, so that tests expecting nothing pending at the end are not
    // tripped by the set-up's own edits.
    for (const char* t : {"project", "rm3head", "rm3det", "rm3time", "zlog"}) data.get(t).tableUpdate();
    // These are the names without an alias that the choice cases write to. Each starts blank, so
    // whatever a case finds there came from its pick.
    for (const char* v : {"bculvnum2", "culvnob", "xyculvnum", "bstru7", "bbridgenum2", "bridgeno", "bguardnum2",
                          "guardnb", "xgardn7", "xygardn"})
      site.session.setText(v, "");
  }
  // Writes into the current record of an open cursor. The name must have the form alias.field,
  // since the result of the split is not checked: "project.beglog" becomes cursor project, field
  // beglog.
  void setNumber(const std::string& name, const char* value) {
    std::string alias, field;
    lookups::splitField(name, alias, field);
    data.get(alias).replace(field, num(value));
  }
};

// Gives the parameterised cases a suite of their own on the same fixture, apart from the plain
// tests on Structures.
struct StructureChoices : Structures, ::testing::WithParamInterface<Case> {};

TEST_P(StructureChoices, ChosenStructureFillsTheTargetAndItsRecord) {
  const Case& c = GetParam();
  // The row counts from 0 in the picker's own order, after its filter, not in record order: row 0
  // of getculrt is C-300, because a blank route sorts first. The cases with row -1 expect the
  // target and its companions to stay as they were.
  pick(c.picker, c.target, c.row);
  // Only the names a case lists are compared, so a field that must stay untouched has to be listed
  // with its old value, such as "OLD" or "7".
  for (const auto& [name, value] : c.after) EXPECT_EQ(get(name), value) << name;
}

// Culverts and bridges share a table here because both kinds of picker read the culvert file and
// differ in the rows they list and the companions they fill. A case reads: picker, target, row,
// then the values expected afterwards.
const Case kCulvertCases[] = {
    // getculv lists C-200, C-300; a work order takes the location, length and diameter.
    {"getculv", "project.culv_no", 0,
     {{"project.culv_no", "C-200"}, {"project.route", "R7"}, {"project.roadname", "ELM ST"},
      {"project.beglog", "1.5"}, {"project.loccode", "L1"}, {"project.fromloc", "FROM ONE"},
      {"project.toloc", "TO ONE"}, {"project.twp", "T01"}, {"project.length", "40"}, {"project.width", "24"}}},
    // A blank route and zero log point, length and diameter leave the work order's own.
    {"getculv", "project.culv_no", 1,
     {{"project.culv_no", "C-300"}, {"project.route", "OLD"}, {"project.beglog", "7"}, {"project.length", "7"},
      {"project.width", "7"}, {"project.roadname", "OAK RD"}, {"project.twp", "T03"}}},
    {"getculv", "rm3head.culv_no", 0,
     {{"rm3head.culv_no", "C-200"}, {"rm3head.rtno", "R7"}, {"rm3head.rdname", "ELM ST"},
      {"rm3head.log_point", "1.5"}, {"rm3head.roadsec", "L1"}, {"rm3head.bloc", "FROM ONE"},
      {"rm3head.eloc", "TO ONE"}, {"rm3head.twp", "T01"}, {"rm3head.length", "40"}}},
    // The road name order lists the inactive C-100 first.
    {"getculrd", "rm3det.culv_no", 0,
     {{"rm3det.culv_no", "C-100"}, {"rm3det.route", "R5"}, {"rm3det.blog", "3"}, {"rm3det.loccode", "L2"},
      {"rm3det.bloc", "FROM TWO"}, {"rm3det.length", "10"}}},
    // The route order: C-300 (blank route) then C-200.
    {"getculrt", "rm3time.culv_no", 1,
     {{"rm3time.culv_no", "C-200"}, {"rm3time.route", "R7"}, {"rm3time.rdname", "ELM ST"},
      {"rm3time.blog", "1.5"}, {"rm3time.eloc", "TO ONE"}, {"rm3time.length", "40"}}},
    {"getculv", "zlog.culv_no", 0,
     {{"zlog.culv_no", "C-200"}, {"zlog.route", "R7"}, {"zlog.rdname", "ELM ST"}, {"zlog.log_point", "1.5"},
      {"zlog.loccode", "L1"}, {"zlog.location", "FROM ONE"}, {"zlog.toloc", "TO ONE"}, {"zlog.twp", "T01"}}},
    {"getculv", "rm3code.culv_no", 0, {{"rm3code.culv_no", "C-200"}, {"rm3code.roadsec", ""}, {"rm3code.twp", ""}}},
    // Range variables at each position of "culvn", and "stru": the number alone.
    {"getculv", "bculvnum2", 0, {{"bculvnum2", "C-200"}, {"project.culv_no", ""}, {"project.route", "OLD"}}},
    {"getculv", "culvnob", 1, {{"culvnob", "C-300"}}},
    {"getculrt", "xyculvnum", 0, {{"xyculvnum", "C-300"}}},
    {"getculv", "bstru7", 0, {{"bstru7", "C-200"}, {"project.culv_no", ""}}},
    {"getculv", "project.culv_no", -1, {{"project.culv_no", ""}, {"project.route", "OLD"}}},
    // Bridges: a work order takes length and diameter, the worksheets and time sheet no length.
    {"getbrdg", "project.bridge", 0,
     {{"project.bridge", "B-1"}, {"project.culv_no", ""}, {"project.route", "R3"}, {"project.beglog", "2"},
      {"project.length", "120"}, {"project.width", "9"}, {"project.twp", "T04"}}},
    {"getbrdg", "rm3head.bridge", 0, {{"rm3head.bridge", "B-1"}, {"rm3head.rtno", "R3"}, {"rm3head.length", "7"}}},
    {"getbrgrd", "rm3det.bridge", 0, {{"rm3det.bridge", "B-1"}, {"rm3det.blog", "2"}, {"rm3det.length", "7"}}},
    {"getbrgrt", "rm3time.bridge", 0,
     {{"rm3time.bridge", "B-1"}, {"rm3time.route", "R3"}, {"rm3time.length", "7"}}},
    {"getbrdg", "zlog.bridge", 0, {{"zlog.bridge", "B-1"}, {"zlog.location", "FROM FOUR"}, {"zlog.log_point", "2"}}},
    {"getbrdg", "rm3code.bridge", 0, {{"rm3code.bridge", "B-1"}, {"rm3code.twp", ""}}},
    // The culvert's own key field is no bridge target: the default write, no companions.
    {"getbrdg", "rm3head.culv_no", 0, {{"rm3head.culv_no", "B-1"}, {"rm3head.rtno", ""}}},
    {"getbrdg", "bbridgenum2", 0, {{"bbridgenum2", "B-1"}, {"project.bridge", ""}}},
    {"getbrdg", "bridgeno", 0, {{"bridgeno", "B-1"}}},
    {"getbrdg", "bstru7", 0, {{"bstru7", "B-1"}}},
};
// Test names end in the case's index in the array, so a case inserted in the middle renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(CulvertsAndBridges, StructureChoices, ::testing::ValuesIn(kCulvertCases));

// Only a work order's guard_no receives a computed length, end minus begin: 350 - 100 = 250 for
// G-2 and 150 - 400 = -250 for G-4. Cases with other targets also check project.length for 7, to
// show that the length does not spill into the open work order.
const Case kGuardrailCases[] = {
    // In number order: G-1, G-2, G-3, G-4.
    {"getguard", "project.guard_no", 1,
     {{"project.guard_no", "G-2"}, {"project.route", "R9"}, {"project.roadname", "RAIL RD G-2"},
      {"project.beglog", "1.25"}, {"project.loccode", "G5"}, {"project.fromloc", "GFROM"}, {"project.toloc", "GTO"},
      {"project.twp", "T05"}, {"project.length", "250"}, {"project.width", "7"}}},
    // The transects win over the feet.
    {"getguard", "project.guard_no", 0, {{"project.guard_no", "G-1"}, {"project.length", "380"}}},
    // Neither end above zero (a begin transect alone counts for nothing); blank route, zero log.
    {"getguard", "project.guard_no", 2,
     {{"project.guard_no", "G-3"}, {"project.length", "7"}, {"project.route", "OLD"}, {"project.beglog", "7"}}},
    // A begin beyond the end gives a negative length.
    {"getguard", "project.guard_no", 3, {{"project.guard_no", "G-4"}, {"project.length", "-250"}}},
    {"getguard", "rm3head.guard_no", 1,
     {{"rm3head.guard_no", "G-2"}, {"rm3head.rtno", "R9"}, {"rm3head.log_point", "1.25"}, {"rm3head.length", "7"}}},
    {"getgrdrd", "rm3det.guard_no", 1, {{"rm3det.guard_no", "G-2"}, {"rm3det.blog", "1.25"}, {"rm3det.length", "7"}}},
    {"getgrdrt", "rm3time.guard_no", 0,
     {{"rm3time.guard_no", "G-3"}, {"rm3time.route", ""}, {"rm3time.length", "7"}, {"project.length", "7"}}},
    {"getguard", "zlog.guard_no", 1,
     {{"zlog.guard_no", "G-2"}, {"zlog.location", "GFROM"}, {"zlog.log_point", "1.25"}, {"project.length", "7"}}},
    {"getguard", "rm3code.guard_no", 1, {{"rm3code.guard_no", "G-2"}, {"rm3code.twp", ""}}},
    {"getguard", "bguardnum2", 1, {{"bguardnum2", "G-2"}, {"project.guard_no", ""}, {"project.length", "7"}}},
    {"getguard", "guardnb", 0, {{"guardnb", "G-1"}}},
    {"getguard", "xgardn7", 0, {{"xgardn7", "G-1"}}},
    {"getguard", "xygardn", 0, {{"xygardn", "G-1"}}},
    {"getguard", "bstru7", 3, {{"bstru7", "G-4"}, {"project.length", "7"}}},
    {"getguard", "project.guard_no", -1, {{"project.guard_no", ""}, {"project.length", "7"}}},
};
INSTANTIATE_TEST_SUITE_P(Guardrails, StructureChoices, ::testing::ValuesIn(kGuardrailCases));

// Chooses nothing: the callback records what each window would show and returns, and the
// comparisons run once openPicker is back. That is why one culvert target can serve the bridge and
// guardrail pickers too.
TEST_F(Structures, WindowsListTheirRowsInTheirOrderUnderTheirFilter) {
  struct Window {
    const char* picker;
    const char* caption;
    const char* headings;  // joined by "|"
    const char* rows;      // the structure numbers listed, joined by "|"
  };
  const char* culverts = "Structure #|Route|Road Name|Log Point|Road Section|Twp";
  // The expected rows follow from the fixture: by road name ASH RD, ELM ST, OAK RD gives C-100,
  // C-200, C-300; by route blank, R6, R8, R9 gives G-3, G-4, G-1, G-2.
  const Window windows[] = {
      {"getculv", "Select Culvert", culverts, "C-200|C-300"},
      {"getculrd", "Select Culvert", "Road Name|Structure #|Route|Log Point|Road Section|Twp", "C-100|C-200|C-300"},
      {"getculrt", "Select Culvert", "Route|Road Name|Structure #|Log Point|Road Section|Twp", "C-300|C-200"},
      {"getbrdg", "Select Bridge", culverts, "B-1"},
      {"getbrgrd", "Select Bridge", "Road Name|Structure #|Route|Log Point|Road Section|Twp", "B-1"},
      {"getbrgrt", "Select Bridge", "Route|Structure #|Road Name|Log Point|Road Section|Twp", "B-1"},
      {"getguard", "Select Guardrail", "Guardrail #|Route|Road Name|Log Point|Road Section", "G-1|G-2|G-3|G-4"},
      {"getgrdrd", "Select Guardrail", "Road Name|Guardrail #|Route|Log Point|Road Section", "G-1|G-2|G-3|G-4"},
      {"getgrdrt", "Select Guardrail", "Route|Guardrail #|Road Name|Log Point|Road Section", "G-3|G-4|G-1|G-2"},
  };
  for (const Window& w : windows) {
    SCOPED_TRACE(w.picker);
    QStringList headings, rows, sort;
    QString caption, title;
    // The callback holds references to this turn's locals, so each turn must install a new one
    // before opening its picker.
    lookupSet.runDialog = [&](lookups::PickerDialog& d) {
      caption = d.windowTitle();
      title = d.titleLabel()->text();
      int number = 0;
      for (int i = 0; i < d.model().columnCount(); ++i) {
        headings << d.model().headerData(i, Qt::Horizontal).toString();
        // The number column moves between members: 0 in getculv, 1 in getbrgrd, 2 in getculrt. It
        // is found by its heading, the only one in each window that ends in "#".
        if (headings.back().endsWith('#')) number = i;
      }
      // Read through the window's model, so both the member's filter and its order are part of
      // what is compared.
      for (int r = 0; r < d.model().rowCount(); ++r) rows << d.model().data(d.model().index(r, number)).toString();
      sort << d.findChild<QLabel*>("lblSort")->text();
      for (int i = 0; i < 3; ++i) sort << d.sortButton(i)->text();
      return 0;
    };
    lookupSet.openPicker(w.picker, "project.culv_no", ctx);
    EXPECT_EQ(caption, QString::fromUtf8(w.caption));
    EXPECT_EQ(title, QString::fromUtf8(w.caption));
    EXPECT_EQ(headings.join('|'), QString::fromUtf8(w.headings));
    EXPECT_EQ(rows.join('|'), QString::fromUtf8(w.rows));
    // The third sort button is named after the kind of structure, which the caption's last word
    // gives away.
    const QString number = QString::fromUtf8(w.caption).endsWith("Guardrail") ? "Guardrail #" : "Structure #";
    EXPECT_EQ(sort.join('|'), "Sort by:|Road Name|Route|" + number);
  }
  EXPECT_FALSE(anyPending());
  // Listing must not move the caller's cursor off the row SetUp left it on, and the two checks
  // below require the pickers' own views to be closed again.
  EXPECT_EQ(data.get("culvert").recno(), 6);
  EXPECT_FALSE(data.used("culvert2"));
  EXPECT_FALSE(data.used("guard2"));
}

TEST_F(Structures, SortButtonsSwitchMembersAndOnlyTheChoosingOneWrites) {
  // getculv -> "Road Name" (getculrd shows the inactive C-100) -> "Route" (getculrt hides it)
  // -> "Route" again re-sorts in place -> the user chooses C-200.
  std::vector<int> counts;
  // Called once for each window that opens. The length of opened tells which window this is and so
  // which step the user takes next.
  lookupSet.runDialog = [&](lookups::PickerDialog& d) {
    opened.push_back(d.objectName().toStdString());
    formtest::showActive(&d);
    // Taken before any click, so it is the row count the member opens with: the middle 3 includes
    // C-100.
    counts.push_back(d.model().rowCount());
    if (opened.size() == 1) QTest::mouseClick(d.sortButton(0), Qt::LeftButton);
    if (opened.size() == 2) QTest::mouseClick(d.sortButton(1), Qt::LeftButton);
    if (opened.size() == 3) {
      QTest::mouseClick(d.sortButton(1), Qt::LeftButton);
      // A re-sort keeps the same window, so it must still be visible. Row 1 is C-200, after C-300
      // with its blank route. Were the window gone, nothing would be chosen and the checks on
      // project at the end would fail.
      if (d.isVisible()) doubleClick(d, 1);
    }
    return 0;
  };
  lookupSet.openPicker("getculv", "project.culv_no", ctx);
  EXPECT_EQ(opened, (std::vector<std::string>{"getculv", "getculrd", "getculrt"}));
  EXPECT_EQ(counts, (std::vector<int>{2, 3, 2}));
  EXPECT_EQ(get("project.culv_no"), "C-200");
  EXPECT_EQ(get("project.route"), "R7");
}

// Runs in two halves whose order matters: first with both tables on disk, where each target must
// reach its picker without a message, then with the files deleted.
TEST_F(Structures, DispatchersReachThePickersOrNameTheMissingTable) {
  lookupSet.addDispatcher(locations::moduleFormsDispatcher());
  lookupSet.addDispatcher(locations::sharedDispatcher());
  // Dispatcher, target, and the picker expected to open. The targets cover fields and range
  // variables; ebridgenum2 and eguardnum2 need no starting value, as no choice is made.
  const std::tuple<const char*, const char*, const char*> reach[] = {
      {"zuvlpop", "project.culv_no", "getculv"}, {"zuvlpop", "project.bridge", "getbrdg"},
      {"zuvlpop", "project.guard_no", "getguard"}, {"zuvlpop", "bculvnum2", "getculv"},
      {"zuvlpop", "ebridgenum2", "getbrdg"}, {"zuvlpop", "eguardnum2", "getguard"},
      {"zuvmpop", "rm3det.bridge", "getbrdg"}, {"zuvmpop", "rm3code.culv_no", "getculv"},
  };
  for (const auto& [dispatcher, target, picker] : reach) {
    opened.clear();
    lookupSet.runDialog = [&](lookups::PickerDialog& d) {
      opened.push_back(d.objectName().toStdString());
      return 0;
    };
    lookupSet.dispatch(dispatcher, target, ctx);
    // Comparing the whole list also rules out a second window, which is why it is cleared on each
    // turn.
    EXPECT_EQ(opened, std::vector<std::string>{picker}) << target;
  }
  EXPECT_TRUE(site.notifier.shown.empty());

  // Without the tables: the dispatchers' test, and each picker's own text when opened directly.
  std::filesystem::remove(site.path("culvert"));
  // The fixture's cursors on both tables are still open at this point, yet the missing-file text
  // is expected: an open alias does not stand in for the file.
  std::filesystem::remove(site.path("guard"));
  opened.clear();
  // The text goes with the table, not with the picker's kind: a bridge picker names the joint
  // culvert and bridge file.
  const std::pair<const char*, const char*> missing[] = {
      {"getculv", "Culvert/Bridge File not found"}, {"getculrd", "Culvert/Bridge File not found"},
      {"getbrgrt", "Culvert/Bridge File not found"}, {"getguard", "Guardrail File not found"},
      {"getgrdrt", "Guardrail File not found"}};
  for (const auto& [picker, message] : missing) {
    site.notifier.clear();
    // The target and row play no part here, since the message comes in place of a window.
    pick(picker, "rm3det.culv_no", 0);
    EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{message}) << picker;
  }
  site.notifier.clear();
  lookupSet.dispatch("zuvmpop", "rm3det.guard_no", ctx);
  // Exactly one text is expected, so the dispatcher and the picker behind it must not both report
  // the missing table.
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{"Guardrail File not found"});
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(anyPending());
}

TEST_F(Structures, PickerWindowShowsItsControlsWhole) {
  // The dialog is built straight from the definition, without openPicker, so the test prepares the
  // view itself: order, filter, then the first row.
  const lookups::PickerDef* def = lookupSet.picker("getculrd");
  // Has to be an ASSERT, because the definition is dereferenced from here on.
  ASSERT_NE(def, nullptr);
  // A second alias on the same file, so the order and filter set here leave the fixture's culvert
  // cursor alone.
  xbase::Cursor& view = data.open(site.path("culvert"), "culvert2");
  runtime::setOrder(view, def->order);
  // The definition's filter also takes the lookup context, so it is wrapped to fit the cursor's
  // one-argument form. The wrapper refers to def and ctx, which must outlive the view's use of it.
  view.setFilter([&](const xbase::Cursor& row) { return def->filter(row, ctx); });
  // Comes after the order and filter, so that the view stands on the first row the window lists,
  // C-100 on ASH RD.
  view.goTop();
  // Takes a function that makes the window rather than a window; each call returns a new dialog,
  // owned by the caller, over the same definition and view.
  layoutcheck::expectWhole("getculrd", [&] { return std::make_unique<lookups::PickerDialog>(*def, view); });
}

}  // namespace
