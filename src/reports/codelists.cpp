#include "reports/codelists.h"

namespace reports {

const std::vector<ListingDef>& codeListings() {
  static const std::vector<ListingDef> defs = {
      {"selwotyp", "WORKTYPE", QStringLiteral("Work Order Type Table File Report Selection"), "projtype", "projtype",
       "projtype"},
      {"selwopri", "WORKPRIO", QStringLiteral("Work Order PriorityTable File Report Selection"), "projprio", "projprio",
       "projprio"},
      {"selmoptb", "WORKCODE", QStringLiteral("Work Code File Report Selection"), "moptab", "workcode", "moptab"},
      {"selcrew", "CREW", QStringLiteral("Crew Table File Report Selection"), "rm3crew", "crew", "rm3crew"},
      {"selclass", "WORKCODE", QStringLiteral("Road Class Table File Report Selection"), "rdclass", "class", "Rdclass"},
      {"seltype", "SELTYPE", QStringLiteral("Road Surface Type Table File Report Selection"), "rdtype", "rdtype",
       "rdtype"},
  };
  return defs;
}

const ListingDef* findListing(const std::string& launcher) {
  for (const ListingDef& d : codeListings())
    if (d.launcher == launcher) return &d;
  return nullptr;
}

ListingForm::ListingForm(const runtime::FormEnv& env, ListingDef def, QWidget* parent)
    : SelectionForm(env, def.formName, def.caption, parent), def_(std::move(def)) {
  tables().settings().deleted = true;
  openTables({{def_.table, def_.table + ".dbf", def_.order}});
  tables().select(def_.table);
  Label1->setText(def_.caption);
  Label1->setGeometry(10, 10, 620, 30);
  placeFrame(60, 640);
  finishDesign(QSize(640, 200));
}

report::Layout columnarLayout(const std::string& name, const std::string& title, const std::vector<Column>& columns,
                              report::Orientation orientation) {
  using report::Element;
  report::Layout l;
  l.name = name;
  l.title = title;
  l.page.orientation = orientation;
  const double width = report::pageSize(l.page).width - l.page.marginLeft - l.page.marginRight;
  l.pageHeader.height = 58;
  l.pageHeader.elements.push_back(Element::label("{date}", 0, 0, 100));
  l.pageHeader.elements.push_back(Element::label("{title}", 100, 0, width - 200).center().bold().points(12));
  l.pageHeader.elements.push_back(Element::label("Page {page} of {pages}", width - 100, 0, 100).right());
  l.detail.height = 14;
  double x = 0;
  for (const Column& c : columns) {
    Element h = Element::label(c.heading, x, 36, c.width).bold();
    Element f = Element::field(c.expression, x, 0, c.width).format(c.picture).heading(c.heading);
    if (c.right) {
      h.right();
      f.right();
    }
    l.pageHeader.elements.push_back(h);
    l.detail.elements.push_back(f);
    x += c.width + 8;
  }
  l.pageHeader.elements.push_back(Element::line(0, 54, width, 54));
  l.summary.height = 24;
  l.summary.elements.push_back(Element::label("Number of records:", 0, 8, 110).bold());
  l.summary.elements.push_back(Element::field("1", 110, 8, 60).total(report::Aggregate::Count).format("99999"));
  return l;
}

void registerListingLayouts(runtime::Registry& registry) {
  report::LayoutRegistry& r = layouts(registry);
  r.add(columnarLayout("projtype", "Work Order Type Listing",
                       {{"Type", "projtype.type", 90}, {"Description", "projtype.descript", 400}}));
  r.add(columnarLayout("projprio", "Work Order Priority Listing",
                       {{"Priority", "projprio.priority", 50, "999", true}, {"Description", "projprio.descript", 400}}));
  r.add(columnarLayout("moptab", "Work Code Listing",
                       {{"Op", "moptab.opno", 30},
                        {"Code", "moptab.opcode", 60, "9999.999", true},
                        {"Description", "moptab.opdesc", 190},
                        {"OH", "moptab.overhead", 24},
                        {"Pay Type", "moptab.paytype", 70},
                        {"Regular Account", "moptab.regact", 100}}));
  r.add(columnarLayout("rm3crew", "Crew Listing",
                       {{"Crew", "rm3crew.crew", 70},
                        {"Description", "rm3crew.desc", 200},
                        {"Foreman", "rm3crew.foreman", 140},
                        {"Work Location", "rm3crew.workloc", 100}}));
  r.add(columnarLayout("Rdclass", "Road Class Table File Listing",
                       {{"Class", "rdclass.class", 120}, {"Description", "rdclass.desc", 380}}));
  r.add(columnarLayout("rdtype", "Road Surface Type Table File Listing",
                       {{"Type", "rdtype.type", 100}, {"Description", "rdtype.desc", 400}}));
}

}  // namespace reports
