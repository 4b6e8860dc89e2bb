/*
 * Builds the two road code pickers from a small table of names and texts, turning each row into a
 * PickerTable and that into a picker definition.
 */
#include "locations/classpickers.h"

#include "locations/pickertable.h"

namespace locations {

namespace {

// `order` and `key` are separate because they can differ: gettype is ordered by rdtype but its key
// field is type.
struct CodePicker {
  const char* name;
  const char* caption;
  const char* titleLabel;
  const char* table;
  const char* order;
  const char* notFound;
  const char* key;
  const char* heading;
};

}  // namespace

std::vector<lookups::PickerDef> roadCodePickers() {
  const CodePicker pickers[] = {
      {"getclass", "Select Road Class", "Select Road Class", "rdclass", "class", "Road Class File not found", "class",
       "Class"},
      {"gettype", "Select Road Surface Type", "Select Road Surface Type ", "rdtype", "rdtype",
       "Road Surface Type File not found", "type", "Surface Type"},
  };
  std::vector<lookups::PickerDef> out;
  for (const CodePicker& c : pickers) {
    PickerTable t;
    t.name = c.name;
    t.caption = c.caption;
    t.titleLabel = c.titleLabel;
    t.table = std::string(c.table) + ".dbf";
    t.alias = c.table;
    t.order = c.order;
    t.notFound = c.notFound;
    t.columns = {{c.key, c.heading}, {"desc", "Description"}};
    t.key = c.key;
    // For gettype this gives rdmast.type and project.type.
    t.fields = {std::string("rdmast.") + c.key, std::string("project.") + c.key};
    t.stems = {{1, c.key}};
    out.push_back(pickerOf(t, {}));
  }
  return out;
}

}  // namespace locations
