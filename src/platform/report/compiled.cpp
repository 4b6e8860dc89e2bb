/*
 * Turns a report layout into compiled expressions and keeps its running totals while the report is
 * printed. The constructor compiles every band, group and total, so a bad expression stops the
 * report before any output, with an error naming its place. During the run the caller compares
 * groupKey() values, feeds records in with accumulate(), reads printed() and value(), and clears
 * finished groups with resetTotals(). The compiled parts point into the Layout passed in, which
 * must outlive them. Formatter works apart from this and renders values through the expression
 * language's own TRANSFORM and DTOC.
 */
#include "platform/report/compiled.h"

#include <algorithm>

#include "xbase/codepage.h"
#include "xbase/error.h"

namespace report {

using xbase::Decimal;
using xbase::Value;

// ---- Formatter -------------------------------------------------------------------------

// The two names a format expression reads: V, the value, and P, the picture.
class Formatter::Context : public xbase::ExprContext {
 public:
  // The settings and today's date are copied here; a later change in the session does not reach an
  // existing Formatter.
  explicit Context(const xbase::DataSession& s)
      : settings_{s.settings().exact, s.settings().century}, today_(s.today()) {}

  int bindField(std::string_view, std::string_view, xbase::FieldDef&) override { return -1; }
  // The numbers returned here are the ones variable() is later asked for: 0 for the value, 1 for
  // the picture.
  int bindVariable(std::string_view name) override {
    if (name == "V" || name == "v") return 0;
    if (name == "P" || name == "p") return 1;
    return -1;
  }
  int bindArea(std::string_view) override { return -1; }
  void fieldValue(int, Value& out) override { out = Value(); }
  const Value& variable(int var) override { return var == 0 ? value : picture; }
  uint32_t recno(int) override { return 0; }
  bool deleted(int) override { return false; }
  bool eof(int) override { return false; }
  bool bof(int) override { return false; }
  bool found(int) override { return false; }
  xbase::ExprSettings settings() const override { return settings_; }
  int32_t today() const override { return today_; }

  Value value, picture;

