/*
 * Describes four table browse screens (roads, costs, employee rates and work codes) and registers
 * them as modal forms. Each Def function fills a BrowseScreenDef with the table, sorts, ranges,
 * columns and layouts, plus callbacks that the screen runs later: seed and after give row
 * conditions, rule checks typed text, and keyPress sends F5 to a lookup dispatcher. The callbacks
 * read the user's choices from session variables, so the variable names in the ranges and choices
 * must agree with those the callbacks and dispatchers use. addBrowseScreens ties it together by
 * adding the two road dispatchers and a factory for each screen.
 */
#include "roads/browses.h"

#include <QKeyEvent>

#include "lookups/lookupkey.h"
#include "roads/browsepops.h"
#include "runtime/text.h"
#include "xbase/value.h"

namespace roads {

namespace {

using formclasses::BrowseRange;
using formclasses::BrowseScreenDef;
using Col = formclasses::CursorTableModel::Column;
using runtime::dfilter::Condition;
using runtime::dfilter::Op;
using xbase::Decimal;
using xbase::Value;
using Kind = BrowseRange::Kind;

// The one width is passed for both of the closing size values, so a text range has the same figure
// in each.
BrowseRange text(const char* caption, const char* from, const char* to, const char* field, int width) {
  return BrowseRange{caption, from, to, field, Kind::Text, width, width};
}

// Works on its own copy and returns it, so a call can be wrapped round text(...) inside a list of
// ranges. The status texts tell the user that a popup is there, so use it only where the
// dispatcher has a row for the variable.
BrowseRange withLookup(BrowseRange r, const char* fromStatus, const char* toStatus) {
  r.fromStatus = fromStatus;
  r.toStatus = toStatus;
  r.lookup = true;
  return r;
}

// Keeps the rows whose field is zero or more. The seeds use it as the starting condition when no
// choice narrows the rows further.
Condition atLeastZero(const char* field) {
  return {field, Condition::Form::Field, 10, 0, Op::Ge, Value::number(Decimal())};
}

// A one-character flag compared in capitals.
Condition flag(const char* field, Op op, const char* value) {
  return {field, Condition::Form::Upper, 10, 0, op, Value::character(value)};
}

// The active choice: "Active" hides the rows flagged Y (either case), "Inactive" keeps only
// them, "All" adds nothing.
std::vector<Condition> activeChoice(const runtime::Session& s, const char* variable) {
  // Trailing blanks are dropped first, and the rest must match the option text exactly. Any other
  // value, a blank one included, adds no condition, the same as "All".
  const std::string choice = runtime::rtrim(s.text(variable));
  if (choice == "Active") return {flag("inactive", Op::Ne, "Y")};
  if (choice == "Inactive") return {flag("inactive", Op::Eq, "Y")};
  return {};
}

// The lookup key (F5, typed by F10) through `dispatcher`; while the form has no editing mode
// the key always acts.
std::function<bool(formclasses::BrowseScreen&, QKeyEvent*)> lookupKey(const lookups::Lookups& lookups,
                                                                      const char* dispatcher, bool textBoxOnly) {
  // The set is captured by reference and the dispatcher as a bare pointer, so both must outlive
  // the screen. The callers here pass string literals and the registry's own set.
  return [&lookups, dispatcher, textBoxOnly](formclasses::BrowseScreen& screen, QKeyEvent* e) {
    // Only a plain F5 counts: with Shift, Ctrl or Alt held it returns false before any lookup is
    // tried.
    if (e->modifiers() != Qt::NoModifier || e->key() != Qt::Key_F5) return false;
    lookups::LookupKeyRules rules;
    rules.dispatcher = dispatcher;
    rules.textBoxOnly = textBoxOnly;
    lookups::lookupKey(screen, lookups, rules, true);
    // F5 counts as handled whatever the lookup did, even when no dispatcher row fits the current
    // control.
    return true;
  };
}

// Blank, Y or N, in capitals.
bool isFlag(const QString& typed) {
  // Surrounding blanks are ignored but case is not: " Y " passes and "y" is refused.
  const QString t = typed.trimmed();
  return t.isEmpty() || t == QLatin1String("Y") || t == QLatin1String("N");
}

}  // namespace

// Returns the message to show, or an empty text to accept the entry. 100 passes and 100.5 is
// refused. Text that does not parse as a number gets no message from this test.
std::string truckPercentRefusal(const QString& typed) {
  const auto n = Decimal::parse(runtime::toTable(typed.trimmed()));
  return n && *Decimal::parse("100") < *n ? "PERCENTAGE SHOULD BE 100 OR LESS" : "";
}

std::string inactiveFlagRefusal(const QString& typed) { return isFlag(typed) ? "" : "Must be Y or N"; }

// The same test as inactiveFlagRefusal with a different message, for the four module columns of
// the work code table.
std::string moduleFlagRefusal(const QString& typed) { return isFlag(typed) ? "" : "Must be blank, Y or N"; }

BrowseScreenDef roadBrowseDef(const lookups::Lookups& lookups) {
  BrowseScreenDef d;
  d.name = "brsroad";
  d.title = QStringLiteral("Road Master File Browse");
  d.alias = "rdmast";
  d.missing = QStringLiteral("The road master table (rdmast) is not open for the browse");
  d.browseTitle = QStringLiteral("Rdmast");
  d.sortVariable = "rpt_srt7";
  // Each sort pairs the caption the user sees with the index tag. initialSort below must repeat a
  // caption, not a tag; in these screens otherTag is the tag of that same sort.
  d.sorts = {{"Road Name", "roadname"},
             {"Route", "route"},
             {"Road Section", "loccode"},
             {"Snow Route", "snroute"},
             {"Direction/Section/Road Section", "roaddir"}};
  d.initialSort = "Road Name";
  d.otherTag = "roadname";
  const char* roads = "Press F10 or RIGHT MOUSE CLICK for Popup of Valid Road Names";
  const char* routes = "Press F10 or RIGHT MOUSE CLICK for Popup of Valid Routes";
  const char* snow = "Press F10 or RIGHT MOUSE CLICK for Popup of Valid Snow Routes";
  const char* sections = "Press F10  or RIGHT MOUSE CLICK for Popup of Valid Road Sections";
  // The ranges with a lookup are those whose variables meet a row of poproadr: brdname7 has rdnam
  // at its second character and opens getroad, and bsnroute7 has snro there and opens getsnrte.
  // The dates, district and direction meet none. Renaming a variable can therefore cut off its
  // popup or send it to another.
  d.ranges = {
      withLookup(text("Road Name", "brdname7", "erdname7", "roadname", 32), roads, roads),
      withLookup(text("Route", "broute7", "eroute7", "route", 7), routes, routes),
      withLookup(text("Snow Route", "bsnroute7", "esnroute7", "snroute", 7), snow, snow),
      BrowseRange{"Inspection Date", "bindate7", "eindate7", "indate", Kind::Date},
      BrowseRange{"Inspection Due Date", "binspdue7", "einspdue7", "inspdue", Kind::Date},
      withLookup(text("Road Section", "bloc7", "eloc7", "loccode", 15), sections, sections),
      withLookup(text("Township", "btwp7", "etwp7", "twp", 3),
                 "Press F10  or RIGHT MOUSE CLICK for Popup of Valid Townships",
                 "Press F10 or RIGHT MOUSE CLICK for Popup of Valid Townships"),
      text("District", "bdistrct7", "edistrct7", "distrct", 1),
      text("Road Direction", "bdir7", "edir7", "roaddir", 2),
  };
  d.seed = [](const runtime::Session&, const xbase::Table&) { return std::vector<Condition>{atLeastZero("length")}; };
  d.editVariable = "brsrd1";
  d.layoutReadOnly = "rdmastne";
  d.layoutEditable = "rdmast";
  d.columns = formclasses::everyFieldColumn;
  // Called with a field name and the typed text; an empty result means no objection, so fields
  // other than truckpct always pass.
  d.rule = [](const std::string& field, const QString& typed) {
    return field == "truckpct" ? truckPercentRefusal(typed) : std::string();
  };
  d.keyPress = lookupKey(lookups, "poproadr", true);
  // Serves the right mouse click that the status lines of the ranges offer beside F10.
  d.lookupBox = lookups::rightClickTypesLookupKey;
  return d;
}

BrowseScreenDef costBrowseDef(const lookups::Lookups& lookups) {
  BrowseScreenDef d;
  d.name = "brsmtab";
  d.title = QStringLiteral("DWS Cost Table File Browse");
  d.alias = "mtable";
  d.missing = QStringLiteral("The cost table (mtable) is not open for the browse");
  d.browseTitle = QStringLiteral("Mtable");
  d.sortVariable = "cdsrto1";
  d.sorts = {{"Product Code", "cd"}, {"Vendor Name", "vendor"}};
  d.initialSort = "Product Code";
  d.otherTag = "cd";
  d.ranges = {text("Product Code", "bcdo1", "ecdo1", "cd", 18), text("Vendor Name", "bsupnmo1", "esupnmo1", "vendor", 40)};
  // Each choice gives its caption, session variable, options and default. The seed and
  // activeChoice compare these option texts literally, so a reworded option would fall through to
  // the unrestricted case.
  d.choices = {{"Product Type", "cdtypeo1", {"Material", "Equipment", "Both"}, "Both"},
               {"Active?", "incactr1", {"Active", "Inactive", "All"}, "Active"}};
  // Gives one condition, not a growing list: "Material" yields cdtype equal to M, "Equipment"
  // yields E, and "Both" falls to the vendorno condition, which the first two do not include.
  d.seed = [](const runtime::Session& s, const xbase::Table&) -> std::vector<Condition> {
    const std::string type = runtime::rtrim(s.text("cdtypeo1"));
    if (type == "Material") return {{"cdtype", Condition::Form::Field, 10, 0, Op::Eq, Value::character("M")}};
    if (type == "Equipment") return {{"cdtype", Condition::Form::Field, 10, 0, Op::Eq, Value::character("E")}};
    return {atLeastZero("vendorno")};
  };
  // Kept apart from the seed because it is a second, independent choice: Material with Active
  // gives cdtype equal to M and inactive not equal to Y.
  d.after = [](const runtime::Session& s, const xbase::Table&) { return activeChoice(s, "incactr1"); };
  d.editVariable = "brsm1";
  d.layoutReadOnly = "dwscostne";
  d.layoutEditable = "dwscost";
  // The editable flag is handed on to the columns that may change. The comments field is listed
  // twice, first for display only and then as the column that can be typed in.
  d.columns = [](const xbase::Table&, bool editable) {
    // The type and the code are the form's to set (the equipment code's ten-character rule).
    return std::vector<Col>{
        {"cdtype", QStringLiteral("Type"), false},
        {"cd", QStringLiteral("Product Code"), false},
        {"matdesc", QStringLiteral("Description"), editable},
        {"unit", QStringLiteral("Unit Cost"), editable},
        {"lpurch", QStringLiteral("Last Purchased"), editable},
        {"date", QStringLiteral("date"), editable},
        {"vendor", QStringLiteral("vendor"), editable},
        {"vendorno", QStringLiteral("Ven #"), editable},
        {"comments", QStringLiteral("Comments Displayed"), false, 50},
        {"comments", QStringLiteral("comments"), editable},
    };
  };
  d.keyPress = lookupKey(lookups, "zuvmpop", false);
  d.maximise = false;
  return d;
}

BrowseScreenDef employeeBrowseDef(const lookups::Lookups& lookups) {
  BrowseScreenDef d;
  d.name = "brsdwsem";
  d.title = QStringLiteral("Employee Rates File Browse");
  d.alias = "dwsfmast";
  d.missing = QStringLiteral("The employee rates table (dwsfmast) is not open for the browse");
  d.browseTitle = QStringLiteral("Dwsfmast");
  d.sortVariable = "rptsrtr6";
  d.sorts = {{"Employee ID", "initial"}, {"Employee Number", "paytype"}, {"Employee Name", "name"}};
  d.initialSort = "Employee Name";
  d.otherTag = "name";
  // The variables must keep their stems for popempm: bempnor6 has empno at its second character
  // and goes to getempno, while bempr6 has empr and goes to getempid.
  d.ranges = {
      BrowseRange{"Employee #", "bempnor6", "eempnor6", "emp01", Kind::Number, 5},
      text("Employee Name", "bnamer6", "enamer6", "name01", 25),
      text("Employee (DWS ID):", "bempr6", "eempr6", "initial01", 5),
      text("Crew:", "bcrew6", "ecrew6", "crew", 10),
  };
  d.fromHeading = QStringLiteral("From");
  d.toHeading = QStringLiteral("To");
  d.includeHeading = false;
  d.choices = {{"Active?", "incactr6", {"Active", "Inactive", "All"}, "Active"}};
  d.seed = [](const runtime::Session&, const xbase::Table&) { return std::vector<Condition>{atLeastZero("rate01")}; };
  d.after = [](const runtime::Session& s, const xbase::Table&) { return activeChoice(s, "incactr6"); };
  // There is no read-only state here, so one layout name serves for both settings and the columns
  // function ignores its editable argument.
  d.alwaysEditable = true;
  d.layoutEditable = d.layoutReadOnly = "Dwsfmast";
  d.columns = [](const xbase::Table&, bool) {
    std::vector<Col> v = {
        // The employee code is checked by the form against every row: not changed here.
        {"initial01", QStringLiteral("Employee"), false},
        {"name01", QStringLiteral("Employee Name"), true},
        {"rate01", QStringLiteral("Rate"), true},
        {"otrate", QStringLiteral("O.T. Rate"), true},
        {"class01", QStringLiteral("Class"), true},
        {"emp01", QStringLiteral("Emp #"), true},
        {"paytype", QStringLiteral("Pay Type"), true},
        {"regact", QStringLiteral("Regular Account"), true},
        {"otact", QStringLiteral("O.T. Account"), true},
        {"payreg", QStringLiteral("Regular Pay Rate"), true},
        {"payot", QStringLiteral("O.T. Pay Rate"), true},
        {"benreg", QStringLiteral("FEMA Regular Benefit %"), true},
        {"benot", QStringLiteral("FEMA O.T. Benefit %"), true},
        {"comment01", QStringLiteral("comment01"), true},
        {"inactive", QStringLiteral("Inactive?"), true},
        {"crew", QStringLiteral("crew"), true},
        {"vehicle", QStringLiteral("vehicle"), true},
    };
    return v;
  };
  // The Active choice looks for Y in this column, so a new entry is held to blank, Y or N.
  d.rule = [](const std::string& field, const QString& typed) {
    return field == "inactive" ? inactiveFlagRefusal(typed) : std::string();
  };
  d.keyPress = lookupKey(lookups, "popempm", true);
  return d;
}

// The plainest of the four: no ranges, choices or seed are set, so this definition adds no row
// conditions of its own.
BrowseScreenDef workCodeBrowseDef(const lookups::Lookups& lookups) {
  BrowseScreenDef d;
  d.name = "brsmoptb";
  d.title = QStringLiteral("Work Code Table File Browse");
  d.alias = "moptab";
  d.missing = QStringLiteral("The work code table (moptab) is not open for the browse");
  d.browseTitle = QStringLiteral("Moptab");
  d.sortVariable = "cdsrto2";
  d.sorts = {{"Work Code", "workcode"}, {"Description", "opdesc"}};
  d.initialSort = "Work Code";
  d.otherTag = "workcode";
  d.editVariable = "brsm2";
  d.layoutReadOnly = "moptabne";
  d.layoutEditable = "moptab";
  d.columns = [](const xbase::Table&, bool editable) {
    return std::vector<Col>{
        {"opno", QStringLiteral("OP Code-1"), editable},
        {"opcode", QStringLiteral("OP Code-2"), editable},
        {"opdesc", QStringLiteral("Description"), editable},
        {"paytype", QStringLiteral("Pay Type"), editable},
        {"regact", QStringLiteral("Regular Account"), editable},
        {"otact", QStringLiteral("O.T.Account"), editable},
        {"custom", QStringLiteral("custom"), editable},
        {"custom2", QStringLiteral("custom2"), editable},
        {"f", QStringLiteral("Response Log?"), editable},
        {"m", QStringLiteral("Daily Crew Worksheet?"), editable},
        {"l", QStringLiteral("Pavement Management?"), editable},
        {"mvh", QStringLiteral("Road Maint?"), editable},
    };
  };
  // The four one-letter module columns share one test; any other field is accepted as typed.
  d.rule = [](const std::string& field, const QString& typed) {
    const bool moduleFlag = field == "f" || field == "m" || field == "l" || field == "mvh";
    return moduleFlag ? moduleFlagRefusal(typed) : std::string();
  };
  d.keyPress = lookupKey(lookups, "zuvmpop", false);
  d.maximise = false;
  return d;
}

// The set is taken by reference from the registry and captured that way by the factories, so it
// must last as long as the forms can be opened.
void addBrowseScreens(runtime::Registry& registry) {
  lookups::Lookups& set = registry.part<lookups::Lookups>();
  set.addDispatcher(roadBrowseDispatcher());
  set.addDispatcher(employeeBrowseDispatcher());
  using Make = BrowseScreenDef (*)(const lookups::Lookups&);
  // The names on the left must equal the name each function puts in its definition, since forms
  // are registered under them.
  const std::pair<const char*, Make> screens[] = {{"brsroad", roadBrowseDef},
                                                  {"brsmtab", costBrowseDef},
                                                  {"brsdwsem", employeeBrowseDef},
                                                  {"brsmoptb", workCodeBrowseDef}};
  // The init capture copies the function pointer into the lambda, because a structured binding
  // cannot be captured directly in C++17 and the loop variable is gone when the form opens.
  for (const auto& [name, make] : screens)
    registry.addForm(name, runtime::FormShow::Modal, [&set, make = make](const runtime::FormEnv& env) {
      // The definition is made at each opening, not at registration, so no two screens share one.
      // The caller of the factory receives the new screen and owns it from then on.
      return new formclasses::BrowseScreen(env, make(set));
    });
}

}  // namespace roads
