// The master-file reports (employee rates, materials, equipment, townships, road master), each
// driven through its selection form: the choices set as a user sets them, the rows read back
// from the PDF the report writes (pdftotext) or from the rows the preview is given.
#include "common/command_output.h"
#include <gtest/gtest.h>

#include <QComboBox>
#include <algorithm>
#include <filesystem>

#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "lookups/lookups.h"
#include "reports/masters.h"
#include "reports/rdmastrep.h"
#include "reports/reportform.h"
#include "runtime/registry.h"
#include "runtime/text.h"

namespace {

using formtest::num;
using formtest::text;

struct MasterSite : formtest::Site {
  MasterSite() {
    reports::installReportServices(session.registry());
    for (reports::ReportDef (*make)() : {reports::employeeRates, reports::materialListing, reports::equipmentListing,
                                         reports::townshipListing, reports::roadMasterReport})
      reports::addReport(session.registry(), make());
  }
  std::unique_ptr<reports::ReportForm> open(const char* launcher) {
    auto f = std::make_unique<reports::ReportForm>(env(), *reports::findReport(session.registry(), launcher),
                                                   &session.registry().part<lookups::Lookups>());
    formtest::showActive(f.get());
    return f;
  }
};

using Vars = std::vector<std::pair<std::string, xbase::Value>>;

// Sets the variables as the boxes and lists would, and shows them.
void choose(reports::ReportForm& form, const Vars& vars) {
  for (const auto& [name, value] : vars) form.session().vars().set(name, value);
  form.refreshControls();
}

// Which of `names` the PDF of the form's current choices prints, in the order printed.
std::vector<std::string> printed(reports::ReportForm& form, const std::vector<std::string>& names,
                                 const std::string& heading) {
  const std::string pdf = form.pdfBox->text().toStdString();
  std::filesystem::remove(pdf);
  form.cmdCreate->click();
  const std::string t = testout::pdfText(pdf);
  EXPECT_NE(t.find(heading), std::string::npos) << t;  // the layout runs even with no rows
  std::vector<std::pair<size_t, std::string>> found;
  for (const std::string& n : names)
    if (size_t at = t.find(n); at != std::string::npos) found.emplace_back(at, n);
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (auto& [at, n] : found) out.push_back(n);
  return out;
}

using Names = std::vector<std::string>;
xbase::Value date(int y, int m, int d) { return xbase::Value::date(xbase::julianFromYmd(y, m, d)); }

TEST(EmployeeRates, OrderAndActiveChoicesPickTheRowsPrinted) {
  MasterSite s;
  // Rows out of order; Olsen and Quist share a number (entered Olsen first); one row deleted.
  s.table("dwsfmast", {{{"initial01", text("PQ")}, {"emp01", num("7")}, {"name01", text("Quist")}},
                       {{"initial01", text("AB")}, {"emp01", num("30")}, {"name01", text("Abbot")}, {"inactive", text("Y")}},
                       {{"initial01", text("ZO")}, {"emp01", num("7")}, {"name01", text("Olsen")}, {"inactive", text("N")}},
                       {{"initial01", text("MM")}, {"emp01", num("1")}, {"name01", text("Gone")}}});
  s.other("dwsfmast")->markDeleted(4, true);
  const Names all = {"Quist", "Abbot", "Olsen", "Gone"};
  struct Case {
    const char* order;
    const char* active;
    Names expected;
  };
  const Case cases[] = {
      {"Employee ID", "Active", {"Quist", "Olsen"}},  // blank and "N" are active
      {"Employee ID", "Inactive", {"Abbot"}},
      {"Employee ID", "All", {"Abbot", "Quist", "Olsen"}},
      {"Employee Number", "All", {"Quist", "Olsen", "Abbot"}},  // equal numbers in entry order
      {"Employee Number", "Active", {"Quist", "Olsen"}},
  };
  auto form = s.open("selemp");
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Employee Rates File Report Selection"));
  EXPECT_EQ(form->pdfBox->text().toStdString(), s.dir.path() + "/pdffiles/DWSFMAST.pdf");
  EXPECT_EQ(s.session.text("rpt_srt4"), "Employee ID");
  EXPECT_EQ(s.session.text("incactm"), "Active");
  for (const Case& c : cases) {  // one form: each output takes the choices of the moment
    SCOPED_TRACE(std::string(c.order) + "/" + c.active);
    choose(*form, {{"rpt_srt4", text(c.order)}, {"incactm", text(c.active)}});
    EXPECT_EQ(printed(*form, all, "Employee Rates File Listing"), c.expected);
  }
  EXPECT_TRUE(s.notifier.messages().empty()) << testing::PrintToString(s.notifier.texts());
}

TEST(CostTable, MaterialRangesAreUpperCasedAndTheSpreadsheetHoldsThePrintedRows) {
  MasterSite s;
  s.table("mtable", {{{"cdtype", text("M")}, {"cd", text("GRAVEL")}, {"matdesc", text("Crushed gravel")}},
                     {{"cdtype", text("M")}, {"cd", text("asphalt")}, {"matdesc", text("Cold patch")}},
                     {{"cdtype", text("M")}, {"cd", text("_TEMP")}, {"matdesc", text("Scratch code")}},
                     {{"cdtype", text("M")}, {"cd", text("SALT")}, {"matdesc", text("Road salt")}, {"inactive", text("Y")}},
                     {{"cdtype", text("E")}, {"cd", text("BACKHOE")}, {"matdesc", text("Backhoe loader")}}});
  const Names all = {"Crushed gravel", "Cold patch", "Scratch code", "Road salt", "Backhoe loader"};
  struct Case {
    const char* from;
    const char* to;
    const char* active;
    Names expected;
  };
  const Case cases[] = {
      // Ordered by the code as stored: "asphalt" after the capitals.
      {"", "ZZZZZZZZZZZZZZZZZZ", "Active", {"Crushed gravel", "Cold patch"}},
      {"", "ZZZZZZZZZZZZZZZZZZ", "All", {"Crushed gravel", "Road salt", "Cold patch"}},
      {"", "ZZZZZZZZZZZZZZZZZZ", "Inactive", {"Road salt"}},
      {"B", "H", "All", {"Crushed gravel"}},
      {"GRAVEL", "GRAVEL", "All", {"Crushed gravel"}},
      {"T", "A", "All", {}},  // From after To: headings only
  };
  auto form = s.open("selmalst");
  EXPECT_EQ(s.session.text("ecdp1"), std::string(18, 'Z'));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to + " " + c.active);
    choose(*form, {{"bcdp1", text(c.from)}, {"ecdp1", text(c.to)}, {"incactmm", text(c.active)}});
    EXPECT_EQ(printed(*form, all, "Material Listing"), c.expected);
    EXPECT_EQ(form->reportfilename, "Mtablem");
  }
  choose(*form, {{"bcdp1", text("")}, {"ecdp1", text("ZZZZ")}, {"incactmm", text("Active")}, {"prtmemo", text("Yes")}});
  printed(*form, all, "Material Listing");
  EXPECT_EQ(form->reportfilename, "Mtablemw");
  // The result set lives for one output only.
  EXPECT_EQ(form->tables().find("mycursor"), nullptr);
  const auto leftovers = [&] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(s.data())) n += e.path().filename().string()[0] == '_';
    return n;
  };
  EXPECT_EQ(leftovers(), 0);

  const std::string xlsx = reports::spreadsheetPath(*form, "mycursor");
  form->XLSCOM->click();
  EXPECT_EQ(form->converter.alias(), "Mycursor");
  const std::string cells = testout::xlsxStrings(xlsx);
  for (const std::string& n : all)
    EXPECT_EQ(cells.find(n) != std::string::npos, n == "Cold patch" || n == "Crushed gravel") << n << cells;
  EXPECT_EQ(leftovers(), 0);

  // Held exclusively here, the table cannot be opened a second time: the rows chosen are copied
  // for the output, and the copy goes with it.
  const std::string mtable = form->tables().get("mtable").table().path();
  form->tables().close("mtable");
  form->tables().open(mtable, "mtable", true);
  choose(*form, {{"bcdp1", text("")}, {"ecdp1", text("ZZZZ")}, {"incactmm", text("All")}, {"prtmemo", text("No")}});
  EXPECT_EQ(printed(*form, all, "Material Listing"), (Names{"Crushed gravel", "Road salt", "Cold patch"}));
  EXPECT_EQ(leftovers(), 0);
  EXPECT_TRUE(s.notifier.messages().empty()) << testing::PrintToString(s.notifier.texts());
}