 private:
  xbase::ExprSettings settings_;
  int32_t today_;
};

Formatter::Formatter(const xbase::DataSession& session) : ctx_(std::make_unique<Context>(session)) {}
Formatter::~Formatter() = default;

std::string Formatter::transform(const Value& v, const std::string& picture) {
  bool withPicture = !picture.empty();
  // One expression is kept for each value type, with and without a picture: type number 3 gives
  // key 6 without and 7 with one. The picture's text need not be in the key, as it is read through
  // P at each evaluation.
  int key = int(v.type()) * 2 + (withPicture ? 1 : 0);
  // Both slots are filled before the lookup because compile() is handed the context as well as
  // evaluate().
  ctx_->value = v;
  ctx_->picture = Value::character(picture);
  auto it = cache_.find(key);
  if (it == cache_.end())
    it = cache_.emplace(key, xbase::Expression::compile(withPicture ? "TRANSFORM(V, P)" : "TRANSFORM(V)", *ctx_))
             .first;
  return it->second.evaluate(*ctx_).str();
}

std::string Formatter::dtoc(int32_t julian) {
  ctx_->value = Value::date(julian);
  // transform() builds its keys from type numbers, so -1 keeps this expression apart in the shared
  // cache.
  int key = -1;
  auto it = cache_.find(key);
  if (it == cache_.end()) it = cache_.emplace(key, xbase::Expression::compile("DTOC(V)", *ctx_)).first;
  return it->second.evaluate(*ctx_).str();
}

std::string displayText(const std::string& bytes, int codePage) {
  // Fields are padded with blanks: "Main St   " gives "Main St", and a text of blanks alone gives
  // an empty one. Leading blanks stay.
  size_t end = bytes.find_last_not_of(' ');
  return xbase::toUtf8(std::string_view(bytes).substr(0, end == std::string::npos ? 0 : end + 1), codePage);
}

// ---- CompiledLayout --------------------------------------------------------------------

namespace {

std::string elementWhere(const Element& e, size_t index, const std::string& band) {
  // Unnamed elements are counted from 1, so index 2 reads as "element 3 of the detail band".
  std::string who = e.name.empty() ? "element " + std::to_string(index + 1) : "element '" + e.name + "'";
  return who + " of the " + band;
}

// An expression of blanks alone counts as not given.
bool hasText(const std::string& s) { return s.find_first_not_of(' ') != std::string::npos; }

}  // namespace

CompiledLayout::CompiledLayout(const Layout& layout, xbase::DataSession& session, xbase::Cursor& cursor)
    : layout_(layout), session_(session), cursor_(cursor), alias_(cursor.alias()) {
  int cp = cursor.table().codePage();
  // compile() encodes expressions with this code page, so it is settled before the first of them.
  // A table with no code page or an unsupported one is read as 1252.
  codePage_ = cp != 0 && xbase::codePageSupported(cp) ? cp : 1252;

  // Sized once and not changed later: totals keep pointers to elements inside these groups.
  groups.resize(layout.groups.size());
  for (size_t i = 0; i < layout.groups.size(); ++i) {
    const Group& g = layout.groups[i];
    std::string gname = g.name.empty() ? std::to_string(i + 1) : g.name;
    groups[i].group = &g;
    // A group may bring its key as a function instead of an expression; groupKey() then calls
    // that.
    if (g.key) continue;
    if (!hasText(g.expression)) throw Error("Report layout '" + layout.name + "': group '" + gname + "' has no expression");
    groups[i].key = compile(g.expression, "group '" + gname + "'");
  }
  // Level -1 marks a band that belongs to no group; header and footer bands carry their group's
  // index.
  compileBand(pageHeader, layout.pageHeader, "page header", -1);
  compileBand(pageFooter, layout.pageFooter, "page footer", -1);
  for (size_t i = 0; i < layout.groups.size(); ++i) {
    const Group& g = layout.groups[i];
    std::string gname = g.name.empty() ? std::to_string(i + 1) : g.name;
    compileBand(groups[i].header, g.header, "header of group '" + gname + "'", int(i));
    compileBand(groups[i].footer, g.footer, "footer of group '" + gname + "'", int(i));
  }
  compileBand(detail, layout.detail, "detail band", -1);
  compileBand(summary, layout.summary, "summary band", -1);

  // Totals point at their elements; the bands are complete now, so the pointers hold.
  auto bind = [&](CompiledBand& band) {
    for (CompiledElement& ce : band.elements) {
      const Element& e = *ce.element;
      if (e.kind != Element::Kind::Field || e.aggregate == Aggregate::None) continue;
      Total t;
      t.kind = e.aggregate;
      t.owner = &ce;
      if (!e.resetGroup.empty()) {
        // The group name is matched without regard to case, and the first match wins.
        auto it = std::find_if(layout.groups.begin(), layout.groups.end(),
                               [&](const Group& g) { return foldCase(g.name) == foldCase(e.resetGroup); });
        if (it == layout.groups.end())
          throw Error("Report layout '" + layout.name + "': " + ce.where + " totals over group '" + e.resetGroup +
                      "', which the layout does not have");
        t.level = int(it - layout.groups.begin());
      } else {
        // With no group named, a total follows its own band: in the footer of the second group it
        // has level 1, in the summary -1, which resetTotals() leaves running to the end.
        t.level = band.level;
      }
      if (hasText(e.onceKey)) t.once = compile(e.onceKey, ce.where + " (counted once per)");
      // The element keeps an index, as totals_ may move its entries when it grows.
      ce.total = int(totals_.size());
      totals_.push_back(std::move(t));
    }
  };
  bind(pageHeader);
  bind(pageFooter);
  for (CompiledGroup& g : groups) {
    bind(g.header);
    bind(g.footer);
  }
  bind(detail);
  bind(summary);
}

std::unique_ptr<xbase::SessionExpression> CompiledLayout::compile(const std::string& text, const std::string& where) {
  try {
    // Layout texts are UTF-8, while the expression must be in the table's code page for its
    // literals to compare equal to field contents.
    return std::make_unique<xbase::SessionExpression>(session_, alias_, xbase::fromUtf8(text, codePage_));
  } catch (const std::exception& e) {
    fail(where, text, e);
  }
}

// Never returns, which is why the callers' catch blocks have no return value after it.
void CompiledLayout::fail(const std::string& where, const std::string& expression, const std::exception& e) const {
  throw Error("Report layout '" + layout_.name + "', " + where + ", expression '" + expression + "': " + e.what());
}

void CompiledLayout::compileBand(CompiledBand& out, const Band& band, std::string where, int level) {
  out.band = &band;
  out.where = std::move(where);
  out.level = level;
  if (hasText(band.printWhen)) out.when = compile(band.printWhen, out.where + " (print when)");
  out.elements.reserve(band.elements.size());
  for (size_t i = 0; i < band.elements.size(); ++i) {
    const Element& e = band.elements[i];
    CompiledElement ce;
    ce.element = &e;
    ce.where = elementWhere(e, i, out.where);
    // A count without an expression counts records and needs no value; other fields do. A picture
    // needs one only when its expression is given.
    bool needsValue = (e.kind == Element::Kind::Field &&
                       !(e.aggregate == Aggregate::Count && !hasText(e.expression))) ||
                      (e.kind == Element::Kind::Picture && hasText(e.expression));
    if (e.kind == Element::Kind::Field && !needsValue && e.aggregate != Aggregate::Count)
      throw Error("Report layout '" + layout_.name + "', " + ce.where + ": the field has no expression");
    if (needsValue) ce.value = compile(e.expression, ce.where);
    if (hasText(e.printWhen)) ce.when = compile(e.printWhen, ce.where + " (print when)");
    ce.picture = xbase::fromUtf8(e.picture, codePage_);
    out.elements.push_back(std::move(ce));
  }
}

// A band without a condition is printed. A condition that fails to evaluate stops the report
// instead of hiding the band.
bool CompiledLayout::printed(const CompiledBand& band) {
  if (!band.when) return true;
  try {
    return band.when->test();
  } catch (const std::exception& e) {
    fail(band.where + " (print when)", band.band->printWhen, e);
  }
}

bool CompiledLayout::printed(const CompiledElement& ce) {
  if (!ce.when) return true;
  try {
    return ce.when->test();
  } catch (const std::exception& e) {
    fail(ce.where + " (print when)", ce.element->printWhen, e);
  }
}

Value CompiledLayout::value(CompiledElement& ce) {
  // For a total this gives the running result so far, not the current record's value, so what is
  // printed depends on when accumulate() and resetTotals() were called.
  if (ce.total >= 0) return totalValue(totals_[size_t(ce.total)]);
  if (!ce.value) return Value();
  try {
    return ce.value->value();
  } catch (const std::exception& e) {
    fail(ce.where, ce.element->expression, e);
  }
}

Value CompiledLayout::groupKey(size_t level) {
  // Levels count from 0; at() throws for one beyond the last group.
  CompiledGroup& g = groups.at(level);
  try {
    if (g.group->key) return g.group->key(session_, cursor_);
    return g.key->value();
  } catch (const std::exception& e) {
    std::string gname = g.group->name.empty() ? std::to_string(level + 1) : g.group->name;
    fail("group '" + gname + "'", g.group->expression, e);
  }
}

namespace {

// A key as text that tells values apart: 5 and 5.00 are one key, "5" and 5 two.
std::string keyText(const Value& v) {
  // The type's digit in front keeps the character text "5" apart from other types, and all numeric
  // types share the letter N.
  std::string kind(1, char('0' + int(v.type())));
  if (v.isNumeric()) return "N" + v.asDecimal().toString();
  if (v.type() == Value::Type::Character) {
    // Padding does not make a new key: "A1  " and "A1" are the same.
    size_t end = v.str().find_last_not_of(' ');
    return kind + v.str().substr(0, end == std::string::npos ? 0 : end + 1);
  }
  return kind + v.toText();
}

}  // namespace

// To be called once for each record, while the cursor stands on it, since the expressions read the
// current record.
void CompiledLayout::accumulate() {
  for (Total& t : totals_) {
    Total::Sums& r = t.run;
    if (t.once) {
      Value key;
      try {
        key = t.once->value();
      } catch (const std::exception& e) {
        fail(t.owner->where + " (counted once per)", t.owner->element->onceKey, e);
      }
      // A key met before leaves the total untouched: keys 7, 7, 9 count as 2. The set starts empty
      // again after a reset.
      if (!r.seen.insert(keyText(key)).second) continue;
    }
    ++r.count;
    // A count takes the record before any value is looked at, so its expression, if it has one, is
    // not evaluated here.
    if (t.kind == Aggregate::Count) continue;
    Value v;
    try {
      v = t.owner->value->value();
    } catch (const std::exception& e) {
      fail(t.owner->where, t.owner->element->expression, e);
    }
    if (v.isNull()) {
      // A null takes back its count, so averages divide by the values present: 4, null, 8 gives 12
      // / 2 = 6.
      --r.count;
      continue;
    }
    if (!v.isNumeric())
      fail(t.owner->where, t.owner->element->expression,
           xbase::error(xbase::errc::type_mismatch, "a total needs a number"));
    Decimal d = v.asDecimal();
    // The most decimals seen so far; the average is rounded by it.
    r.scale = std::max(r.scale, d.scale());
    // Nulls have been taken back, so a count of 1 means the first real value, which starts both
    // extremes. Without this they would be compared with their initial contents.
    if (r.count == 1) {
      r.min = r.max = d;
    } else {
      r.min = std::min(r.min, d);
      r.max = std::max(r.max, d);
    }
    r.sum += d;
  }
}

// Clears the group at `level` and those nested inside it: with three groups, level 1 resets 1 and
// 2 but keeps 0 and the totals at -1. Footers must be printed before this call, as their sums are
// gone afterwards.
void CompiledLayout::resetTotals(size_t level) {
  for (Total& t : totals_)
    if (t.level >= 0 && size_t(t.level) >= level) t.run = Total::Sums();
}

Value CompiledLayout::totalValue(const Total& t) const {
  const Total::Sums& r = t.run;
  switch (t.kind) {
    case Aggregate::Count: return Value::number(Decimal(r.count));
    case Aggregate::Sum: return Value::number(r.sum);
    case Aggregate::Average:
      // Two decimals more than the finest value: 10, 11 and 11 give 32 / 3, shown as 10.67. No
      // values give 0, which also avoids dividing by zero.
      return Value::number(r.count == 0 ? Decimal(0) : (r.sum / Decimal(r.count)).round(r.scale + 2));
    case Aggregate::Minimum: return Value::number(r.count == 0 ? Decimal(0) : r.min);
    case Aggregate::Maximum: return Value::number(r.count == 0 ? Decimal(0) : r.max);
    case Aggregate::None: break;
  }
  return Value();
}

}  // namespace report
