// The inventory pickers offscreen: which items each window lists (inactive items never, other
// locations only when asked), where the chosen item goes (range variables by stem, fields, the
// companions of the named targets with their guards), "Add NEW Inventory Item" (a reverted item
// leaves no row, a saved one is stored, no editor adds nothing), and the location and code
// pickers' stems.
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "common/pickerfixture.h"
#include "formclasses/cursormodel.h"
#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "lookups/pickerdialog.h"
#include "lookups/targets.h"
#include "resources/invpickers.h"
#include "runtime/text.h"

using formtest::num;
using formtest::text;

namespace {

struct InventoryPickers : pickertest::PickerSite {
  lookups::Lookups set;

  void SetUp() override {
    // In item-number order: ANCHOR (no location), BOLT at YARD1 and at YARD2 (blank flag:
    // active), NUT (inactive), WASHER at YARD1 with a type that sorts first.
    site.table("raw", {
        {{"tagnum", text("BOLT")}, {"loc", text("YARD2")}, {"acost", num("3")}, {"desc", text("Bolt, yard 2")},
         {"type", text("HW")}, {"supname", text("ZED SUPPLY")}},
        {{"tagnum", text("NUT")}, {"loc", text("YARD1")}, {"acode", text("N")}, {"type", text("AA")}},
        {{"tagnum", text("BOLT")}, {"loc", text("YARD1")}, {"acode", text("Y")}, {"acost", num("2.5")},
         {"desc", text("Hex bolt")}, {"units", text("EA")}, {"supnum", num("44")}, {"vcode", text("BRK")},
         {"type", text("HW")}, {"loc2", text("B2")}, {"supname", text("ACME")}, {"comments", text("Zinc plated")}},
        {{"tagnum", text("ANCHOR")}, {"acode", text("Y")}, {"acost", num("1")}, {"type", text("ZZ")}},
        {{"tagnum", text("WASHER")}, {"loc", text("YARD1")}, {"acode", text("Y")}, {"acost", num("0.1")},
         {"type", text("AB")}},
    });
    site.table("rinvloc", {{{"loc", text("YARD2")}, {"cname", text("North yard")}},
                           {{"loc", text("YARD1")}, {"cname", text("South yard")}}});
    site.table("rawcat", {{{"cat", text("B")}}, {{"cat", text("A")}}});
    site.table("rawtype", {{{"type", text("PIPE")}}});
    site.table("rawsrce", {{{"srce", text("S")}}});
    // The callers' records, with what a choice must leave alone already in them.
    for (const auto& [table, row] : std::vector<std::pair<std::string, formtest::Row>>{
             {"wodetail", {{"recnum", num("1")}, {"unittype", text("OLD")}, {"mat1loc", text("OLDLOC")}}},
             {"rsal", {}},
             {"vjobpart", {{"partcode1", text("KEEP")}}},
             {"vfluid", {}},
             {"ttran", {}},
             {"rm3det", {{"fuelqty", num("3")}}},
             {"dwsfmast", {{"location", text("OLD")}}},
             {"culvert", {{"material", text("OLD")}}}}) {
      site.table(table, {row});
      data.open(site.path(table), table).setBuffering(xbase::Buffering::OptimisticTable);
    }
    site.session.setText("cfinvloc", "YARD1     ");
    resources::addInventoryPickers(set);
  }