TEST(CostTable, EquipmentKindsActiveStatesAndProjectCodesAsStored) {
  MasterSite s;
  s.table("mtable", {{{"cdtype", text("E")}, {"cd", text("T1")}, {"matdesc", text("Dump truck")}},
                     {{"cdtype", text("E")}, {"cd", text("T2")}, {"matdesc", text("Rented grader")}, {"rental", text("Y")},
                      {"special", text("P100")}},
                     {{"cdtype", text("E")}, {"cd", text("T3")}, {"matdesc", text("Leased loader")}, {"lease", text("Y")},
                      {"inactive", text("Y")}},
                     {{"cdtype", text("E")}, {"cd", text("T4")}, {"matdesc", text("Both paver")}, {"rental", text("Y")},
                      {"lease", text("Y")}},
                     {{"cdtype", text("E")}, {"cd", text("T5")}, {"matdesc", text("Lower roller")}, {"special", text("p200")}},
                     {{"cdtype", text("M")}, {"cd", text("T6")}, {"matdesc", text("Stone material")}}});
  const Names all = {"Dump truck", "Rented grader", "Leased loader", "Both paver", "Lower roller", "Stone material"};
  const std::string z(20, 'Z');
  struct Case {
    const char* kind;
    const char* active;
    std::string from, to;
    Names expected;
  };
  const Case cases[] = {
      {"All", "Active", "", z, {"Dump truck", "Rented grader", "Both paver"}},  // "p200" sorts after the Z's
      {"Rental", "All", "", z, {"Rented grader", "Both paver"}},
      {"Leased", "All", "", z, {"Leased loader", "Both paver"}},
      {"Force Account", "All", "", z, {"Dump truck"}},
      {"All", "Inactive", "", z, {"Leased loader"}},
      {"All", "All", "p", "q", {"Lower roller"}},  // compared as stored
      {"All", "All", "P100", "P100", {"Rented grader"}},
      {"All", "All", "Q", "P", {}},
  };
  auto form = s.open("seleqlst");
  EXPECT_EQ(s.session.text("eqptype"), "All");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.active + " " + c.from);
    choose(*form, {{"eqptype", text(c.kind)}, {"incactem", text(c.active)}, {"bspeciale", text(c.from)},
                   {"especiale", text(c.to)}});
    EXPECT_EQ(printed(*form, all, "Equipment Listing"), c.expected);
  }
  // The filter is the form's for one output only.
  EXPECT_FALSE(form->tables().get("mtable").hasFilter());
}

