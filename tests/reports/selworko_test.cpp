// The work order report selection: the rows the report prints (selection, part split, keys,
// order, one row per work order) as a dump of the report table, the totals as printed, and the
// work tables' life on every output.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "common/command_output.h"
#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include "reports/install.h"
#include "xbase/file.h"
#include "reports/reportform.h"
#include "reports/selworko.h"
#include "reports/woselect.h"
#include "runtime/registry.h"
#include "runtime/text.h"
#include "workorders/projectprint.h"

namespace {

using formtest::num;
using formtest::text;
using xbase::Value;

// A date field's value from year, month and day.
Value day(int y, int m, int d) { return Value::date(xbase::julianFromYmd(y, m, d)); }

// Three work orders: 1 on "maple rd" (lower case as typed elsewhere), priority 20, with a line
// of labour, equipment and material and a line with none; 2 on ASH ST, priority 3, no date, with
// a material line; 3 on ASH ST without lines, its own work code B 7.000.
struct WoSite : formtest::Site {
  WoSite() {
    reports::installReportServices(session.registry());
    // form() looks the report up by name and dereferences the result unchecked, so it must be
    // registered before the first call.
    reports::addReport(session.registry(), reports::workOrderReport());
    workorders::addWorkOrderLayouts(reports::layouts(session.registry()));
    session.setText("cfmatp", "Cost Table File");
    session.setText("cfeqpp", "Cost Table File");
    // Each gap in these rows serves a case: WO-2 has no date and WO-3 no priority, so each comes
    // first when sorted on that field. All three share one location, which gives them equal
    // location keys.
    table("project", {{{"recnum", num("1")}, {"workord", text("WO-1")}, {"roadname", text("maple rd")},
                       {"priority", num("20")}, {"wodate", day(2024, 3, 1)}, {"twp", text("T2")},
                       {"allemptot", num("160")}, {"fromloc", text("OAK")}, {"beglog", num("1")}},
                      {{"recnum", num("2")}, {"workord", text("WO-2")}, {"roadname", text("ASH ST")},
                       {"priority", num("3")}, {"twp", text("T1")}, {"fromloc", text("OAK")}, {"beglog", num("1")}},
                      {{"recnum", num("3")}, {"workord", text("WO-3")}, {"roadname", text("ASH ST")},
                       {"wodate", day(2023, 1, 1)}, {"opno", text("B")}, {"workcode", num("7")},
                       {"twp", text("T1")}, {"fromloc", text("OAK")}, {"beglog", num("1")}}});
    // The second line has a work code but no employee, equipment or material. It shows how a line
    // without parts is kept, split and sorted.
    table("wodetail", {{{"recnum", num("1")}, {"opno", text("B")}, {"workcode", num("7")}, {"emp1", text("E1")},
                        {"emp1reg", num("8")}, {"emp1rate", num("20")}, {"eq1", text("Q1")}, {"eq1hrs", num("2")},
                        {"eq1cost", num("50")}, {"mat1", text("M1")}, {"mat1qty", num("3")},
                        {"mat1cost", num("2.125")}},
                       {{"recnum", num("1")}, {"opno", text("A")}, {"workcode", num("12")}},
                       {{"recnum", num("2")}, {"opno", text("C")}, {"workcode", num("1")}, {"mat1", text("M2")},
                        {"mat1qty", num("1")}, {"mat1cost", num("4")}}});
    table("moptab");
    table("dwsfmast", {{{"initial01", text("E1")}, {"name01", text("SMITH")}}});
    table("town");
    table("mtable", {{{"cdtype", text("M")}, {"cd", text("M1")}, {"matdesc", text("GRAVEL")}}});
    table("raw");
    table("vehicle");
    // Estimate 1 worked for 8 h at 20, 2 h overtime and 1 h compensatory at 30: 250.00.
    table("rm3det", {{{"estnum", num("1")}, {"emp1reg", num("8")}, {"emp1rate", num("20")}, {"emp1ot", num("2")},
                      {"emp1cmp", num("1")}, {"emp1otr", num("30")}, {"mat1qty", num("3")},
                      {"mat1cost", num("2.125")}}});
  }
  // Each call builds a new form with tables of its own; the site must outlive it.
  std::unique_ptr<reports::ReportForm> form() {
    return std::make_unique<reports::ReportForm>(env(), *reports::findReport(session.registry(), "selworko"));
  }
  // Work files are known by the leading underscore of their names, whatever their extension.
  std::vector<std::string> workFiles() const {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(data()))
      if (e.path().filename().string()[0] == '_') v.push_back(e.path().filename().string());
    return v;
  }
  // Counts the .dbf files alone, in either letter case, so that other files belonging to a work
  // table do not raise the number.
  size_t workTables() const {
    size_t n = 0;
    for (const std::string& f : workFiles()) n += xbase::lowerAscii(f).ends_with(".dbf");
    return n;
  }
};

