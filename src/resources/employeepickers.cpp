/*
 * Builds six picker definitions over one employee table. The three sort windows come from
 * fullPicker, which gives them the same target rules, companion copies and after-choice step, so a
 * choice is written back alike whichever window it was made in. The three range pickers come from
 * rangePicker and carry none of these, only a key and a variable fallback. What a plain copy
 * cannot express is left to afterChoice, which runs once the companions are written: a worksheet
 * line whose rates depend on its pay type, and two item fields that end up holding a fixed word.
 */
#include "resources/employeepickers.h"

#include "lookups/targets.h"
#include "runtime/text.h"

namespace resources {

namespace {

using lookups::Assignment;
using lookups::Guard;
using lookups::storesStem;
using lookups::writesField;

const QString kCaption = QStringLiteral("Select Employee");

// A linear search for the field's heading; a field missing from the table still gets a column, but
// with no heading text, so a new column needs an entry here too.
lookups::PickerColumn column(const char* field) {
  static const std::pair<const char*, const char*> headings[] = {
      {"initial01", "Emp ID"}, {"emp01", "Emp #"},         {"name01", "Name"},
      {"rate01", "Rate"},      {"otrate", "O.T. Rate"},    {"paytype", "Pay Type"}};
  for (const auto& [f, h] : headings)
    if (std::string(f) == field) return {f, QString::fromUtf8(h)};
  return {field, QString()};
}

std::vector<lookups::PickerColumn> columns(std::initializer_list<const char*> fields) {
  std::vector<lookups::PickerColumn> out;
  for (const char* f : fields) out.push_back(column(f));
  return out;
}

// Character values come back with their padding, so callers trim or test for blanks themselves;
// other types go through toText, which lets a field be compared as text whatever its type.
std::string textOf(const xbase::Cursor& row, const char* field) {
  xbase::Value v = row.get(field);
  return v.type() == xbase::Value::Type::Character ? v.str() : v.toText();
}

// The target step: the seventeen tests in their order; any other name is written as a field.
std::vector<lookups::TargetRule> targetRules() {
  // A default stem also fills three companion variables, named in full here and not derived from
  // the target's name.
  lookups::TargetRule dflt = storesStem(1, "dflt");
  dflt.alsoStore = {{"dfltrate01", "rate01"}, {"dfltotrate", "otrate"}, {"dfltpaytyp", "paytype"}};
  // This rule must stand ahead of the "emp" stem at place 2: a name beginning with "cemp" holds
  // "emp" from its second character as well, and matching there first would lose the two rates.
  lookups::TargetRule cemp = storesStem(1, "cemp");
  cemp.alsoStore = {{"nempreg", "rate01"}, {"nempot", "otrate"}};
  lookups::TargetRule foreman = writesField("rm3crew.foreman");
  foreman.valueField = "name01";
  lookups::TargetRule empname = writesField("rhead.empname");
  empname.valueField = "name01";
  // The order decides where rules overlap. "insp2.inspector" and "insp2.insp2" also begin with the
  // stem "insp2", so the two field rules come before it; behind it they would be treated as range
  // variables.
  return {dflt,
          writesField("insp2.inspector"),
          writesField("insp2.insp2"),
          storesStem(1, "insp2"),
          cemp,
          storesStem(2, "emp"),
          storesStem(1, "emp"),
          storesStem(3, "emp"),
          storesStem(1, "inspect"),
          storesStem(2, "mecha"),
          storesStem(2, "forem"),
          storesStem(3, "forem"),
          storesStem(4, "emp"),
          foreman,
          storesStem(2, "owner"),
          empname,
          storesStem(2, "item")};
}

Assignment copy(std::string target, std::string source, Guard guard = Guard::None) {
  return Assignment{std::move(target), std::move(source), guard};
}

// A time sheet line takes both rates, then the pay type and accounts the employee has.
std::vector<Assignment> labourLine(const std::string& alias) {
  // Both rates are copied without a guard, so they replace what the line holds. The other three
  // are skipped when the employee's value is blank, which leaves the line's own entry standing.
  return {copy(alias + ".emp1rate", "rate01"), copy(alias + ".emp1otr", "otrate"),
          copy(alias + ".paytype", "paytype", Guard::SourceNotBlank),
          copy(alias + ".regact", "regact", Guard::SourceNotBlank),
          copy(alias + ".otact", "otact", Guard::SourceNotBlank)};
}

std::vector<lookups::CompanionEntry> companions() {
  using lookups::companionOf;
  // Keys are full alias.field names. For the two ttran items the rate becomes the unit cost and
  // class01 the description; the item itself is replaced later in afterChoice.
  return {
      companionOf("wodetail.emp1", {copy("wodetail.emp1rate", "rate01")}),
      // rm3det.emp1 and the invoice lines: afterChoice below.
      companionOf("rm3time.emp1", labourLine("rm3time")),
      companionOf("ditchwrk.emp1", {copy("ditchwrk.emp1rate", "rate01")}),
      companionOf("maint2.employee", {copy("maint2.rate", "rate01")}),
      companionOf("vjob.mechanic", {copy("vjob.rate", "rate01")}),
      companionOf("stdvjob.mechanic", {copy("stdvjob.rate", "rate01")}),
      companionOf("vjoblab.chg1", {copy("vjoblab.rate", "rate01"), copy("vjoblab.otrate", "otrate")}),
      companionOf("stdlab.chg1", {copy("stdlab.rate", "rate01"), copy("stdlab.otrate", "otrate")}),
      companionOf("ttran.item", {copy("ttran.ucost", "rate01"), copy("ttran.idesc", "class01")}),
      companionOf("ttran2.item", {copy("ttran2.ucost", "rate01"), copy("ttran2.idesc", "class01")}),
  };
}

// A worksheet line keeps its rates when it has a pay type of its own other than the
// employee's; its pay type and accounts then take the employee's where the employee has them.
void worksheetLine(const xbase::Cursor& row, const lookups::LookupContext& ctx) {
  // Both pay types are read before anything is written. The loop at the end may overwrite the
  // line's pay type, and a comparison made after that would find them equal and replace rates that
  // should be kept.
  const std::string own = textOf(row, "paytype");
  std::optional<xbase::Value> line = lookups::readTarget(ctx, "rm3det.paytype");
  // A target that cannot be read, or is not character, counts as a blank pay type, so the rates
  // are written.
  const std::string lineType = line && line->type() == xbase::Value::Type::Character ? line->str() : std::string();
  // Trailing blanks are ignored. With "OT" on the line and "REG" for the employee the rates stay,
  // yet the loop below still changes the line to "REG"; choosing the same employee again then does
  // write the rates.
  if (runtime::isBlank(lineType) || runtime::rtrim(lineType) == runtime::rtrim(own)) {
    lookups::writeField(ctx, "rm3det.emp1rate", row.get("rate01"));
    lookups::writeField(ctx, "rm3det.emp1otr", row.get("otrate"));
  }
  for (const char* f : {"paytype", "regact", "otact"})
    if (!runtime::isBlank(textOf(row, f))) lookups::writeField(ctx, std::string("rm3det.") + f, row.get(f));
}

void afterChoice(const xbase::Cursor& row, const lookups::LookupContext& ctx, const std::string& target) {
  // The comparison is on the whole name and is case-sensitive. For the item targets this write
  // replaces the employee code that the target step has just put there.
  if (target == "rm3det.emp1")
    worksheetLine(row, ctx);
  else if (target == "ttran.item" || target == "ttran2.item")
    lookups::writeField(ctx, target, xbase::Value::character("LABOR"));
}

// Active employees with a code: a code of blanks and an inactive "Y" are hidden.
bool listed(const xbase::Cursor& row, const lookups::LookupContext&) {
  // Only a capital "Y" hides an employee; a blank or any other mark in inactive leaves the row
  // listed.
  return !runtime::isBlank(textOf(row, "initial01")) && runtime::rtrim(textOf(row, "inactive")) != "Y";
}

lookups::PickerDef fullPicker(std::string name, std::string order, std::initializer_list<const char*> cols) {
  lookups::PickerDef p;
  p.name = std::move(name);
  p.caption = kCaption;
  p.titleLabel = kCaption;
  p.table = "dwsfmast.dbf";
  p.alias = "dwsfmast";
  p.order = std::move(order);
  p.filter = listed;
  p.columns = columns(cols);
  p.keyField = "initial01";
  p.targets = targetRules();
  p.fallback = lookups::DefaultWrite::Field;
  p.companions = companions();
  p.afterChoice = afterChoice;
  p.sortLabel = QStringLiteral("Sort by:");
  // The same three buttons in every window; the window's own one re-sorts in place.
  const std::pair<const char*, const char*> family[] = {{"emp01", "getemp2o"}, {"initial", "getemp"}, {"name", "getemp2n"}};
  // Captions and family are matched by position, so a button added or moved in one must be changed
  // in the other.
  const char* captions[] = {"Emp #", "Emp ID", "Name"};
  for (int i = 0; i < 3; ++i) {
    const auto& [tag, sibling] = family[i];
    // The comparison uses p.name because the parameter name was moved from above. In getemp2o the
    // "Emp #" button gets an empty sibling and sorts in place, while the other two name getemp and
    // getemp2n.
    p.sortButtons.push_back({QString::fromUtf8(captions[i]), tag, sibling == p.name ? "" : sibling});
  }
  return p;
}

lookups::PickerDef rangePicker(std::string name, std::string order, std::string key,
                               std::initializer_list<const char*> cols) {
  lookups::PickerDef p;
  p.name = std::move(name);
  p.caption = kCaption;
  p.titleLabel = QStringLiteral("Select Employee Rate Record");
  p.table = "dwsfmast.dbf";
  p.alias = "dwsfmast2";
  p.order = std::move(order);
  p.columns = columns(cols);
  p.keyField = std::move(key);
  // With no target rules set, the fallback alone decides, so any target name is stored as a
  // variable. No filter is set either, which keeps every row in the list.
  p.fallback = lookups::DefaultWrite::Variable;
  return p;
}

}  // namespace

// The name given here must match its entry in fullPicker's family, or the window would not
// recognise its own sort button. The first column is the one the window is ordered by.
lookups::PickerDef employeePicker() {
  return fullPicker("getemp", "initial", {"initial01", "name01", "rate01", "otrate", "paytype", "emp01"});
}

lookups::PickerDef employeeNumberPicker() {
  return fullPicker("getemp2o", "emp01", {"emp01", "initial01", "name01", "rate01", "otrate", "paytype"});
}

lookups::PickerDef employeeNamePicker() {
  return fullPicker("getemp2n", "name", {"name01", "initial01", "rate01", "otrate", "paytype", "emp01"});
}

std::vector<lookups::PickerDef> employeeRangePickers() {
  return {rangePicker("getempno", "emp01", "emp01", {"emp01", "name01", "rate01", "otrate", "paytype", "initial01"}),
          rangePicker("getempid", "initial", "initial01", {"initial01", "name01", "rate01", "otrate", "paytype", "emp01"}),
          rangePicker("getempn2", "name", "name01", {"name01", "initial01", "rate01", "otrate", "paytype", "emp01"})};
}

}  // namespace resources
