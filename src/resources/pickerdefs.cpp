/*
 * Turns the resource pickers' plain literal tables into the definition types of the lookups
 * library. Window texts, columns and field pairs are copied into owned strings or library types,
 * and one further helper reads a row's field as trimmed text for filters.
 */
#include "resources/pickerdefs.h"

#include "lookups/pickertable.h"
#include "runtime/text.h"

namespace resources {

lookups::PickerDef pickerOf(const ViewText& v, const std::vector<std::pair<const char*, const char*>>& columns) {
  auto text = [](const char* s) { return s ? std::string(s) : std::string(); };  // the window's texts may be none
  lookups::PickerTable t;
  // Only caption and titleLabel go through the null check. The other texts are assigned directly
  // and must not be null.
  t.name = v.name;
  t.caption = text(v.caption);
  t.titleLabel = text(v.titleLabel);
  t.table = v.table;
  t.alias = v.alias;
  t.order = v.order;
  t.key = v.key;
  for (const auto& [field, heading] : columns) t.columns.push_back({field, heading});
  return lookups::pickerOf(t, {});
}

lookups::CompanionEntry copies(const char* target, const std::vector<std::pair<const char*, const char*>>& fields) {
  std::vector<lookups::Assignment> as;
  for (const auto& [to, from] : fields) {
    // The guard keeps its default, and the pairs are read as destination first, source second.
    lookups::Assignment a;
    a.target = to;
    a.source = from;
    as.push_back(std::move(a));
  }
  return lookups::companionOf(target, std::move(as));
}

lookups::TargetRule stemWith(int position, const char* stem, std::vector<std::pair<std::string, std::string>> also) {
  lookups::TargetRule r = lookups::storesStem(position, stem);
  r.alsoStore = std::move(also);
  return r;
}

std::string trimmedField(const xbase::Cursor& row, const char* field) {
  // A field the row does not have gives an empty string instead of an error, so a filter can
  // compare the result directly.
  int i = row.fieldIndex(field);
  return i < 0 ? std::string() : runtime::alltrim(row.get(i).str());
}

}  // namespace resources
