/*
 * Builds the work order form as plain data, with no widgets made here. Small helpers turn a
 * source, caption and mask into a field; the page functions group those fields into frames, and
 * projectFormDef puts the five pages in order and adds tables and lookups. Sources starting with
 * "project." name columns of the main table, while "m." sources are unbound, read-only values. A
 * column shown on several pages gets a control name ending in the page's number, such as notes1
 * and notes5.
 */
#include "workorders/projectdef.h"

#include "formclasses/gridl1.h"

namespace workorders {

using formclasses::FieldDef;
using formclasses::FrameDef;
using formclasses::GridDef;
using formclasses::NoteDef;
using formclasses::PageDef;

namespace {

// Makes a mask of n X characters, so its length also sets how many characters can be typed: xs(16)
// for a 16-character number.
QString xs(int n) { return QString(n, QLatin1Char('X')); }

// Leaves the field bound, editable and without a control name of its own; callers change the
// returned copy where they need something else.
FieldDef field(const char* source, const char* caption, QString mask, QString status = {}) {
  FieldDef f;
  f.source = source;
  f.caption = QString::fromUtf8(caption);
  f.rules = {std::move(mask), {}};
  f.status = std::move(status);
  return f;
}

// For columns the user may see but not type into, such as the estimate number and the cost totals.
FieldDef shown(const char* source, const char* caption, QString mask) {
  FieldDef f = field(source, caption, std::move(mask));
  f.readOnly = true;
  return f;
}

// Passes an empty mask, leaving the date's format to the form classes.
FieldDef date(const char* source, const char* caption) { return field(source, caption, {}); }

// These strings are constructed during static initialisation, so projectFormDef must not be called
// from another file's static initialiser, where they may not exist yet.
const QString kMoney = QStringLiteral("9,999,999.99");
const QString kWorkOrderStatus = QStringLiteral(
    "Press F10 to Assign Next Work Order Number; Press F11 to select Work Order from Response Log");

PageDef workOrderPage() {
  PageDef p{QStringLiteral("Work Order"), {}};
  // The eight characters of this mask match the work code part of the key workCodeDescription
  // builds, and the three of project.opno's mask match the part before it. The caption is empty
  // because "Work Code:" already stands on project.opno, listed just ahead.
  FieldDef workcode = field("project.workcode", "", QStringLiteral("9999.999"),
                            QStringLiteral("Press F10 for Popup of Valid Work Codes"));
  // Not a project column: the description belongs to the work code, so it is unbound and cannot be
  // edited.
  FieldDef opdesc;
  opdesc.source = "m.opdesc";
  opdesc.name = "opdesc";
  opdesc.bound = false;
  opdesc.readOnly = true;
  opdesc.chars = 40;
  FieldDef total;
  total.source = "m.total";
  total.name = "total";
  total.caption = QStringLiteral("Total:");
  total.bound = false;
  total.readOnly = true;
  // Twelve characters is the full width of kMoney's mask, "9,999,999.99".
  total.chars = 12;
  FieldDef notes = field("project.notes", "Comments:", {});
  notes.kind = FieldDef::Kind::Memo;
  // The same memo is also on the notes page as notes5, so the two controls need different names.
  notes.name = "notes1";
  FieldDef from = field("project.fromloc", "Location:", xs(30));
  // Text behind the box; together with the next field's "(to)" caption, the pair reads as a
  // stretch from one place to another.
  from.after = QStringLiteral("(from)");
  p.items = {
      FrameDef{"fraWork", {}, {},
               {field("project.workord", "Project/W.O #:", xs(16), kWorkOrderStatus),
                shown("project.recnum", "Est.#:", QStringLiteral("9999999999")),
                field("project.pdesc", "Project Description:", xs(50)),
                field("project.projtype", "Type:", xs(10)),
                field("project.priority", "Priority:", QStringLiteral("999")),
                field("project.refnum", "Utility Protection #::", xs(20)),
                field("project.opno", "Work Code:", QStringLiteral("!!!"),
                      QStringLiteral("Press F10 for Popup of Valid Work Codes")),
                workcode, opdesc}},
      FrameDef{"fraDates", {}, {},
               {date("project.wodate", "Date Issued:"), date("project.indate", "Date Inspected:"),
                date("project.stdate", "Proposed Start Date:"), date("project.enddate", "Proposed End Date:"),
                date("project.completed", "Date Completed:"),
                field("project.inspector", "Inspector:", QStringLiteral("XXXXX"),
                      QStringLiteral("Press F10 for Popup of Employees"))}},
      FrameDef{"fraLocation", {}, {},
               {field("project.roadname", "Road Name:", xs(32),
                      QStringLiteral("Press F10 for Popup of Road Sections by Road Name")),
                field("project.route", "Route:", QStringLiteral("XXXXXXX"),
                      QStringLiteral("Press F10 for Popup of Road Sections by Route")),
                field("project.loccode", "Road Section:", xs(15),
                      QStringLiteral("Press F10 for Popup of Road Sections by Road Section")),
                from, field("project.toloc", "(to)", xs(30)),
                field("project.twp", "Township:", QStringLiteral("XXX"),
                      QStringLiteral("Press F10 for Popup of Townships")),
                field("project.beglog", "Beginning Log Point:", QStringLiteral("999.9999")),
                field("project.endlog", "Ending Log Point:", QStringLiteral("999.9999")),
                field("project.sec", "Section:", QStringLiteral("999")),
                field("project.distrct", "District:", QStringLiteral("X"))}},
      FrameDef{"fraRoad", {}, {},
               {field("project.type", "Surface Type:", xs(15)), field("project.surfmat", "Surface Materials:", QStringLiteral("X")),
                field("project.cond", "Condition:", QStringLiteral("X")), field("project.length", "Length:", kMoney),
                field("project.width", "Width:", kMoney), field("project.adt", "Avg. Daily Traffic:", QStringLiteral("999999")),
                field("project.truckpct", "Pct. Truck Traffic:", QStringLiteral("999"))}},
      FrameDef{"fraStructures", {}, {},
               {field("project.culv_no", "Culvert:", xs(20), QStringLiteral("Press F10 for Popup of Valid Culverts")),
                field("project.bridge", "Bridge:", xs(20), QStringLiteral("Press F10 for Popup of Valid Bridges")),
                field("project.sign_no", "Sign:", xs(20), QStringLiteral("Press F10 for Popup of Valid Signs")),
                field("project.guard_no", "Guard:", xs(20), QStringLiteral("Press F10 for Popup of Valid Guardrails"))}},
      FrameDef{"fraTotals", {}, {},
               {shown("project.allemptot", "Labor:", kMoney), shown("project.alleqptot", "Equipment:", kMoney),
                shown("project.allmattot", "Material:", kMoney), total,
                field("project.replacev", "Total Estimate:", QStringLiteral("9999999.99"))}},
      notes,
  };
  return p;
}

// Needed when a column already has a control on another page: the source stays the same and only
// the control name differs.
FieldDef shownAs(const char* source, const char* name, const char* caption, QString mask) {
  FieldDef f = shown(source, caption, std::move(mask));
  f.name = name;
  return f;
}

// A figure of the overhead page that the form computes and fills.
FieldDef figure(const char* name) {
  // The name serves twice, as control name and, after "m.", as source: "labtot" gives "m.labtot".
  // Renaming one here therefore changes both.
  FieldDef f;
  f.source = std::string("m.") + name;
  f.name = name;
  f.bound = false;
  f.readOnly = true;
  f.chars = 12;
  return f;
}

// The mask has five decimals and no whole digit, so the largest entry is .99999 and 35 percent is
// typed as .35.
FieldDef fraction(const char* source) {
  FieldDef f = field(source, "", QStringLiteral(".99999"));
  f.chars = 7;
  return f;
}

// The estimate lines in the estimate grid (its thirteen columns and four-item menu are the
// class's), the header's totals and the re-pricing button.
PageDef estimatePage() {
  GridDef g;
  g.name = "grdDetail";
  // An alias, not a file: wodetail must be open in the form's data session, either from the
  // definition's own table list or from the caller.
  g.recordSource = "wodetail";
  // A factory rather than a grid, so the definition can be built before there is a parent widget
  // to give it.
  g.make = [](QWidget* parent) { return new formclasses::Gridl1(parent); };
  FieldDef total = figure("total2");
  total.caption = QStringLiteral("Total:");
  // Read-only here as on the first page, because the estimate lines are tied to their header by
  // this number; changing it by hand would part them.
  FieldDef recnum = shownAs("project.recnum", "recnum2", "", QStringLiteral("9999999999"));
  recnum.beside = {"cmdUpdCosts", QStringLiteral("&Update Estimate Detail With Current Costs")};
  return {QStringLiteral("ESTIMATE Detail"),
          {g,
           FrameDef{"fraEstTotals", {}, {},
                    {shownAs("project.allemptot", "allemptot2", "Labor:", kMoney),
                     shownAs("project.alleqptot", "alleqptot2", "Equipment:", kMoney),
                     shownAs("project.allmattot", "allmattot2", "Material:", kMoney), total}},
           FrameDef{"fraEstHeader", {}, {},
                    {shownAs("project.workord", "workord2", "Work Order #:", xs(16)),
                     shownAs("project.wodate", "wodate2", "Date Issued:", {}),
                     shownAs("project.inspector", "inspector2", "Inspector", QStringLiteral("XXXXX")), recnum}}}};
}

// The overhead worksheet: the figures and the three editable fractions, arranged into its rows
// by the form; the total estimate may be typed.
PageDef overheadPage() {
  // The same column as "Total Estimate:" on the first page, so a figure typed on either page goes
  // to one place.
  FieldDef replacev = field("project.replacev", "", QStringLiteral("9999999.99"));
  replacev.name = "replacev3";
  std::vector<FieldDef> fields;
  // The order of the names is the order of the fields in the frame; the fractions and the total
  // estimate follow them.
  for (const char* name : {"basewage", "benefits", "bwages", "laboh", "bwages2", "laboh2", "labtot", "basemat",
                           "matoh", "basemat2", "matoh2", "mattot", "eqtot"})
    fields.push_back(figure(name));
  for (const char* source : {"project.pctfb", "project.pctloh", "project.pctmoh"}) fields.push_back(fraction(source));
  fields.push_back(replacev);
  return {QStringLiteral("Overhead Costs"), {FrameDef{"fraOverhead", {}, {}, fields}}};
}

PageDef picturesPage() {
  PageDef p{QStringLiteral("Pictures"), {}};
  // The two arrays run in parallel, entry i holding picture i + 1, and the loop's 4 must match
  // their length.
  const char* paths[] = {"project.picfile", "project.picfile2", "project.picfile3", "project.picfile4"};
  const char* captions[] = {"project.pic1cap", "project.pic2cap", "project.pic3cap", "project.pic4cap"};
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    FieldDef path = field(paths[i], "", {});
    path.kind = FieldDef::Kind::Memo;
    path.caption = QStringLiteral("%1.").arg(i + 1);
    FieldDef cap = field(captions[i], "", xs(40));
    // The button stands beside the caption box though it selects the file: for i = 0 it is
    // cmdPic1, "Select Picture 1 File", with S as its shortcut letter.
    cap.beside = {"cmdPic" + n, QStringLiteral("&Select Picture %1 File").arg(i + 1)};
    // The empty note holds the picture's place, ahead of its path and caption.
    p.items.push_back(NoteDef{"imgPic" + n, {}});
    p.items.push_back(path);
    p.items.push_back(cap);
  }
  return p;
}

// Repeats three header fields next to the comments. They are editable here too and write to the
// same columns as on the first page.
PageDef notesPage() {
  FieldDef notes = field("project.notes", "Comments:", {});
  notes.kind = FieldDef::Kind::Memo;
  notes.name = "notes5";
  FieldDef workord = field("project.workord", "Project/W.O #:", xs(16),
                           QStringLiteral("Press F10 to Assign Next Work Order Number"));
  workord.name = "workord5";
  FieldDef wodate = date("project.wodate", "Date Issued:");
  wodate.name = "wodate5";
  FieldDef inspector = field("project.inspector", "Inspector:", QStringLiteral("XXXXX"),
                             QStringLiteral("Press F10 for Popup of Employees"));
  inspector.name = "inspector5";
  return {QStringLiteral("Comments/Notes"), {notes, workord, wodate, inspector}};
}

}  // namespace

