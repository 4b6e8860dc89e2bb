#include "resources/pickerdefs.h"

#include "runtime/text.h"

namespace resources {

lookups::PickerDef pickerOf(const ViewText& v, const std::vector<std::pair<const char*, const char*>>& columns) {
  lookups::PickerDef p;
  p.name = v.name;
  p.caption = QString::fromUtf8(v.caption);
  p.titleLabel = QString::fromUtf8(v.titleLabel);
  p.table = v.table;
  p.alias = v.alias;
  p.order = v.order;
  p.keyField = v.key;
  for (const auto& [field, heading] : columns) p.columns.push_back({field, QString::fromUtf8(heading)});
  p.fallback = lookups::DefaultWrite::Field;
  return p;
}

lookups::CompanionEntry copies(const char* target, const std::vector<std::pair<const char*, const char*>>& fields) {
  std::vector<lookups::Assignment> as;
  for (const auto& [to, from] : fields) {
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
  int i = row.fieldIndex(field);
  return i < 0 ? std::string() : runtime::alltrim(row.get(i).str());
}

}  // namespace resources
