/*
 * Turns the row chosen in a picker into writes on the caller's side. applyChoice works in a fixed
 * order: the first matching target rule places the value, the definition's fallback steps in when
 * no rule matched, one companion entry copies further fields, and the definition's own hook runs
 * last. Guards that look at a target read it at that moment, so they can see what the target step
 * or an earlier assignment wrote. Results of the single writes are not passed back.
 */
#include "lookups/picker.h"

#include "lookups/targets.h"
#include "runtime/text.h"

namespace lookups {

TargetRule writesField(std::string aliasField) {
  TargetRule r;
  r.kind = TargetRule::Kind::Field;
  r.name = std::move(aliasField);
  return r;
}

TargetRule storesStem(int position, std::string stem, bool endsAfter) {
  TargetRule r;
  r.kind = TargetRule::Kind::Stem;
  r.position = position;
  r.stem = std::move(stem);
  r.endsAfter = endsAfter;
  return r;
}

TargetRule stemTakes(int position, std::string stem, std::string valueField, bool intoField) {
  TargetRule r = storesStem(position, std::move(stem));
  r.valueField = std::move(valueField);
  r.intoField = intoField;
  return r;
}

CompanionEntry companionOf(std::string target, std::vector<Assignment> assignments) {
  CompanionEntry e;
  e.name = std::move(target);
  e.assignments = std::move(assignments);
  return e;
}

namespace {

// A field name the row does not have gives a default Value, which callers then test or write like
// any other.
xbase::Value rowValue(const xbase::Cursor& row, const std::string& field) {
  int i = row.fieldIndex(field);
  return i < 0 ? xbase::Value() : row.get(i);
}

bool blankValue(const xbase::Value& v) {
  if (v.type() == xbase::Value::Type::Character) return runtime::isBlank(v.str());
  return v.empty();
}

bool guardHolds(const Assignment& a, const xbase::Value& source, const LookupContext& ctx) {
  switch (a.guard) {
    case Guard::None: return true;
    case Guard::SourceNotBlank: return !blankValue(source);
    case Guard::SourcePositive: return source.isNumeric() && source.asDecimal() > xbase::Decimal();
    case Guard::TargetBlank:
    case Guard::TargetNotBlank: {
      // A target that cannot be resolved fails both guards, so TargetNotBlank is not simply the
      // opposite of TargetBlank.
      std::optional<xbase::Value> now = readTarget(ctx, a.target);
      return now && blankValue(*now) == (a.guard == Guard::TargetBlank);
    }
    case Guard::OwnerIs:
    case Guard::OwnerIsNot: {
      std::string owner = runtime::rtrim(ctx.session->text("cfcompany"));
      // With ownerChars 2, an owner "ABCD" is compared as "AB". ownerText is compared exactly as
      // given, so it must hold no more than ownerChars characters to match.
      if (a.ownerChars > 0) owner = runtime::cutTo(std::move(owner), size_t(a.ownerChars));
      bool is = owner == a.ownerText;
      return a.guard == Guard::OwnerIs ? is : !is;
    }
  }
  return false;
}

// Into a field when the name is alias.field, else into the variable.
void put(const LookupContext& ctx, const std::string& target, const xbase::Value& v) {
  std::string alias, field;
  if (splitField(target, alias, field))
    writeField(ctx, target, v);
  else
    storeVariable(ctx, target, v);
}

}  // namespace

void applyChoice(const PickerDef& def, const xbase::Cursor& row, const std::string& target, const LookupContext& ctx) {
  const std::string name = runtime::rtrim(target);
  const xbase::Value key = rowValue(row, def.keyField);
  bool decided = false;
  for (const TargetRule& r : def.targets) {
    const xbase::Value value = r.valueField.empty() ? key : rowValue(row, r.valueField);
    if (r.kind == TargetRule::Kind::Field) {
      if (name != r.name) continue;
      writeField(ctx, r.name, value);
    } else {
      if (!stemAt(name, r.position, r.stem, r.endsAfter, r.ignoreCase)) continue;
      if (r.intoField)
        writeField(ctx, name, value);
      else if (!r.fixedOnly)
        storeVariable(ctx, name, value);
      for (const auto& [var, field] : r.alsoStore) storeVariable(ctx, var, rowValue(row, field));
    }
    // A matching rule settles the step even if its write returned false or it stored only fixed
    // variables; the fallback is no second attempt.
    decided = true;
    break;
  }
  if (!decided) {
    if (def.fallback == DefaultWrite::Field)
      writeField(ctx, name, key);
    else if (def.fallback == DefaultWrite::Variable)
      storeVariable(ctx, name, key);
  }
  for (const CompanionEntry& e : def.companions) {
    // A companion stem is matched with case and may have anything after it.
    bool match = e.position > 0 ? stemAt(name, e.position, e.stem) : name == e.name;
    if (!match) continue;
    for (const Assignment& a : e.assignments) {
      xbase::Value source = rowValue(row, a.source);
      if (guardHolds(a, source, ctx)) put(ctx, a.target, source);
    }
    break;
  }
  // The hook also runs when no rule or companion matched.
  if (def.afterChoice) def.afterChoice(row, ctx, name);
}

}  // namespace lookups