TEST(Townships, BoundsArePaddedAndTheOrderAndTypePickTheLayout) {
  MasterSite s;
  s.table("town", {{{"unit", text("BA")}, {"tname", text("Alder")}},
                   {{"unit", text("B")}, {"tname", text("Birch")}},
                   {{"unit", text("B1")}, {"tname", text("Cedar")}},
                   {{"unit", text("A")}, {"tname", text("Dogwood")}},
                   {{"unit", text("_X")}, {"tname", text("Elm")}},
                   {{"unit", text("C")}, {"tname", text("Fir")}}});
  s.other("town")->markDeleted(6, true);  // never listed
  const Names all = {"Alder", "Birch", "Cedar", "Dogwood", "Elm", "Fir"};
  struct Case {
    const char* from;
    const char* to;
    const char* order;
    Names expected;
  };
  const Case cases[] = {
      {"", "ZZZ", "Township Name", {"Alder", "Birch", "Cedar", "Dogwood"}},
      {"", "ZZZ", "Township I.D.", {"Dogwood", "Birch", "Cedar", "Alder"}},
      {"B", "B", "Township Name", {"Birch"}},
      {"", "B1", "Township I.D.", {"Dogwood", "Birch", "Cedar"}},
      {"C", "B", "Township Name", {}},
  };
  auto form = s.open("seltown");
  EXPECT_EQ(form->pdfBox->text().toStdString(), s.dir.path() + "/pdffiles/TOWNSHIP.pdf");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to + " " + c.order);
    choose(*form, {{"unitb3", text(c.from)}, {"unite3", text(c.to)}, {"rpt_srt3", text(c.order)}});
    EXPECT_EQ(printed(*form, all, "Township Listing"), c.expected);
    EXPECT_EQ(form->reportfilename, "Townc");
  }
  choose(*form, {{"rpt_type3", text("Detail")}});
  printed(*form, all, "Township Master File Report");
  EXPECT_EQ(form->reportfilename, "Town");

  // Each selection says how many rows it took (four under the default bounds).
  const std::vector<std::string> said = s.notifier.texts();
  EXPECT_NE(std::find(said.begin(), said.end(), "4 records selected"), said.end()) << testing::PrintToString(said);
  EXPECT_TRUE(s.notifier.messages().empty());

  // The lookup key outside a text box says where to put the cursor.
  s.notifier.clear();
  form->criterionControl("rpt_srt3")->setFocus();
  QTest::keyClick(form->criterionControl("rpt_srt3"), Qt::Key_F5);
  EXPECT_EQ(s.notifier.texts(), std::vector<std::string>{"Place cursor in textbox first"});
}

