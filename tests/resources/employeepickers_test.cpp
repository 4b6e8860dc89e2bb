// The employee pickers as the user drives them: the code (or, for two fields, the name) into
// the target by the seventeen ordered tests, the companions of the labour lines with their
// blank and pay type rules, range variables stored with nothing else written; the three orders
// of the full window with their sibling switches, and the store-only windows of the rate
// browse screen, which list every record and never write a table.
#include <QLabel>
#include <QPushButton>

#include "resources/peoplesite.h"
#include "runtime/order.h"

namespace {

using peoplesite::Case;
using peoplesite::text;

struct EmployeeCallers : peoplesite::Site {
  void SetUp() override {
    peoplesite::Site::SetUp();
    for (const char* t : {"wodetail", "rm3crew", "rhead", "rm3head", "insp2", "rm3det", "rm3time", "ttran", "maint2",
                          "vjoblab"})
      caller(t);
  }
};

struct EmployeePickers : EmployeeCallers, ::testing::WithParamInterface<Case> {};

TEST_P(EmployeePickers, ChosenEmployeeFillsTheTargetAndItsCompanions) {
  const Case& c = GetParam();
  for (const auto& [name, value] : c.before) set(name, value);
  pick(c.picker, c.target, c.row);
  ASSERT_EQ(opened, std::vector<std::string>{c.picker});
  for (const auto& [name, value] : c.after) EXPECT_EQ(get(name), value) << name;
  EXPECT_FALSE(data.used("dwsfmast"));
  EXPECT_FALSE(data.used("dwsfmast2"));
}

// Full windows, code order: AL, BOB, CY. Number order: BOB, AL, CY. Name order: AL, CY, BOB.
const Case kFullCases[] = {
    // An estimate line: code and regular rate, its hours untouched.
    {"getemp", "wodetail.emp1", 1,
     {{"wodetail.emp1", "BOB"}, {"wodetail.emp1rate", "21.5"}, {"wodetail.emp1reg", "2"}},
     {{"wodetail.emp1reg", "2"}}},
    {"getemp2o", "wodetail.emp1", 0, {{"wodetail.emp1", "BOB"}, {"wodetail.emp1rate", "21.5"}}},
    // Equal names list in entry order: the second JONES,AL is CY.
    {"getemp2n", "wodetail.emp1", 1, {{"wodetail.emp1", "CY"}, {"wodetail.emp1rate", "15"}}},
    // The crew's foreman and a requisition's employee take the name; a worksheet's foreman the code.
    {"getemp", "rm3crew.foreman", 1, {{"rm3crew.foreman", "SMITH,BOB"}}},
    {"getemp", "rhead.empname", 0, {{"rhead.empname", "JONES,AL"}}},
    {"getemp", "rm3head.foreman", 1, {{"rm3head.foreman", "BOB"}}},
    {"getemp", "insp2.inspector", 1, {{"insp2.inspector", "BOB"}}},  // before the "insp2" stem
    // Range variables: stored, no companion written.
    {"getemp", "bemp1", 1, {{"bemp1", "BOB"}, {"wodetail.emp1rate", "9"}}, {{"bemp1", ""}, {"wodetail.emp1rate", "9"}}},
    {"getemp", "inspectorb2", 0, {{"inspectorb2", "AL"}}, {{"inspectorb2", ""}}},
    {"getemp", "dfltemp", 1,
     {{"dfltemp", "BOB"}, {"dfltrate01", "21.5"}, {"dfltotrate", "32.25"}, {"dfltpaytyp", "REG"}},
     {{"dfltemp", ""}, {"dfltrate01", ""}, {"dfltotrate", ""}, {"dfltpaytyp", ""}}},
    // "cemp" is tested before "emp" at characters 2 to 4, so the rates are stored too.
    {"getemp", "cemp1", 1, {{"cemp1", "BOB"}, {"nempreg", "21.5"}, {"nempot", "32.25"}},
     {{"cemp1", ""}, {"nempreg", ""}, {"nempot", ""}}},
    // A variable the run does not have is not made.
    {"getemp", "eemp1", 1, {{"eemp1", "?"}}},
    // A worksheet line with a blank pay type takes both rates, the pay type and the accounts.
    {"getemp", "rm3det.emp1", 1,
     {{"rm3det.emp1", "BOB"}, {"rm3det.emp1rate", "21.5"}, {"rm3det.emp1otr", "32.25"}, {"rm3det.paytype", "REG"},
      {"rm3det.regact", "A-REG"}, {"rm3det.otact", "A-OT"}}},
    // One with another pay type keeps its rates; the pay type becomes the employee's.
    {"getemp", "rm3det.emp1", 1,
     {{"rm3det.emp1rate", "1"}, {"rm3det.emp1otr", "2"}, {"rm3det.paytype", "REG"}, {"rm3det.regact", "A-REG"}},
     {{"rm3det.paytype", "OTHER"}, {"rm3det.emp1rate", "1"}, {"rm3det.emp1otr", "2"}}},
    // The same pay type: the rates are replaced.
    {"getemp", "rm3det.emp1", 2, {{"rm3det.emp1", "CY"}, {"rm3det.emp1rate", "15"}, {"rm3det.emp1otr", "0"}},
     {{"rm3det.paytype", "REG"}, {"rm3det.emp1rate", "1"}, {"rm3det.emp1otr", "2"}}},
    // An employee without pay type or accounts leaves the line's as they were.
    {"getemp", "rm3det.emp1", 0,
     {{"rm3det.emp1", "AL"}, {"rm3det.emp1rate", "1"}, {"rm3det.paytype", "OTHER"}, {"rm3det.regact", "KEEP"},
      {"rm3det.otact", "KEEP2"}},
     {{"rm3det.paytype", "OTHER"}, {"rm3det.emp1rate", "1"}, {"rm3det.regact", "KEEP"}, {"rm3det.otact", "KEEP2"}}},
    {"getemp", "rm3det.emp1", 0, {{"rm3det.emp1rate", "18"}, {"rm3det.paytype", ""}, {"rm3det.regact", ""}}},
    // A time sheet line always takes the rates.
    {"getemp", "rm3time.emp1", 0,
     {{"rm3time.emp1rate", "18"}, {"rm3time.emp1otr", "27"}, {"rm3time.paytype", "P1"}, {"rm3time.regact", "R1"}},
     {{"rm3time.paytype", "P1"}, {"rm3time.regact", "R1"}}},
    {"getemp", "rm3time.emp1", 1, {{"rm3time.paytype", "REG"}, {"rm3time.otact", "A-OT"}}, {{"rm3time.paytype", "P1"}}},
    // An invoice line becomes a labour line.
    {"getemp", "ttran.item", 1, {{"ttran.item", "LABOR"}, {"ttran.ucost", "21.5"}, {"ttran.idesc", "OPERATOR"}}},
    {"getemp", "maint2.employee", 1, {{"maint2.employee", "BOB"}, {"maint2.rate", "21.5"}}},
    {"getemp", "vjoblab.chg1", 0, {{"vjoblab.chg1", "AL"}, {"vjoblab.rate", "18"}, {"vjoblab.otrate", "27"}}},
};
INSTANTIATE_TEST_SUITE_P(Full, EmployeePickers, ::testing::ValuesIn(kFullCases));

// Store-only windows list all five records: by number OLD 1, ADAMS 5, BOB, AL, CY; by code the
// blank one first, AL, BOB, CY, OLD; by name ADAMS, JONES,AL twice, OLDER, SMITH,BOB.
const Case kRangeCases[] = {
    {"getempno", "bempnor6", 0, {{"bempnor6", "1"}}, {{"bempnor6", ""}}},
    {"getempid", "eempr6", 4, {{"eempr6", "OLD"}}, {{"eempr6", ""}}},
    {"getempn2", "bnamer6", 0, {{"bnamer6", "ADAMS"}}, {{"bnamer6", ""}}},
    // Whatever the name: a field target is not written.
    {"getempid", "rm3head.selemp", 2, {{"rm3head.selemp", ""}}},
};
INSTANTIATE_TEST_SUITE_P(StoreOnly, EmployeePickers, ::testing::ValuesIn(kRangeCases));

TEST_F(EmployeeCallers, WindowsListTheirRowsInTheirOrderAndLeaveTheCallersRatesWhereTheyStand) {
  struct Window {
    const char* picker;
    const char* title;
    const char* headings;
    const char* rows;  // the first column
  };
  const Window windows[] = {
      {"getemp", "Select Employee", "Emp ID|Name|Rate|O.T. Rate|Pay Type|Emp #", "AL|BOB|CY"},
      {"getemp2o", "Select Employee", "Emp #|Emp ID|Name|Rate|O.T. Rate|Pay Type", "10|20|30"},
      {"getemp2n", "Select Employee", "Name|Emp ID|Rate|O.T. Rate|Pay Type|Emp #", "JONES,AL|JONES,AL|SMITH,BOB"},
      {"getempno", "Select Employee Rate Record", "Emp #|Name|Rate|O.T. Rate|Pay Type|Emp ID", "1|5|10|20|30"},
      {"getempid", "Select Employee Rate Record", "Emp ID|Name|Rate|O.T. Rate|Pay Type|Emp #", "|AL|BOB|CY|OLD"},
      {"getempn2", "Select Employee Rate Record", "Name|Emp ID|Rate|O.T. Rate|Pay Type|Emp #",
       "ADAMS|JONES,AL|JONES,AL|OLDER|SMITH,BOB"},
  };
  // The line editor's own work area of the rates: another order, on the third record.
  xbase::Cursor& own = data.open(site.path("dwsfmast"), "dwsfmast");
  runtime::setOrder(own, "name");
  own.go(3);
  for (const Window& w : windows) {
    SCOPED_TRACE(w.picker);
    std::string headings, rows, caption, sort;
    lookupSet.runDialog = [&](lookups::PickerDialog& d) {
      caption = d.windowTitle().toStdString() + "/" + d.titleLabel()->text().toStdString();
      for (int c = 0; c < d.model().columnCount(); ++c)
        headings += (c ? "|" : "") + d.model().headerData(c, Qt::Horizontal).toString().toStdString();
      rows = column(d, 0);
      if (auto* label = d.findChild<QLabel*>("lblSort"))
        sort = label->text().toStdString() + " " + d.sortButton(0)->text().toStdString() + "|" +
               d.sortButton(1)->text().toStdString() + "|" + d.sortButton(2)->text().toStdString();
      formtest::showActive(&d);
      QTest::keyClick(d.list(), Qt::Key_Down);
      QTest::keyClick(d.list(), Qt::Key_Escape);
      return 0;
    };
    lookupSet.openPicker(w.picker, "wodetail.emp1", ctx);
    EXPECT_EQ(caption, std::string("Select Employee/") + w.title);
    EXPECT_EQ(headings, w.headings);
    EXPECT_EQ(rows, w.rows);
    EXPECT_EQ(sort, std::string(w.title) == "Select Employee" ? "Sort by: Emp #|Emp ID|Name" : "");
    EXPECT_EQ(get("wodetail.emp1"), "");
    EXPECT_EQ(own.recno(), 3);
    EXPECT_EQ(own.orderName(), "NAME");
  }
  EXPECT_FALSE(anyPending());
}

TEST_F(EmployeeCallers, SortButtonsResortInPlaceOrHandTheLookupToTheSiblingThatWrites) {
  struct Step {
    const char* first;
    std::vector<int> clicks;  // sort buttons, in the windows as they open one after another
    std::vector<std::string> windows;
    const char* rowsBeforeChoice;
    const char* code;  // chosen: the first row of the last window
  };
  const Step steps[] = {
      // "Emp #" hands over to the number window; its own "Emp #" only re-sorts.
      {"getemp", {0, 0}, {"getemp", "getemp2o"}, "BOB|AL|CY", "BOB"},
      // "Emp ID" in the code window keeps it.
      {"getemp", {1}, {"getemp"}, "AL|BOB|CY", "AL"},
      // Opened first in name order, as for the one owner: "Emp ID" and "Emp #" lead on as usual.
      {"getemp2n", {1, 0}, {"getemp2n", "getemp", "getemp2o"}, "BOB|AL|CY", "BOB"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.first);
    opened.clear();
    size_t click = 0;
    std::string rows;
    lookupSet.runDialog = [&](lookups::PickerDialog& d) {
      opened.push_back(d.objectName().toStdString());
      formtest::showActive(&d);
      while (click < s.clicks.size()) {
        QTest::mouseClick(d.sortButton(s.clicks[click++]), Qt::LeftButton);
        if (d.result() == lookups::PickerDialog::Result::Switched) return 0;
      }
      rows = "";
      for (int r = 0; r < d.model().rowCount(); ++r)
        rows += (r ? "|" : "") + d.model().data(d.model().index(r, d.objectName() == "getemp2o" ? 1 : 0))
                                     .toString().trimmed().toStdString();
      doubleClick(d, 0);
      return 0;
    };
    lookupSet.openPicker(s.first, "wodetail.emp1", ctx);
    EXPECT_EQ(opened, s.windows);
    EXPECT_EQ(rows, s.rowsBeforeChoice);
    EXPECT_EQ(get("wodetail.emp1"), s.code);
    EXPECT_EQ(get("wodetail.emp1rate"), s.code == std::string("AL") ? "18" : "21.5");
  }
}

TEST_F(EmployeeCallers, EscapeWritesNothingInAnyWindow) {
  for (const char* p : {"getemp", "getemp2o", "getemp2n", "getempno", "getempid", "getempn2"})
    for (const char* target : {"rm3det.emp1", "ttran.item", "bemp1"}) {
      site.session.setText("bemp1", "KEEP");
      pick(p, target, -1);
      EXPECT_EQ(get("bemp1"), "KEEP") << p;
    }
  EXPECT_FALSE(anyPending());
}

}  // namespace
