// The equipment, vehicle, maintenance code, cost-table material and expenditure account
// pickers as tables of cases: the rows each lists (inactive rows, the other type's rows), what
// a chosen row writes into each target and its record, the cost-change variables, the
// dispatchers choosing by cfeqpp and cfmatp, and the accounting folder routine.
#include <QDir>
#include <QFile>
#include <QPushButton>

#include "formclasses/layoutcheck.h"
#include "locations/pickersite.h"
#include "locations/zuvlpop.h"
#include "locations/zuvmpop.h"
#include "resources/accountpickers.h"
#include "resources/equippickers.h"
#include "resources/matpickers.h"
#include "runtime/order.h"

namespace {

using pickersite::Case;
using pickersite::num;
using pickersite::text;

// The numbers come as text and are stored as numeric fields. unit is the rate or unit cost a pick
// copies into the caller's cost field, cpm the per-mile figure. An inactive of Y keeps the row out
// of the equipment and material pickers, getmtab excepted; N and blank both count as active.
formtest::Row costRow(const char* type, const char* cd, const char* desc, const char* unit, const char* cpm,
                      const char* unittype, const char* vendor, const char* inactive) {
  return {{"cdtype", text(type)}, {"cd", text(cd)},           {"matdesc", text(desc)},    {"unit", num(unit)},
          {"cpm", num(cpm)},      {"unittype", text(unittype)}, {"vendor", text(vendor)}, {"inactive", text(inactive)}};
}

// fund is the same in each row, so no test can tell accounts apart by it. Activity works the other
// way round from costRow: an account is listed only when acode is Y.
formtest::Row account(const char* code, const char* desc, const char* type, const char* acode) {
  return {{"code", text(code)}, {"desc", text(desc)}, {"fund", text("GEN")}, {"type", text(type)},
          {"acode", text(acode)}};
}

// The cost, vehicle and account rows are stored in a different order from the one listed, so a
// picker that ignored its order would offer another row 0 and fail the cases.
struct Resources : pickersite::Site {
  void SetUp() override {
    pickersite::Site::SetUp();
    // Listed by code: EQ-A, EQ-B (EQ-C inactive); M-A, M-C (M-B inactive).
    site.table("mtable", {costRow("M", "M-C", "CINDERS", "7", "0", "TON", "ACME", "N"),
                          costRow("E", "EQ-B", "GRADER", "40", "1.5", "", "BETA", ""),
                          costRow("M", "M-B", "BRINE", "9", "0", "GAL", "CORP", "Y"),
                          costRow("E", "EQ-C", "OLD TRUCK", "99", "9", "", "ACME", "Y"),
                          costRow("M", "M-A", "ROAD SALT", "3.2", "0", "BAG", "ZED", ""),
                          costRow("E", "EQ-A", "LOADER", "55", "2.25", "", "ACME", "N")});
    // rental is the hourly figure a pick writes and cpm the per-mile one. Row 0 of the list is V10
    // with 12 and 0.5, though V20 is the first record.
    site.table("vehicle", {{{"inv_no", text("V20")}, {"make", text("FORD")}, {"rental", num("30")}, {"cpm", num("0.8")}},
                           {{"inv_no", text("V10")}, {"make", text("MACK")}, {"rental", num("12")}, {"cpm", num("0.5")}}});
    // The two orders are opposite: OIL is first by code, TIRE first by intcode (A1 before Z9), so
    // the re-sort test can tell which order its row 0 came from.
    site.table("vemtab", {{{"code", text("OIL")}, {"descript", text("OIL CHANGE")}, {"intcode", text("Z9")}},
                          {{"code", text("TIRE")}, {"descript", text("TIRES")}, {"intcode", text("A1")}}});
    // In code order: 100 (active), 200 (blank acode), 300 ("N"), 400 (active).
    site.table("buexp", {account("400", "ZONING", "A", "Y"), account("200", "BRIDGES", "C", ""),
                         account("100", "MOWING", "D", "Y"), account("300", "ASPHALT", "B", "N")});
    // The costs start at 1, not 0, so that an untouched cost can be told from a written one: the
    // case with row -1 expects eq1cost still to be 1.
    caller("wodetail", "wodetail", {{"eq1cost", num("1")}, {"mat1cost", num("1")}});
    caller("ttran", "ttran", {});
    caller("dwsfmast", "dwsfmast", {});
    caller("moptab", "moptab", {});
    // The raw table is open under the alias rawpop, so targets must say rawpop.vcode and
    // rawpop.code.
    caller("raw", "rawpop", {});
    // The fuel case needs a quantity before the pick: 12.5 times the 3.2 of M-A gives the 40 it
    // expects. It is committed here so that it does not count as a pending change later.
    data.get("rm3det").replace("fuelqty", num("12.5"));
    data.get("rm3det").tableUpdate();
    // Both start at zero, so a case expecting newcost 0 shows that its target leaves the
    // cost-change variables alone, as beq1 and bcdp1 do.
    for (const char* v : {"newcost", "newcpm"}) site.session.setNumber(v, xbase::Decimal());
    for (const char* v : {"beq1", "ceqnew", "xeqpn", "bcdp1", "bmat1", "cmatx", "baccount", "bcode"})
      site.session.setText(v, "");
    // The tests reach pickers both by name, through openPicker, and through dispatchers, so both
    // have to be registered before a test body runs.
    resources::addEquipmentPickers(lookupSet);
    resources::addCostTableMaterialPickers(lookupSet);
    resources::addAccountPickers(lookupSet);
    lookupSet.addDispatcher(locations::moduleFormsDispatcher());
    lookupSet.addDispatcher(locations::sharedDispatcher());
  }
  // The first column of each picker the lookup shows, left with Esc.
  std::vector<std::vector<std::string>> listed(const std::function<void()>& lookup) {
    std::vector<std::vector<std::string>> out;
    // Stands in for the window's event loop, so the lookup returns without a user. The result has
    // one list per window in the order opened, and is empty if none opened. The lambda refers to
    // locals of this call, so it serves only the lookup passed in.
    lookupSet.runDialog = [&](lookups::PickerDialog& d) {
      opened.push_back(d.objectName().toStdString());
      std::vector<std::string> rows;
      // Trailing blanks are cut so that padded field values equal the short literals in the tests.
      for (int r = 0; r < d.model().rowCount(); ++r)
        rows.push_back(runtime::rtrim(d.model().data(d.model().index(r, 0)).toString().toStdString()));
      out.push_back(rows);
      QTest::keyClick(d.list(), Qt::Key_Escape);
      return 0;
    };
    lookup();
    return out;
  }
  // The target can be the same for each picker because nothing is chosen. If no window opens, the
  // result is an empty list, so the caller gets a failed comparison and not an access past the
  // end.
  std::vector<std::string> listOf(const char* picker) {
    auto lists = listed([&] { lookupSet.openPicker(picker, "wodetail.eq1", ctx); });
    return lists.empty() ? std::vector<std::string>{} : lists[0];
  }
};

TEST_F(Resources, EachPickerListsItsOwnRowsOnly) {
  using L = std::vector<std::string>;
  EXPECT_EQ(listOf("geteqp"), (L{"EQ-A", "EQ-B"}));  // inactive "N" and blank shown, "Y" and materials not
  EXPECT_EQ(listOf("getmat"), (L{"M-A", "M-C"}));
  // By description the two active materials change places: CINDERS is M-C, ROAD SALT is M-A. By
  // vendor they do so again, ACME before ZED.
  EXPECT_EQ(listOf("getmat2"), (L{"CINDERS", "ROAD SALT"}));
  EXPECT_EQ(listOf("getmat3"), (L{"ACME", "ZED"}));
  EXPECT_EQ(listOf("getmtab"), (L{"EQ-A", "EQ-B", "EQ-C", "M-A", "M-B", "M-C"}));
  EXPECT_EQ(listOf("getveh"), (L{"V10", "V20"}));
  EXPECT_EQ(listOf("getvcode"), (L{"OIL", "TIRE"}));
  EXPECT_EQ(listOf("getbuexp"), (L{"100", "400"}));  // blank and "N" accounts are inactive
  // Each window was left with Esc, so no record may hold an unsaved change.
  EXPECT_FALSE(anyPending());
}

TEST_F(Resources, PickerWindowsShowTheirTextsWhole) {
  for (const char* picker : {"geteqp", "getveh", "getvcode", "getmat", "getmtab", "getbuexp"}) {
    // The window has to be shown before it is checked, since Qt settles the geometry of its
    // widgets when the layout runs on showing. Esc then lets openPicker return.
    lookupSet.runDialog = [&](lookups::PickerDialog& d) {
      formtest::showActive(&d);
      EXPECT_EQ(layoutcheck::problems(&d), std::vector<std::string>{}) << picker;
      layoutcheck::shot(std::string("picker ") + picker, &d);
      QTest::keyClick(d.list(), Qt::Key_Escape);
      return 0;
    };
    lookupSet.openPicker(picker, "wodetail.eq1", ctx);
  }
}

// GoogleTest builds a new fixture for each case, so tables, records and variables are seeded anew
// and no case sees what another wrote.
struct Choices : Resources, ::testing::WithParamInterface<Case> {};

TEST_P(Choices, ChosenRowFillsTheTargetAndItsRecord) {
  const Case& c = GetParam();
  pick(c.picker, c.target, c.row);
  for (const auto& [name, value] : c.after) EXPECT_EQ(get(name), value) << name;
}

// Rows count from 0 as listed, so row 1 of geteqp is EQ-B with 40 and 1.5. The target decides the
// companions: rm3time.spreader fills scost and scpm and leaves eq1cost at 0. The picker matters
// too: ceqnew sets newcost from geteqp but not from getveh, where xeqpn does. Row -1 chooses
// nothing, so the target stays blank.
const Case kEquipment[] = {
    // An estimate line gets the hourly rate and nothing per mile; a worksheet line both.
    {"geteqp", "wodetail.eq1", 1, {{"wodetail.eq1", "EQ-B"}, {"wodetail.eq1cost", "40"}}},
    {"geteqp", "rm3det.eq1", 0, {{"rm3det.eq1", "EQ-A"}, {"rm3det.eq1cost", "55"}, {"rm3det.eq1cpm", "2.25"}}},
    {"geteqp", "rm3time.spreader", 1,
     {{"rm3time.spreader", "EQ-B"}, {"rm3time.scost", "40"}, {"rm3time.scpm", "1.5"}, {"rm3time.eq1cost", "0"}}},
    {"geteqp", "ttran.item", 0, {{"ttran.item", "EQ-A"}, {"ttran.ucost", "55"}, {"ttran.idesc", "LOADER"}}},
    {"geteqp", "dwsfmast.vehicle", 0, {{"dwsfmast.vehicle", "EQ-A"}}},
    {"geteqp", "ceqnew", 1, {{"ceqnew", "EQ-B"}, {"newcost", "40"}, {"newcpm", "1.5"}}},
    {"geteqp", "beq1", 1, {{"beq1", "EQ-B"}, {"newcost", "0"}, {"wodetail.eq1", ""}}},
    {"geteqp", "wodetail.eq1", -1, {{"wodetail.eq1", ""}, {"wodetail.eq1cost", "1"}}},
    // The vehicle master: the cost per hour is the line's rate.
    {"getveh", "wodetail.eq1", 0, {{"wodetail.eq1", "V10"}, {"wodetail.eq1cost", "12"}}},
    {"getveh", "rm3det.eq1", 1, {{"rm3det.eq1", "V20"}, {"rm3det.eq1cost", "30"}, {"rm3det.eq1cpm", "0.8"}}},
    {"getveh", "ceqnew", 1, {{"ceqnew", "V20"}, {"newcost", "0"}}},
    {"getveh", "xeqpn", 1, {{"xeqpn", "V20"}, {"newcost", "30"}, {"newcpm", "0.8"}}},
    {"getvcode", "rawpop.vcode", 1, {{"rawpop.vcode", "TIRE"}}},
};
// The prefix becomes part of the test name, as in
// Equipment/Choices.ChosenRowFillsTheTargetAndItsRecord/0, where the number is the index in the
// table; inserting a case renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Equipment, Choices, ::testing::ValuesIn(kEquipment));

// The same row number means another material in each picker: row 0 is M-A in getmat but M-C in
// getmat2, and row 1 of getmat3 is M-A, as ZED follows ACME. Of the three variables only cmatx
// brings the cost along; bmat1 must also leave the field wodetail.mat1 blank.
const Case kMaterials[] = {
    {"getmat", "wodetail.mat1", 0,
     {{"wodetail.mat1", "M-A"}, {"wodetail.mat1cost", "3.2"}, {"wodetail.unittype", "BAG"}}},
    {"getmat", "rm3det.mat1", 1, {{"rm3det.mat1", "M-C"}, {"rm3det.mat1cost", "7"}}},
    {"getmat", "dwsfmast.material", 0, {{"dwsfmast.material", "M-A"}}},
    // The fuel cost is the quantity times the new unit cost.
    {"getmat", "rm3det.fuelpart", 0, {{"rm3det.fuelpart", "M-A"}, {"rm3det.fuelunit", "3.2"}, {"rm3det.fuel", "40"}}},
    {"getmat2", "rm3time.mat3", 0, {{"rm3time.mat3", "M-C"}, {"rm3time.mat3cost", "7"}}},
    {"getmat3", "ttran.item", 1, {{"ttran.item", "M-A"}, {"ttran.ucost", "3.2"}, {"ttran.idesc", "ROAD SALT"}}},
    {"getmat", "bcdp1", 1, {{"bcdp1", "M-C"}, {"newcost", "0"}}},
    {"getmat", "bmat1", 1, {{"bmat1", "M-C"}, {"wodetail.mat1", ""}}},
    {"getmat", "cmatx", 1, {{"cmatx", "M-C"}, {"newcost", "7"}}},
    // getmtab lists equipment and inactive rows too, and writes as getmat does.
    {"getmtab", "wodetail.mat1", 2, {{"wodetail.mat1", "EQ-C"}, {"wodetail.mat1cost", "99"}}},
};
INSTANTIATE_TEST_SUITE_P(Materials, Choices, ::testing::ValuesIn(kMaterials));

// With 200 and 300 hidden, row 1 of getbuexp is 400, although that account is the first record.
const Case kAccounts[] = {
    // No stem names a field: the field rule writes it.
    {"getbuexp", "dwsfmast.regact", 1, {{"dwsfmast.regact", "400"}}},
    {"getbuexp", "baccount", 0, {{"baccount", "100"}}},
    {"getbuexp", "bcode", 1, {{"bcode", "400"}}},
    {"getexp2", "moptab.otact", 0, {{"moptab.otact", "100"}}},  // MOWING before ZONING
    {"getexp3", "rawpop.code", 0, {{"rawpop.code", "400"}}},    // type A before D
};
INSTANTIATE_TEST_SUITE_P(Accounts, Choices, ::testing::ValuesIn(kAccounts));

TEST_F(Resources, DispatchersChooseTheCostTableOrTheOtherSourceBySetting) {
  struct Way {
    const char* setting;
    const char* dispatcher;
    const char* target;
    const char* opens;
  };
  for (const Way& w : {Way{"Cost Table File", "zuvlpop", "wodetail.eq1", "geteqp"},
                       Way{"Vehicle Master File", "zuvlpop", "wodetail.eq1", "getveh"},
                       Way{"", "zuvmpop", "rm3det.eq1", "getveh"},
                       Way{"Cost Table File", "zuvmpop", "dwsfmast.spreader", "geteqp"}}) {
    // The setting is changed before each dispatch, as the same target wodetail.eq1 must lead to
    // geteqp or getveh by it. A blank one leads zuvmpop to the vehicle master.
    site.session.setText("cfeqpp", w.setting);
    opened.clear();
    listed([&] { lookupSet.dispatch(w.dispatcher, w.target, ctx); });
    EXPECT_EQ(opened, std::vector<std::string>{w.opens}) << w.setting << " " << w.target;
  }
  // Materials follow a setting of their own, cfmatp, not the cfeqpp used above.
  site.session.setText("cfmatp", "Cost Table File");
  opened.clear();
  listed([&] { lookupSet.dispatch("zuvlpop", "wodetail.mat1", ctx); });
  EXPECT_EQ(opened, std::vector<std::string>{"getmat"});
}

TEST_F(Resources, SortButtonsSwitchToTheSiblingWhichWritesTheSame) {
  // "Description" in getmat opens getmat2; its first row is CINDERS (M-C).
  int shown = 0;
  // The counter separates the two windows: the first only gets the sort click, the sibling gets
  // the double click. Row 0 of getmat would have given M-A and BAG, so M-C and TON show that the
  // choice was made in getmat2.
  lookupSet.runDialog = [&](lookups::PickerDialog& d) {
    opened.push_back(d.objectName().toStdString());
    if (shown++ == 0)
      QTest::mouseClick(d.sortButton(0), Qt::LeftButton);
    else
      doubleClick(d, 0);
    return 0;
  };
  lookupSet.openPicker("getmat", "wodetail.mat1", ctx);
  EXPECT_EQ(opened, (std::vector<std::string>{"getmat", "getmat2"}));
  EXPECT_EQ(get("wodetail.mat1"), "M-C");
  EXPECT_EQ(get("wodetail.unittype"), "TON");
  // The maintenance codes re-sort in place by internal code; the chosen row still writes its code.
  opened.clear();
  // Both clicks go to one window here, so one name is recorded. Row 0 is OIL before the re-sort
  // and TIRE after it.
  lookupSet.runDialog = [&](lookups::PickerDialog& d) {
    opened.push_back(d.objectName().toStdString());
    QTest::mouseClick(d.sortButton(0), Qt::LeftButton);
    doubleClick(d, 0);
    return 0;
  };
  lookupSet.openPicker("getvcode", "rawpop.vcode", ctx);
  EXPECT_EQ(opened, std::vector<std::string>{"getvcode"});
  EXPECT_EQ(get("rawpop.vcode"), "TIRE");
}

TEST_F(Resources, GetmtabLeavesTheCallersCostTableWhereItStood) {
  // The caller's cursor uses the table's own name as alias and gets an order and a position of its
  // own, which the picker must not disturb or close.
  xbase::Cursor& browse = data.open(site.path("mtable"), "mtable");
  ASSERT_TRUE(runtime::setOrder(browse, "matdesc"));
  browse.goBottom();
  const int64_t row = browse.recno();
  pick("getmtab", "wodetail.mat1", 3);
  EXPECT_EQ(get("wodetail.mat1"), "M-A");
  EXPECT_EQ(browse.recno(), row);
  // The tag set as matdesc is reported in capitals.
  EXPECT_EQ(browse.orderName(), "MATDESC");
  EXPECT_TRUE(data.used("mtable"));
}

TEST_F(Resources, MaintenanceCodeOpensByItselfUnlessSwitchedOffOrMissing) {
  pick("vcodepop", "rawpop.vcode", 0);
  EXPECT_EQ(get("rawpop.vcode"), "OIL");
  // Blanking the field and the record of windows keeps the first pick's OIL from being taken for a
  // result of the second.
  data.get("rawpop").replace("vcode", text(""));
  opened.clear();
  // The marker folder is cfsysdrv + cfsysdir + cfi: the data location here.
  QFile marker(QString::fromStdString(site.data() + "/nopopk.fxp"));
  // Opening for writing creates an empty file, so its presence alone is the switch.
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();
  pick("vcodepop", "rawpop.vcode", 0);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(get("rawpop.vcode"), "");
  // Without the code table nothing opens and nothing is said.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(site.data() + "/nopopk.fxp")));
  ASSERT_TRUE(QFile::remove(QString::fromStdString(site.path("vemtab"))));
  pick("vcodepop", "rawpop.vcode", 0);
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(site.notifier.messages().empty());
}

}  // namespace
