// The payroll employee and pay type pickers as the employee rates, work code and worksheet
// forms use them: a payroll employee gives the record in hand its number, built name and social
// security number, and the rest only where the record has none; a number another rate record
// holds is taken with a warning naming that record; a pay type fills accounts as they stand or
// only where it has them, with its own rates on a worksheet line.
#include <QLabel>

#include "resources/payrollpickers.h"
#include "resources/peoplesite.h"

namespace {

using peoplesite::Names;
using peoplesite::num;
using peoplesite::text;

struct PayCase {
  const char* picker;
  const char* target;
  int row;
  int record;  // the rate record in hand: 0 a new one, else its number
  Names after;
  Names before = {};
  const char* warning = "";
};

void PrintTo(const PayCase& c, std::ostream* o) { *o << c.picker << " " << c.target << " row " << c.row; }

struct PayrollSite : peoplesite::Site {
  void SetUp() override {
    peoplesite::Site::SetUp();
    // By number: 3, 7, 20 (5 is inactive); by last name: DOE, JONES, WASHINGTONSMYTHE.
    site.table("paymastv",
               {{{"emp01", num("7")}, {"name01", text("DOE")}, {"fname01", text("JOHN")}, {"middle01", text("Q")},
                 {"ss01", text("111-22-3333")}, {"paytyp", text("REG")}, {"class01", text("LABORER")},
                 {"rate01", num("20")}, {"otrate", num("30")}, {"acode", text("A")}},
                {{"emp01", num("3")}, {"name01", text("WASHINGTONSMYTHE")}, {"fname01", text("CHRISTOPHER")},
                 {"middle01", text("MICHAEL")}, {"ss01", text("222-33-4444")}, {"paytyp", text("NOPE")},
                 {"class01", text("DRIVER")}, {"rate01", num("12")}, {"otrate", num("18")}},
                {{"emp01", num("5")}, {"name01", text("ABLE")}, {"acode", text("N")}},
                {{"emp01", num("20")}, {"name01", text("JONES")}, {"fname01", text("AL")}, {"paytyp", text("REG")},
                 {"acode", text("Y")}}});
    site.table("paytab", {{{"code", text("SAL")}, {"descript", text("Salary")}, {"payot", num("5")}},
                          {{"code", text("REG")}, {"descript", text("Regular")}, {"regact", text("R-ACT")},
                           {"otact", text("O-ACT")}, {"costcat", text("C1")}, {"payreg", num("25")}}});
    xbase::Cursor& rates = data.open(site.path("dwsfmast"), "dwsfmast");
    rates.setBuffering(xbase::Buffering::OptimisticTable);
    callers.push_back("dwsfmast");
    for (const char* t : {"rm3det", "moptab", "fmleave9", "tcpaytabx"}) caller(t);
  }
};

struct PayrollPickers : PayrollSite, ::testing::WithParamInterface<PayCase> {};

TEST_P(PayrollPickers, ChosenRowFillsTheRecordInHand) {
  const PayCase& c = GetParam();
  xbase::Cursor& rates = data.get("dwsfmast");
  if (c.record == 0)
    rates.appendBlank();
  else
    rates.go(c.record);
  for (const auto& [name, value] : c.before) set(name, value);
  pick(c.picker, c.target, c.row);
  for (const auto& [name, value] : c.after) EXPECT_EQ(get(name), value) << name;
  std::vector<std::string> warnings;
  for (const auto& m : site.notifier.messages())
    if (m.title == "W A R N I N G") warnings.push_back(m.text);
  EXPECT_EQ(warnings, *c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
  EXPECT_FALSE(data.used("vpaymast"));
  EXPECT_FALSE(data.used("vpaytab"));
  EXPECT_FALSE(data.used("paytabx"));
}

const Names kNewFromDoe = {{"dwsfmast.emp01", "7"},        {"dwsfmast.name01", "DOE,JOHN Q"},
                           {"dwsfmast.ss01", "111-22-3333"}, {"dwsfmast.class01", "LABORER"},
                           {"dwsfmast.rate01", "20"},        {"dwsfmast.otrate", "30"},
                           {"dwsfmast.paytype", "REG"},      {"dwsfmast.payreg", "20"},
                           {"dwsfmast.payot", "30"},         {"dwsfmast.regact", "R-ACT"},
                           {"dwsfmast.otact", "O-ACT"}};

const PayCase kPayrollCases[] = {
    {"getemppm", "dwsfmast.emp01", 1, 0, kNewFromDoe},
    {"getempnm", "dwsfmast.name01", 0, 0, kNewFromDoe},
    // A record with its own class, rates, pay type and accounts keeps them.
    {"getemppm", "dwsfmast.emp01", 1, 1,
     {{"dwsfmast.emp01", "7"}, {"dwsfmast.name01", "DOE,JOHN Q"}, {"dwsfmast.ss01", "111-22-3333"},
      {"dwsfmast.initial01", "BOB"}, {"dwsfmast.class01", "OPERATOR"}, {"dwsfmast.rate01", "21.5"},
      {"dwsfmast.otrate", "32.25"}, {"dwsfmast.paytype", "REG"}, {"dwsfmast.payreg", "40"}, {"dwsfmast.payot", "50"},
      {"dwsfmast.regact", "A-REG"}, {"dwsfmast.otact", "A-OT"}},
     {{"dwsfmast.payreg", "40"}, {"dwsfmast.payot", "50"}}},
    // The name is cut to 25; a pay type paytab lacks leaves the accounts blank.
    {"getemppm", "dwsfmast.emp01", 0, 0,
     {{"dwsfmast.name01", "WASHINGTONSMYTHE,CHRISTOP"}, {"dwsfmast.paytype", "NOPE"}, {"dwsfmast.regact", ""},
      {"dwsfmast.otact", ""}}},
    // The accounts come from the payroll employee's pay type, also when the record keeps its own;
    // the number is taken although AL's record holds it.
    {"getemppm", "dwsfmast.emp01", 2, 0,
     {{"dwsfmast.emp01", "20"}, {"dwsfmast.name01", "JONES,AL"}, {"dwsfmast.paytype", "SAL"},
      {"dwsfmast.regact", "R-ACT"}},
     {{"dwsfmast.paytype", "SAL"}},
     "Employee # 20 is already held by the employee rate record AL (JONES,AL)"},
    // The record in hand is not another one.
    {"getemppm", "dwsfmast.emp01", 2, 2, {{"dwsfmast.emp01", "20"}, {"dwsfmast.initial01", "AL"}}},
    // Variables are stored and nothing else is written.
    {"getemppm", "bemp7", 1, 0, {{"bemp7", "7"}, {"dwsfmast.name01", ""}}, {{"bemp7", ""}}},
    {"getemppm", "dfltno", 0, 0, {{"dfltno", "3"}}, {{"dfltno", ""}}},
    {"getempnm", "bname1", 2, 0, {{"bname1", "WASHINGTONSMYTHE"}, {"dwsfmast.emp01", "0"}}, {{"bname1", ""}}},
    {"getempnm", "fmleave9.name03", 0, 0,
     {{"fmleave9.name03", "DOE"}, {"fmleave9.fname03", "JOHN"}, {"fmleave9.emp03", "7"}, {"fmleave9.middle03", "Q"}}},
    // Pay types in code order: REG, SAL. A worksheet line takes accounts it is given and, with a
    // regular pay rate, both rates.
    {"getpaytp", "rm3det.paytype", 0, 0,
     {{"rm3det.paytype", "REG"}, {"rm3det.regact", "R-ACT"}, {"rm3det.otact", "O-ACT"}, {"rm3det.emp1rate", "25"},
      {"rm3det.emp1otr", "0"}},
     {{"rm3det.emp1rate", "1"}, {"rm3det.emp1otr", "2"}}},
    {"getpaytp", "rm3det.paytype", 1, 0,
     {{"rm3det.paytype", "SAL"}, {"rm3det.regact", "KEEP"}, {"rm3det.emp1rate", "1"}, {"rm3det.emp1otr", "2"}},
     {{"rm3det.regact", "KEEP"}, {"rm3det.emp1rate", "1"}, {"rm3det.emp1otr", "2"}}},
    // A rate or work code record takes them as they stand.
    {"getpaytp", "dwsfmast.paytype", 1, 1, {{"dwsfmast.paytype", "SAL"}, {"dwsfmast.regact", ""}, {"dwsfmast.otact", ""}}},
    {"getpaytp", "moptab.paytype", 0, 0, {{"moptab.paytype", "REG"}, {"moptab.regact", "R-ACT"}, {"moptab.otact", "O-ACT"}}},
    {"getpaytp", "bpaytype", 0, 0, {{"bpaytype", "REG"}, {"rm3det.regact", ""}}, {{"bpaytype", ""}}},
    {"getpaytp", "paytype1", 0, 0,
     {{"paytype1", "REG"}, {"costcat1", "C1"}, {"regact1", "R-ACT"}, {"otact1", "O-ACT"}},
     {{"paytype1", ""}, {"COSTCAT1", ""}, {"regact1", ""}, {"otact1", ""}}},
    {"getpaytp", "tcpaytabx.code", 1, 0, {{"tcpaytabx.code", "SAL"}, {"tcpaytabx.descript", "Salary"}}},
    {"getpaytp", "tcpaytabx.code", 1, 0, {{"tcpaytabx.descript", "MINE"}}, {{"tcpaytabx.descript", "MINE"}}},
};
INSTANTIATE_TEST_SUITE_P(PayrollAndPayTypes, PayrollPickers, ::testing::ValuesIn(kPayrollCases));

TEST_F(PayrollSite, WindowsListActivePayrollEmployeesAndShowTheBonusTitle) {
  struct Window {
    const char* picker;
    const char* bonus;
    const char* caption;
    const char* headings;
    const char* rows;
    const char* hint;
  };
  const Window windows[] = {
      {"getemppm", "", "Select Employee from Employee Master File (Payroll)/Select Employee",
       "Emp #|Name|||SS #|Pay Type", "3|7|20", ""},
      {"getempnm", "", "Select Employee from Employee Master File (Payroll)/Select Employee by Last Name",
       "Name|||Emp #|SS #|Pay Type", "DOE|JONES|WASHINGTONSMYTHE", ""},
      {"getpaytp", "", "Select Pay Type/Select Pay Type", "Pay Type|Description|Regular Account|OT Account|Category",
       "REG|SAL", ""},
      {"getpaytp", "HOLIDAY  ", "Select Pay Type/Select Pay Type",
       "Pay Type|Description|Regular Account|OT Account|Category", "REG|SAL", "BONUS COST CATEGORY IS HOLIDAY"},
  };
  for (const Window& w : windows) {
    SCOPED_TRACE(w.picker);
    site.session.setText("cfbtitle", w.bonus);
    std::string caption, headings, rows, hint;
    lookupSet.runDialog = [&](lookups::PickerDialog& d) {
      caption = d.windowTitle().toStdString() + "/" + d.titleLabel()->text().toStdString();
      for (int c = 0; c < d.model().columnCount(); ++c)
        headings += (c ? "|" : "") + d.model().headerData(c, Qt::Horizontal).toString().toStdString();
      rows = column(d, 0);
      hint = d.hintLabel() ? d.hintLabel()->text().toStdString() : "";
      formtest::showActive(&d);
      QTest::keyClick(d.list(), Qt::Key_Escape);
      return 0;
    };
    lookupSet.openPicker(w.picker, "dwsfmast.emp01", ctx);
    EXPECT_EQ(caption, w.caption);
    EXPECT_EQ(headings, w.headings);
    EXPECT_EQ(rows, w.rows);
    EXPECT_EQ(hint, w.hint);
  }
  EXPECT_FALSE(anyPending());
}

}  // namespace
