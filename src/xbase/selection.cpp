#include "selection.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "cursor.h"
#include "error.h"
#include "session.h"

namespace xbase {

namespace {

__extension__ typedef unsigned __int128 uint128;

// One ordering field: where its bytes go in a row's key and how many there are.
struct KeyPart {
  int field = 0;
  char type = 'C';
  size_t offset = 0, width = 0;
  int scale = 0;  // numbers: the decimals every value is brought to
  // Numbers of a fixed width: values lie within ±limit and are stored as value + limit in as
  // few bytes as that takes, so the first bytes of a key tell rows apart; 0: the full 16 bytes.
  Decimal::int128 limit = 0;
  bool nullable = false;
};

void putBigEndian(char* out, uint128 u, size_t bytes) {
  for (size_t i = bytes; i-- > 0;) {
    out[i] = char(uint8_t(u & 0xFF));
    u >>= 8;
  }
}

// The bytes of a number that sort as the number does, at `scale` decimals; blank is 0.
void putNumber(char* out, std::optional<Decimal> d, const KeyPart& p) {
  Decimal v = d ? *d : Decimal();
  if (v.scale() > p.scale) v = v.round(p.scale);
  Decimal::int128 m = v.mantissa();
  for (int s = v.scale(); s < p.scale && (m < 0 ? -m : m) < (Decimal::int128(1) << 120); ++s) m *= 10;
  if (p.limit == 0) {
    const uint128 flip = uint128(1) << 127;
    putBigEndian(out, uint128(m) ^ flip, 16);
    return;
  }
  // A damaged value wider than its field sorts at the end it leans to.
  m = std::clamp(m, -p.limit, p.limit);
  putBigEndian(out, uint128(m + p.limit), p.width);
}

// The bytes that hold 0 .. 2 * limit.
size_t bytesFor(Decimal::int128 limit) {
  size_t n = 1;
  for (uint128 top = uint128(2 * limit); top >>= 8;) ++n;
  return n;
}

Decimal::int128 tenTo(int digits) {
  Decimal::int128 v = 1;
  for (int i = 0; i < digits; ++i) v *= 10;
  return v;
}

std::vector<KeyPart> keyParts(const Table& table, const std::vector<int>& fields, size_t& width) {
  std::vector<KeyPart> parts;
  width = 0;
  for (int f : fields) {
    const FieldDef& def = table.field(f);
    if (def.isMemo() || def.type == 'G')
      throw error(errc::invalid, "A memo or general field cannot put rows in order: " + def.name);
    KeyPart p;
    p.field = f;
    p.type = def.type;
    p.nullable = def.nullBit >= 0;
    switch (def.type) {
      case 'C':
      case 'V':
      case 'Q': p.width = def.length; break;
      // A number of n characters has fewer than n digits; an integer fewer than 10, a
      // currency value fewer than 19 (four of them decimals).
      case 'N':
      case 'F': p.scale = def.decimals, p.limit = tenTo(std::min<int>(def.length, 30)); break;
      case 'I': p.limit = tenTo(10); break;
      case 'Y': p.scale = 4, p.limit = tenTo(19); break;
      case 'B': p.width = 16, p.scale = def.decimals; break;
      case 'D': p.width = 4; break;
      case 'T': p.width = 8; break;
      case 'L': p.width = 1; break;
      default: throw error(errc::invalid, "A field of type " + std::string(1, def.type) + " cannot put rows in order");
    }
    if (p.limit != 0) p.width = bytesFor(p.limit);
    p.offset = width + (p.nullable ? 1 : 0);
    width = p.offset + p.width;
    parts.push_back(p);
  }
  return parts;
}

void encode(const Table& table, const KeyPart& p, const char* row, char* key) {
  char* out = key + p.offset;
  if (p.nullable) {
    const bool null = table.isNull(row, p.field);
    out[-1] = null ? '\0' : '\1';
    if (null) {
      std::memset(out, 0, p.width);
      return;
    }
  }
  switch (p.type) {
    case 'C':
    case 'V':
    case 'Q': {
      // Shorter texts (varying fields) first, as a shorter string sorts before its extensions.
      std::string_view t = table.text(row, p.field);
      const size_t n = std::min(t.size(), p.width);
      std::memcpy(out, t.data(), n);
      std::memset(out + n, 0, p.width - n);
      break;
    }
    case 'D': putBigEndian(out, uint32_t(table.julian(row, p.field)), 4); break;
    case 'T': {
      const Value v = table.get(row, p.field);
      putBigEndian(out, uint64_t(uint32_t(v.julian())) * 86400000ULL + uint64_t(uint32_t(v.milliseconds())), 8);
      break;
    }
    case 'L': {
      const char c = table.text(row, p.field).empty() ? 'F' : table.text(row, p.field)[0];
      out[0] = (c == 'T' || c == 't' || c == 'Y' || c == 'y') ? '\1' : '\0';
      break;
    }
    default: putNumber(out, table.number(row, p.field), p);
  }
}

uint64_t prefixOf(const char* key, size_t width) {
  uint64_t u = 0;
  for (size_t i = 0; i < 8; ++i) u = (u << 8) | (i < width ? uint8_t(key[i]) : 0);
  return u;
}

// The record numbers `recnos` ordered by their keys (`width` bytes each, in `keys`), equal keys
// in the order given.
std::vector<uint32_t> sortByKey(const std::vector<char>& keys, size_t width, const std::vector<uint32_t>& recnos) {
  const size_t n = recnos.size();
  auto keyAt = [&](size_t i) { return std::string_view(keys.data() + i * width, width); };
  std::vector<uint32_t> out;
  out.reserve(n);

  // Keys that repeat (a road name on many sections, a township): each distinct key is sorted
  // once and the rows are dealt out by it in their order, with no comparison between rows.
  // Whether they repeat is judged from the first rows.
  const size_t sample = std::min<size_t>(n, 4096);
  std::unordered_map<std::string_view, uint32_t> distinct;
  for (size_t i = 0; i < sample; ++i) distinct.emplace(keyAt(i), 0);
  if (n >= 64 && distinct.size() * 4 <= sample) {
    std::vector<uint32_t> ordinal(n);
    std::vector<std::string_view> seen;
    distinct.clear();
    for (size_t i = 0; i < n; ++i) {
      auto [it, added] = distinct.emplace(keyAt(i), uint32_t(seen.size()));
      if (added) seen.push_back(it->first);
      ordinal[i] = it->second;
    }
    std::vector<uint32_t> byKey(seen.size());
    for (uint32_t k = 0; k < byKey.size(); ++k) byKey[k] = k;
    std::sort(byKey.begin(), byKey.end(), [&seen](uint32_t a, uint32_t b) { return seen[a] < seen[b]; });
    std::vector<size_t> start(seen.size() + 1, 0);  // counting sort: stable
    for (uint32_t o : ordinal) ++start[o + 1];
    std::vector<size_t> at(seen.size());
    size_t sum = 0;
    for (uint32_t k : byKey) {
      at[k] = sum;
      sum += start[k + 1];
    }
    out.resize(n);
    for (size_t i = 0; i < n; ++i) out[at[ordinal[i]]++] = recnos[i];
    return out;
  }

  // Otherwise sorted on the first sixteen bytes held beside each row's place, the rest of the
  // key read only when those are equal; equal keys keep their order.
  struct Item {
    uint64_t high, low;
    uint32_t index;
  };
  std::vector<Item> items(n);
  for (size_t i = 0; i < n; ++i) {
    const char* key = keys.data() + i * width;
    items[i] = {prefixOf(key, width), width > 8 ? prefixOf(key + 8, width - 8) : 0, uint32_t(i)};
  }
  const char* base = keys.data();
  std::sort(items.begin(), items.end(), [base, width](const Item& a, const Item& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    if (width > 16) {
      const int c = std::memcmp(base + size_t(a.index) * width + 16, base + size_t(b.index) * width + 16, width - 16);
      if (c != 0) return c < 0;
    }
    return a.index < b.index;
  });
  for (const Item& it : items) out.push_back(recnos[it.index]);
  return out;
}

}  // namespace

Selection::Selection(const Table& table, const RowTest& test, const std::vector<int>& orderBy, const Options& options) {
  size_t width = 0;
  const std::vector<KeyPart> parts = keyParts(table, orderBy, width);
  const uint32_t count = table.recordCount();
  std::vector<char> keys;
  std::vector<uint32_t> chosen;
  if (count > 0) {
    table.scan(1, count, [&](uint32_t recno, const char* row) {
      if (options.progress && (recno & 0xFFFF) == 0) options.progress(recno);
      if (options.skipDeleted && row[0] == '*') return true;
      if (test && !test(RowView(table, row, recno))) return true;
      chosen.push_back(recno);
      if (width > 0) {
        keys.resize(keys.size() + width);
        char* key = keys.data() + keys.size() - width;
        for (const KeyPart& p : parts) encode(table, p, row, key);
      }
      return true;
    });
  }
  if (width > 0) rows_ = sortByKey(keys, width, chosen);
  else rows_ = std::move(chosen);
  place_.assign(size_t(count) + 1, 0);
  for (size_t i = 0; i < rows_.size(); ++i) place_[rows_[i]] = uint32_t(i + 1);
}

std::string Selection::rankKey(uint32_t rank) {
  std::string k(4, '\0');
  putBigEndian(k.data(), rank, 4);
  return k;
}

std::optional<OrderEntry> Selection::entryAt(size_t rank) const {
  if (rank >= rows_.size()) return std::nullopt;
  return OrderEntry{rankKey(uint32_t(rank)), rows_[rank]};
}

namespace {
// -1, 0, 1 as (key, recno) of entry `rank` compares with `at`.
int compareEntry(const std::string& rankKey, uint32_t recno, const OrderEntry& at) {
  const int c = rankKey.compare(at.key);
  if (c != 0) return c < 0 ? -1 : 1;
  return recno < at.recno ? -1 : recno > at.recno ? 1 : 0;
}
}  // namespace

std::optional<OrderEntry> Selection::first() { return entryAt(0); }

std::optional<OrderEntry> Selection::last() {
  if (rows_.empty()) return std::nullopt;
  return entryAt(rows_.size() - 1);
}

std::optional<OrderEntry> Selection::after(const OrderEntry& at) {
  // The usual step: from an entry of this selection to the next.
  if (auto r = rankOf(at.key); r && *r < rows_.size() && rows_[*r] == at.recno) return entryAt(*r + 1);
  size_t lo = 0, hi = rows_.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (compareEntry(rankKey(uint32_t(mid)), rows_[mid], at) <= 0) lo = mid + 1;
    else hi = mid;
  }
  return entryAt(lo);
}

