#include "reports/codelists.h"

#include "reports/columnar.h"

namespace reports {

namespace {

// A listing of every row of `table` in the order of its tag `order`.
ReportDef listing(std::string launcher, std::string formName, QString caption, std::string table, std::string order,
                  report::Layout layout) {
  ReportDef d;
  d.name = std::move(launcher);
  d.formName = std::move(formName);
  d.caption = std::move(caption);
  d.tables = {{table, table + ".dbf", std::move(order)}};
  d.layouts.push_back(std::move(layout));
  return d;
}

}  // namespace

std::vector<ReportDef> codeListings() {
  std::vector<ReportDef> defs;
  defs.push_back(listing("selwotyp", "WORKTYPE", QStringLiteral("Work Order Type Table File Report Selection"),
                         "projtype", "projtype",
                         columnarLayout("projtype", "Work Order Type Listing",
                                        {{"Type", "projtype.type"}, {"Description", "projtype.descript"}})));
  defs.push_back(listing("selwopri", "WORKPRIO", QStringLiteral("Work Order PriorityTable File Report Selection"),
                         "projprio", "projprio",
                         columnarLayout("projprio", "Work Order Priority Listing",
                                        {{"Priority", "projprio.priority", 0, "999", true},
                                         {"Description", "projprio.descript"}})));
  defs.push_back(listing("selmoptb", "WORKCODE", QStringLiteral("Work Code File Report Selection"), "moptab",
                         "workcode",
                         columnarLayout("moptab", "Work Code Listing",
                                        {{"Op", "moptab.opno"},
                                         {"Code", "moptab.opcode", 0, "9999.999", true},
                                         {"Description", "moptab.opdesc"},
                                         {"OH", "moptab.overhead"},
                                         {"Pay Type", "moptab.paytype"},
                                         {"Regular Account", "moptab.regact"}})));
  defs.push_back(listing("selcrew", "CREW", QStringLiteral("Crew Table File Report Selection"), "rm3crew", "crew",
                         columnarLayout("rm3crew", "Crew Listing",
                                        {{"Crew", "rm3crew.crew"},
                                         {"Description", "rm3crew.desc"},
                                         {"Foreman", "rm3crew.foreman"},
                                         {"Work Location", "rm3crew.workloc"}})));
  defs.push_back(listing("selclass", "WORKCODE", QStringLiteral("Road Class Table File Report Selection"), "rdclass",
                         "class",
                         columnarLayout("Rdclass", "Road Class Table File Listing",
                                        {{"Class", "rdclass.class"}, {"Description", "rdclass.desc"}})));
  defs.push_back(listing("seltype", "SELTYPE", QStringLiteral("Road Surface Type Table File Report Selection"),
                         "rdtype", "rdtype",
                         columnarLayout("rdtype", "Road Surface Type Table File Listing",
                                        {{"Type", "rdtype.type"}, {"Description", "rdtype.desc"}})));
  return defs;
}

}  // namespace reports