// Position is meaning here: an entry inserted before "Print Work Order" would move it from bar 4
// to bar 5, so the code acting on the bar number must change with the list.
QStringList headerPopupEntries() {
  return {QStringLiteral("Create Duplicate Project WITHOUT Estimate"),
          QStringLiteral("Create Duplicate Project WITH Estimate Detail"),
          QStringLiteral("Make GLOBAL CHANGE on THIS ESTIMATE"), QStringLiteral("Print Work Order"),
          QStringLiteral("Print Work Order With Pictures")};
}

formclasses::FormDef projectFormDef(ProjectMode mode) {
  formclasses::FormDef d;
  d.name = mode == ProjectMode::Project ? "project" : "project2";
  d.caption = QString::fromUtf8(kProjectCaption);
  d.mainAlias = "project";
  // In Project mode the table list stays empty, so the aliases the pages use must already be open
  // in the caller's session.
  if (mode == ProjectMode::Project2) {
    // Each entry is alias, path and starting order; project itself opens with none. The tags for
    // moptab, dwsfmast, mtable, raw and vehicle are those the rate look-ups seek in.
    d.tables = {{"project", "..\\..\\ZUVL\\DATA\\project.dbf", ""},
                {"wodetail", "..\\..\\ZUVL\\DATA\\wodetail.dbf", "recnum"},
                {"rdmast", "..\\..\\ZUVL\\DATA\\rdmast.dbf", "roadname"},
                {"moptab", "..\\..\\ZUVL\\DATA\\moptab.dbf", "workcode"},
                {"dwsfmast", "..\\..\\ZUVL\\DATA\\dwsfmast.dbf", "initial"},
                {"mtable", "..\\..\\ZUVL\\DATA\\mtable.dbf", "cdplus"},
                {"raw", "..\\..\\ZUVL\\DATA\\raw.dbf", "rtag"},
                {"vehicle", "..\\..\\ZUVL\\DATA\\vehicle.dbf", "inv_no"},
                {"town", "..\\..\\ZUVL\\DATA\\town.dbf", "tunit"}};
  }
  // The digits at the end of control names follow this order, so moving a page makes them
  // misleading.
  d.pages = {workOrderPage(), estimatePage(), overheadPage(), picturesPage(), notesPage()};
  d.lookup = formclasses::LookupBehaviour::dispatch("zuvlpop", true);
  d.secondLookup = formclasses::LookupBehaviour::dispatch("zuvlpop2", true);
  return d;
}

}  // namespace workorders