  std::string get(const std::string& name) {
    std::optional<xbase::Value> v = lookups::readTarget(ctx, name);
    if (!v) return "?";
    if (v->isNumeric()) return v->asDecimal().round(4).toString();
    return runtime::rtrim(v->toText());
  }
  static void esc(lookups::PickerDialog& d) { QTest::keyClick(d.list(), Qt::Key_Escape); }
  // Opens the picker for the target; `act` plays the user in each window shown.
  void open(const std::string& picker, const std::string& target, std::function<void(lookups::PickerDialog&)> act) {
    set.runDialog = [this, act](lookups::PickerDialog& d) {
      opened.push_back(d.objectName().toStdString());
      act(d);
      return 0;
    };
    set.openPicker(picker, target, ctx);
  }
  uint32_t rawRows() { return site.other("raw")->recordCount(); }
};

TEST_F(InventoryPickers, TheListHoldsTheActiveItemsOfTheDefaultLocationUnlessAskedForMore) {
  struct Case {
    const char* cfinvloc;
    int button;  // -1: as opened; 0 "Show MY Location"; 1 "Show ALL Locations"
    std::vector<std::string> items;
    std::vector<std::string> locations;
  };
  const Case cases[] = {
      {"YARD1", -1, {"BOLT", "WASHER"}, {"YARD1", "YARD1"}},
      {"", -1, {"ANCHOR", "BOLT", "BOLT", "WASHER"}, {"", "YARD2", "YARD1", "YARD1"}},
      {"", 0, {"ANCHOR"}, {""}},  // a blank default: the items without a location
      {"YARD2", 0, {"BOLT"}, {"YARD2"}},
      {"YARD1", 1, {"ANCHOR", "BOLT", "BOLT", "WASHER"}, {"", "YARD2", "YARD1", "YARD1"}},  // never NUT
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cfinvloc) + " button " + std::to_string(c.button));
    site.session.setText("cfinvloc", runtime::padTo(c.cfinvloc, 10));
    std::vector<std::string> items, locations;
    open("getmatgp", "wodetail.mat1", [&](lookups::PickerDialog& d) {
      if (c.button >= 0) QTest::mouseClick(d.button(c.button), Qt::LeftButton);
      items = column(d, 0);
      locations = column(d, 1);
      esc(d);
    });
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(locations, c.locations);
  }
  EXPECT_EQ(get("wodetail.mat1"), "");  // Esc writes nothing
  EXPECT_EQ(get("wodetail.mat1loc"), "OLDLOC");
  // "Material" re-sorts by item number and location: BOLT's two rows change places.
  site.session.setText("cfinvloc", std::string(10, ' '));
  std::vector<std::string> locations;
  open("getmatgp", "wodetail.mat1", [&](lookups::PickerDialog& d) {
    QTest::mouseClick(d.sortButton(0), Qt::LeftButton);
    locations = column(d, 1);
    esc(d);
  });
  EXPECT_EQ(locations, (std::vector<std::string>{"", "YARD1", "YARD2", "YARD1"}));
  EXPECT_EQ(opened.back(), "getmatgp");
}

TEST_F(InventoryPickers, EachOrderShowsItsColumnFirstAndASortSwitchDropsShowAll) {
  std::vector<QString> headings;
  std::vector<std::vector<std::string>> firstColumns;
  int windows = 0;
  open("getmatgp", "wodetail.mat1", [&](lookups::PickerDialog& d) {
    firstColumns.push_back(column(d, 0));
    if (++windows == 1) {
      EXPECT_EQ(d.windowTitle(), QStringLiteral("Select Materials"));
      EXPECT_EQ(d.titleLabel()->text(), QStringLiteral("Select Materials"));
      EXPECT_EQ(d.findChild<QLabel*>("lblSort")->text(), QStringLiteral("Sort by:"));
      EXPECT_EQ(d.button(2)->text(), QStringLiteral("Add NEW Inventory Item"));
      EXPECT_EQ(d.hintLabel()->text(), QStringLiteral("Right Mouse Click to Edit Exisiting Inventory Record"));
      EXPECT_TRUE(d.windowState() & Qt::WindowMaximized);
      formtest::showActive(&d);
      EXPECT_EQ(layoutcheck::problems(&d), std::vector<std::string>{});
      layoutcheck::shot("getmatgp window", &d);
      QTest::mouseClick(d.button(1), Qt::LeftButton);  // "Show ALL Locations"
      QTest::mouseClick(d.sortButton(1), Qt::LeftButton);  // "Type": the sibling in its place
      return;
    }
    for (int i = 0; i < d.model().columnCount(); ++i) headings.push_back(d.model().headerData(i, Qt::Horizontal).toString());
    QTest::mouseClick(d.sortButton(1), Qt::LeftButton);  // its own order: re-sorted in place
    firstColumns.push_back(column(d, 0));
    esc(d);
  });
  EXPECT_EQ(opened, (std::vector<std::string>{"getmatgp", "getmattp"}));
  EXPECT_EQ(headings, (std::vector<QString>{"Type", "Material", "Location", "Shelf/Bin", "Qty Hand", "Description",
                                            "Cost", "Units", "Supplier Name", "Supplier #"}));
  // The type window lists the default location's items again, by type.
  EXPECT_EQ(firstColumns, (std::vector<std::vector<std::string>>{{"BOLT", "WASHER"}, {"AB", "HW"}, {"AB", "HW"}}));
}

