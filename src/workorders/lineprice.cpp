/*
 * Looks up rates, costs and descriptions for an estimate line by seeking a blank-padded,
 * fixed-width key. Each public function trims the code, refuses one too long for its key, and
 * passes the key to onRow with a lambda that copies the wanted fields out. No row gives nullopt,
 * so callers can tell "not found" from a price of zero. Equipment and material go on to a second
 * table only when mtable has no row.
 */
#include "workorders/lineprice.h"

#include <functional>

#include "runtime/order.h"
#include "runtime/text.h"
#include "xbase/error.h"
#include "xbase/pointer_guard.h"

namespace workorders {

namespace {

using xbase::Cursor;
using xbase::Decimal;
using xbase::Value;

// Runs `found` on the row of `alias` whose key in `tag` equals `key` (as the session's EXACT
// setting compares); false when there is none.
bool onRow(xbase::DataSession& data, const char* alias, const char* tag, const std::string& key,
           const std::function<void(Cursor&)>& found) {
  Cursor* c = data.find(alias);
  if (!c) return false;
  xbase::PointerGuard keep(*c);
  const std::string before = c->orderName();
  bool hit = false;
  try {
    if (runtime::setOrder(*c, tag)) {
      hit = c->seek(Value::character(key));
      if (hit) found(*c);
    }
  } catch (const xbase::error&) {
    hit = false;  // an index that cannot be read finds nothing
  }
  // Reached after a hit, a miss or a caught read error alike; the guard leaves scope later, so the
  // pointer is restored after the order.
  runtime::setOrder(*c, before);
  return hit;
}

// Blank or non-numeric fields count as zero, so a row that is found but unpriced still yields a
// value.
Decimal numberOf(const Cursor& c, const char* field) {
  Value v = c.get(field);
  return v.isNumeric() && !v.isBlank() ? v.asDecimal() : Decimal();
}

std::string textOf(const Cursor& c, const char* field) { return c.get(field).str(); }

std::string trimmed(const std::string& s) { return runtime::rtrim(s); }

// The key is the type letter plus 18 characters: type E and code "TR12" give "ETR12" and 14
// blanks, 19 in all.
std::optional<Decimal> costTableUnit(xbase::DataSession& data, char type, const std::string& code,
                                     std::string* unittype = nullptr) {
  std::optional<Decimal> out;
  if (trimmed(code).size() > 18) return out;
  onRow(data, "mtable", "cdplus", std::string(1, type) + runtime::padTo(trimmed(code), 18), [&](Cursor& c) {
    out = numberOf(c, "unit");
    if (unittype) *unittype = textOf(c, "unittype");
  });
  return out;
}

}  // namespace

std::optional<Decimal> employeeRate(xbase::DataSession& data, const std::string& employee) {
  std::optional<Decimal> out;
  if (trimmed(employee).size() > 5) return out;
  onRow(data, "dwsfmast", "initial", runtime::padTo(trimmed(employee), 5),
        [&](Cursor& c) { out = numberOf(c, "rate01"); });
  return out;
}

std::optional<Decimal> equipmentRate(xbase::DataSession& data, const std::string& equipment) {
  // A row priced at zero still fills the optional, so vehicle is not asked.
  if (std::optional<Decimal> unit = costTableUnit(data, 'E', equipment)) return unit;
  std::optional<Decimal> out;
  if (trimmed(equipment).size() > 10) return out;
  onRow(data, "vehicle", "inv_no", runtime::padTo(trimmed(equipment), 10),
        [&](Cursor& c) { out = numberOf(c, "rental"); });
  return out;
}

std::optional<MaterialPrice> materialPrice(xbase::DataSession& data, const std::string& material,
                                           const std::string& location, bool firstLocationWhenBlank) {
  MaterialPrice p;
  if (std::optional<Decimal> unit = costTableUnit(data, 'M', material, &p.unittype)) {
    p.cost = *unit;
    return p;
  }
  const std::string item = trimmed(material), loc = trimmed(location);
  if (item.size() > 18 || loc.size() > 10) return std::nullopt;
  auto take = [&](Cursor& c) {
    p.cost = numberOf(c, "acost");
    p.unittype = textOf(c, "units");
    p.location = textOf(c, "loc");
  };
  bool found;
  if (loc.empty() && firstLocationWhenBlank) {
    // The item's first location: the first key that begins with the item, as SEEK finds it with
    // SET EXACT OFF.
    bool& exact = data.settings().exact;
    // The setting belongs to the whole session, so it is put back on the exception path too.
    const bool was = exact;
    exact = false;
    try {
      found = onRow(data, "raw", "rtag", runtime::padTo(item, 18), take);
    } catch (...) {
      exact = was;
      throw;
    }
    exact = was;
  } else {
    found = onRow(data, "raw", "rtag", runtime::padTo(item, 18) + runtime::padTo(loc, 10), take);
  }
  if (!found) return std::nullopt;
  return p;
}

std::optional<std::string> workCodeDescription(xbase::DataSession& data, const std::string& opno,
                                               const Decimal& workcode) {
  std::optional<std::string> out;
  const std::string code = workcode.round(3).toFixed(3);
  // The length test must precede the key, as 8 - code.size() is unsigned and would wrap. Opno "A1"
  // with 12.5 becomes "12.500" and then "A1   12.500"; 12345 becomes nine characters and is
  // refused.
  if (trimmed(opno).size() > 3 || code.size() > 8) return out;
  const std::string key = runtime::padTo(trimmed(opno), 3) + std::string(8 - code.size(), ' ') + code;
  onRow(data, "moptab", "workcode", key, [&](Cursor& c) { out = trimmed(textOf(c, "opdesc")); });
  return out;
}

}  // namespace workorders
