/*
 * Builds the sign attribute pickers from one local table of seven rows. Each row is copied into a
 * PickerTable, turned into a definition by pickerOf with no companions, then given its fallback
 * and moved into the result. Nothing is kept between calls, so a further code table needs just
 * another row here.
 */
#include "locations/signattr.h"

#include "locations/pickertable.h"

namespace locations {

namespace {

struct AttributePicker {
  const char* name;
  const char* caption;
  const char* titleLabel;
  const char* table;
  const char* order;                // the tag
  std::vector<ColumnText> columns;  // the code first
  std::vector<std::string> fields;  // the exact names written as fields
};

}  // namespace

std::vector<lookups::PickerDef> signAttributePickers() {
  const AttributePicker pickers[] = {
      {"getstype", "Select Sign TYPE", "Select Sign Type", "tabstype", "type", {{"sign_type", "Sign TYPE"}},
       {"sign.type", "sign2.type", "sleg.type", "raw.signtype", "rrcp.signtype"}},
      {"getsmatt", "Select Material Type", "Select Material Type", "tabmattp", "mattype", {{"mattype", "Material Type"}},
       {"sleg.mattype", "sign.mattype", "sign2.mattype", "raw.mattype", "rrcp.mattype"}},
      {"getcolor", "Select Color", "Select Color", "tabcolor", "color", {{"color", "Color"}},
       {"sign.back_color", "sign.leg_color", "sign2.back_color", "sign2.leg_color", "sleg.back_color",
        "sleg.leg_color", "raw.leg_color", "rrcp.leg_color", "raw.back_color", "rrcp.back_color"}},
      {"getmntre", "Select Maintenance Responsibility", "Select Maintenance Responsibility", "tabmntre", "owner",
       {{"owner", "Maintenance Responsibility"}}, {"sign.owner", "sign2.owner"}},
      {"getsuptp", "Select Support Type", "Select Support Type", "tabsuptp", "support", {{"support", "Support Type"}},
       {"sign.support", "sign2.support"}},
      {"getmanuf", "Select Sheeting Type", "Select Sheeting Type", "tabmanuf", "manuf",
       {{"manuf", "Sheeting Type"}, {"lifeyears", "Lifetime Expectancy (YEARS)"}},
       {"sign.manuf", "sign2.manuf", "rrcp.manuf", "raw.manuf"}},
      {"getsclas", "Select Sign Classification", "Select Sign Classification", "tabclass", "sign_class",
       {{"sign_class", "Sign Classification"}}, {"sign.sign_class", "sign2.sign_class"}},
  };
  std::vector<lookups::PickerDef> out;
  for (const AttributePicker& a : pickers) {
    PickerTable t;
    t.name = a.name;
    t.caption = a.caption;
    t.titleLabel = a.titleLabel;
    // File and alias come from the same bare name: tabcolor gives the file tabcolor.dbf and the
    // alias tabcolor.
    t.table = std::string(a.table) + ".dbf";
    t.alias = a.table;
    // The first column is taken as the key, so its place in the row matters: getmanuf lists manuf
    // before lifeyears and its key is manuf. A row without columns would make front() undefined.
    t.key = a.columns.front().field;
    // The tag need not share the key's name: getstype is keyed on sign_type but ordered by the tag
    // type.
    t.order = a.order;
    t.columns = a.columns;
    t.fields = a.fields;
    lookups::PickerDef def = pickerOf(t, {});
    def.fallback = lookups::DefaultWrite::Variable;
    out.push_back(std::move(def));
  }
  return out;
}

}  // namespace locations
