// The work order status report: the coded rows gathered from the estimate, worksheet, voucher,
// receipt and invoice tables (each sibling source present or absent), their order, the fit of
// every value into the status table, its work table's life, and the form's four layouts to PDF.
#include "common/command_output.h"
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "reports/install.h"
#include "reports/reportform.h"
#include "reports/wostatus.h"
#include "reports/wostatusform.h"
#include "runtime/text.h"
#include "xbase/error.h"
#include "xbase/value.h"

namespace {

using formtest::num;
using formtest::Row;
using formtest::text;

// Dates are given as year, month, day and stored as a julian day number, the same unit the range
// bounds of the tests use.
xbase::Value day(int y, int m, int d) { return xbase::Value::date(xbase::julianFromYmd(y, m, d)); }

// Each flag decides whether that table is created at all, which is different from creating it
// empty. The cases fill the flags by position, so {true, true, true, false} leaves out only townr.
struct Sources {
  bool bu2 = true, butran = true, ttran = true, townr = true;
};

// Builds a data folder with one small set of records and opens nine of its tables in a session of
// its own. The four tables governed by Sources are created but not opened here, since any of them
// may be absent.
struct StatusSite : formtest::Site {
  explicit StatusSite(Sources src = {}) {
    // W1 is stored twice on purpose, with pctfb 0.25 and then 0.9, so a lookup that took the later
    // record would show. The 999 in vchamt must not reach the printed totals, and W2 has no lines
    // in any source.
    table("project", {{{"workord", text("W1")}, {"recnum", num("10")}, {"wodate", day(2025, 11, 3)},
                       {"pdesc", text("Culvert at Mill Rd")}, {"pctfb", num("0.25")}, {"pctloh", num("0.1")},
                       {"vchamt", num("999")}},
                      {{"workord", text("W2")}, {"recnum", num("11")}, {"opno", text("RD")}},
                      {{"workord", text("W1")}, {"recnum", num("12")}, {"pctfb", num("0.9")}}});
    // One detail record can yield several rows: the first holds an employee, a material and a
    // machine, which come out as codes A, B and C. The second has only a comment.
    table("wodetail", {{{"recnum", num("10")}, {"emp1", text("E1")}, {"emp1reg", num("8")}, {"emp1rate", num("20")},
                        {"mat1", text("M1")}, {"mat1qty", num("3")}, {"mat1cost", num("2.125")},
                        {"eq1", text("Q1")}, {"eq1hrs", num("2")}, {"eq1cost", num("40")}},
                       {{"recnum", num("10")}, {"comments", text("no parts")}}});
    table("moptab");
    table("dwsfmast", {{{"initial01", text("E1")}, {"name01", text("BAKER")}}});
    table("town");
    // Descriptions are found by type and code together: M with M1 gives GRAVEL, E with Q1 gives
    // GRADER.
    table("mtable", {{{"cdtype", text("M")}, {"cd", text("M1")}, {"matdesc", text("GRAVEL")}},
                     {{"cdtype", text("E")}, {"cd", text("Q1")}, {"matdesc", text("GRADER")}}});
    table("raw");
    table("vehicle");
    // Record 501 gives three rows (D, E and F), and 502 gives one D row dated in December. 503
    // names no employee, material or machine and so gives none, while 504 belongs to W9, which
    // project does not hold.
    table("rm3det", {{{"recnum", num("501")}, {"project", text("W1")}, {"date", day(2026, 1, 5)},
                      {"emp1", text("E1")}, {"emp1reg", num("8")}, {"emp1ot", num("2")}, {"emp1otr", num("30")},
                      {"emp1cmp", num("1")}, {"mat1", text("M1")}, {"eq1", text("Q1")}},
                     {{"recnum", num("502")}, {"project", text("W1")}, {"date", day(2025, 12, 30)},
                      {"emp1", text("E1")}},
                     {{"recnum", num("503")}, {"project", text("W1")}, {"date", day(2026, 1, 6)}},
                     {{"recnum", num("504")}, {"project", text("W9")}, {"date", day(2026, 1, 7)},
                      {"eq1", text("Q1")}}});
    // The later voucher is stored first, so the expected ACME before ZETA cannot come from record
    // order. The amounts add up to the 150.00 looked for in the PDFs, and the 45-character comment
    // is longer than the row keeps.
    if (src.bu2)
      table("bu2", {{{"project", text("W1")}, {"date", day(2026, 1, 9)}, {"vendor", text("ZETA")},
                     {"amount", num("100")}, {"code", text("100-200")}},
                    {{"project", text("W1")}, {"date", day(2026, 1, 8)}, {"vendor", text("ACME")},
                     {"amount", num("50")}, {"comments", text(std::string(45, 'c'))}}});
    // Two lines differ in type: only the R line is expected in the report, as code H, and the P
    // line must not appear.
    if (src.butran)
      table("butran", {{{"project", text("W1")}, {"date", day(2026, 1, 9)}, {"type", text("P")},
                        {"vendor", text("PAID")}, {"amount", num("7")}},
                       {{"project", text("W1")}, {"date", day(2026, 1, 9)}, {"type", text("R")},
                        {"vendor", text("RECEIVED")}, {"amount", num("8")}}});
    // The invoice carries only the unit T1; its name comes from townr. Without that table the row
    // stays and its description is empty.
    if (src.ttran)
      table("ttran", {{{"workord", text("W1")}, {"date", day(2026, 1, 10)}, {"unit", text("T1")},
                       {"item", text("LABOR")}, {"ecost", num("12.5")}}});
    if (src.townr) table("townr", {{{"unit", text("T1")}, {"tname", text("Town One")}}});
    for (const char* t : {"project", "wodetail", "moptab", "dwsfmast", "town", "mtable", "raw", "vehicle", "rm3det"})
      tables.open(path(t), t);
  }
  // A default range sets no date limits, so the December and the January lines both come back.
  std::vector<reports::ReportRow> rows(const reports::StatusRange& r = {}) {
    return reports::statusRows(tables, data(), r, {});
  }
  // Work tables are recognised by a leading underscore in the file name, so no fixture table may
  // be given such a name.
  std::vector<std::string> workTables() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(data()))
      if (e.path().filename().string()[0] == '_') out.push_back(e.path().filename().string());
    return out;
  }
  xbase::DataSession tables;
};

