/*
 * Resolves target names and carries values to and from the places they name. splitField makes the
 * decision for reading: a name that splits is looked up as a field of an open cursor, any other as
 * a session variable. Writers are separate for the two kinds, so the caller picks the right one. A
 * target that does not resolve is reported by false or an empty optional, as is a value the field
 * cannot take.
 */
#include "lookups/targets.h"

#include <cctype>

#include "runtime/text.h"
#include "xbase/error.h"

namespace lookups {

bool nameIs(const std::string& name, const std::string& text) { return runtime::rtrim(name) == runtime::rtrim(text); }

bool stemAt(const std::string& name, int position, const std::string& stem, bool endsAfter, bool ignoreCase) {
  std::string n = runtime::rtrim(name);
  // Tested before the subtraction, which would wrap to a huge offset in size_t. For position 3 and
  // stem "num", "m.num1" matches from offset 2, but not with endsAfter, since its length is 6 and
  // not 5.
  if (position < 1) return false;
  size_t from = size_t(position - 1);
  if (n.size() < from + stem.size()) return false;
  if (endsAfter && n.size() != from + stem.size()) return false;
  for (size_t i = 0; i < stem.size(); ++i) {
    char a = n[from + i], b = stem[i];
    if (ignoreCase) {
      // toupper is undefined for negative values, which a plain char above 127 can be, hence the
      // cast.
      a = char(std::toupper(static_cast<unsigned char>(a)));
      b = char(std::toupper(static_cast<unsigned char>(b)));
    }
    if (a != b) return false;
  }
  return true;
}

bool splitField(const std::string& name, std::string& alias, std::string& field) {
  std::string n = runtime::rtrim(name);
  size_t dot = n.find('.');
  // The first point splits, so "a.b.c" gives alias "a" and field "b.c". A point at either end is
  // refused and leaves both outputs untouched.
  if (dot == std::string::npos || dot == 0 || dot + 1 >= n.size()) return false;
  alias = n.substr(0, dot);
  field = n.substr(dot + 1);
  return true;
}

std::optional<xbase::Value> readTarget(const LookupContext& ctx, const std::string& name) {
  std::string alias, field;
  if (splitField(name, alias, field)) {
    xbase::Cursor* c = ctx.data ? ctx.data->find(alias) : nullptr;
    if (!c || c->fieldIndex(field) < 0) return std::nullopt;
    return c->get(c->fieldIndex(field));
  }
  const xbase::Value* v = ctx.session->vars().get(runtime::rtrim(name));
  if (!v) return std::nullopt;
  return *v;
}

namespace {

// The value converted to what the field holds.
std::optional<xbase::Value> forField(const xbase::FieldDef& f, const xbase::Value& v) {
  using T = xbase::Value::Type;
  if (f.isCharacter()) {
    std::string s = v.type() == T::Character ? v.str() : v.toText();
    return xbase::Value::character(runtime::padTo(std::move(s), f.length));
  }
  if (f.type == 'N' || f.type == 'F') {
    // Rounded to the field's decimals: 2.347 becomes 2.35 in a field with two.
    if (v.isNumeric()) return xbase::Value::number(v.asDecimal().round(f.decimals));
    if (v.type() == T::Character) {
      // Blank text counts as zero, while text that is no number gives no value, so the write is
      // refused.
      auto d = xbase::Decimal::parse(runtime::isBlank(v.str()) ? "0" : v.str());
      if (!d) return std::nullopt;
      return xbase::Value::number(d->round(f.decimals));
    }
    return std::nullopt;
  }
  return v;
}

}  // namespace

bool writeField(const LookupContext& ctx, const std::string& name, const xbase::Value& v) {
  std::string alias, field;
  if (!splitField(name, alias, field) || !ctx.data) return false;
  xbase::Cursor* c = ctx.data->find(alias);
  if (!c || c->eof()) return false;
  int i = c->fieldIndex(field);
  if (i < 0) return false;
  std::optional<xbase::Value> value = forField(c->table().field(i), v);
  // Refused before replace is called, so the field keeps its old content.
  if (!value) return false;
  try {
    c->replace(i, *value);
  } catch (const xbase::error&) {
    return false;
  }
  return true;
}

bool storeVariable(const LookupContext& ctx, const std::string& name, const xbase::Value& v) {
  std::string n = runtime::rtrim(name);
  // A name of blanks only trims to nothing and is refused before the lookup.
  if (n.empty() || !ctx.session->vars().has(n)) return false;
  ctx.session->vars().set(n, v);
  return true;
}

}  // namespace lookups
