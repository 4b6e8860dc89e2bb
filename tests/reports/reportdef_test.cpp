// A report as a definition, run through the form built from it: a range criterion, a
// preparation step that joins work orders with their estimate lines into a work table, a
// layout whose subtotals and total count each work order's amount once, and the outputs it
// allows. The PDF is read back with pdftotext.
#include "common/command_output.h"
#include <gtest/gtest.h>

#include <filesystem>

#include "formclasses/formtest.h"
#include "reports/reportform.h"
#include "xbase/query.h"

namespace {

using formtest::num;
using formtest::text;
using report::Aggregate;
using report::Element;

// Work orders with their lines, one line per row of the work table "begfile", each row
// carrying its work order's labour total.
reports::ReportDef workOrderAmounts() {
  reports::ReportDef d;
  d.name = "woamounts";
  d.formName = "WOAMOUNTS";
  d.caption = QStringLiteral("Work Order Amounts");
  d.tables = {{"project", "project.dbf", "workord"}, {"wodetail", "wodetail.dbf", ""}};
  d.criteria = {{"bproject", QStringLiteral("Work Order Number:"), QString(16, QLatin1Char('!')), "getwork",
                 xbase::Value::character(std::string(16, ' '))},
                {"eproject", QStringLiteral("To:"), QString(16, QLatin1Char('!')), "getwork",
                 xbase::Value::character(std::string(16, 'Z'))}};
  d.outputs = {reports::Output::Printer, reports::Output::Screen, reports::Output::Pdf};
  d.prepare = [](reports::ReportRun& run) -> std::optional<reports::Prepared> {
    xbase::Cursor& wo = run.tables.get("project");
    xbase::Cursor& lines = run.tables.get("wodetail");
    const std::string from = run.session.text("bproject"), to = run.session.text("eproject");
    xbase::Query q(wo);
    q.join(lines, [](const xbase::Cursor& c) { return c.get("recnum"); },
           [](const xbase::Cursor& c) { return c.get("recnum"); })
        .where([&](const xbase::Cursor& c) {
          std::string w = c.get("workord").str();
          return w >= from.substr(0, w.size()) && w <= to.substr(0, w.size());
        })
        .field(wo, "workord")
        .field(wo, "recnum")
        .field(wo, "allemptot")
        .field(lines, "emp1")
        .orderBy("workord");
    q.intoWorkTable(run.session.dataFolder()).openIn(run.tables, "begfile");
    return reports::Prepared{"begfile", "woamounts"};
  };
  d.finish = [](reports::ReportRun& run) {
    if (run.tables.find("begfile")) run.tables.close("begfile");
  };

  report::Layout l;
  l.name = "woamounts";
  l.detail.height = 12;
  l.detail.elements = {Element::field("begfile.emp1", 0, 0, 60), Element::field("begfile.allemptot", 100, 0, 80)};
  report::Group wo;
  wo.name = "workorder";
  wo.expression = "begfile.workord";
  wo.footer.height = 14;
  wo.footer.elements = {Element::label("Subtotal", 0, 0, 60),
                        Element::field("begfile.allemptot", 100, 0, 80)
                            .format("99,999.99")
                            .total(Aggregate::Sum)
                            .oncePer("begfile.recnum")};
  l.groups.push_back(wo);
  l.summary.height = 14;
  l.summary.elements = {
      Element::label("Grand total", 0, 0, 60),
      Element::field("begfile.allemptot", 100, 0, 80).format("99,999.99").total(Aggregate::Sum).oncePer("begfile.recnum"),
      Element::field("", 200, 0, 40).total(Aggregate::Count).oncePer("begfile.recnum").format("999")};
  d.layouts.push_back(std::move(l));
  return d;
}

struct AmountSite : formtest::Site {
  AmountSite() {
    reports::installReportServices(session.registry());
    table("project", {{{"workord", text("WO-1")}, {"recnum", num("7")}, {"allemptot", num("100.00")}},
                      {{"workord", text("WO-2")}, {"recnum", num("8")}, {"allemptot", num("40.50")}},
                      {{"workord", text("WO-3")}, {"recnum", num("9")}, {"allemptot", num("999.00")}}});
    table("wodetail", {{{"recnum", num("7")}, {"emp1", text("AB")}},
                       {{"recnum", num("8")}, {"emp1", text("CD")}},
                       {{"recnum", num("7")}, {"emp1", text("EF")}},
                       {{"recnum", num("7")}, {"emp1", text("GH")}},
                       {{"recnum", num("9")}, {"emp1", text("IJ")}}});
  }
  std::vector<std::string> workTables() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(data()))
      if (e.path().filename().string().front() == '_') out.push_back(e.path().filename().string());
    return out;
  }
};