// A missing field and a blank one both read as an empty string. A test that must prove a field is
// absent has to use count() instead.
std::string str(const reports::ReportRow& r, const char* f) {
  auto it = r.find(f);
  return it == r.end() ? "" : runtime::rtrim(it->second.type() == xbase::Value::Type::Character ? it->second.str()
                                                                                                 : it->second.toText());
}

// "code:com2" per row, in order.
std::vector<std::string> codes(const std::vector<reports::ReportRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(str(r, "ad1") + " " + str(r, "billed") + ":" + str(r, "com2"));
  return out;
}

TEST(WorkOrderStatus, RowsOfEachSourceInTheReportOrder) {
  const reports::StatusRange all;
  reports::StatusRange january;
  // The bounds leave out only record 502 of 30 December 2025; the other dated lines of W1 fall
  // between 5 and 10 January.
  january.fromDate = xbase::julianFromYmd(2026, 1, 1);
  january.toDate = xbase::julianFromYmd(2026, 1, 31);
  // These rows are expected in the January case as well, although W1 is dated 3 November 2025: the
  // range does not drop estimate rows.
  const std::vector<std::string> estimate = {"W1 1:", "W1 1:", "W1 A:BAKER", "W1 B:GRAVEL", "W1 C:GRADER"};
  struct Case {
    const char* name;
    Sources sources;
    reports::StatusRange range;
    std::vector<std::string> afterEstimate;  // the rows of W1 after its estimate rows
  } cases[] = {
      {"every source, any date", {}, all,
       {"W1 D:BAKER", "W1 D:BAKER", "W1 E:GRAVEL", "W1 F:GRADER", "W1 G:ACME", "W1 G:ZETA", "W1 H:RECEIVED",
        "W1 I:Town One"}},
      {"January drops the December line only", {}, january,
       {"W1 D:BAKER", "W1 E:GRAVEL", "W1 F:GRADER", "W1 G:ACME", "W1 G:ZETA", "W1 H:RECEIVED", "W1 I:Town One"}},
      {"no sibling tables", {false, false, false, false}, all, {"W1 D:BAKER", "W1 D:BAKER", "W1 E:GRAVEL", "W1 F:GRADER"}},
      {"invoices without townr", {true, true, true, false}, january,
       {"W1 D:BAKER", "W1 E:GRAVEL", "W1 F:GRADER", "W1 G:ACME", "W1 G:ZETA", "W1 H:RECEIVED", "W1 I:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, because the set of tables present is part of what is tested.
    StatusSite s(c.sources);
    const auto rows = s.rows(c.range);
    std::vector<std::string> want = estimate;
    want.insert(want.end(), c.afterEstimate.begin(), c.afterEstimate.end());
    want.push_back("W2 1:");     // a work order without lines
    want.push_back("W9 F:GRADER");  // a worksheet line of no work order, under its own number
    EXPECT_EQ(codes(rows), want);
    for (const auto& r : rows) {
      if (str(r, "billed") == "D" || str(r, "billed") == "F") {
        // Fractions of the first work order W1; none for W9. Compensatory hours are not carried.
        EXPECT_EQ(str(r, "pctfb"), str(r, "ad1") == "W1" ? "0.25" : "0") << str(r, "recnum");
        EXPECT_EQ(r.count("emp1cmp"), 0u);
      }
      if (str(r, "billed") == "G" && str(r, "com2") == "ACME") {
        EXPECT_EQ(str(r, "vchamt"), "50");
        // The 45 characters of the comment are cut to 40.
        EXPECT_EQ(str(r, "pdesc"), std::string(40, 'c'));
        // The text starts with year, month and day as digits, so comparing it as plain text gives
        // date order; the readable date follows.
        EXPECT_EQ(str(r, "ad2"), "20260108 January 8, 2026");
      }
    }
    EXPECT_TRUE(s.workTables().empty());
  }
}

TEST(WorkOrderStatus, TableCarriesHoursAndRatesAndRefusesWhatDoesNotFit) {
  StatusSite s;
  {
    // The inner block sets the life of the work table: its files exist while t does and must be
    // gone after the closing brace.
    xbase::WorkTable t = reports::statusTable(s.data(), s.rows());
    EXPECT_LT(t.table().fieldIndex("emp1cmp"), 0);
    const int ot = t.table().fieldIndex("emp1ot"), billed = t.table().fieldIndex("billed");
    bool seen = false;
    // Records are numbered from 1. The 2 overtime hours come from worksheet record 501 and must
    // arrive on a D row.
    for (uint32_t i = 1; i <= t.table().recordCount(); ++i)
      if (t.table().get(i, billed).str() == "D" && t.table().get(i, ot).toText() == "2") seen = true;
    EXPECT_TRUE(seen);
    EXPECT_EQ(s.workTables().size(), 2u);  // the table and its memo file
  }
  EXPECT_TRUE(s.workTables().empty());

  // Each value is just too large for its field. N 12.2 leaves nine digits before the point, and
  // 12345678901.5 has eleven; 31 characters do not fit into C 30. The message must name the work
  // order, the field and its size.
  struct Bad {
    const char* field;
    xbase::Value value;
    const char* says;
  } bad[] = {{"vchamt", num("12345678901.5"), "VCHAMT (N 12.2)"}, {"ad1b", text(std::string(31, 'x')), "AD1B (C 30)"}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.field);
    std::vector<reports::ReportRow> rows = {{{"workord", text("W7")}, {b.field, b.value}}};
    try {
      reports::statusTable(s.data(), rows);
      // Reached only when no error was thrown. It records the failure without leaving the loop, so
      // the folder is still checked and the next value still tried.
      ADD_FAILURE() << "stored";
    } catch (const xbase::error& e) {
      EXPECT_NE(std::string(e.what()).find("Work order W7"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
    }
    EXPECT_TRUE(s.workTables().empty());
  }
}

TEST(WorkOrderStatus, TwoProcessesAtOnceOnOneFolder) {
  StatusSite s;
  const size_t expected = s.rows().size();
  // Each round builds a work table while the other process does the same. A clash over file names
  // would show as an error or a wrong record count.
  auto runs = [&] {
    for (int i = 0; i < 5; ++i) {
      xbase::WorkTable t = reports::statusTable(s.data(), s.rows());
      if (t.table().recordCount() != expected) return false;
    }
    return true;
  };
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit ends the child without running the destructor of s or the rest of the test program. The
  // work tables are already gone by then, as each one ends with its round inside runs().
  if (child == 0) _exit(runs() ? 0 : 1);
  EXPECT_TRUE(runs());
  int status = 0;
  // The wait has to come before the folder check below, since a child still running could have a
  // work table there.
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(s.workTables().empty());
}

TEST(WorkOrderStatus, FormWritesEachLayoutAndLeavesNoWorkTable) {
  StatusSite s;
  reports::installReportServices(s.session.registry());
  reports::addReport(s.session.registry(), reports::workOrderStatusReport());
  const reports::ReportDef* def = reports::findReport(s.session.registry(), "selworks");
  ASSERT_NE(def, nullptr);
  reports::ReportForm form(s.env(), *def);
  formtest::showActive(&form);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Work Order Status Report Selection"));
  const std::string pdf = s.dir.path() + "/pdffiles/WORPTS.pdf";
  EXPECT_EQ(form.pdfBox->text().toStdString(), pdf);
  EXPECT_EQ(runtime::alltrim(s.session.text("rpt_type2")), "Work Order Status Condensed Detail");
  int made = 0;
  for (const char* type : {"Work Order Status Detail", "Work Order Status Condensed Detail",
                           "Work Order Status Summary w/ Notes", "Work Order Status Summary"}) {
    SCOPED_TRACE(type);
    // The layout is chosen through the session variable, and the refresh brings the form into line
    // with it before the click.
    s.session.setText("rpt_type2", type);
    form.refreshControls();
    // Removing the previous PDF makes its existence after the click proof that this layout was
    // written.
    std::filesystem::remove(pdf);
    form.cmdCreate->click();
    ASSERT_TRUE(std::filesystem::exists(pdf)) << testing::PrintToString(s.notifier.texts());
    const std::string t = testout::pdfText(pdf);
    EXPECT_NE(t.find("Work Order W1"), std::string::npos) << t;
    EXPECT_NE(t.find("Report totals"), std::string::npos) << t;
    // The vouchers total is theirs alone: the work order's stored 999 repeats on its estimate
    // rows and is added to no total.
    EXPECT_NE(t.find("150.00"), std::string::npos) << t;
    EXPECT_TRUE(s.workTables().empty());
    // When ROADWORK_SHOTS names a folder, the PDFs are kept there as selworks-1.pdf to
    // selworks-4.pdf for viewing.
    if (const QByteArray shots = qgetenv("ROADWORK_SHOTS"); !shots.isEmpty())
      std::filesystem::copy_file(pdf, shots.toStdString() + "/selworks-" + std::to_string(++made) + ".pdf",
                                 std::filesystem::copy_options::overwrite_existing);
  }
  // A cancelled printer dialog removes the run's work table too.
  form.present = [](const report::Layout&, xbase::DataSession&, xbase::Cursor&, const report::RunOptions&, bool) {
    return report::Outcome::cancel();
  };
  // The replaced present step answers as a cancelled dialog. The form must stay open and say
  // nothing, and the empty message list also covers the four PDFs made before.
  form.cmdprint->click();
  EXPECT_TRUE(s.workTables().empty());
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(s.notifier.messages().empty());
  // So does a PDF that cannot be written, which is reported.
  { std::FILE* f = std::fopen((s.dir.path() + "/plain").c_str(), "w"); std::fclose(f); }
  s.session.setText("pdffilename", s.dir.path() + "/plain/WORPTS.pdf");  // a folder that is a file
  form.refreshControls();
  form.cmdCreate->click();
  EXPECT_EQ(s.notifier.messages().size(), 1u) << testing::PrintToString(s.notifier.texts());
  // texts() holds more than the one message counted above; its first two entries are the prompts
  // for the two steps of gathering rows.
  const auto said = s.notifier.texts();
  ASSERT_GE(said.size(), 2u);
  EXPECT_EQ(said[0], "Select Work Orders");
  EXPECT_EQ(said[1], "Select DWS Records");
  EXPECT_TRUE(s.workTables().empty());
  layoutcheck::expectWhole("selworks", [&] { return std::make_unique<reports::ReportForm>(s.env(), *def); });
}

}  // namespace