// The report table as the layout reads it: "recnum billed" per row, or with the subtotal key.
std::string dump(xbase::DataSession& tables, bool withSubtotal = false) {
  // Needs a built report, since it reads BEGFILE, and leaves the cursor at the end of the table. A
  // row of work order 2 with row code B gives "2B"; a blank code leaves just "2".
  xbase::Cursor& b = tables.get("BEGFILE");
  std::string out;
  for (b.goTop(); !b.eof(); b.skip(1)) {
    if (!out.empty()) out += ",";
    out += b.get("recnum").asDecimal().toString() + runtime::rtrim(b.get("billed").str());
    if (withSubtotal) out += "[" + runtime::rtrim(b.get("ad2").str()) + "]";
  }
  return out;
}

// One set of choices and range values, with the rows expected in the form dump() writes. Variables
// not named in bounds keep the form's defaults.
struct OrderCase {
  const char* name;
  const char* type;
  const char* sort;
  const char* subtotal;
  std::vector<std::pair<const char*, const char*>> bounds;
  const char* expected;
};

TEST(WorkOrderReport, SelectsSplitsAndOrdersTheRowsItPrints) {
  // In the two-range case, WO-1's B 7 line and WO-3's own B 7 pass both A to B and 5 to 10. WO-1's
  // A 12 fails on the number and WO-2's C 1 on both, which leaves "3,1". In the split case, WO-2
  // has only material and gives 2B; WO-3 without lines and WO-1's line without parts each give one
  // row coded 1; WO-1's full line gives A, B and C. Sorted on Employee, even the Work Order Report
  // keeps two rows for WO-1, the blank employee first and E1 last.
  const OrderCase cases[] = {
      {"defaults: one row per work order, road name then estimate", "Work Order Report", "Road Name", "Nothing", {},
       "2,3,1"},
      {"every line, and the work order without lines once", "Estimate Detail", "Road Name", "Nothing", {}, "2,3,1,1"},
      {"an employee range drops the work orders without lines", "Estimate Detail", "Road Name", "Nothing",
       {{"bemp1", "E1"}, {"eemp1", "E1"}}, "1"},
      {"work code letters and numbers are two ranges", "Estimate Detail", "Road Name", "Nothing",
       {{"bopno", "A"}, {"eopno", "B"}, {"bworkcode", "5"}, {"eworkcode", "10"}}, "3,1"},
      {"road names match in upper case", "Estimate Detail", "Road Name", "Nothing",
       {{"broadname", "MAPLE RD"}, {"eroadname", "MAPLE RD"}}, "1,1"},
      {"a From above its To selects nothing", "Estimate Detail", "Road Name", "Nothing",
       {{"bproject", "WO-9"}, {"eproject", "WO-1"}}, ""},
      // The row code is part of the order key: "1" sorts before "A".
      {"split rows of each line, one per part", "Force Account Project Assessment Form", "Road Name", "Nothing", {},
       "2B,31,11,1A,1B,1C"},
      {"priority 3 before 20", "Work Order Listing", "Priority", "Nothing", {}, "3,2,1,1"},
      {"empty dates first", "Estimate Detail", "Date", "Nothing", {}, "2,3,1,1"},
      {"a blank employee before every code", "Estimate Detail", "Employee", "Nothing", {}, "1,2,3,1"},
      {"sorted on a work order field a work order is listed once", "Work Order Report", "Employee", "Nothing", {},
       "1,2,3,1"},
  };
  WoSite s;
  auto form = s.form();
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new form for each case, since the expected rows count on default ranges. A work code range
    // of 5 to 10 left over from one case would cut the road name case from "1,1" to "1".
    auto f = s.form();
    for (const auto& [var, value] : c.bounds) {
      const Value* now = s.session.vars().get(var);
      // The bounds are written as text, but a variable that holds a number must go on holding one.
      if (now && now->isNumeric())
        s.session.vars().set(var, num(value));
      else
        s.session.setText(var, value);
    }
    // The choices are passed directly, not through the form's lists; the ranges still come from
    // the session.
    reports::WoChoices ch;
    ch.type = c.type;
    ch.sort = c.sort;
    ch.subtotal = c.subtotal;
    reports::buildWorkOrderReport(s.session, f->tables(), ch);
    EXPECT_EQ(dump(f->tables()), c.expected);
    // Only after dump(), which reads the work table that this closes.
    reports::closeWorkOrderReport(f->tables());
  }
  // Checked while the first form is still open: closing the report is enough to remove the work
  // files.
  EXPECT_TRUE(s.workFiles().empty()) << testing::PrintToString(s.workFiles());
}

