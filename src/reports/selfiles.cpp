/*
 * Defines a report that lists the rows of filestat, either for one chosen module or for all of
 * them. The chosen entry in selmod decides both the row filter and the layout, and selectTables()
 * returns the two together so that they match. The list from moduleFlags() drives the choices, the
 * filter field and the flag columns, so a new entry there reaches all three.
 */
#include "reports/selfiles.h"

#include "reports/columnar.h"
#include "runtime/session.h"
#include "runtime/text.h"

namespace reports {

const std::vector<ModuleFlag>& moduleFlags() {
  // Built once and kept, so the pointers flagOf() returns into it stay valid.
  static const std::vector<ModuleFlag> flags = {
      {"sign", "Sign"},         {"culvert", "Culvert"},     {"guard", "Guardrail"},
      {"log", "Log"},           {"address", "Address"},     {"accstat", "Accident Statistics"},
      {"fleet", "Fleet"},       {"vqm", "VQM"},             {"roadwork", "Road Work"},
      {"daily", "Daily"},       {"inv", "Inventory"},       {"account", "Accounting"},
      {"payroll", "Payroll"},   {"invoice", "Invoice"},     {"ditch", "Ditch"},
      {"time", "Time"},         {"clock", "Time Clock"},
  };
  return flags;
}

namespace {

const ModuleFlag* flagOf(const std::string& entry) {
  for (const ModuleFlag& m : moduleFlags())
    if (m.name == entry) return &m;
  // "All" ends here, as it is no module's name; callers read nullptr as no single module.
  return nullptr;
}

const ModuleFlag* chosenModule(const runtime::Session& s) { return flagOf(runtime::alltrim(s.text("selmod"))); }

// Hides the rows the entry does not list and goes to the first.
std::optional<Prepared> selectTables(ReportRun& run) {
  xbase::Cursor& rows = run.tables.get("filestat");
  const ModuleFlag* m = chosenModule(run.session);
  // "Culvert" keeps the rows whose culvert field is Y, while "All" drops those whose skipit field
  // is Y and keeps blank ones.
  const int field = rows.fieldIndex(m ? m->field : "skipit");
  // A table without the field stops the output instead of printing unfiltered rows.
  if (field < 0) return std::nullopt;
  if (m)
    rows.setFilter([field](const xbase::Cursor& c) { return runtime::alltrim(c.get(field).str()) == "Y"; },
                   "filestat." + m->field + " = \"Y\"");
  else
    rows.setFilter([field](const xbase::Cursor& c) { return runtime::alltrim(c.get(field).str()) != "Y"; },
                   "filestat.skipit <> \"Y\"");
  // Must follow the filter, so that the run starts on a row the filter lets through.
  rows.goTop();
  return Prepared{"filestat", m ? "filest1" : "filestat"};
}

}  // namespace

ReportDef tableListing() {
  ReportDef d;
  d.name = "selfiles";
  d.formName = "selfiles";
  d.caption = QStringLiteral("ZUV Table Listing");
  d.tables = {{"filestat", "filestat.dbf", "tablename"}};
  Criterion module;
  module.variable = "selmod";
  module.caption = QStringLiteral("Select Module to Print");
  module.initial = xbase::Value::character("All");
  module.choices.push_back("All");
  for (const ModuleFlag& m : moduleFlags()) module.choices.push_back(m.name);
  d.criteria.push_back(std::move(module));

  // Every flag column headed by its field's name in full.
  std::vector<Column> all = {{"Table", "filestat.tablename"}};
  for (const ModuleFlag& m : moduleFlags()) all.push_back({m.field, "filestat." + m.field});
  d.layouts.push_back(columnarLayout("filestat", "ZUV Table Listing - All Modules", all,
                                              report::Orientation::Landscape));
  report::Layout one = columnarLayout("filest1", "ZUV Table Listing", {{"Table", "filestat.tablename"}});
  one.pageHeader.elements.push_back(report::Element::label("Module:", 0, 18, 50).bold());
  // An expression, worked out when the report runs, so the heading shows the entry chosen for that
  // run.
  one.pageHeader.elements.push_back(report::Element::field("ALLTRIM(selmod)", 50, 18, 200));
  d.layouts.push_back(std::move(one));

  d.prepare = selectTables;
  d.finish = [](ReportRun& run) {
    if (run.output == Output::Printer || run.output == Output::Screen)
      run.tables.get("filestat").clearFilter();
  };
  return d;
}

}  // namespace reports
