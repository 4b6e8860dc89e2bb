/*
 * Builds the two work order layouts and prints one work order with either of them. Both start from
 * base(), so a change to the header block shows in both prints; the picture layout adds a group
 * footer to it. addWorkOrderLayouts must have registered them before printWorkOrder can find one
 * by name. Printing borrows the form's own project cursor: it is filtered down to one estimate
 * number, handed to the output, then unfiltered and put back on its row.
 */
#include "workorders/projectprint.h"

#include "xbase/pointer_guard.h"

namespace workorders {

using report::Element;

namespace {

// A caption and its field on one line of the detail band.
void pair(report::Band& b, const char* caption, const std::string& expr, double x, double y, double width,
          std::string picture = {}) {
  // The caption is 95 wide and the field starts at 98, which leaves a gap of 3 between them.
  b.elements.push_back(Element::label(caption, x, y, 95).bold());
  b.elements.push_back(Element::field(expr, x + 98, y, width).format(std::move(picture)));
}

report::Layout base(const std::string& name) {
  report::Layout l;
  l.name = name;
  l.title = "Work Order";
  l.pageHeader.height = 40;
  l.pageHeader.elements = {Element::label("{title}", 0, 0, 540).center().bold().points(14),
                           Element::label("{date}", 0, 20, 120), Element::label("Page {page}", 420, 20, 120).right()};
  l.pageFooter.height = 0;
  report::Band& d = l.detail;
  // y is the running top of the next line and grows by one step of 14, or by one and a half before
  // a new block. A line added in between therefore moves everything below it and the band height
  // as well.
  double y = 0;
  const double step = 14;
  pair(d, "Project/W.O #:", "project.workord", 0, y, 160);
  pair(d, "Est.#:", "project.recnum", 280, y, 100, "9999999999");
  y += step;
  pair(d, "Description:", "project.pdesc", 0, y, 420);
  y += step;
  pair(d, "Type:", "project.projtype", 0, y, 100);
  pair(d, "Priority:", "project.priority", 280, y, 60, "999");
  y += step;
  // The quoted text is an expression for the report engine. STR(..., 8, 3) right-justifies the
  // code in 8 characters with 3 decimals, so 12.5 prints as 12.500 after two blanks.
  pair(d, "Work Code:", "project.opno + ' ' + STR(project.workcode, 8, 3)", 0, y, 160);
  pair(d, "Utility Prot. #:", "project.refnum", 280, y, 160);
  y += step;
  pair(d, "Date Issued:", "project.wodate", 0, y, 100);
  pair(d, "Inspected:", "project.indate", 280, y, 100);
  y += step;
  pair(d, "Start Date:", "project.stdate", 0, y, 100);
  pair(d, "End Date:", "project.enddate", 280, y, 100);
  y += step;
  pair(d, "Completed:", "project.completed", 0, y, 100);
  pair(d, "Inspector:", "project.inspector", 280, y, 100);
  y += step * 1.5;
  pair(d, "Road Name:", "project.roadname", 0, y, 260);
  pair(d, "Route:", "project.route", 380, y, 60);
  y += step;
  pair(d, "Road Section:", "project.loccode", 0, y, 160);
  pair(d, "Township:", "project.twp", 280, y, 60);
  y += step;
  pair(d, "From:", "project.fromloc", 0, y, 180);
  pair(d, "To:", "project.toloc", 280, y, 160);
  y += step;
  pair(d, "Log Points:", "STR(project.beglog, 8, 4) + ' - ' + STR(project.endlog, 8, 4)", 0, y, 160);
  pair(d, "Length:", "project.length", 280, y, 100, "9,999,999.99");
  y += step * 1.5;
  pair(d, "Labor:", "project.allemptot", 0, y, 100, "9,999,999.99");
  pair(d, "Equipment:", "project.alleqptot", 280, y, 100, "9,999,999.99");
  y += step;
  pair(d, "Material:", "project.allmattot", 0, y, 100, "9,999,999.99");
  pair(d, "Total Estimate:", "project.replacev", 280, y, 100, "9,999,999.99");
  y += step * 1.5;
  d.elements.push_back(Element::label("Comments:", 0, y, 95).bold());
  d.elements.push_back(Element::memo("project.notes", 98, y, 440));
  y += step * 1.5;
  // y is 224 here, 16 steps of 14. The comments line starts at 203, so the memo has 21 of the
  // band's height.
  d.height = y;
  return l;
}

}  // namespace

report::Layout workOrderLayout() { return base("project"); }

report::Layout workOrderPicturesLayout() {
  report::Layout l = base("projectp");
  const char* paths[] = {"project.picfile", "project.picfile2", "project.picfile3", "project.picfile4"};
  const char* caps[] = {"project.pic1cap", "project.pic2cap", "project.pic3cap", "project.pic4cap"};
  report::Group g;
  g.name = "pictures";
  // Grouping on the estimate number ties the picture footer to the work order and not to the page.
  g.expression = "project.recnum";
  report::Band& f = g.footer;
  for (int i = 0; i < 4; ++i) {
    // Two columns 270 apart and two rows 200 apart: the fourth picture (i = 3) lands at x = 270, y
    // = 200. Its caption sits 4 below the image's height of 170, and two such rows make the footer
    // height of 400.
    const double x = (i % 2) * 270, y = (i / 2) * 200;
    f.elements.push_back(Element::imageFrom(std::string("ALLTRIM(") + paths[i] + ")", x, y, 260, 170));
    f.elements.push_back(Element::field(caps[i], x, y + 174, 260).center());
  }
  f.height = 400;
  l.groups.push_back(std::move(g));
  return l;
}

void addWorkOrderLayouts(report::LayoutRegistry& layouts) {
  layouts.add(workOrderLayout());
  layouts.add(workOrderPicturesLayout());
}

report::Outcome printWorkOrder(runtime::Session& s, const report::LayoutRegistry& layouts, xbase::DataSession& data,
                               const std::string& layoutName, const xbase::Decimal& recnum, const PrintOutput& to) {
  const report::Layout* layout = layouts.find(layoutName);
  if (!layout) return report::Outcome::failure("Report layout '" + layoutName + "' is not defined");
  xbase::Cursor* project = data.find("project");
  if (!project) return report::Outcome::failure("The work order table is not open");
  report::RunOptions options;
  if (s.vars().has("cfsysdate")) options.workingDate = s.date("cfsysdate");
  report::Outcome out;
  {
    // The guard lives in its own block. The filter is cleared before the block ends, so the guard
    // puts the pointer back while the whole table is visible again.
    xbase::PointerGuard keep(*project);
    project->setFilter([recnum](const xbase::Cursor& c) { return c.get("recnum").asDecimal() == recnum; });
    project->goTop();
    // An exception from the output becomes a failed outcome here, so the filter is still cleared
    // and the caller gets a message.
    try {
      out = to(*layout, data, *project, options);
    } catch (const std::exception& e) {
      out = report::Outcome::failure(e.what());
    }
    project->clearFilter();
  }
  data.select("project");
  return out;
}

}  // namespace workorders
