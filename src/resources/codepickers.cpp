/*
 * Builds the picker definitions for three groups of codes and hands them to the Lookups registry.
 * Each group has a helper that fills in what its pickers share; the pickers then add their own
 * orders, columns and sort buttons. Where a choice is written is declared as data: stem rules
 * match range variable names, while companion entries match a named target and list the
 * assignments that go with it. Sibling pickers refer to each other by name in their sort buttons,
 * so a renamed picker must be renamed there too.
 */
#include "resources/codepickers.h"

#include "lookups/lookups.h"
#include "runtime/text.h"

namespace resources {

namespace {

using lookups::Assignment;
using lookups::CompanionEntry;
using lookups::PickerColumn;
using lookups::PickerDef;
using lookups::TargetRule;

const QString kSortBy = QStringLiteral("Sort by:");

// ---- Work codes -------------------------------------------------------------------------------

// The flag of moptab that belongs to the running module's letter; empty: no flag applies.
std::string moduleFlag(const std::string& curapp) {
  // The letters are compared exactly, so a lower-case "m" in curapp selects no flag and hides
  // nothing.
  if (curapp == "M") return "m";
  if (curapp == "F") return "f";
  if (curapp == "L") return "l";
  return {};
}

// Decides row by row whether a work code is listed. Only an "N" in the module's flag hides it: a
// blank flag, another value or a table without that field leaves the row visible. With curapp "F",
// a row whose f is "N" is dropped, whatever its m and l hold.
bool usableByModule(const xbase::Cursor& row, const lookups::LookupContext& ctx) {
  const std::string flag = moduleFlag(runtime::rtrim(ctx.session->text("curapp")));
  if (flag.empty()) return true;
  const int i = row.fieldIndex(flag);
  return i < 0 || runtime::rtrim(row.get(i).toText()) != "N";
}

// A range variable stem: the part named by `named` ("opno" or "opcode") goes into the variable
// the target names, the other part into `pair`.
struct WorkCodeStem {
  const char* stem;
  const char* named;
  const char* pair;
};

// In the order they are tried; the first stem the name begins with decides. "dflt" (between
// "eopno6" and "bopno") names no part of its own and is a companion entry below: no earlier
// or later stem can match a name that begins with it.
const WorkCodeStem kWorkCodeStems[] = {
    {"mopno5", "opno", "mopcode5"},  {"eopno5", "opno", "eopcode5"},  {"mopno9", "opno", "mopcode9"},
    {"eopno9", "opno", "eopcode9"},  {"bopno6", "opno", "bworkcode6"}, {"eopno6", "opno", "eworkcode6"},
    {"bopno", "opno", "bworkcode"},  {"eopno", "opno", "eworkcode"},   {"copno", "opno", "cworkcode"},
    {"nopno", "opno", "nworkcode"},  {"bwork", "opcode", "bopno"},     {"ework", "opcode", "eopno"},
    {"mopcod", "opcode", "mopno9"},  {"eopcod", "opcode", "eopno9"},   {"cwork", "opcode", "copno"},
    {"nwork", "opcode", "nopno"},
};

std::vector<TargetRule> workCodeStems() {
  std::vector<TargetRule> out;
  // The rules keep the table's order, in which longer stems precede the shorter ones they begin
  // with. Were "bopno" tried before "bopno6", the variable bopno6 would match it and the operation
  // code would go to bworkcode instead of bworkcode6.
  for (const WorkCodeStem& s : kWorkCodeStems) {
    TargetRule r = lookups::stemTakes(1, s.stem, s.named, false);
    // The pair takes whichever part the named variable does not: for "eopno" the number goes into
    // eopno and opcode into eworkcode, for "ework" opcode goes into the named variable and the
    // number into eopno.
    r.alsoStore = {{s.pair, std::string(s.named) == "opno" ? "opcode" : "opno"}};
    out.push_back(std::move(r));
  }
  return out;
}

// A caller's table whose record takes both parts of the code, for each of its target names.
struct WorkCodeTarget {
  const char* alias;
  std::vector<const char*> names;
  const char* numberField;
  bool description = false;
};

// Built once, on the first call, and shared from then on. A new caller's table needs a row here,
// since the work code pickers write nothing to a target that has no rule.
const std::vector<WorkCodeTarget>& workCodeTargets() {
  static const std::vector<WorkCodeTarget> t = {
      {"wodetail", {"opno", "workcode"}, "workcode"}, {"project", {"opno", "workcode"}, "workcode"},
      {"dwsfmast", {"opno", "workcode"}, "workcode"}, {"rm3det", {"opno", "workcode"}, "workcode"},
      {"rm3head", {"opno", "workcode"}, "workcode"},  {"rm3time", {"opno", "workcode"}, "workcode"},
      {"workfile", {"opno", "workcode"}, "workcode"}, {"rm3day", {"opno", "workcode"}, "workcode"},
      {"ditchwrk", {"opno"}, "workcode"},             {"ditchreq", {"opno", "opcode"}, "opcode"},
      {"zlog", {"opno", "opcode", "opdesc"}, "opcode", true},
  };
  return t;
}

std::vector<CompanionEntry> workCodeCompanions() {
  std::vector<CompanionEntry> out;
  // This entry matches by stem rather than by a full field name, and its assignments name both
  // variables outright, so the result is the same whichever of them the lookup was opened from.
  CompanionEntry dflt;
  dflt.position = 1;
  dflt.stem = "dflt";
  dflt.assignments = {{"dfltopno", "opno"}, {"dfltworkcode", "opcode"}};
  out.push_back(std::move(dflt));
  for (const WorkCodeTarget& t : workCodeTargets()) {
    const std::string a = std::string(t.alias) + ".";
    // numberField is where the record keeps opcode: wodetail has it in workcode, ditchreq in its
    // own opcode field.
    std::vector<Assignment> writes = {{a + "opno", "opno"}, {a + t.numberField, "opcode"}};
    if (t.description) writes.push_back({a + "opdesc", "opdesc"});
    // Each name of a table gets the same list of writes, so naming zlog.opno, zlog.opcode or
    // zlog.opdesc fills all three fields alike and the parts cannot come from different rows.
    for (const char* n : t.names) out.push_back(lookups::companionOf(a + n, writes));
  }
  // The coded form's six pairs: either field of a pair names that pair.
  for (int i = 1; i <= 6; ++i) {
    const std::string d = std::to_string(i);
    const std::vector<Assignment> writes = {{"cr86.opno" + d, "opno"}, {"cr86.opcode" + d, "opcode"}};
    out.push_back(lookups::companionOf("cr86.opno" + d, writes));
    out.push_back(lookups::companionOf("cr86.opcode" + d, writes));
  }
  return out;
}

const QString kOpno = QStringLiteral("Operation Code-1");
const QString kOpcode = QStringLiteral("Operation Code-2");
const QString kDescription = QStringLiteral("Description");

// Holds what the three work code lists have in common; lead gives the first three columns in the
// order that suits the sort. Filter, stems and companions are the same in each, so passing to a
// sibling changes neither the codes offered nor the fields written.
PickerDef workCodeView(std::string name, std::string order, std::vector<PickerColumn> lead) {
  PickerDef p;
  p.name = std::move(name);
  p.caption = QStringLiteral("Select Work Code");
  p.titleLabel = p.caption;
  p.table = "moptab.dbf";
  p.alias = "moptab2";
  p.order = std::move(order);
  p.filter = usableByModule;
  p.columns = std::move(lead);
  p.columns.push_back({"paytype", QStringLiteral("Pay Type")});
  p.columns.push_back({"mvh", QStringLiteral("Hwy?")});
  p.keyField = "opno";
  p.targets = workCodeStems();
  // With no default write, the stems and companions must cover the named field as well; that is
  // why the companion lists above include both parts of the code.
  p.fallback = lookups::DefaultWrite::Nothing;
  p.companions = workCodeCompanions();
  p.sortLabel = kSortBy;
  return p;
}

// ---- Custom codes -----------------------------------------------------------------------------

PickerDef customCodeView(std::string name, QString caption, std::string table, std::string order,
                         std::vector<PickerColumn> columns, std::string key) {
  PickerDef p;
  p.name = std::move(name);
  p.caption = caption;
  p.titleLabel = caption;
  // The bare table name serves twice: "buvcat" opens buvcat.dbf under the alias buvcat2. The
  // pickers over bucds thus use bucds2, apart from the alias bucds that the category and
  // classification pickers write to.
  p.table = table + ".dbf";
  p.alias = table + "2";
  p.order = std::move(order);
  p.columns = std::move(columns);
  p.keyField = std::move(key);
  p.fallback = lookups::DefaultWrite::Field;
  return p;
}

// The pair's other half for the fields that hold a custom code.
std::vector<CompanionEntry> otherHalf(const char* halfField, bool categoryPicked) {
  struct Holder {
    const char* alias;
    const char* category;
    const char* classification;
  };
  static const Holder holders[] = {{"moptab", "custom", "custom2"}, {"bu2", "custom", "custom2"},
                                   {"name", "customn", "custom2n"}};
  std::vector<CompanionEntry> out;
  for (const Holder& h : holders) {
    const std::string a = std::string(h.alias) + ".";
    // The companion hangs on the half being picked and writes only the other one; the named field
    // itself takes the picker's key. Picking a category for moptab.custom also puts cd2 into
    // moptab.custom2, and picking a class for moptab.custom2 puts cd1 into moptab.custom.
    const char* picked = categoryPicked ? h.category : h.classification;
    const char* other = categoryPicked ? h.classification : h.category;
    out.push_back(lookups::companionOf(a + picked, {{a + other, halfField}}));
  }
  return out;
}

TargetRule anyCase(const char* stem) {
  TargetRule r = lookups::storesStem(1, stem);
  r.ignoreCase = true;
  return r;
}

// ---- Project codes ----------------------------------------------------------------------------

// What a record of a worksheet, time sheet or work file takes from the project code where its
// own field is blank.
std::vector<Assignment> whereBlank(const std::string& alias, const char* roadsecField, bool township) {
  // Each assignment carries the TargetBlank guard, so a value already entered survives: a record
  // with a bridge but no culv_no keeps its bridge and takes only the culvert number.
  std::vector<Assignment> out;
  for (const char* f : {"culv_no", "bridge", "guard_no", "sign_no"})
    out.push_back({alias + "." + f, f, lookups::Guard::TargetBlank});
  // The road section has a different field name in different tables, loccode or roadsec; a null
  // name means the table takes none.
  if (roadsecField) out.push_back({alias + "." + roadsecField, "roadsec", lookups::Guard::TargetBlank});
  if (township) out.push_back({alias + ".twp", "twp", lookups::Guard::TargetBlank});
  return out;
}

PickerDef projectCodeView(std::string name, std::string order, std::vector<PickerColumn> lead) {
  PickerDef p;
  p.name = std::move(name);
  p.caption = QStringLiteral("Select Project Code");
  p.titleLabel = p.caption;
  p.table = "rm3code.dbf";
  p.alias = "rm3code2";
  p.order = std::move(order);
  p.columns = std::move(lead);
  for (PickerColumn c : std::vector<PickerColumn>{{"date", QStringLiteral("Date")},
                                                   {"sign_no", QStringLiteral("Sign")},
                                                   {"culv_no", QStringLiteral("Culvert")},
                                                   {"bridge", QStringLiteral("Bridge")},
                                                   {"guard_no", QStringLiteral("Guardrail")}})
    p.columns.push_back(std::move(c));
  p.keyField = "special";
  // The stem may stand at the second or the third character of the variable's name, so prefixes of
  // one or two letters both work.
  p.targets = {lookups::storesStem(2, "special"), lookups::storesStem(3, "special")};
  p.fallback = lookups::DefaultWrite::Field;
  // These lists leave out special itself, which is the key field. A time sheet record takes just
  // the four structure numbers, with no road section and no township.
  p.companions = {lookups::companionOf("rm3det.special", whereBlank("rm3det", "loccode", true)),
                  lookups::companionOf("workfile.special", whereBlank("workfile", "loccode", true)),
                  lookups::companionOf("rm3time.special", whereBlank("rm3time", nullptr, false)),
                  lookups::companionOf("rm3head.special", whereBlank("rm3head", "roadsec", true))};
  p.sortLabel = kSortBy;
  return p;
}

}  // namespace

std::vector<PickerDef> workCodePickers() {
  PickerDef byOpno = workCodeView("getopno", "workcode",
                                  {{"opno", kOpno}, {"opcode", kOpcode}, {"opdesc", kDescription}});
  // A button with an order re-sorts this list in place; one with an empty order and a picker name
  // passes to that sibling. Each list therefore has one button of the first kind, for its own
  // order.
  byOpno.sortButtons = {{QStringLiteral("Operation Code 1"), "workcode", ""},
                        {kOpcode, "", "getopcod"},
                        {kDescription, "", "getopdsc"}};
  // Number first, but in the same order: the operation code, then the number.
  PickerDef byNumber = workCodeView("getopcod", "workcode",
                                    {{"opcode", kOpcode}, {"opno", kOpno}, {"opdesc", kDescription}});
  byNumber.sortButtons = {{kOpcode, "workcode", ""}, {kOpno, "", "getopno"}, {kDescription, "", "getopdsc"}};
  PickerDef byDescription = workCodeView("getopdsc", "opdesc",
                                         {{"opdesc", kDescription}, {"opcode", kOpcode}, {"opno", kOpno}});
  // Relies on workCodeView adding the mvh column last.
  byDescription.columns.back().heading.clear();  // no heading over its fifth column
  byDescription.sortButtons = {{kDescription, "opdesc", ""}, {kOpno, "", "getopno"}, {kOpcode, "", "getopcod"}};
  std::vector<PickerDef> out;
  out.push_back(std::move(byOpno));
  out.push_back(std::move(byNumber));
  out.push_back(std::move(byDescription));
  return out;
}

std::vector<PickerDef> customCodePickers() {
  const QString pairs = QStringLiteral("Select Custom Code");
  const QString category = QStringLiteral("Category"), classification = QStringLiteral("Class");
  PickerDef byCategory = customCodeView(
      "getbucds", pairs, "bucds", "bucds1",
      {{"cd1", category}, {"desccd1", {}}, {"cd2", classification}, {"desc", {}}}, "cd1");
  byCategory.targets = {lookups::storesStem(2, "bcustom"), lookups::storesStem(2, "cd1")};
  byCategory.companions = otherHalf("cd2", true);

  PickerDef byClass = customCodeView(
      "getbucd2", pairs, "bucds", "bucds2",
      {{"cd2", classification}, {"desc", {}}, {"cd1", category}, {"desccd1", {}}}, "cd2");
  byClass.targets = {lookups::storesStem(2, "bcustom2"), lookups::storesStem(2, "cd2")};
  byClass.companions = otherHalf("cd1", false);

  PickerDef categories = customCodeView("getvcat", QStringLiteral("Select Custom Code Category"), "buvcat",
                                        "buvcat1", {{"cd1", category}, {"desccd1", {}}}, "cd1");
  categories.targets = {anyCase("FCD1"), anyCase("TCD1")};
  // In a pair row the code's description is copied along with it, so bucds.cd1 and bucds.desccd1
  // stay in step.
  categories.companions = {lookups::companionOf("bucds.cd1", {{"bucds.desccd1", "desccd1"}})};

  PickerDef classes = customCodeView("getvcls", QStringLiteral("Select Custom Code Classification"), "buvcls",
                                     "buvcls1", {{"cd2", QStringLiteral("Classification")}, {"desc", {}}}, "cd2");
  classes.targets = {anyCase("FCD2"), anyCase("TCD2")};
  classes.companions = {lookups::companionOf("bucds.cd2", {{"bucds.desc", "desc"}})};

  std::vector<PickerDef> out;
  // Goes through pointers so that each definition is moved into the vector; a braced list of the
  // objects themselves would copy them.
  for (PickerDef* p : {&byCategory, &byClass, &categories, &classes}) out.push_back(std::move(*p));
  return out;
}

std::vector<PickerDef> projectCodePickers() {
  const QString code = QStringLiteral("Project Code"), description = QStringLiteral("Description");
  PickerDef byCode = projectCodeView("getrm3cd", "special", {{"special", code}, {"desc", description}});
  byCode.sortButtons = {{code, "special", ""}, {description, "", "getrm3c2"}};
  PickerDef byDescription = projectCodeView("getrm3c2", "desc", {{"desc", description}, {"special", code}});
  byDescription.sortButtons = {{code, "", "getrm3cd"}, {description, "desc", ""}};
  std::vector<PickerDef> out;
  out.push_back(std::move(byCode));
  out.push_back(std::move(byDescription));
  return out;
}

void addCodePickers(lookups::Lookups& lookups) {
  // Each family is built afresh for this call, so its definitions can be moved out of the
  // temporary vector, which lives until the inner loop ends.
  for (auto* family : {&workCodePickers, &customCodePickers, &projectCodePickers})
    for (PickerDef& p : (*family)()) lookups.addPicker(std::move(p));
}

}  // namespace resources
