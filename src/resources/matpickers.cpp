/*
 * Builds the four material pickers over mtable.dbf and registers them with the lookup set. A
 * shared rule set decides where a chosen row goes: target rules and companion entries copy the
 * code, unit cost and description into the caller's records. A hook run after the choice then
 * works out a fuel cost from the unit cost those entries stored. Three of the pickers differ only
 * in order and columns, and the fourth drops their filter and sort buttons.
 */
#include "resources/matpickers.h"

#include "lookups/targets.h"
#include "resources/pickerdefs.h"

namespace resources {

namespace {

using Columns = std::vector<std::pair<const char*, const char*>>;

// Gives zero when the target is missing or not numeric, so the caller can multiply without testing
// first.
xbase::Decimal numberIn(const lookups::LookupContext& ctx, const std::string& name) {
  std::optional<xbase::Value> v = lookups::readTarget(ctx, name);
  return v && v->isNumeric() ? v->asDecimal() : xbase::Decimal();
}

// A fuel part's cost: the record's fuel quantity times the unit cost just copied.
void fuelCost(const xbase::Cursor&, const lookups::LookupContext& ctx, const std::string& target) {
  // The target decides which record is handled: rm3time.fuelpart works on rm3time alone, and a
  // target matching neither name writes nothing.
  for (const char* record : {"rm3det", "rm3time"}) {
    const std::string alias = record;
    if (target != alias + ".fuelpart") continue;
    // Without a quantity field there is nothing to multiply, so the cost field is left as it
    // stands.
    if (!lookups::readTarget(ctx, alias + ".fuelqty")) return;
    // A quantity of 10 at a unit cost of 3.50 stores 35 in the record's fuel field.
    const xbase::Decimal fuel = numberIn(ctx, alias + ".fuelqty") * numberIn(ctx, alias + ".fuelunit");
    lookups::writeField(ctx, alias + ".fuel", xbase::Value::number(fuel));
  }
}

// What every picker of the family writes for a chosen row.
void choiceRules(lookups::PickerDef& p) {
  using lookups::storesStem;
  p.targets = {storesStem(2, "cd"), stemWith(1, "cmat", {{"newcost", "unit"}}), storesStem(2, "mat"),
               storesStem(2, "item")};
  // Each entry applies to one exact target. The fuelpart entries must keep filling fuelunit,
  // because fuelCost reads it back from the caller's record and not from the chosen row.
  p.companions = {
      copies("ditchwrk.mat1", {{"ditchwrk.mat1cost", "unit"}}),
      copies("rm3det.mat1", {{"rm3det.mat1cost", "unit"}}),
      copies("wodetail.mat1", {{"wodetail.mat1cost", "unit"}, {"wodetail.unittype", "unittype"}}),
      copies("ttran.item", {{"ttran.ucost", "unit"}, {"ttran.idesc", "matdesc"}}),
      copies("ttran2.item", {{"ttran2.ucost", "unit"}, {"ttran2.idesc", "matdesc"}}),
      copies("rm3det.fuelpart", {{"rm3det.fuelunit", "unit"}}),
      copies("rm3time.fuelpart", {{"rm3time.fuelunit", "unit"}}),
      copies("rm3time.mat1", {{"rm3time.mat1cost", "unit"}}),
      copies("rm3time.mat2", {{"rm3time.mat2cost", "unit"}}),
      copies("rm3time.mat3", {{"rm3time.mat3cost", "unit"}}),
      copies("rm3time.mat4", {{"rm3time.mat4cost", "unit"}}),
      copies("rm3time.mat5", {{"rm3time.mat5cost", "unit"}}),
  };
  p.afterChoice = fuelCost;
}

lookups::PickerDef material(const char* name, const char* order, const Columns& columns) {
  lookups::PickerDef p =
      pickerOf({name, "Select Materials", "Select Materials", "mtable.dbf", "mtables", order, "cd"}, columns);
  // A row without a cdtype field reads as blank and is left out, while a missing or blank inactive
  // counts as active.
  p.filter = [](const xbase::Cursor& row, const lookups::LookupContext&) {
    return trimmedField(row, "cdtype") == "M" && trimmedField(row, "inactive") != "Y";
  };
  p.sortLabel = QStringLiteral("Sort by:");
  // The last text of each button is the name of another picker of this family, so renaming a
  // picker means changing it here too.
  p.sortButtons = {{QStringLiteral("Description"), "matdesc", "getmat2"},
                   {QStringLiteral("Supplier"), "vendor", "getmat3"},
                   {QStringLiteral("Material"), "cd", "getmat"}};
  choiceRules(p);
  return p;
}

}  // namespace

std::vector<lookups::PickerDef> costTableMaterialPickers() {
  std::vector<lookups::PickerDef> out = {
      material("getmat", "cd",
               {{"cd", "Code"}, {"matdesc", "Description"}, {"unit", "Cost"}, {"unittype", "Type Unit"},
                {"vendor", "Vendor"}}),
      material("getmat2", "matdesc",
               {{"matdesc", "Description"}, {"cd", "Code"}, {"unit", "Cost"}, {"unittype", "Type Unit"},
                {"vendor", "Vendor"}}),
      material("getmat3", "vendor",
               {{"vendor", "Vendor"}, {"cd", "Code"}, {"matdesc", "Description"}, {"unit", "Cost"},
                {"unittype", "Type Unit"}}),
  };
  // The browse of the cost table keeps mtable open itself; the view then takes a free alias of
  // that name, leaving the browse's order and row alone.
  lookups::PickerDef all =
      pickerOf({"getmtab", "Select Materials", "Select Materials/Equipment from Cost Table File", "mtable.dbf",
                "mtable", "cd", "cd"},
               {{"cd", "Code"}, {"cdtype", ""}, {"matdesc", "Description"}, {"unit", "Cost"},
                {"unittype", "Type Unit"}, {"vendor", "Vendor"}});
  // This picker gets the same choice rules but no filter, so it also shows inactive rows and rows
  // whose cdtype is not M.
  choiceRules(all);
  out.push_back(std::move(all));
  return out;
}

void addCostTableMaterialPickers(lookups::Lookups& set) {
  // The returned vector lives until the loop ends, so each definition can be moved out of it.
  for (lookups::PickerDef& p : costTableMaterialPickers()) set.addPicker(std::move(p));
}

}  // namespace resources