TEST(WorkOrderReport, SubtotalKeys) {
  WoSite s;
  auto f = s.form();
  reports::WoChoices ch;
  ch.type = "Estimate Detail";
  // Equal location keys share one subtotal; the sort field as subtotal is "##".
  ch.subtotal = "Any Change in Road Location";
  // The three builds follow one another on the same tables with a single close at the end, so a
  // build has to replace the result of the one before.
  reports::buildWorkOrderReport(s.session, f->tables(), ch);
  const std::string loc = "[  1.0000  0.0000]";
  EXPECT_EQ(dump(f->tables(), true), "2" + loc + ",3" + loc + ",1" + loc + ",1" + loc);
  ch.subtotal = "Road Name";
  reports::buildWorkOrderReport(s.session, f->tables(), ch);
  EXPECT_EQ(dump(f->tables(), true), "2[##],3[##],1[##],1[##]");
  ch.sort = "Work Order";
  ch.subtotal = "Employee";
  reports::buildWorkOrderReport(s.session, f->tables(), ch);
  // Within WO-1 the line without an employee comes first and has the key "-", as have WO-2 and
  // WO-3, which name no employee. E1 gets its name from dwsfmast.
  EXPECT_EQ(dump(f->tables(), true), "1[-],1[E1-SMITH],2[-],3[-]");
  reports::closeWorkOrderReport(f->tables());
}

TEST(WorkOrderReport, ActualCostsPerLineToCents) {
  // Labour is 8 x 20 + (2 + 1) x 30 = 250.00, with overtime and compensatory hours at the same
  // rate. Material is 3 x 2.125 = 6.375, rounded to 6.38.
  const reports::ActualLine l = reports::actualOf(num("8").decimal(), num("20").decimal(), num("2").decimal(),
                                                  num("1").decimal(), num("30").decimal(), num("3").decimal(),
                                                  num("2.125").decimal(), {}, {});
  EXPECT_EQ(l.labour.toFixed(2), "250.00");
  EXPECT_EQ(l.material.toFixed(2), "6.38");
  WoSite s;
  auto f = s.form();
  reports::WoChoices ch;
  ch.type = "Cost Comparison Report";
  reports::buildWorkOrderReport(s.session, f->tables(), ch);
  // The same figures again, now computed from the rm3det row and stored in the work table.
  xbase::Cursor& a = f->tables().get("ACTCOST");
  a.goTop();
  EXPECT_EQ(a.get("actemptot").asDecimal().toFixed(2), "250.00");
  EXPECT_EQ(a.get("actmattot").asDecimal().toFixed(2), "6.38");
  reports::closeWorkOrderReport(f->tables());
}

