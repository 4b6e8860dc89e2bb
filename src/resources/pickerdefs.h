// Small builders shared by the resource pickers: a picker's window, view and columns as data,
// companion assignments without guards, and the trimmed text of a row's field.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "lookups/picker.h"

namespace resources {

struct ViewText {
  const char* name;
  const char* caption;
  const char* titleLabel;
  const char* table;
  const char* alias;
  const char* order;
  const char* key;
};

// A standard picker (a target no rule names is written as a field) with its columns as
// (field, heading) pairs.
lookups::PickerDef pickerOf(const ViewText& v, const std::vector<std::pair<const char*, const char*>>& columns);

// One entry: for the exact target, each (caller's field, row's field) copied unguarded.
lookups::CompanionEntry copies(const char* target, const std::vector<std::pair<const char*, const char*>>& fields);

// A stem at `position` that stores the key and also the row's fields into fixed variables.
lookups::TargetRule stemWith(int position, const char* stem, std::vector<std::pair<std::string, std::string>> also);

std::string trimmedField(const xbase::Cursor& row, const char* field);

}  // namespace resources