std::optional<OrderEntry> Selection::before(const OrderEntry& at) {
  if (auto r = rankOf(at.key); r && *r < rows_.size() && rows_[*r] == at.recno)
    return *r == 0 ? std::nullopt : entryAt(*r - 1);
  size_t lo = 0, hi = rows_.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (compareEntry(rankKey(uint32_t(mid)), rows_[mid], at) < 0) lo = mid + 1;
    else hi = mid;
  }
  return lo == 0 ? std::nullopt : entryAt(lo - 1);
}

std::optional<OrderEntry> Selection::lowerBound(const std::string& key) {
  size_t lo = 0, hi = rows_.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (rankKey(uint32_t(mid)).compare(0, key.size(), key) < 0) lo = mid + 1;
    else hi = mid;
  }
  return entryAt(lo);
}

std::optional<size_t> Selection::rankOf(const std::string& key) {
  if (key.size() != 4) return std::nullopt;
  uint32_t r = 0;
  for (char c : key) r = (r << 8) | uint8_t(c);
  return r;
}

std::optional<std::string> Selection::keyOf(const char*, uint32_t recno) {
  if (recno == 0 || recno >= place_.size() || place_[recno] == 0) return std::nullopt;
  return rankKey(place_[recno] - 1);
}

std::string Selection::seekKey(const Value&) {
  throw error(errc::invalid, "A selection of rows has no key to search on");
}

Cursor& openSelection(DataSession& session, const Cursor& from, std::shared_ptr<Selection> selection,
                      const std::string& alias) {
  Table::Options o;
  o.readOnly = true;
  Cursor& c = session.adopt(Table::open(from.table().path(), o), alias);
  c.setOrder(std::move(selection));
  c.goTop();
  return c;
}

}  // namespace xbase
