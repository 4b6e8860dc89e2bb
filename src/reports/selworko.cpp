/*
 * Defines the work order report: its criteria, its layouts and the steps that build and close its
 * rows. A table of bounds becomes From/To criteria on two pages, followed by the choices for type,
 * sorting and subtotals. The layouts share frame(), withHeadings() and addTotals(), and differ in
 * detail lines and in an optional group per work order; they are built in pairs, without and with
 * a township group. At run time the preparation step builds the rows under the alias BEGFILE and
 * names the layout that fits the choices.
 */
#include "reports/selworko.h"

#include <algorithm>

#include "reports/woselect.h"
#include "xbase/error.h"

namespace reports {

namespace {

using report::Aggregate;
using report::Element;

// These texts are both the tab captions and the keys by which ReportForm gathers criteria on a
// page.
const QString kOrderPage = QStringLiteral("Work Order Values");
const QString kLocationPage = QStringLiteral("Work Location Values");

struct Bound {
  const char* from;
  const char* to;
  const char* caption;
  char kind;  // C character, D date, N number
  int width;  // characters; numbers: the mask
  const char* mask;
  const char* picker;  // the stem the dispatcher's rules give; empty: the dispatcher decides
  const char* status;
  bool locationPage;
};

// The order here is the order of the rows on each page.
const Bound kBoundsShown[] = {
    {"bproject", "eproject", "Work Order Number:", 'C', 16, "", "", "", false},
    {"bwodate", "ewodate", "Date Issued:", 'D', 0, "", "", "", false},
    {"bcomplete", "ecomplete", "Completion Date:", 'D', 0, "", "", "", false},
    {"bstdate", "estdate", "Proposed Start Date:", 'D', 0, "", "", "", false},
    {"brecnum", "erecnum", "Estimate Number:", 'N', 0, "9999999999", "", "", false},
    {"bpriority", "epriority", "Priority:", 'N', 0, "999", "", "", false},
    {"bopno", "eopno", "Work Code:", 'C', 3, "", "", "Press F10 for Popup of Work Codes", false},
    {"bworkcode", "eworkcode", "Work Code:", 'N', 0, "9999.999", "", "Press F10 for Popup of Work Codes", false},
    {"bemp1", "eemp1", "Employee:", 'C', 5, "", "", "Press F10 for Popup of Employees", false},
    {"beq1", "eeq1", "Equipment:", 'C', 12, "", "", "Press F10 for Popup of Equipment", false},
    {"bmat1", "emat1", "Material:", 'C', 18, "", "", "Press F10 for Popup of Materials", false},
    {"bmat1loc", "emat1loc", "Material:", 'C', 10, "", "", "", false},
    {"bunit", "eunit", "Township I.D.", 'C', 3, "", "", "Press F10 for Popup of Townships", true},
    {"broadname", "eroadname", "Road Name", 'C', 30, "", "", "Press F10 for Popup of Road Sections by Road Name", true},
    {"broute", "eroute", "Route", 'C', 7, "", "", "Press F10 for Popup of Road Sections by Route", true},
    {"bloccode", "eloccode", "Road Section", 'C', 15, "", "", "Press F10 for Popup of Road Sections by Road Section",
     true},
    {"bdistrct", "edistrct", "District:", 'C', 1, "", "", "", true},
    {"bsec", "esec", "Section:", 'N', 0, "999", "", "", true},
    {"bblog", "eblog", "Beg Log Point:", 'N', 0, "999.9999", "", "", true},
    {"belog", "eelog", "End Log Point:", 'N', 0, "999.9999", "", "", true},
    {"bbloc", "ebloc", "From Location:", 'C', 30, "", "", "", true},
    {"beloc", "eeloc", "To Location:", 'C', 30, "", "", "", true},
};

// The highest value of a number bound: its mask's nines.
xbase::Value highest(const Bound& b) { return xbase::Value::number(*xbase::Decimal::parse(b.mask)); }

// Appends the From criterion and then the To criterion. The order matters, because ReportForm puts
// a To beside the row its From has just taken. The starting values are the two ends of the range,
// so an untouched pair spans it whole.
void addRange(std::vector<Criterion>& out, const Bound& b) {
  for (int end = 0; end < 2; ++end) {
    Criterion c;
    c.variable = end == 0 ? b.from : b.to;
    // The To box sits beside its From box and gets no label of its own.
    c.caption = end == 0 ? QString::fromUtf8(b.caption) : QString();
    c.page = b.locationPage ? kLocationPage : kOrderPage;
    c.column = end;
    c.statusText = QString::fromUtf8(b.status);
    switch (b.kind) {
      case 'C':
        // The width sets the mask and both starting values: width 3 gives the mask "!!!", three
        // blanks as From and "ZZZ" as To.
        c.mask = QString(b.width, QLatin1Char('!'));
        c.initial = xbase::Value::character(end == 0 ? std::string(size_t(b.width), ' ') : std::string(size_t(b.width), 'Z'));
        break;
      case 'D':
        // From day number 0 up to 31 December 9999.
        c.initial = xbase::Value::date(end == 0 ? 0 : xbase::julianFromYmd(9999, 12, 31));
        break;
      default:
        c.mask = QString::fromUtf8(b.mask);
        // The To value is the mask read as a number, so "9999.999" starts at 9999.999. The parsed
        // result is used unchecked, which means a number mask must itself be a valid number,
        // without thousands separators.
        c.initial = end == 0 ? xbase::Value::number(xbase::Decimal()) : highest(b);
    }
    out.push_back(std::move(c));
  }
}

Criterion choice(const char* variable, const char* caption, const std::vector<std::string>& values,
                 const std::string& initial) {
  // No page is set, so the list sits on the form itself and not on a tab; the filled choices make
  // ReportForm build a list instead of a text box.
  Criterion c;
  c.variable = variable;
  c.caption = QString::fromUtf8(caption);
  c.initial = xbase::Value::character(initial);
  c.choices = values;
  return c;
}

// Money as the work order prints it.
const char* const kMoney = "9,999,999.99";

// The amount of a part on its own part row only (split types), or of every line (the others).
std::string partAmount(char part, bool split) {
  // A is labor and B is material; any other letter gives the equipment amount.
  std::string amount = part == 'A' ? "emp1reg * emp1rate" : part == 'B' ? "mat1qty * mat1cost" : "eq1hrs * eq1cost";
  if (!split) return amount;
  // For A this gives IIF(billed = "A", emp1reg * emp1rate, 0), so a row counts in the column of
  // its own part and adds 0 to the others.
  return std::string("IIF(billed = \"") + part + "\", " + amount + ", 0)";
}

// Starts a layout with the page header and the groups shared by the reports. Groups nest in the
// order they are added: township outside, subtotal inside it, and a caller's work order group
// innermost.
report::Layout frame(const std::string& name, const std::string& title, bool township) {
  report::Layout l;
  l.name = name;
  l.title = title;
  l.page.orientation = report::Orientation::Landscape;
  l.pageHeader.height = 36;
  l.pageHeader.elements = {Element::label("{title}", 0, 0, 720).center().bold().points(13),
                           Element::label("{date}", 0, 18, 120), Element::label("Page {page} of {pages}", 600, 18, 120).right()};
  if (township) {
    report::Group g;
    g.name = "township";
    g.expression = "twp";
    g.header.height = 16;
    g.header.elements = {Element::label("Township:", 0, 2, 60).bold(), Element::field("twp", 62, 2, 40),
                         Element::field("town.name", 104, 2, 300)};
    l.groups.push_back(std::move(g));
  }
  report::Group sub;
  // addTotals() tells the groups apart by these names, so a change here has to be made there too.
  sub.name = "subtotal";
  sub.expression = "ad2";
  sub.header.height = 16;
  // An ad2 of "##" stands for no subtotal: the header is skipped here and the matching footer in
  // addTotals().
  sub.header.printWhen = "ALLTRIM(ad2) <> \"##\"";
  sub.header.elements = {Element::field("ad2", 0, 2, 300).bold(), Element::field("com2", 310, 2, 400)};
  l.groups.push_back(std::move(sub));
  return l;
}

// Totals of `columns` (expression, x) in a band: the group's when `group` is named.
struct Amount {
  std::string expression;
  double x;
  // Set for amounts that repeat on each row of a work order and would otherwise be added once per
  // row.
  bool oncePerOrder;  // header amounts and actual costs: once per work order
  double width = 70;  // as the detail's column, so that the right edges meet
};

void totals(report::Band& band, const std::vector<Amount>& amounts, const char* caption) {
  // Sets the height instead of adding to it, so anything placed below the totals has to come
  // afterwards, as the actual costs in parts() do.
  band.height = 18;
  band.elements.push_back(Element::line(0, 1, 720, 1));
  band.elements.push_back(Element::label(caption, 0, 4, 200).bold());
  for (const Amount& a : amounts) {
    Element e = Element::field(a.expression, a.x, 4, a.width).right().format(kMoney).total(Aggregate::Sum).bold();
    // A work order with three rows and an estimate of 500 adds 500 to the total, not 1500.
    if (a.oncePerOrder) e.oncePer("recnum");
    band.elements.push_back(std::move(e));
  }
}

// Gives totals to the groups present at the time of the call and to the summary. Call it before
// adding a work order group, which would otherwise get a "Subtotal:" line as well.
void addTotals(report::Layout& l, const std::vector<Amount>& amounts) {
  for (report::Group& g : l.groups) {
    totals(g.footer, amounts, g.name == "township" ? "Township Total:" : "Subtotal:");
    if (g.name == "subtotal") g.footer.printWhen = "ALLTRIM(ad2) <> \"##\"";
  }
  totals(l.summary, amounts, "Report Total:");
}

std::vector<report::Element> headings(const std::vector<std::pair<const char*, double>>& cols) {
  std::vector<report::Element> v;
  for (const auto& [text, x] : cols) v.push_back(Element::label(text, x, 0, 90).bold());
  return v;
}

void withHeadings(report::Layout& l, const std::vector<std::pair<const char*, double>>& cols) {
  // Grows the header from the 36 set in frame() to 52 and puts the headings at 36, just below the
  // title and date. The position is fixed, so a second call would print over the first.
  l.pageHeader.height += 16;
  for (Element e : headings(cols)) {
    e.y = 36;
    l.pageHeader.elements.push_back(std::move(e));
  }
}

// Work order listing: one line per row, the header amounts once per work order.
report::Layout listing(const std::string& name, bool township) {
  report::Layout l = frame(name, "Work Order Listing", township);
  withHeadings(l, {{"Work Order", 0}, {"Est.#", 110}, {"Road Name", 180}, {"Issued", 380}, {"Description", 440},
                   {"Estimate", 640}});
  l.detail.height = 14;
  l.detail.elements = {Element::field("workord", 0, 0, 108), Element::field("recnum", 110, 0, 66).format("9999999999"),
                       Element::field("roadname", 180, 0, 196), Element::field("wodate", 380, 0, 58),
                       Element::field("pdesc", 440, 0, 196), Element::field("replacev", 640, 0, 80).right().format(kMoney)};
  // Starts at 640 with width 80 like the detail column, so both end at the right edge of 720.
  addTotals(l, {{"replacev", 640, true, 80}});
  return l;
}

// Estimate detail: every estimate line with its three amounts.
report::Layout estimateDetail(const std::string& name, bool township) {
  report::Layout l = frame(name, "Estimate Detail", township);
  withHeadings(l, {{"Work Order", 0}, {"Work Code", 100}, {"Employee", 170}, {"Labor", 300}, {"Equipment", 380},
                   {"Equip.", 470}, {"Material", 540}, {"Matl.", 650}});
  // A row here can carry labor, equipment and material together, so the amounts are taken unsplit,
  // without looking at billed.
  l.detail.height = 14;
  l.detail.elements = {
      Element::field("workord", 0, 0, 98),
      Element::field("opno + ' ' + STR(workcode, 8, 3)", 100, 0, 68),
      Element::field("emp1", 170, 0, 40),
      Element::field("emp1reg", 212, 0, 40).right().format("9999.99"),
      Element::field("emp1rate", 254, 0, 44).right().format("999.9999"),
      Element::field(partAmount('A', false), 300, 0, 70).right().format(kMoney),
      Element::field("eq1", 380, 0, 88),
      Element::field(partAmount('C', false), 470, 0, 66).right().format(kMoney),
      Element::field("mat1", 540, 0, 108),
      Element::field(partAmount('B', false), 650, 0, 70).right().format(kMoney),
  };
  // The equipment total needs width 66 to match its column; the other two columns have the default
  // 70.
  addTotals(l, {{partAmount('A', false), 300, false}, {partAmount('C', false), 470, false, 66},
                {partAmount('B', false), 650, false}});
  return l;
}

// The order group of a work order: one line of its own (its amounts or its actual costs).
report::Group orderGroup(std::vector<Element> line) {
  // Breaks on recnum and prints in the footer, so the line appears once, after the rows of its
  // work order.
  report::Group order;
  order.name = "order";
  order.expression = "recnum";
  order.footer.height = 14;
  order.footer.elements = std::move(line);
  return order;
}

// One line per work order: its header amounts (estimate summary), or its estimate beside the
// actual costs (cost comparison summary).
report::Layout perOrder(const std::string& name, const std::string& title, bool township, bool actual) {
  report::Layout l = frame(name, title, township);
  // One list feeds both the totals and the line of each work order, which keeps their columns
  // aligned.
  std::vector<Amount> amounts;
  if (actual) {
    withHeadings(l, {{"Work Order", 0}, {"Road Name", 110}, {"Est. Labor", 320}, {"Act. Labor", 400},
                     {"Est. Matl.", 480}, {"Act. Matl.", 560}, {"Est. Equip.", 640}});
    amounts = {{"allemptot", 320, true},         {"ACTCOST.actemptot", 400, true}, {"allmattot", 480, true},
               {"ACTCOST.actmattot", 560, true}, {"alleqptot", 640, true}};
  } else {
    withHeadings(l, {{"Work Order", 0}, {"Road Name", 110}, {"Labor", 320}, {"Material", 400}, {"Equipment", 480},
                     {"Estimate", 560}});
    amounts = {{"allemptot", 320, true}, {"allmattot", 400, true}, {"alleqptot", 480, true}, {"replacev", 560, true}};
  }
  // Comes before the order group is added, so that this group gets no totals of its own.
  addTotals(l, amounts);
  std::vector<Element> line = {Element::field("workord", 0, 0, 108), Element::field("roadname", 110, 0, 200)};
  // The width of 70 equals the default in Amount, which the totals above use.
  for (const Amount& a : amounts) line.push_back(Element::field(a.expression, a.x, 0, 70).right().format(kMoney));
  l.groups.push_back(orderGroup(std::move(line)));
  // The rows themselves print nothing; they feed the totals and the footer of the order group.
  l.detail.height = 0;
  return l;
}

// Chooses by part letter: a B row shows mat1qty, and a row with none of the three letters shows 0.
std::string partQuantity() {
  return "IIF(billed = \"A\", emp1reg, IIF(billed = \"B\", mat1qty, IIF(billed = \"C\", eq1hrs, 0)))";
}

// The part rows of the assessment forms and the cost comparison: each labour, material and
// equipment part on its own line with its amount; the cost comparison adds each work order's
// actual costs after its parts, and counts them once per work order in every total.
report::Layout parts(const std::string& name, const std::string& title, bool township, bool actual) {
  report::Layout l = frame(name, title, township);
  withHeadings(l, {{"Work Order", 0}, {"Part", 110}, {"Code", 140}, {"Description", 240}, {"Qty/Hours", 450},
                   {"Labor", 520}, {"Material", 590}, {"Equipment", 660}});
  l.detail.height = 14;
  l.detail.elements = {
      Element::field("workord", 0, 0, 108),
      Element::field("billed", 110, 0, 24),
      Element::field("ad1b", 140, 0, 98),
      Element::field("IIF(billed = \"A\", dwsfmast.name01, matdesc)", 240, 0, 200),
      Element::field(partQuantity(), 450, 0, 60).right().format("99999.99"),
      Element::field(partAmount('A', true), 520, 0, 66).right().format(kMoney),
      Element::field(partAmount('B', true), 590, 0, 66).right().format(kMoney),
      Element::field(partAmount('C', true), 660, 0, 60).right().format(kMoney),
  };
  // The expressions are the split ones of the detail, so each total adds up what its column shows.
  // Widths repeat the detail's as well.
  addTotals(l, {{partAmount('A', true), 520, false, 66}, {partAmount('B', true), 590, false, 66},
                {partAmount('C', true), 660, false, 60}});
  if (!actual) return l;
  const std::pair<const char*, double> cols[] = {
      {"ACTCOST.actemptot", 520}, {"ACTCOST.actmattot", 590}, {"ACTCOST.acteqptot", 660}};
  // Adds a line of actual costs at the bottom of a band. With total set it sums them, counting a
  // work order once; without it the line shows the values of the current order.
  auto actuals = [&cols](report::Band& b, bool total) {
    // Taken before the band grows: a totals band of height 18 gets the line at 18 and ends at 32.
    const double y = b.height;
    b.height += 14;
    b.elements.push_back(Element::label("Actual:", 240, y, 60).italic());
    for (const auto& [e, x] : cols) {
      // The last column is narrower so that it ends at 720, level with the amounts above it.
      Element f = Element::field(e, x, y, x < 660 ? 66 : 60).right().format(kMoney);
      if (total) f.total(Aggregate::Sum).oncePer("recnum");
      b.elements.push_back(std::move(f));
    }
  };
  // Runs while the list holds just the township and subtotal groups; the order group added below
  // gets a plain line instead of a sum.
  for (report::Group& g : l.groups) actuals(g.footer, true);
  actuals(l.summary, true);
  report::Group order = orderGroup({});
  // Clears the height orderGroup() set, so that the line starts at the top of the footer and the
  // band ends up 14 high.
  order.footer.height = 0;
  actuals(order.footer, false);
  l.groups.push_back(std::move(order));
  return l;
}

}  // namespace

std::vector<report::Layout> workOrderReportLayouts() {
  std::vector<report::Layout> v;
  // The first pass makes the layouts without a township group, the second their counterparts with
  // one. The names must agree with what woLayoutName() returns, since the form finds the layout by
  // name.
  for (bool t : {false, true}) {
    v.push_back(parts(t ? "hb87rpt1" : "hb87rpt", "Force Account Project Assessment Form", t, false));
    v.push_back(parts(t ? "genprpt1" : "genprpt", "Generic Project Assessment Form", t, false));
    v.push_back(estimateDetail(t ? "estdtst" : "estdts", t));
    v.push_back(perOrder(t ? "estsumst" : "estsums", "Estimate Summary", t, false));
    v.push_back(listing(t ? "project1t" : "project1", t));
    v.push_back(parts(t ? "estcompt" : "estcomp", "Cost Comparison Report", t, true));
    v.push_back(perOrder(t ? "estcmpst" : "estcmps", "Cost Comparison Summary", t, true));
  }
  return v;
}

ReportDef workOrderReport() {
  ReportDef d;
  d.name = "selworko";
  d.formName = "WORPTS";
  d.caption = QStringLiteral("Work Order Report Selection");
  // mtable.dbf is opened under two aliases, so that each keeps its own current record.
  d.tables = {{"project", "project.dbf", "recnum"}, {"wodetail", "wodetail.dbf", ""},
              {"moptab", "moptab.dbf", "workcode"}, {"dwsfmast", "dwsfmast.dbf", "initial"},
              {"town", "town.dbf", "tunit"},        {"mtable", "mtable.dbf", "cdplus"},
              {"mtablee", "mtable.dbf", "cdplus"},  {"raw", "raw.dbf", "rtag"},
              {"vehicle", "vehicle.dbf", "inv_no"}, {"rm3det", "rm3det.dbf", ""}};
  // addRange() and choice() set no picker, so the lookup key goes to this dispatcher for these
  // criteria.
  d.dispatcher = "zuvlpop";
  // Spreadsheet is absent, so the form has no "Create XLS File" button.
  d.outputs = {Output::Printer, Output::Screen, Output::Pdf};
  for (const Bound& b : kBoundsShown) addRange(d.criteria, b);
  // These lists follow the ranges and have no page, so they appear below the tabs.
  d.criteria.push_back(choice("rpt_type2", "Report Type", woReportTypes(), "Work Order Report"));
  d.criteria.push_back(choice("rpt_srt2", "Sort On", woSortChoices(), "Road Name"));
  d.criteria.push_back(choice("rpt_sub2", "Subtotal On", woSubtotalChoices(), "Nothing"));
  d.criteria.push_back(choice("rpt_twp2", "Sort/Subtotal on Township", {"Yes", "No"}, "No"));
  d.layouts = workOrderReportLayouts();
  d.prepare = [](ReportRun& run) -> std::optional<Prepared> {
    // Read once and used for both the rows and the layout name, so the two cannot disagree. An
    // exception from the build is shown by ReportForm::selectRows(), which then runs the finishing
    // step.
    const WoChoices c = woChoices(run.session);
    buildWorkOrderReport(run.session, run.tables, c);
    return Prepared{"BEGFILE", woLayoutName(c)};
  };
  // Runs after a failed preparation too, so closeWorkOrderReport() has to cope with a report that
  // is only partly built.
  d.finish = [](ReportRun& run) { closeWorkOrderReport(run.tables); };
  return d;
}

}  // namespace reports
