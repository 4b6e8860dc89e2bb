/*
 * Defines the road master report from tables: ranges, report types with their layouts, and
 * columns. roadMasterReport() turns them into criteria and layouts once, when the definition is
 * built. For each output selectSections() reads the criteria back, selects the matching sections
 * into mycursor, relates them to town and picks the layout with roadMasterLayout(). The tables
 * refer to one another by text, so a changed name has to change everywhere it is used.
 */
#include "reports/rdmastrep.h"

#include "reports/columnar.h"
#include "reports/ranges.h"
#include "runtime/order.h"
#include "runtime/text.h"

namespace reports {

namespace {

// The ten character ranges: From and To variables, caption, box width, default To letters,
// field tested, status text (those also opened by a right click).
struct CharRange {
  const char* from;
  const char* to;
  const char* caption;
  int width;
  // How many Z's the default To bound starts with; the rest of the box is blank.
  int toLetters;
  const char* field;
  // nullptr gives the box neither a status text nor a right-click lookup.
  const char* rightClickTip;
};
// Gives both the order of the boxes on the form and the order of the row tests. The township has
// to stay first, because roadMasterReport() puts the inspection dates after the first entry.
const CharRange kRanges[] = {
    {"unitb2", "unite2", "Township I.D.", 3, 3, "twp", "Press F10 or RIGHT MOUSE CLICK for Popup of Valid Townships"},
    {"roadnameb2", "roadnamee2", "Road Name", 32, 32, "roadname",
     "Press F10 or RIGHT MOUSE CLICK for Popup of Valid Road Names"},
    {"routeb2", "routee2", "Route", 7, 7, "route", "Press F10 or RIGHT MOUSE CLICK for Popup of Valid Routes"},
    {"loccodb2", "loccode2", "Road Section", 10, 10, "loccode",
     "Press F10 or RIGHT MOUSE CLICK for Popup of Valid Road Sections"},
    {"classb2", "classe2", "Class", 20, 20, "class", nullptr},
    {"typeb2", "typee2", "Surface Type", 15, 10, "type", nullptr},
    {"condb2", "conde2", "Condition", 1, 1, "cond", nullptr},
    {"srouteb2", "sroutee2", "Snow Route", 7, 7, "snroute", "Press F10 or RIGHT MOUSE CLICK for Popup of Valid Routes"},
    {"distrctb2", "distrcte2", "District", 1, 1, "distrct", nullptr},
    {"dirb2", "dire2", "Road Direction", 2, 2, "roaddir", nullptr},
};

// sortFields() compares these texts, and roadMasterLayout() looks for "Township". The first entry
// is the form's default.
const std::vector<std::string> kOrders = {"Road Name",  "Route",      "Road Section",
                                          "Township",   "Snow Route", "Direction/Section/Road Section"};
// Each text has its row in kTypeLayouts; one without a row would print under "Rdmastc".
const std::vector<std::string> kTypes = {"Detail",
                                         "One Line Format",
                                         "Road Inspection Report",
                                         "Landscape Inspection Report",
                                         "Data Entry Form",
                                         "Snow Routes Report",
                                         "Custom One Line Format Report",
                                         "Road Evaluation Report",
                                         "Basic Report"};

// Report type, its layout under "Township", its layout under the other orders.
struct TypeLayouts {
  const char* type;
  const char* township;
  const char* other;
};
// Searched by text, so its order need not follow kTypes. The names must be those of layoutSpecs().
const TypeLayouts kTypeLayouts[] = {
    {"Detail", "Rdmast", "Rdmast"},
    {"One Line Format", "Rdmastc", "Rdmastc"},
    {"Road Inspection Report", "Rdmastit", "Rdmasti"},
    {"Landscape Inspection Report", "Rdmstit2", "Rdmsti2"},
    {"Road Evaluation Report", "Rdmstit3", "Rdmsti3"},
    {"Data Entry Form", "Rdmastde", "Rdmastde"},
    {"Snow Routes Report", "Rdmasts", "Rdmasts"},
    {"Custom One Line Format Report", "Rdmastc2", "Rdmastc2"},
    {"Basic Report", "Rdmast16", "Rdmast16"},
};

// The snow routes type overrides the chosen order: with "Township" it still sorts by snroute,
// route, roadname. "Road Name" and any unknown text reach the last return. The names must be
// fields of rdmast, or queryIntoCursor() throws.
std::vector<std::string> sortFields(const std::string& type, const std::string& order) {
  if (type == "Snow Routes Report" || order == "Snow Route") return {"snroute", "route", "roadname"};
  if (order == "Route") return {"route", "roadname"};
  if (order == "Road Section") return {"loccode"};
  if (order == "Direction/Section/Road Section") return {"roaddir", "sec", "loccode"};
  if (order == "Township") return {"twp", "route", "roadname"};
  return {"roadname"};
}

// Reads the bounds once, filters and sorts rdmast into mycursor, then links each result row to its
// town row for the township name.
std::optional<Prepared> selectSections(ReportRun& run) {
  xbase::Cursor& rows = run.tables.get("rdmast");
  struct Test {
    int field;
    std::string from, to;
  };
  // The bounds are raised here because inRange() raises only the row's value.
  std::vector<Test> tests;
  for (const CharRange& r : kRanges)
    tests.push_back({rows.fieldIndex(r.field), upper(run.session.text(r.from)), upper(run.session.text(r.to))});
  const int indate = rows.fieldIndex("indate");
  const int32_t fromDate = run.session.date("dateb2"), toDate = run.session.date("datee2");
  const std::string type = runtime::alltrim(run.session.text("rpt_type2"));
  const std::string order = runtime::alltrim(run.session.text("rpt_srt2"));
  queryIntoCursor(
      run, rows,
      [&tests, indate, fromDate, toDate](const xbase::RowView& r) {
        // An empty date is 0, before every date.
        const int32_t d = r.julian(indate);
        // With the default From date of 0, sections without an inspection date are kept; any real
        // From date drops them.
        if (d < fromDate || d > toDate) return false;
        // A section must lie in all the ranges; the first one it misses rejects it.
        for (const Test& t : tests)
          if (!inRange(r.text(t.field), t.from, t.to, true)) return false;
        return true;
      },
      sortFields(type, order), true);
  // Fetched only after the query, which closes any earlier mycursor and opens a new one.
  xbase::Cursor& result = run.tables.get(kResultAlias);
  xbase::Cursor& town = run.tables.get("town");
  // The relation looks town up by the twp value, so town must be in its unit order first.
  runtime::setOrder(town, "tunit");
  const int twp = result.fieldIndex("twp");
  result.setRelation(town, [twp](const xbase::Cursor& c) { return c.get(twp); }, {twp});
  // Done once the relation is set, so that the first row starts with its township.
  result.goTop();
  return Prepared{kResultAlias, roadMasterLayout(type, order)};
}

// The columns the layouts draw from; each layout lists the ones it prints.
Column col(const char* name) {
  // Built on the first call and keyed by the short names the layout lists use. All columns draw on
  // mycursor except tname, which comes from town through the relation set in selectSections().
  static const std::map<std::string, Column> all = {
      {"roadname", {"Road Name", "mycursor.roadname", 32}},
      {"route", {"Route", "mycursor.route", 7}},
      {"loccode", {"Section", "mycursor.loccode", 15}},
      {"twp", {"Twp", "mycursor.twp", 3}},
      {"tname", {"Township", "town.tname", 24}},
      {"fromloc", {"From", "mycursor.fromloc", 24}},
      {"toloc", {"To", "mycursor.toloc", 24}},
      {"length", {"Length", "mycursor.length", 10, "999999.99", true}},
      {"width", {"Width", "mycursor.width", 8, "9999.99", true}},
      {"type", {"Surface", "mycursor.type", 15}},
      {"class", {"Class", "mycursor.class", 20}},
      {"cond", {"Cond", "mycursor.cond", 1}},
      {"snroute", {"Snow Rt", "mycursor.snroute", 7}},
      {"distrct", {"Dist", "mycursor.distrct", 1}},
      {"roaddir", {"Dir", "mycursor.roaddir", 2}},
      {"sec", {"Sec", "mycursor.sec", 3, "999", true}},
      {"indate", {"Inspected", "DTOC(mycursor.indate)", 10}},
      {"inspdue", {"Due", "DTOC(mycursor.inspdue)", 10}},
      {"pavecond", {"Pave Cond", "mycursor.pavecond", 5, "999.9", true}},
      {"adt", {"ADT", "mycursor.adt", 6, "999999", true}},
      {"inspector", {"Inspector", "mycursor.inspector", 5}},
      {"notes", {"Notes", "mycursor.notes", 30}},
  };
  // A key missing from the map throws std::out_of_range, so a mistyped column name shows as soon
  // as the report is defined.
  return all.at(name);
}

struct LayoutSpec {
  const char* name;
  const char* title;
  // Keys of col(), in printing order from left to right.
  std::vector<const char*> columns;
  report::Orientation orientation = report::Orientation::Portrait;
};

const std::vector<LayoutSpec>& layoutSpecs() {
  using O = report::Orientation;
  // One entry for each layout named in kTypeLayouts. Wide lists are landscape: the columns of
  // "Rdmast" add up to 183 characters, those of "Rdmastc" to 83 in portrait.
  static const std::vector<LayoutSpec> specs = {
      {"Rdmast", "Road Master File Detail Report",
       {"roadname", "route", "loccode", "twp", "tname", "fromloc", "toloc", "length", "width", "type", "class", "cond"},
       O::Landscape},
      {"Rdmastc", "Road Master File Listing", {"roadname", "route", "loccode", "twp", "length", "type", "cond"}},
      {"Rdmasti", "Road Inspection Report", {"roadname", "route", "loccode", "indate", "inspdue", "cond", "inspector"}},
      {"Rdmastit", "Road Inspection Report by Township",
       {"twp", "tname", "roadname", "route", "loccode", "indate", "inspdue", "cond"}, O::Landscape},
      {"Rdmsti2", "Landscape Inspection Report",
       {"roadname", "route", "loccode", "fromloc", "toloc", "indate", "cond", "pavecond", "notes"}, O::Landscape},
      {"Rdmstit2", "Landscape Inspection Report by Township",
       {"twp", "tname", "roadname", "route", "loccode", "fromloc", "toloc", "indate", "cond"}, O::Landscape},
      {"Rdmsti3", "Road Evaluation Report",
       {"roadname", "route", "loccode", "length", "width", "pavecond", "adt", "cond"}},
      {"Rdmstit3", "Road Evaluation Report by Township",
       {"twp", "tname", "roadname", "route", "loccode", "length", "pavecond", "cond"}, O::Landscape},
      {"Rdmastde", "Road Master Data Entry Form",
       {"loccode", "roadname", "route", "twp", "length", "width", "type", "class", "cond", "indate"}, O::Landscape},
      {"Rdmasts", "Snow Routes Report", {"snroute", "route", "roadname", "loccode", "length", "twp"}},
      {"Rdmastc2", "Road Master Custom Listing",
       {"roadname", "route", "loccode", "roaddir", "sec", "distrct", "twp", "length"}},
      {"Rdmast16", "Road Master Basic Report", {"roadname", "route", "loccode", "twp"}},
  };
  return specs;
}

}  // namespace

// Only the exact order text "Township" picks the second column of the table. An unknown type gets
// the one line listing.
std::string roadMasterLayout(const std::string& type, const std::string& order) {
  for (const TypeLayouts& t : kTypeLayouts)
    if (type == t.type) return order == "Township" ? t.township : t.other;
  return "Rdmastc";
}

ReportDef roadMasterReport() {
  ReportDef d;
  d.name = "selrdmast";
  d.formName = "RDMAST";
  d.caption = QStringLiteral("Road Master File Report Selection");
  // town is opened as well because selectSections() relates the result to it; rdmast needs no
  // order here, as the query sorts its rows.
  d.tables = {{"rdmast", "rdmast.dbf", ""}, {"town", "town.dbf", "tunit"}};
  bool first = true;
  // Ten ranges give twenty boxes; with the two dates and the two lists the form has 24 criteria.
  for (const CharRange& r : kRanges) {
    for (Criterion& c : rangeBoxes(r.from, r.to, QString::fromLatin1(r.caption), r.width,
                                   r.rightClickTip ? QString::fromLatin1(r.rightClickTip) : QString(),
                                   r.rightClickTip != nullptr, r.toLetters))
      d.criteria.push_back(std::move(c));
    if (first) {  // the dates follow the township
      Criterion b;
      b.variable = "dateb2";
      b.caption = QStringLiteral("Date Of Inspection From");
      b.mask = QStringLiteral("99/99/9999");
      // The empty date as From and the last day of 9999 as To let every section through until the
      // user narrows them.
      b.initial = xbase::Value::date(0);
      Criterion e = b;
      e.variable = "datee2";
      e.caption = QStringLiteral("Date Of Inspection To");
      e.initial = xbase::Value::date(xbase::julianFromYmd(9999, 12, 31));
      d.criteria.push_back(std::move(b));
      d.criteria.push_back(std::move(e));
      first = false;
    }
  }
  d.criteria.push_back(choiceList("rpt_srt2", QStringLiteral("Report Order"), kOrders));
  d.criteria.push_back(choiceList("rpt_type2", QStringLiteral("Report Type"), kTypes, "One Line Format"));
  // All twelve layouts are built up front; each output then picks one by name.
  for (const LayoutSpec& s : layoutSpecs()) {
    std::vector<Column> columns;
    for (const char* c : s.columns) columns.push_back(col(c));
    d.layouts.push_back(columnarLayout(s.name, s.title, columns, s.orientation));
  }
  d.dispatcher = "poproadr";
  d.lookupTextBoxOnly = true;
  d.prepare = selectSections;
  // Closes mycursor and takes away the wait window that the query's progress messages opened.
  d.finish = finishQuery;
  return d;
}

}  // namespace reports
