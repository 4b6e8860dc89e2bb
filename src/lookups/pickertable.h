// A picker as a few lines of data: the window's texts, the table view, the columns, the key, the
// fields it names and its stems. pickerOf() makes the picker pattern's definition of it (a
// standard picker: a target no rule names is written as a field).
#pragma once

#include <string>
#include <vector>

#include "lookups/picker.h"

namespace lookups {

struct ColumnText {
  const char* field;
  const char* heading;
};

struct StemText {
  int position;
  const char* stem;
};

struct PickerTable {
  std::string name, caption, titleLabel;
  std::string table, alias, order, notFound;
  std::vector<ColumnText> columns;
  std::string key;
  std::vector<std::string> fields;  // exact names written as fields, tested before the stems
  std::vector<StemText> stems;      // range variables that receive the key
  QString sortLabel;
  std::vector<SortButton> sortButtons;
};

PickerDef pickerOf(const PickerTable& t, std::vector<CompanionEntry> companions);

}  // namespace lookups