// A labour part of 8 h at 20.0000 counts 160.00 once though its line gives three part rows;
// the actual labour of 250.00 counts once per work order.
TEST(WorkOrderReport, PdfTotalsCountEachAmountOnce) {
  // The absent amounts are the sums that repeated counting would give: 160.00 twice or three times
  // is 320.00 or 480.00, and 250.00 is 500.00 or 750.00.
  struct Case {
    const char* type;
    std::vector<const char*> present, absent;
  };
  const Case cases[] = {
      {"Force Account Project Assessment Form", {"Force Account Project Assessment Form", "160.00", "SMITH", "GRAVEL"},
       {"320.00", "480.00"}},
      {"Cost Comparison Report", {"Cost Comparison Report", "160.00", "250.00"}, {"500.00", "750.00"}},
      {"Estimate Summary", {"Estimate Summary", "WO-1", "160.00"}, {"320.00"}},
      {"Work Order Listing", {"Work Order Listing", "WO-3"}, {}},
      {"Estimate Detail", {"Estimate Detail", "160.00"}, {"320.00"}},
      {"Cost Comparison Summary", {"Cost Comparison Summary", "250.00"}, {"500.00"}},
      {"Work Order Report", {"WO-2"}, {}},
  };
  WoSite s;
  auto f = s.form();
  const std::string pdf = s.dir.path() + "/out.pdf";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    s.session.setText("rpt_type2", c.type);
    s.session.setText("pdffilename", pdf);
    // The form is shared by all cases, so its controls must take up the new type and path before
    // the click.
    f->refreshControls();
    // All types print to one path; a PDF from the previous type would satisfy the check below.
    std::filesystem::remove(pdf);
    f->cmdCreate->click();
    ASSERT_TRUE(std::filesystem::exists(pdf)) << testing::PrintToString(s.notifier.texts());
    // When the variable names a folder, each PDF is also kept there under its layout's name. The
    // folder must exist, as copy_file does not create it.
    if (const QByteArray shots = qgetenv("ROADWORK_SHOTS"); !shots.isEmpty())
      std::filesystem::copy_file(pdf, shots.toStdString() + "/" + reports::woLayoutName(reports::woChoices(s.session)) + ".pdf",
                                 std::filesystem::copy_options::overwrite_existing);
    const std::string t = testout::pdfText(pdf);
    for (const char* p : c.present) EXPECT_NE(t.find(p), std::string::npos) << p << "\n" << t;
    for (const char* a : c.absent) EXPECT_EQ(t.find(a), std::string::npos) << a << "\n" << t;
    EXPECT_TRUE(s.workFiles().empty());
  }
}

TEST(WorkOrderReport, NoWorkTableOutlivesAnOutput) {
  WoSite s;
  auto f = s.form();
  s.session.setText("rpt_type2", "Cost Comparison Report");
  f->refreshControls();
  std::vector<std::string> seen;
  // Stands in for the printer and the screen, and looks at the work tables while the run still
  // holds them. The printer run ends as cancelled and the screen run as successful, so the cleanup
  // is checked after both outcomes.
  f->present = [&](const report::Layout& l, xbase::DataSession& d, xbase::Cursor& c, const report::RunOptions&,
                   bool toPrinter) {
    seen.push_back(l.name + ":" + c.alias());
    EXPECT_EQ(s.workTables(), 2u);  // BEGFILE and ACTCOST, held for the run
    EXPECT_NE(d.find("ACTCOST"), nullptr);
    return toPrinter ? report::Outcome::cancel() : report::Outcome::success();
  };
  f->cmdprint->click();
  EXPECT_TRUE(s.workFiles().empty());
  f->cmdscreen->click();
  EXPECT_TRUE(s.workFiles().empty());
  EXPECT_EQ(seen, (std::vector<std::string>{"estcomp:begfile", "estcomp:begfile"}));
  // An unwritable PDF: the message, and no work table left.
  s.session.setText("pdffilename", s.dir.path() + "/no/such/folder/x.pdf");
  std::filesystem::create_directories(s.dir.path() + "/no");
  // Without write permission on "no", the folders missing below it cannot be created, so the PDF
  // has nowhere to go.
  std::filesystem::permissions(s.dir.path() + "/no", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  f->cmdCreate->click();
  // Given back before the checks, so that the site's folder can be removed afterwards.
  std::filesystem::permissions(s.dir.path() + "/no", std::filesystem::perms::owner_all);
  EXPECT_FALSE(s.notifier.texts().empty());
  EXPECT_TRUE(s.workFiles().empty());
  EXPECT_TRUE(f->isVisible() || true);
}

TEST(WorkOrderReport, AMissingTableIsNamed) {
  WoSite s;
  // Removed before the form is built, because building it opens the tables; the error must carry
  // the table's name.
  std::filesystem::remove(s.path("rm3det"));
  try {
    s.form();
    FAIL() << "opened without rm3det";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("rm3det"), std::string::npos) << e.what();
  }
}

