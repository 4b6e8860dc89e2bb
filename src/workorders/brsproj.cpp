/*
 * Supplies the shared browse screen with what is particular to work orders: the filter ranges, the
 * sort choices, the starting condition, the columns and the lookup key. projectBrowseDef gathers
 * these into one definition, and BrsProjForm hands it to the BrowseScreen constructor, so the form
 * itself holds almost no logic. The seed, column and key callbacks run later, when the screen
 * calls them. The key callback keeps a reference to the lookups, which must therefore outlive the
 * screen.
 */
#include "workorders/brsproj.h"

#include <QComboBox>
#include <QKeyEvent>

#include "lookups/lookupkey.h"
#include "xbase/value.h"

namespace workorders {

namespace {

using formclasses::BrowseRange;
using runtime::dfilter::Condition;
using runtime::dfilter::Op;
using Kind = BrowseRange::Kind;

std::vector<BrowseRange> ranges() {
  // The initialiser stops at the digits, so decimals and asText are assigned afterwards. With
  // asText set the bounds are compared as texts, which makes the digits and decimals part of the
  // comparison and not just of the display.
  auto number = [](const char* caption, const char* from, const char* to, const char* field, int digits,
                   int decimals) {
    BrowseRange r{caption, from, to, field, Kind::Number, digits};
    r.decimals = decimals;
    r.asText = true;
    return r;
  };
  // chars and run are separate because they can differ: Road Name passes 30 and 32, Inspector 10
  // and 5, while the other text ranges give the same number twice.
  auto text = [](const char* caption, const char* from, const char* to, const char* field, int chars, int run) {
    return BrowseRange{caption, from, to, field, Kind::Text, chars, run};
  };
  auto date = [](const char* caption, const char* from, const char* to, const char* field) {
    return BrowseRange{caption, from, to, field, Kind::Date};
  };
  // Built apart from the list because it is the one range with a format, which the text helper
  // does not take.
  BrowseRange road = text("Road Name", "f9rdnamel", "t9rdnamel", "roadname", 30, 32);
  road.format = "K";
  return {
      number("Estimate Number:", "f9estnuml", "t9estnuml", "recnum", 10, 0),
      number("Total Estimate", "f9replacevl", "t9replacevl", "replacev", 7, 2),
      text("Inspector", "f9foremanl", "t9foremanl", "inspector", 10, 5),
      text("Work Order Number", "f9projectl", "t9projectl", "workord", 16, 16),
      road,
      text("Route", "f9routel", "t9routel", "route", 7, 7),
      date("Date Issued", "f9datel", "t9datel", "wodate"),
      date("Completion Date", "f9cdatel", "t9cdatel", "completed"),
      date("Proposed Start Date", "f9stdatel", "t9stdatel", "stdate"),
      text("Road Section", "f9locl", "t9locl", "loccode", 15, 15),
      text("Sign Number", "bsignnum2", "esignnum2", "sign_no", 20, 20),
      text("Culvert Number", "bculvnum2", "eculvnum2", "culv_no", 20, 20),
      text("Bridge Number", "bbridgenum2", "ebridgenum2", "bridge", 20, 20),
      text("Guardrail Number", "bguardnum2", "eguardnum2", "guard_no", 20, 20),
  };
}

}  // namespace

formclasses::BrowseScreenDef projectBrowseDef(const lookups::Lookups& lookups) {
  formclasses::BrowseScreenDef d;
  d.name = "brsproj";
  d.title = QStringLiteral("Project File Browse");
  d.alias = "project";
  d.missing = QStringLiteral("The work order table (project) is not open for the browse");
  d.browseTitle = QStringLiteral("Project");
  d.sortVariable = "rpt_srt4l";
  d.sorts = {
      {"Work Order Number", "workord"}, {"Road Name", "roadname"},         {"Route", "route"},
      {"Total Estimate", "replacev"},   {"Proposed Start Date", "stdate"}, {"Estimate Number", "recnum"},
      {"Priority", "priority"},         {"Project Type", "projtype"},
  };
  // This is the caption of an entry in sorts, not its field name, so renaming that caption means
  // changing it here too.
  d.initialSort = "Road Name";
  d.otherTag = "recnum";
  d.ranges = ranges();
  // A default Decimal is zero, so the condition reads workcode >= 0. It uses neither the session
  // nor the table and is the same for every caller.
  d.seed = [](const runtime::Session&, const xbase::Table&) {
    return std::vector<Condition>{
        {"workcode", Condition::Form::Field, 10, 0, Op::Ge, xbase::Value::number(xbase::Decimal())}};
  };
  d.alwaysEditable = true;
  d.layoutEditable = "project";
  d.columns = [](const xbase::Table&, bool) { return projectBrowseColumns(); };
  d.keyPress = [&lookups](formclasses::BrowseScreen& screen, QKeyEvent* e) {
    // Settles every key but plain F5. F6 returns true and so counts as handled without doing
    // anything, with or without modifiers; any other key, Shift+F5 included, returns false.
    if (e->modifiers() != Qt::NoModifier || e->key() != Qt::Key_F5) return e->key() == Qt::Key_F6;
    lookups::lookupKey(screen, lookups, {}, true);
    return true;
  };
  return d;
}

std::vector<formclasses::CursorTableModel::Column> projectBrowseColumns() {
  using Col = formclasses::CursorTableModel::Column;
  std::vector<Col> v = {
      {"workord", QStringLiteral("Work Order"), true},
      {"wodate", QStringLiteral("Work Order Date"), true},
      {"stdate", QStringLiteral("stdate"), true},
      {"enddate", QStringLiteral("enddate"), true},
      {"completed", QStringLiteral("Date Completed"), true},
      {"route", QStringLiteral("Route"), true},
      {"roadname", QStringLiteral("Road Name"), true},
      {"inspector", QStringLiteral("inspector"), true},
      {"replacev", QStringLiteral("Total Estimate"), true},
      {"beglog", QStringLiteral("Begin Log"), true},
      {"endlog", QStringLiteral("End Log"), true},
      {"twp", QStringLiteral("Twp"), true},
  };
  // The heading of these nine columns is the field name itself. With the twelve above and the
  // seven below they make the 28 columns.
  for (const char* f : {"sec", "distrct", "type", "class", "cond", "length", "width", "adt", "priority"})
    v.push_back({f, QString::fromLatin1(f), true});
  v.push_back({"allemptot", QStringLiteral("Total Labor"), true});
  v.push_back({"alleqptot", QStringLiteral("Total Eqp"), true});
  v.push_back({"allmattot", QStringLiteral("Total Materials"), true});
  v.push_back({"recnum", QStringLiteral("Estimate #"), false});
  v.push_back({"projtype", QStringLiteral("Type"), true});
  // The field notes fills two columns with different headings and settings, so a field name alone
  // does not identify a column of this browse.
  v.push_back({"notes", QStringLiteral("Notes Displayed"), false, 40});
  v.push_back({"notes", QStringLiteral("notes"), true});
  return v;
}

BrsProjForm::BrsProjForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent)
    : BrowseScreen(env, projectBrowseDef(lookups), parent) {
  // An alias for the base class's sort box, not a second widget. The base constructor has already
  // run here, and the new object name lets the box be found as rpt_srt4.
  rpt_srt4 = sortList;
  rpt_srt4->setObjectName(QStringLiteral("rpt_srt4"));
}

}  // namespace workorders