// The main write and the companions for each kind of target; rows are in the window's order
// under the default location YARD1 (0: BOLT, 1: WASHER in item-number order).
TEST_F(InventoryPickers, TheChosenItemGoesToTheTargetAndItsNamedCompanions) {
  struct Case {
    const char* picker;
    const char* target;
    int row;
    std::vector<std::pair<std::string, std::string>> after;
  };
  const Case cases[] = {
      // The estimate line: code, location and cost; its unit type is left alone.
      {"getmatgp", "wodetail.mat1", 0,
       {{"wodetail.mat1", "BOLT"}, {"wodetail.mat1loc", "YARD1"}, {"wodetail.mat1cost", "2.5"},
        {"wodetail.unittype", "OLD"}}},
      {"getmatgp", "rsal.tagnum", 0,
       {{"rsal.tagnum", "BOLT"}, {"rsal.loc", "YARD1"}, {"rsal.cost", "2.5"}, {"rsal.supnum", "44"},
        {"rsal.units", "EA"}, {"rsal.desc1", "Hex bolt"}}},
      // Range variables by stem: a variable, and no record touched.
      {"getmatgp", "bcdp1", 0, {{"bcdp1", "BOLT"}, {"vfluid.part1", ""}}},
      {"getmatgp", "emat1", 1, {{"emat1", "WASHER"}}},
      {"getmatgp", "materialb", 1, {{"materialb", "WASHER"}}},
      // A code already there stays; a blank one takes the item's.
      {"getmatgp", "vjobpart.part1", 0, {{"vjobpart.part1", "BOLT"}, {"vjobpart.partcode1", "KEEP"},
                                         {"vjobpart.loc1", "YARD1"}, {"vjobpart.desc1", "Hex bolt"}}},
      {"getmatgp", "rm3det.fuelpart", 0,
       {{"rm3det.fuelpart", "BOLT"}, {"rm3det.fuelunit", "2.5"}, {"rm3det.fuel", "7.5"}, {"rm3det.vemcode", "BRK"}}},
      // Another order writes the same way (rows by description: WASHER's is blank, so it comes first).
      {"getmatds", "dwsfmast.material", 1, {{"dwsfmast.material", "BOLT"}, {"dwsfmast.location", "YARD1"}}},
      {"getmatsb", "ttran.item", 1, {{"ttran.item", "BOLT"}, {"ttran.ucost", "2.5"}, {"ttran.idesc2", "Zinc plated"}}},
      {"getmatsp", "culvert.material", 1, {{"culvert.material", "BOLT"}}},  // no companions
      // Fluids take no maintenance code.
      {"getmatgp", "vfluid.part1", 0, {{"vfluid.part1", "BOLT"}, {"vfluid.cost1", "2.5"}, {"vfluid.partcode1", ""}}},
  };
  for (const char* v : {"bcdp1", "emat1", "materialb"}) site.session.setText(v, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picker) + " " + c.target);
    open(c.picker, c.target, [&](lookups::PickerDialog& d) { doubleClick(d, c.row); });
    for (const auto& [name, value] : c.after) EXPECT_EQ(get(name), value) << name;
  }
  // A choice writes into the callers' buffers only.
  EXPECT_EQ(runtime::rtrim(site.field("wodetail", 1, "mat1")), "");
}

// The editor stands in as a form of the lookups: it saves the row it is given, or reverts it.
TEST_F(InventoryPickers, AnAddedItemIsKeptOnlyWhenItsEditorSavesIt) {
  const uint32_t before = rawRows();
  // No editor: nothing added, the user told, the picker still open.
  int windows = 0;
  open("getmatgp", "wodetail.mat1", [&](lookups::PickerDialog& d) {
    ++windows;
    QTest::mouseClick(d.button(2), Qt::LeftButton);
    EXPECT_EQ(column(d, 0), (std::vector<std::string>{"BOLT", "WASHER"}));
    esc(d);
  });
  EXPECT_EQ(windows, 1);
  ASSERT_FALSE(site.notifier.texts().empty());
  EXPECT_EQ(site.notifier.texts().back(), resources::kItemEditorMissing);
  EXPECT_EQ(rawRows(), before);

  struct Seen {
    std::string loc, acode;
    bool selected = false;
  };
  std::vector<Seen> seen;
  enum class Ends { Revert, Close, Save } ends = Ends::Revert;
  set.addForm("raw3", [&](const lookups::LookupContext& c, const std::string&) {
    xbase::Cursor* rawpop = c.data->find("rawpop");
    ASSERT_NE(rawpop, nullptr);
    seen.push_back({runtime::rtrim(rawpop->get("loc").str()), rawpop->get("acode").str(), c.data->selected() == rawpop});
    // Until the editor saves, no other user sees the new item.
    EXPECT_EQ(rawRows(), before);
    rawpop->replace("tagnum", text("NEWITEM"));
    if (ends == Ends::Save)
      EXPECT_TRUE(rawpop->tableUpdate(true, false).ok);
    else if (ends == Ends::Revert)
      rawpop->tableRevert(true);
    // Close: the editor's window closed with the new row neither saved nor reverted.
  });
  for (Ends e : {Ends::Revert, Ends::Close, Ends::Save}) {
    SCOPED_TRACE(int(e));
    ends = e;
    windows = 0;
    open("getmatgp", "wodetail.mat1", [&](lookups::PickerDialog& d) {
      ++windows;
      QTest::mouseClick(d.button(2), Qt::LeftButton);  // the picker closes after the editor
    });
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(get("wodetail.mat1"), "");  // the caller is not written
  }
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].loc, "YARD1");
  EXPECT_EQ(seen[0].acode, "Y");
  EXPECT_TRUE(seen[0].selected);
  ASSERT_EQ(rawRows(), before + 1);  // only the saved one
  auto raw = site.other("raw");
  EXPECT_EQ(runtime::rtrim(raw->get(before + 1, raw->fieldIndex("tagnum")).str()), "NEWITEM");
  EXPECT_EQ(runtime::rtrim(raw->get(before + 1, raw->fieldIndex("loc")).str()), "YARD1");
  EXPECT_EQ(raw->get(before + 1, raw->fieldIndex("acode")).str(), "Y");
  EXPECT_EQ(data.find("rawpop"), nullptr);  // the view closes with the window
}

