#include "resources/equippickers.h"

#include "resources/pickerdefs.h"
#include "runtime/session.h"

namespace resources {

namespace {

using lookups::storesStem;

// geteqp: the cost table's equipment rows that are not inactive. The cost-change stem takes
// the hourly rate and the cost per mile; companions take them as the record has room.
lookups::PickerDef equipment() {
  lookups::PickerDef p = pickerOf({"geteqp", "Select Equipment", "Select Equipment", "mtable.dbf", "mtables", "cd", "cd"},
                                  {{"cd", "Code"},
                                   {"matdesc", "Description"},
                                   {"unit", "Hourly Rate"},
                                   {"cpm", "Cost Per Mile"},
                                   {"vendor", "Vendor"}});
  p.filter = [](const xbase::Cursor& row, const lookups::LookupContext&) {
    return trimmedField(row, "cdtype") == "E" && trimmedField(row, "inactive") != "Y";
  };
  p.targets = {storesStem(1, "fake"), stemWith(1, "ceq", {{"newcost", "unit"}, {"newcpm", "cpm"}}),
               storesStem(2, "eq"), storesStem(2, "item")};
  p.companions = {
      copies("ditchwrk.eq1", {{"ditchwrk.eq1cost", "unit"}}),
      copies("rm3det.eq1", {{"rm3det.eq1cost", "unit"}, {"rm3det.eq1cpm", "cpm"}}),
      copies("wodetail.eq1", {{"wodetail.eq1cost", "unit"}}),
      copies("rm3time.eq1", {{"rm3time.eq1cost", "unit"}, {"rm3time.eq1cpm", "cpm"}}),
      copies("rm3time.spreader", {{"rm3time.scost", "unit"}, {"rm3time.scpm", "cpm"}}),
      copies("ttran.item", {{"ttran.ucost", "unit"}, {"ttran.idesc", "matdesc"}}),
      copies("ttran2.item", {{"ttran2.ucost", "unit"}, {"ttran2.idesc", "matdesc"}}),
  };
  return p;
}

// getveh: every vehicle; its cost per hour is an equipment line's hourly cost.
lookups::PickerDef vehicle() {
  lookups::PickerDef p = pickerOf(
      {"getveh", "Select Vehicle/Equipment", "Select Vehicle/Equipment", "vehicle.dbf", "vehicle2", "inv_no", "inv_no"},
      {{"inv_no", "Vehicle"},
       {"make", "Make"},
       {"model", "Model"},
       {"rental", "Cost/Hr."},
       {"miles", "Odometer"},
       {"hours", "Hours"},
       {"date", "Date"}});
  p.targets = {storesStem(2, "veh"), storesStem(2, "vnum"),
               stemWith(2, "eqp", {{"newcost", "rental"}, {"newcpm", "cpm"}}), storesStem(2, "eq"),
               storesStem(4, "veh")};
  p.companions = {
      copies("rm3det.eq1", {{"rm3det.eq1cost", "rental"}, {"rm3det.eq1cpm", "cpm"}}),
      copies("rm3time.eq1", {{"rm3time.eq1cost", "rental"}, {"rm3time.eq1cpm", "cpm"}}),
      copies("rm3time.spreader", {{"rm3time.scost", "rental"}, {"rm3time.scpm", "cpm"}}),
      copies("wodetail.eq1", {{"wodetail.eq1cost", "rental"}}),
  };
  return p;
}

// getvcode: the fleet's maintenance codes. The heading row names seven captions for six
// columns; the list shows the internal code under "Internal Code" and the further code under
// "Custom", leaving "Classification" out.
lookups::PickerDef maintenanceCode() {
  lookups::PickerDef p = pickerOf(
      {"getvcode", "Select Maintenance Code", "Select Maintenance Code", "vemtab.dbf", "vemtab2", "code", "code"},
      {{"code", "Code"},
       {"descript", "Description"},
       {"costcat", "Cost Category"},
       {"intcode", "Internal Code"},
       {"hstcode", "Custom"},
       {"typecost", "M or O"}});
  p.targets = {storesStem(2, "code"), storesStem(2, "mntcode")};
  p.sortButtons = {{QStringLiteral("Sort List by Internal Code"), "intcode", {}}};
  return p;
}

}  // namespace

std::vector<lookups::PickerDef> equipmentPickers() { return {equipment(), vehicle(), maintenanceCode()}; }

void vcodepop(const lookups::Lookups& set, const lookups::LookupContext& ctx, const std::string& popfield) {
  const runtime::Session& s = *ctx.session;
  if (runtime::Session::markerExists(s.siteMarkerFolder(), "nopopk.fxp")) return;
  if (!runtime::Session::markerExists(s.dataFolder(), "vemtab.dbf")) return;
  const int selected = ctx.data->selectedArea();
  set.openPicker("getvcode", popfield, ctx);
  ctx.data->select(selected);
}

void addEquipmentPickers(lookups::Lookups& set) {
  for (lookups::PickerDef& p : equipmentPickers()) set.addPicker(std::move(p));
  set.addPickerProgram("vcodepop", [&set](const lookups::LookupContext& ctx, const std::string& popfield) {
    vcodepop(set, ctx, popfield);
  });
}

}  // namespace resources
