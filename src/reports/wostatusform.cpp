/*
 * Defines the work order status report: its selection form, its four layouts and the step that
 * fills them. workOrderStatusReport() builds the layouts up front; on a run, prepare() turns the
 * form's variables into ranges and sources, has statusRows() and statusTable() make the rows,
 * opens them as BEGFILE and names the layout for the chosen type. The layouts compute their
 * amounts from the row code, so they depend on the codes and the ad1 order that statusRows()
 * produces. The finish step closes BEGFILE again.
 */
#include "reports/wostatusform.h"

#include "reports/columnar.h"
#include "reports/wostatus.h"
#include "runtime/notifier.h"
#include "runtime/text.h"

namespace reports {

namespace {

// The position in this list is the report type used throughout: it must match kLayouts, 0 and 1
// print detail rows, and 2 and 3 are summaries.
const char* const kTypes[] = {"Work Order Status Detail", "Work Order Status Condensed Detail",
                              "Work Order Status Summary w/ Notes", "Work Order Status Summary"};
const char* const kLayouts[] = {"wostatus", "wostatcd", "wostats", "wostats2"};

// A row's own amount: a part counts on its own row only; a work order's stored amounts are
// never added (only the vouchers, receipts and invoices carry them).
const char* kEstimate = "IIF(BILLED=\"A\", emp1reg*emp1rate, IIF(BILLED=\"B\", mat1qty*mat1cost, "
                        "IIF(BILLED=\"C\", eq1hrs*eq1cost, 0)))";
const char* kActual = "IIF(BILLED=\"D\", ROUND(emp1reg*emp1rate+emp1ot*emp1otr, 2), IIF(BILLED=\"E\", "
                      "ROUND(mat1qty*mat1cost, 2), IIF(BILLED=\"F\", ROUND(eq1hrs*eq1cost, 2), 0)))";
const char* kVoucher = "IIF(BILLED=\"G\", vchamt, 0)";
const char* kReceipt = "IIF(BILLED=\"H\", rcpamt, 0)";
const char* kInvoice = "IIF(BILLED=\"I\", invamt, 0)";

// The totals of a work order (group footer) or of the report (summary).
void addTotals(report::Band& band, const std::string& group, const char* caption) {
  struct Total {
    const char* label;
    const char* expr;
  };
  const Total totals[] = {{"Estimate", kEstimate}, {"Actual", kActual}, {"Vouchers", kVoucher},
                          {"Receipts", kReceipt},  {"Invoices", kInvoice}};
  band.elements.push_back(report::Element::label(caption, 0, 2, 160).bold());
  // The five amounts start at 160, 236, 312, 388 and 464; a width of 70 leaves a gap of 6 between
  // them.
  double x = 160;
  for (const Total& t : totals) {
    band.elements.push_back(report::Element::label(t.label, x, 2, 70).right());
    // The total sums the same expression the detail rows print, so the two cannot drift apart. The
    // group name limits the sum to one work order; the summary passes an empty name.
    band.elements.push_back(report::Element::field(t.expr, x, 14, 70)
                                .format("9,999,999.99")
                                .right()
                                .total(report::Aggregate::Sum, group));
    x += 76;
  }
  band.height = 30;
}

report::Layout statusLayout(int type) {
  const char* name = kLayouts[type];
  std::vector<Column> columns;
  if (type < 2) {
    columns = {{"Code", "BILLED", 4},         {"Date", "SUBSTR(ad2, 10)", 19},   {"Description", "com2", 30},
               {"Part", "ad1b", 18},          {"Notes", "pdesc", type == 0 ? 30 : 0}};
    // Notes is the last column at this point, so it has to be removed before the amounts are
    // appended.
    if (type == 1) columns.pop_back();
    columns.push_back({"Estimate", kEstimate, 12, "9,999,999.99", true});
    columns.push_back({"Actual", kActual, 12, "9,999,999.99", true});
    // One column serves three codes: each of the three expressions is zero except on its own code,
    // so the sum is that row's single amount.
    columns.push_back({"Amount", "IIF(BILLED$\"GHI\", " + std::string(kVoucher) + "+" + kReceipt + "+" + kInvoice +
                                     ", 0)",
                       12, "9,999,999.99", true});
  } else {
    columns = {{"Work Order", "ad1", 16}, {"Description", "pdesc", 40}};
  }
  report::Layout l = columnarLayout(name, kTypes[type], columns, report::Orientation::Landscape);
  report::Group wo;
  wo.name = "workorder";
  // Grouping relies on the rows arriving sorted by ad1; otherwise a work order would be split into
  // several groups.
  wo.expression = "ad1";
  wo.header.elements.push_back(report::Element::field("\"Work Order \" + ALLTRIM(ad1)", 0, 2, 400).bold());
  wo.header.height = 16;
  addTotals(wo.footer, "workorder", "Work order totals");
  if (type >= 2) {
    // Summaries: one line per work order; w/ Notes shows the work order's description.
    l.detail.elements.clear();
    // The detail band prints nothing and takes no height; the figures come from the footer totals.
    l.detail.height = 0;
    // The condition keeps out the pdesc of other rows, which on vouchers and receipts holds their
    // comments and on invoices the item. Estimate codes sort first, so a work order in the group
    // leads it.
    if (type == 2)
      wo.header.elements.push_back(report::Element::field("pdesc", 200, 2, 400).when("BILLED $ \"1ABC\""));
  }
  l.groups.push_back(std::move(wo));
  // Clears what columnarLayout() may have placed in the summary, so that only these totals print
  // there.
  l.summary.elements.clear();
  addTotals(l.summary, {}, "Report totals");
  return l;
}

int typeIndex(const std::string& chosen) {
  for (int i = 0; i < 4; ++i)
    if (runtime::alltrim(chosen) == kTypes[i]) return i;
  // An unknown or empty choice falls back to the condensed detail, which is also the form's
  // default.
  return 1;
}

std::optional<Prepared> prepare(ReportRun& run) {
  runtime::Session& s = run.session;
  // Frees the alias left by an earlier run before the new table is opened under it.
  if (run.tables.used("BEGFILE")) run.tables.close("BEGFILE");
  StatusRange range;
  range.fromWorkOrder = s.text("bproject");
  range.toWorkOrder = s.text("eproject");
  range.fromDate = s.date("bstdate");
  range.toDate = s.date("estdate");
  StatusSources sources;
  auto costTable = [&](const char* var) {
    // A variable that does not exist counts as the cost table, the same default as in
    // StatusSources.
    return !s.vars().has(var) || runtime::alltrim(s.text(var)) == "Cost Table File";
  };
  sources.costTableMaterials = costTable("cfmatp");
  sources.costTableEquipment = costTable("cfeqpp");
  std::vector<ReportRow> rows = statusRows(run.tables, s.dataFolder(), range, sources, [&s](const std::string& t) {
    s.notifier().wait(t, runtime::WaitKind::NoWait, 1000);
  });
  xbase::WorkTable table = statusTable(s.dataFolder(), rows);
  // Placed on its first row, ready for the report to read from the top.
  table.openIn(run.tables, "BEGFILE").goTop();
  return Prepared{"BEGFILE", kLayouts[typeIndex(s.text("rpt_type2"))]};
}

}  // namespace

ReportDef workOrderStatusReport() {
  ReportDef d;
  d.name = "selworks";
  d.formName = "WORPTS";
  d.caption = QStringLiteral("Work Order Status Report Selection");
  // The tables statusRows() needs open. The voucher, receipt, invoice and customer tables are not
  // listed, because they may be absent and statusRows() opens them itself.
  d.tables = {{"project", "project.dbf", "workord"}, {"wodetail", "wodetail.dbf", ""},
              {"moptab", "moptab.dbf", "workcode"},  {"dwsfmast", "dwsfmast.dbf", "initial"},
              {"town", "town.dbf", "tunit"},         {"mtable", "mtable.dbf", "cdplus"},
              {"mtablee", "mtable.dbf", "cdplus"},   {"raw", "raw.dbf", "rtag"},
              {"vehicle", "vehicle.dbf", "inv_no"},  {"rm3det", "rm3det.dbf", ""}};
  // The picture turns input into upper case and allows 16 characters, the same case and width
  // inRange() compares in.
  const QString upper16(16, QLatin1Char('!'));
  Criterion from{"bproject", QStringLiteral("Work Order Number:"), upper16, "getwork", xbase::Value::character(""),
                 {}, {}};
  Criterion to{"eproject", QStringLiteral("To"), upper16, "getwork",
               xbase::Value::character(std::string(16, 'Z')), {}, {}};
  Criterion fromDate{"bstdate", QStringLiteral("Transaction Date:"), {}, {}, xbase::Value::date(0), {}, {}};
  // Takes its default from StatusRange, so form and selection share one upper limit.
  Criterion toDate{"estdate", QStringLiteral("To"), {}, {}, xbase::Value::date(StatusRange{}.toDate), {}, {}};
  Criterion type{"rpt_type2", QStringLiteral("Report Type"), {}, {},
                 xbase::Value::character(kTypes[1]), {kTypes[0], kTypes[1], kTypes[2], kTypes[3]}, {}};
  d.criteria = {from, to, fromDate, toDate, type};
  // Built in type order, under the names prepare() picks from.
  for (int i = 0; i < 4; ++i) d.layouts.push_back(statusLayout(i));
  d.outputs = {Output::Printer, Output::Screen, Output::Pdf};
  d.dispatcher = "zuvlpop";
  d.prepare = prepare;
  d.finish = [](ReportRun& run) {
    // The test is needed because a run can fail before BEGFILE is opened.
    if (run.tables.used("BEGFILE")) run.tables.close("BEGFILE");
  };
  return d;
}

}  // namespace reports