TEST_F(InventoryPickers, ARightClickEditsTheHighlightedItemAndThePickerStaysOpen) {
  std::vector<std::string> editedOn;
  set.addForm("raw3", [&](const lookups::LookupContext& c, const std::string&) {
    editedOn.push_back(runtime::rtrim(c.data->get("rawpop").get("tagnum").str()));
  });
  open("getmatgp", "wodetail.mat1", [&](lookups::PickerDialog& d) {
    formtest::showActive(&d);
    QRect cell = d.list()->visualRect(d.model().index(1, 0));
    QTest::mouseClick(d.list()->viewport(), Qt::LeftButton, {}, cell.center());
    emit d.list()->customContextMenuRequested(cell.center());
    doubleClick(d, 1);  // still open: the choice is written
  });
  EXPECT_EQ(editedOn, std::vector<std::string>{"WASHER"});
  EXPECT_EQ(get("wodetail.mat1"), "WASHER");
}

TEST_F(InventoryPickers, CodePickersListTheirTableAndStoreByStemOrWriteTheField) {
  data.open(site.path("raw"), "rawpop_caller").setBuffering(xbase::Buffering::OptimisticTable);
  struct Case {
    const char* picker;
    const char* target;
    int row;
    std::vector<std::string> codes;  // the list, in code order
    std::string expect;
  };
  const Case cases[] = {
      {"getinvl", "cfinvloc", 1, {"YARD1", "YARD2"}, "YARD2"},  // "invloc" at 3
      {"getinvl", "bloc", 0, {"YARD1", "YARD2"}, "YARD1"},      // "loc" at 2
      {"getinvl", "xyzloc1", 0, {"YARD1", "YARD2"}, "YARD1"},   // "loc" at 4
      {"getinvl", "emat1loc", 1, {"YARD1", "YARD2"}, "YARD2"},  // the global change's bound
      {"getinvl", "dwsfmast.location", 1, {"YARD1", "YARD2"}, "YARD2"},
      {"getrawc", "rawpop_caller.catagory", 1, {"A", "B"}, "B"},
      {"getrawc", "xcat", 0, {"A", "B"}, "A"},
      {"getrawt", "abctype", 0, {"PIPE"}, "PIPE"},  // "type" at 4
      {"getraws", "rawpop_caller.invsrce", 0, {"S"}, "S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picker) + " " + c.target);
    std::string alias, field;
    if (!lookups::splitField(c.target, alias, field)) site.session.setText(c.target, "");
    std::vector<std::string> codes;
    open(c.picker, c.target, [&](lookups::PickerDialog& d) {
      codes = column(d, 0);
      doubleClick(d, c.row);
    });
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(get(c.target), c.expect);
  }
  open("getinvl", "dwsfmast.location", [&](lookups::PickerDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Select Inventory Location"));
    EXPECT_EQ(d.model().headerData(0, Qt::Horizontal).toString(), QStringLiteral("Location"));
    esc(d);
  });
  EXPECT_EQ(get("dwsfmast.location"), "YARD2");  // Esc: unchanged
}

}  // namespace
