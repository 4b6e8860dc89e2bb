/*
 * Builds four selection-form reports and the steps that pick their rows. Each builder fills a
 * ReportDef whose criteria become session variables; when an output is asked for, its prepare
 * function reads them back by name and returns a cursor alias with a layout name. Employees and
 * equipment filter the opened table itself, while materials and townships build the result set
 * mycursor, so their columns name that alias. Variable names, choice texts, aliases and layout
 * names are plain strings that must agree between a builder and its prepare function.
 */
#include "reports/masters.h"

#include "reports/columnar.h"
#include "reports/ranges.h"
#include "runtime/order.h"
#include "runtime/text.h"

namespace reports {

namespace {

// The first entry is the default wherever choiceList() gets no initial, so the listings open with
// inactive rows left out.
const std::vector<std::string> kActive = {"Active", "Inactive", "All"};

// Left untrimmed for the range bounds: inRange() pads the shorter side with blanks, so trailing
// blanks make no difference, but a leading blank counts.
std::string text(const runtime::Session& s, const char* name) { return s.text(name); }
// Trimmed so that padding around the stored text cannot defeat the == tests against the choice
// texts.
std::string choice(const runtime::Session& s, const char* name) { return runtime::alltrim(s.text(name)); }

// Employee rates: the form's own table, hidden rows deleted, ordered and filtered afresh.
std::optional<Prepared> selectEmployees(ReportRun& run) {
  run.tables.settings().deleted = true;
  xbase::Cursor& rows = run.tables.get("dwsfmast");
  // Anything but "Employee Number" falls back to the order by initial, which is also the order the
  // table is opened in.
  runtime::setOrder(rows, choice(run.session, "rpt_srt4") == "Employee Number" ? "emp01" : "initial");
  const std::string active = choice(run.session, "incactm");
  const int inactive = rows.fieldIndex("inactive");
  // This report has no finish hook, so the filter of an earlier output can still be set; "All" has
  // to clear it, the other choices replace it.
  if (active == "All")
    rows.clearFilter();
  else
    rows.setFilter([active, inactive](const xbase::Cursor& c) { return passesActive(active, c.get(inactive).str()); });
  rows.goTop();
  return Prepared{"dwsfmast", "dwsfmast"};
}

// Leaves mtable itself unfiltered and unordered: the chosen rows go to mycursor, which
// finishQuery() closes after the output.
std::optional<Prepared> selectMaterials(ReportRun& run) {
  xbase::Cursor& rows = run.tables.get("mtable");
  const std::string from = text(run.session, "bcdp1"), to = text(run.session, "ecdp1");
  const std::string active = choice(run.session, "incactmm");
  const int cdtype = rows.fieldIndex("cdtype"), cd = rows.fieldIndex("cd"), inactive = rows.fieldIndex("inactive");
  queryIntoCursor(
      run, rows,
      [=](const xbase::RowView& r) {
        // Codes are raised to capitals for the test because the boxes hold capitals: "ab1" is
        // tested as "AB1" and lies between the default bounds, blanks and eighteen Z's.
        return r.text(cdtype) == "M" && inRange(r.text(cd), from, to, true) &&
               passesActive(active, std::string(r.text(inactive)));
      },
      {"cd"});
  // The two names are those of the layouts materialListing() adds; only "Mtablemw" has the
  // comments column.
  return Prepared{kResultAlias, choice(run.session, "prtmemo") == "Yes" ? "Mtablemw" : "Mtablem"};
}

// A blank field, "N" or a lower-case "y" all count as not set.
bool isY(const xbase::Cursor& c, int field) { return runtime::alltrim(c.get(field).str()) == "Y"; }

// Filters the opened mtable in place instead of building mycursor, so the filter lasts until the
// finish hook of equipmentListing() clears it.
std::optional<Prepared> selectEquipment(ReportRun& run) {
  xbase::Cursor& rows = run.tables.get("mtable");
  const std::string from = text(run.session, "bspeciale"), to = text(run.session, "especiale");
  const std::string kind = choice(run.session, "eqptype"), active = choice(run.session, "incactem");
  const int cdtype = rows.fieldIndex("cdtype"), special = rows.fieldIndex("special"),
            rental = rows.fieldIndex("rental"), lease = rows.fieldIndex("lease"),
            inactive = rows.fieldIndex("inactive");
  // The filter is still tested while the report walks the rows, after this function has returned,
  // so it holds its own copies of the bounds, choices and field indexes.
  rows.setFilter([=](const xbase::Cursor& c) {
    if (c.get(cdtype).str() != "E" || !inRange(c.get(special).str(), from, to)) return false;
    if (kind == "Rental" && !isY(c, rental)) return false;
    if (kind == "Leased" && !isY(c, lease)) return false;
    // Force account equipment is whatever is neither rented nor leased. A row with both marks is
    // listed under "Rental" and under "Leased"; "All" meets none of these three tests.
    if (kind == "Force Account" && (isY(c, rental) || isY(c, lease))) return false;
    return passesActive(active, c.get(inactive).str());
  });
  // Moves to the first row that passes, as the position held before the filter was set may be on a
  // row it hides.
  rows.goTop();
  return Prepared{"mtable", "Mtable"};
}

std::optional<Prepared> selectTownships(ReportRun& run) {
  xbase::Cursor& rows = run.tables.get("town");
  const std::string from = text(run.session, "unitb3"), to = text(run.session, "unite3");
  const int unit = rows.fieldIndex("unit");
  const bool byName = choice(run.session, "rpt_srt3") == "Township Name";
  // Sorted by name or by unit, with the wait window showing the progress; finishQuery() takes that
  // window away.
  queryIntoCursor(
      run, rows, [=](const xbase::RowView& r) { return inRange(r.text(unit), from, to, true); },
      {byName ? "tname" : "unit"}, true);
  // Any report type other than "Detail" gets the short layout, which matches the form's default.
  return Prepared{kResultAlias, choice(run.session, "rpt_type3") == "Detail" ? "Town" : "Townc"};
}

const QString kTownTip = QStringLiteral("Press F10 or RIGHT MOUSE CLICK for Popup of Valid Townships");

}  // namespace

ReportDef employeeRates() {
  ReportDef d;
  d.name = "selemp";
  d.formName = "DWSFMAST";
  d.caption = QStringLiteral("Employee Rates File Report Selection");
  d.tables = {{"dwsfmast", "dwsfmast.dbf", "initial"}};
  d.criteria = {choiceList("rpt_srt4", QStringLiteral("Report Order"), {"Employee ID", "Employee Number"}),
                choiceList("incactm", QStringLiteral("Active?"), kActive)};
  // The layout runs over the table itself, so its columns name dwsfmast and its name is the one
  // selectEmployees() returns.
  d.layouts.push_back(columnarLayout("dwsfmast", "Employee Rates File Listing",
                                     {{"ID", "dwsfmast.initial01"},
                                      {"Number", "dwsfmast.emp01", 0, "99999", true},
                                      {"Name", "dwsfmast.name01"},
                                      {"Class", "dwsfmast.class01"},
                                      {"Rate", "dwsfmast.rate01", 0, "99.9999", true},
                                      {"OT Rate", "dwsfmast.otrate", 0, "99.9999", true},
                                      {"Inactive", "dwsfmast.inactive"}}));
  d.prepare = selectEmployees;
  return d;
}

ReportDef materialListing() {
  ReportDef d;
  d.name = "selmalst";
  d.formName = "DWSMAT";
  d.caption = QStringLiteral("Material Listing Selection");
  d.tables = {{"mtable", "mtable.dbf", "cd"}};
  d.criteria = rangeBoxes("bcdp1", "ecdp1", QStringLiteral("Product Code"), 18);
  d.criteria.push_back(choiceList("prtmemo", QStringLiteral("Print Memo?"), {"No", "Yes"}));
  d.criteria.push_back(choiceList("incactmm", QStringLiteral("Active?"), kActive));
  // Shared by both layouts. The columns name mycursor, so they can be printed only between
  // queryIntoCursor() and finishQuery().
  const std::vector<Column> columns = {{"Code", "mycursor.cd", 18},
                                       {"Description", "mycursor.matdesc", 40},
                                       {"Unit", "mycursor.unittype", 5},
                                       {"Price", "mycursor.price", 10, "99999.9999", true},
                                       {"Vendor", "mycursor.vendor", 24}};
  d.layouts.push_back(columnarLayout("Mtablem", "Material Listing", columns));
  // A copy, so the plain layout stays without comments. The extra 40 characters take the widths
  // from 97 to 137, and this layout is landscape.
  std::vector<Column> withMemo = columns;
  withMemo.push_back({"Comments", "mycursor.comments", 40});
  d.layouts.push_back(columnarLayout("Mtablemw", "Material Listing", withMemo, report::Orientation::Landscape));
  d.dispatcher = "zuvmpop";
  d.lookupTextBoxOnly = true;
  d.prepare = selectMaterials;
  d.finish = finishQuery;
  return d;
}

ReportDef equipmentListing() {
  ReportDef d;
  d.name = "seleqlst";
  d.formName = "DWSEQP";
  d.caption = QStringLiteral("Equipment File Listing Selection");
  d.tables = {{"mtable", "mtable.dbf", "cd"}};
  d.criteria = {choiceList("eqptype", QStringLiteral("Equipment Type:"), {"Force Account", "Leased", "Rental", "All"},
                           "All")};
  // Appended one by one because the equipment type is already in the list: the boxes show in the
  // order type, From, To, Active.
  for (Criterion& c : rangeBoxes("bspeciale", "especiale", QStringLiteral("Project Code:"), 20,
                                 QStringLiteral("Press F10 for Popup of Codes")))
    d.criteria.push_back(std::move(c));
  d.criteria.push_back(choiceList("incactem", QStringLiteral("Active?"), kActive));
  d.layouts.push_back(columnarLayout("Mtable", "Equipment Listing",
                                     {{"Code", "mtable.cd"},
                                      {"Description", "mtable.matdesc", 40},
                                      {"Project", "mtable.special"},
                                      {"Rental", "mtable.rental"},
                                      {"Leased", "mtable.lease"},
                                      {"Rate", "mtable.femarate", 0, "99999.9999", true}}));
  d.dispatcher = "zuvmpop";
  d.lookupTextBoxOnly = true;
  d.prepare = selectEquipment;
  // Without this the next user of the opened mtable would see only the equipment of the last
  // selection.
  d.finish = [](ReportRun& run) { run.tables.get("mtable").clearFilter(); };
  return d;
}

ReportDef townshipListing() {
  ReportDef d;
  d.name = "seltown";
  d.formName = "TOWNSHIP";
  d.caption = QStringLiteral("Township Master File Report Selection");
  d.tables = {{"town", "town.dbf", "tunit"}};
  d.criteria = rangeBoxes("unitb3", "unite3", QStringLiteral("Township"), 3, kTownTip, true);
  d.criteria.push_back(choiceList("rpt_srt3", QStringLiteral("Report Order"), {"Township Name", "Township I.D."}));
  // The default is given by name because it is not the first entry.
  d.criteria.push_back(
      choiceList("rpt_type3", QStringLiteral("Report Type"), {"Detail", "One Line Format"}, "One Line Format"));
  d.layouts.push_back(columnarLayout("Town", "Township Master File Report",
                                     {{"ID", "mycursor.unit", 3},
                                      {"Name", "mycursor.tname", 40},
                                      {"Contact", "ALLTRIM(mycursor.fname) + ' ' + ALLTRIM(mycursor.lname)", 31},
                                      {"Address", "mycursor.ad1", 30},
                                      {"City", "mycursor.city", 15},
                                      {"Phone", "mycursor.phone", 12}},
                                     report::Orientation::Landscape));
  d.layouts.push_back(columnarLayout("Townc", "Township Listing", {{"ID", "mycursor.unit", 3}, {"Name", "mycursor.tname", 40}}));
  d.dispatcher = "poptown";
  d.lookupTextBoxOnly = true;
  d.prepare = selectTownships;
  d.finish = finishQuery;
  return d;
}

}  // namespace reports