// Road sections for the road master cases: section code, township, name, route, snow route,
// direction, section number, date of inspection.
struct Section {
  const char* loccode;
  const char* twp;
  const char* roadname;
  const char* route;
  const char* snroute;
  const char* roaddir;
  const char* sec;
  xbase::Value indate;
};

struct RoadSite : MasterSite {
  RoadSite() {
    const Section sections[] = {
        {"SEC-ELM", "B", "ELM ST", "R2", "S1", "N", "2", date(2024, 5, 1)},
        {"SEC-ASH", "A", "ash lane", "R1", "S2", "E", "9", date(2023, 1, 10)},
        {"SEC-OAK", "Q", "OAK AVE", "R1", "S1", "E", "1", xbase::Value::date(0)},  // no such township
        {"SEC-BAD", "A", "_BYPASS", "R3", "S3", "W", "5", date(2024, 6, 1)},
    };
    std::vector<formtest::Row> rows;
    for (const Section& x : sections)
      rows.push_back({{"loccode", text(x.loccode)}, {"twp", text(x.twp)}, {"roadname", text(x.roadname)},
                      {"route", text(x.route)}, {"snroute", text(x.snroute)}, {"roaddir", text(x.roaddir)},
                      {"sec", num(x.sec)}, {"indate", x.indate}});
    table("rdmast", rows);
    table("town", {{{"unit", text("A")}, {"tname", text("Applewood Township")}},
                   {{"unit", text("B")}, {"tname", text("Beechwood Township")}}});
  }
};

const Names kSections = {"SEC-ELM", "SEC-ASH", "SEC-OAK", "SEC-BAD"};

TEST(RoadMaster, RangesSelectAsValuesAndUndatedSectionsOnlyUnderAnEmptyFromDate) {
  RoadSite s;
  auto form = s.open("selrdmast");
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Road Master File Report Selection"));
  const xbase::Value noDate = xbase::Value::date(0);
  struct Case {
    const char* what;
    Vars vars;
    Names expected;
  };
  const Case cases[] = {
      // By road name as stored: "ash lane" after the capitals; "_BYPASS" sorts after the Z's.
      {"defaults", {}, {"SEC-ELM", "SEC-OAK", "SEC-ASH"}},
      {"a From date", {{"dateb2", date(2024, 1, 1)}}, {"SEC-ELM"}},
      {"no dates at all", {{"datee2", noDate}}, {"SEC-OAK"}},
      {"lower-case name, upper-case range", {{"roadnameb2", text("ASH")}, {"roadnamee2", text("ASI")}}, {"SEC-ASH"}},
      {"township B only", {{"unitb2", text("B")}, {"unite2", text("B")}}, {"SEC-ELM"}},
      {"direction E", {{"dirb2", text("E")}, {"dire2", text("E")}}, {"SEC-OAK", "SEC-ASH"}},
      {"From after To", {{"routeb2", text("R2")}, {"routee2", text("R1")}}, {}},
  };
  const reports::ReportDef& def = form->definition();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vars vars;
    for (const reports::Criterion& k : def.criteria) vars.emplace_back(k.variable, k.initial);
    for (const auto& v : c.vars) vars.push_back(v);
    choose(*form, vars);
    EXPECT_EQ(printed(*form, kSections, "Road Master File Listing"), c.expected);
  }
  // The section whose township is missing is printed with the others, its township blank.
  Vars detail;
  for (const reports::Criterion& k : def.criteria) detail.emplace_back(k.variable, k.initial);
  detail.emplace_back("rpt_type2", text("Detail"));
  choose(*form, detail);
  const std::string pdf = form->pdfBox->text().toStdString();
  form->cmdCreate->click();
  const std::string t = testout::pdfText(pdf);
  EXPECT_NE(t.find("Applewood"), std::string::npos) << t;
  EXPECT_NE(t.find("SEC-OAK"), std::string::npos) << t;
  EXPECT_TRUE(s.notifier.messages().empty()) << testing::PrintToString(s.notifier.texts());
}