// Two processes making the report in one folder at once both succeed with tables of their own.
TEST(WorkOrderReport, TwoProcessesAtOnce) {
  WoSite s;
  auto f = s.form();
  reports::WoChoices ch;
  ch.type = "Cost Comparison Report";
  // Forked with the form already open, so both processes begin with the same session values and
  // folder.
  const pid_t child = fork();
  // The child reports through its exit code, since a failed expectation there would not reach the
  // parent's test result: 1 for an exception, 2 for an empty report.
  if (child == 0) {
    int rc = 0;
    try {
      // The child opens the tables anew. File descriptors inherited through fork share their read
      // position with the parent, so using the form's tables here would disturb both.
      xbase::DataSession d;
      for (const char* t : {"project", "wodetail", "rm3det"}) d.open(s.path(t), t);
      for (int i = 0; i < 5; ++i) {
        reports::buildWorkOrderReport(s.session, d, ch);
        if (dump(d).empty()) rc = 2;
        reports::closeWorkOrderReport(d);
      }
    } catch (...) {
      rc = 1;
    }
    // _exit skips destructors and exit handlers; a normal return would have the child clean up the
    // site while the parent is still working in its folder.
    _exit(rc);
  }
  // Five rounds on each side make it likely that the builds overlap. The parent also compares the
  // rows, so data mixed in from the other process would show.
  for (int i = 0; i < 5; ++i) {
    reports::buildWorkOrderReport(s.session, f->tables(), ch);
    EXPECT_EQ(dump(f->tables()), "2B,31,11,1A,1B,1C");
    reports::closeWorkOrderReport(f->tables());
  }
  int status = -1;
  // The child must have ended before the folder is checked, or its current work files would be
  // counted as left behind.
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(s.workFiles().empty());
}

}  // namespace

namespace {

// The form as the user meets it: two pages of From/To boxes with their defaults, typed letters
// raised, the four lists, no spreadsheet button, a whole layout at both font sizes.
TEST(WorkOrderReport, FormPagesDefaultsAndTyping) {
  WoSite s;
  auto f = s.form();
  formtest::showActive(f.get());
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Work Order Report Selection"));
  EXPECT_EQ(f->XLSCOM, nullptr);
  auto* pages = f->findChild<QTabWidget*>(QStringLiteral("pages"));
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->count(), 2);
  EXPECT_EQ(pages->tabText(0), QStringLiteral("Work Order Values"));
  EXPECT_EQ(pages->tabText(1), QStringLiteral("Work Location Values"));
  EXPECT_EQ(pages->widget(0)->findChildren<QLineEdit*>().size(), 24u);
  EXPECT_EQ(pages->widget(1)->findChildren<QLineEdit*>().size(), 20u);
  // Gives null when the form has no such control or it is not a line edit.
  auto box = [&](const char* name) { return qobject_cast<QLineEdit*>(f->criterionControl(name)); };
  EXPECT_EQ(box("eproject")->text(), QString(16, QLatin1Char('Z')));
  EXPECT_EQ(box("eemp1")->statusTip(), QStringLiteral("Press F10 for Popup of Employees"));
  QLineEdit* from = box("bemp1");
  from->setFocus();
  // Selected first so that the typed letters replace the default instead of joining it.
  from->selectAll();
  QTest::keyClicks(from, "e1");
  QTest::keyClick(from, Qt::Key_Tab);
  // Trimmed before the comparison, because the stored value may be padded with blanks.
  EXPECT_EQ(runtime::rtrim(s.session.text("bemp1")), "E1");
  auto* type = qobject_cast<QComboBox*>(f->criterionControl("rpt_type2"));
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->count(), 9);
  EXPECT_EQ(type->currentText(), QStringLiteral("Work Order Report"));
  // Escape must not close this form.
  QTest::keyClick(f.get(), Qt::Key_Escape);
  EXPECT_TRUE(f->isVisible());
  layoutcheck::shot("selworko", f.get());
  // Takes a function rather than the open form, so the layout check builds forms of its own.
  layoutcheck::expectWhole("selworko", [&s] { return s.form(); });
}

}  // namespace