TEST(ReportDefinition, ThreeLinesOfOneWorkOrderCountItsAmountOnce) {
  AmountSite s;
  std::string pdf;
  {
    reports::ReportForm form(s.env(), workOrderAmounts());
    formtest::showActive(&form);
    EXPECT_EQ(form.windowTitle(), "Work Order Amounts");
    EXPECT_EQ(form.XLSCOM, nullptr);  // the report allows no spreadsheet
    EXPECT_EQ(s.session.text("eproject"), std::string(16, 'Z'));
    auto* to = dynamic_cast<formclasses::BoundTextBox*>(form.criterionControl("eproject"));
    ASSERT_NE(to, nullptr);
    to->selectAll();
    QTest::keyClicks(to, "wo-2");  // typed in lower case, stored in upper case
    pdf = form.pdfBox->text().toStdString();
    form.cmdCreate->click();
    EXPECT_EQ(s.session.text("eproject"), "WO-2            ");
    ASSERT_TRUE(std::filesystem::exists(pdf)) << testing::PrintToString(s.notifier.texts());
    EXPECT_TRUE(s.workTables().empty()) << testing::PrintToString(s.workTables());
  }
  const std::string t = testout::pdfText(pdf);
  auto lineWith = [&](const std::string& needle, size_t from = 0) {
    size_t at = t.find(needle, from);
    if (at == std::string::npos) return std::string();
    size_t b = t.rfind('\n', at) + 1;
    return t.substr(b, t.find('\n', at) - b);
  };
  // WO-1: three lines, 100.00 once; WO-2: one line; WO-3 is outside the range.
  size_t first = t.find("Subtotal");
  EXPECT_NE(lineWith("Subtotal").find("100.00"), std::string::npos) << t;
  EXPECT_NE(lineWith("Subtotal", first + 1).find("40.50"), std::string::npos) << t;
  std::string total = lineWith("Grand total");
  EXPECT_NE(total.find("140.50"), std::string::npos) << t;
  EXPECT_NE(total.find(" 2"), std::string::npos) << total;
  EXPECT_EQ(t.find("IJ"), std::string::npos) << t;
  // The criteria's variables go with the form.
  EXPECT_FALSE(s.session.vars().has("bproject"));
  EXPECT_FALSE(s.session.vars().has("eproject"));
}

// The lookup key in a range box opens the criterion's picker, which stores into its variable;
// in a box without a criterion the report (which has no dispatcher) opens nothing.
TEST(ReportDefinition, LookupKeyOpensTheCriterionsPicker) {
  AmountSite s;
  lookups::Lookups set;
  std::vector<std::string> opened;
  set.addPickerProgram("getwork", [&](const lookups::LookupContext& ctx, const std::string& popfield) {
    opened.push_back(popfield + "=" + ctx.session->text("popfield1"));
    ctx.session->setText(popfield, "WO-2");
  });
  reports::ReportForm form(s.env(), workOrderAmounts(), &set);
  formtest::showActive(&form);
  auto* to = dynamic_cast<formclasses::BoundTextBox*>(form.criterionControl("eproject"));
  ASSERT_NE(to, nullptr);
  to->setFocus();
  QTest::keyClick(to, Qt::Key_F5);
  EXPECT_EQ(opened, std::vector<std::string>{"eproject=eproject"});
  EXPECT_EQ(to->text().trimmed(), "WO-2");
  form.pdfBox->setFocus();
  QTest::keyClick(form.pdfBox, Qt::Key_F5);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(s.notifier.shown.empty());
}

// A preparation step that fails says why, and leaves no work table behind.
TEST(ReportDefinition, AFailedPreparationIsReportedAndCleansUp) {
  AmountSite s;
  reports::ReportDef def = workOrderAmounts();
  auto prepare = def.prepare;
  def.prepare = [prepare](reports::ReportRun& run) -> std::optional<reports::Prepared> {
    prepare(run);
    throw xbase::error(xbase::errc::corrupt, "wodetail.dbf: the lines cannot be read");
  };
  reports::ReportForm form(s.env(), def);
  formtest::showActive(&form);
  std::filesystem::remove(form.pdfBox->text().toStdString());
  form.cmdCreate->click();
  EXPECT_EQ(s.notifier.messages().size(), 1u);
  EXPECT_NE(testing::PrintToString(s.notifier.texts()).find("the lines cannot be read"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(form.pdfBox->text().toStdString()));
  EXPECT_TRUE(s.workTables().empty()) << testing::PrintToString(s.workTables());
  EXPECT_TRUE(form.isVisible());
}

}  // namespace