TEST(RoadMaster, EachOrderSortsAndPicksItsLayout) {
  RoadSite s;
  auto form = s.open("selrdmast");
  std::string layout;
  Names rows;
  std::vector<std::string> towns;
  form->present = [&](const report::Layout& l, xbase::DataSession& d, xbase::Cursor& c, const report::RunOptions&,
                      bool) {
    layout = l.name;
    rows.clear();
    towns.clear();
    for (c.goTop(); !c.eof(); c.skip(1)) {
      rows.push_back(runtime::alltrim(c.get("loccode").str()));
      towns.push_back(runtime::alltrim(d.get("town").get("tname").str()));
    }
    return report::Outcome::cancel();
  };
  struct Case {
    const char* type;
    const char* order;
    const char* layout;
    Names expected;
  };
  const Case cases[] = {
      {"Detail", "Road Name", "Rdmast", {"SEC-ELM", "SEC-OAK", "SEC-ASH"}},
      {"Detail", "Township", "Rdmast", {"SEC-ASH", "SEC-ELM", "SEC-OAK"}},
      {"Road Inspection Report", "Route", "Rdmasti", {"SEC-OAK", "SEC-ASH", "SEC-ELM"}},
      {"Road Inspection Report", "Township", "Rdmastit", {"SEC-ASH", "SEC-ELM", "SEC-OAK"}},
      {"Landscape Inspection Report", "Township", "Rdmstit2", {"SEC-ASH", "SEC-ELM", "SEC-OAK"}},
      {"Road Evaluation Report", "Road Section", "Rdmsti3", {"SEC-ASH", "SEC-ELM", "SEC-OAK"}},
      {"Road Evaluation Report", "Township", "Rdmstit3", {"SEC-ASH", "SEC-ELM", "SEC-OAK"}},
      {"One Line Format", "Snow Route", "Rdmastc", {"SEC-OAK", "SEC-ELM", "SEC-ASH"}},
      {"Basic Report", "Direction/Section/Road Section", "Rdmast16", {"SEC-OAK", "SEC-ASH", "SEC-ELM"}},
      {"Snow Routes Report", "Road Name", "Rdmasts", {"SEC-OAK", "SEC-ELM", "SEC-ASH"}},  // always by snow route
      {"Data Entry Form", "Route", "Rdmastde", {"SEC-OAK", "SEC-ASH", "SEC-ELM"}},
      {"Custom One Line Format Report", "Township", "Rdmastc2", {"SEC-ASH", "SEC-ELM", "SEC-OAK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " / " + c.order);
    choose(*form, {{"rpt_type2", text(c.type)}, {"rpt_srt2", text(c.order)}});
    form->cmdscreen->click();
    EXPECT_EQ(layout, c.layout);
    EXPECT_EQ(rows, c.expected);
  }
  // Each row is related to its township; the one with none to no row.
  EXPECT_EQ(towns, (std::vector<std::string>{"Applewood Township", "Beechwood Township", ""}));
  EXPECT_EQ(reports::roadMasterLayout("Detail", "Township"), "Rdmast");
}

// Each form opens showing its title, boxes, lists and buttons whole, at 96 and 192 dots per inch.
TEST(MasterReports, EachFormOpensWhole) {
  MasterSite s;
  for (const char* t : {"dwsfmast", "mtable", "town", "rdmast"}) s.table(t);
  for (const char* launcher : {"selemp", "selmalst", "seleqlst", "seltown", "selrdmast"})
    layoutcheck::expectWhole(launcher, [&] {
      return std::make_unique<reports::ReportForm>(s.env(), *reports::findReport(s.session.registry(), launcher));
    });
}

}  // namespace
