/*
 * Expands a compact PickerTable into the full PickerDef, turning its names and stems into target
 * rules.
 */
#include "lookups/pickertable.h"

namespace lookups {

PickerDef pickerOf(const PickerTable& t, std::vector<CompanionEntry> companions) {
  PickerDef p;
  p.name = t.name;
  p.caption = QString::fromStdString(t.caption);
  p.titleLabel = QString::fromStdString(t.titleLabel);
  p.table = t.table;
  p.alias = t.alias;
  p.order = t.order;
  p.notFound = t.notFound;
  for (const ColumnText& c : t.columns) p.columns.push_back({c.field, QString::fromUtf8(c.heading)});
  p.keyField = t.key;
  // Exact names go in first because applyChoice stops at the first match: with field "ab.cd" and
  // stem "ab" at position 1, "ab.cd" is written as a field.
  for (const std::string& f : t.fields) p.targets.push_back(writesField(f));
  for (const StemText& s : t.stems) p.targets.push_back(storesStem(s.position, s.stem));
  p.fallback = DefaultWrite::Field;
  p.companions = std::move(companions);
  p.sortLabel = t.sortLabel;
  p.sortButtons = t.sortButtons;
  return p;
}

}  // namespace lookups
