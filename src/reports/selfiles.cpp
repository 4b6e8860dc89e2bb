#include "reports/selfiles.h"

#include <QLabel>

#include "runtime/text.h"
#include "platform/report/layout.h"
#include "reports/codelists.h"
#include "runtime/session.h"

namespace reports {

const std::vector<ModuleFlag>& moduleFlags() {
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
  return nullptr;
}
}  // namespace

void registerTableListingLayouts(runtime::Registry& registry) {
  std::vector<reports::Column> all = {{"Table", "filestat.tablename", 110}};
  for (const ModuleFlag& m : moduleFlags()) all.push_back({m.field.substr(0, 5), "filestat." + m.field, 28});
  report::Layout l = reports::columnarLayout("filestat", "ZUV Table Listing - All Modules", all,
                                             report::Orientation::Landscape);
  layouts(registry).add(std::move(l));
  report::Layout one = reports::columnarLayout("filest1", "ZUV Table Listing", {{"Table", "filestat.tablename", 160}});
  one.pageHeader.elements.push_back(report::Element::label("Module:", 0, 18, 50).bold());
  one.pageHeader.elements.push_back(report::Element::field("ALLTRIM(selmod)", 50, 18, 200));
  layouts(registry).add(std::move(one));
}

SelFilesForm::SelFilesForm(const runtime::FormEnv& env, QWidget* parent)
    : SelectionForm(env, "selfiles", QStringLiteral("ZUV Table Listing"), parent) {
  session().setText("selmod", "All");
  reportfilename = "filestat";
  tables().settings().deleted = true;
  openTables({{"filestat", "filestat.dbf", "tablename"}});
  tables().select("filestat");
  Label1->setText(QStringLiteral("ZUV Table Listing"));
  Label1->setGeometry(10, 10, 620, 30);
  auto* label = new QLabel(QStringLiteral("Select Module to Print"), this);
  label->setGeometry(20, 60, 160, 24);
  std::vector<formclasses::BoundComboBox::Item> items = {{QStringLiteral("All"), "All"}};
  for (const ModuleFlag& m : moduleFlags()) items.push_back({QString::fromStdString(m.name), m.name});
  moduleList = bind(new formclasses::BoundComboBox("m.selmod", items, this));
  moduleList->setObjectName(QStringLiteral("selmod"));
  moduleList->setGeometry(190, 60, 200, 24);
  placeFrame(100, 640);
  finishDesign(QSize(640, 240));
}

SelFilesForm::~SelFilesForm() { session().vars().remove("selmod"); }

std::string SelFilesForm::layoutName() const {
  return flagOf(runtime::alltrim(session().text("selmod"))) ? "filest1" : "filestat";
}

bool SelFilesForm::selectRows() {
  xbase::Cursor& rows = tables().get("filestat");
  const ModuleFlag* m = flagOf(runtime::alltrim(session().text("selmod")));
  const int field = rows.fieldIndex(m ? m->field : "skipit");
  if (field < 0) return false;
  if (m)
    rows.setFilter([field](const xbase::Cursor& c) { return runtime::alltrim(c.get(field).str()) == "Y"; },
                   "filestat." + m->field + " = \"Y\"");
  else
    rows.setFilter([field](const xbase::Cursor& c) { return runtime::alltrim(c.get(field).str()) != "Y"; },
                   "filestat.skipit <> \"Y\"");
  rows.goTop();
  return true;
}

void SelFilesForm::afterOutput(const std::string& choice) {
  if (choice == "Printer" || choice == "Screen") tables().get("filestat").clearFilter();
}

}  // namespace reports
