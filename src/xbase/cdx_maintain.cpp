// Keeping the tags right as rows change, reading tags, and checking them against the table.
#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <unordered_set>

#include "cdx_index_impl.h"
#include "error.h"

namespace xbase {

using namespace cdx;

namespace {

// A number field's text as the nearest double; false for text this does not handle (more
// than 15 digits, exponents, overflow marks), which the expression then reads.
bool parseNumber(const char* p, size_t len, double& d) {
  static const double pow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
                                 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};
  size_t i = 0;
  while (i < len && p[i] == ' ') ++i;
  if (i == len) {
    d = 0;  // blank
    return true;
  }
  bool neg = p[i] == '-';
  if (neg) ++i;
  uint64_t m = 0;
  int digits = 0, scale = 0;
  bool dot = false;
  for (; i < len && p[i] != ' '; ++i) {
    char c = p[i];
    if (c == '.' && !dot) {
      dot = true;
    } else if (c >= '0' && c <= '9') {
      m = m * 10 + uint64_t(c - '0');
      ++digits;
      scale += dot;
    } else {
      return false;
    }
  }
  for (; i < len; ++i)
    if (p[i] != ' ') return false;
  if (digits == 0 || digits > 15) return false;
  d = double(m) / pow10[scale];
  if (neg) d = -d;
  return true;
}

// Puts (key, number) entries, given in ascending numbers, into key order; equal keys stay in
// number order. The first eight key bytes, read as one number, settle most comparisons.
void sortEntries(std::vector<std::pair<const char*, uint32_t>>& entries, uint16_t kl) {
  struct Item {
    uint64_t prefix;
    uint32_t at;
  };
  std::vector<Item> items(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    uint8_t b[8] = {};
    std::memcpy(b, entries[i].first, std::min<size_t>(8, kl));
    uint64_t p = 0;
    for (uint8_t c : b) p = (p << 8) | c;
    items[i] = Item{p, uint32_t(i)};
  }
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    if (kl > 8)
      if (int c = std::memcmp(entries[a.at].first + 8, entries[b.at].first + 8, kl - 8)) return c < 0;
    return a.at < b.at;
  });
  std::vector<std::pair<const char*, uint32_t>> sorted(entries.size());
  for (size_t i = 0; i < items.size(); ++i) sorted[i] = entries[items[i].at];
  entries.swap(sorted);
}

}  // namespace

// The key of a bare field, straight from the row's bytes; false when the value needs the
// expression.
bool CdxIndex::fieldKey(const Tag& t, const char* row, std::string& key) {
  const FieldDef& f = table_.field(t.field);
  key.resize(t.fmt.length);
  auto* out = reinterpret_cast<uint8_t*>(key.data());
  if (t.fmt.nullByte) {
    if (f.nullBit >= 0 && table_.isNull(row, t.field)) {
      std::memset(out, 0, t.fmt.length);
      return true;
    }
    *out++ = 0x80;
  }
  const char* p = row + f.offset;
  switch (f.type) {
    case 'C':
      std::memcpy(out, p, f.length);
      return true;
    case 'I': {
      int32_t v;
      std::memcpy(&v, p, 4);
      putBe32(out, uint32_t(v) ^ 0x80000000u);
      return true;
    }
    case 'N':
    case 'F': {
      double d;
      if (!parseNumber(p, f.length, d)) return false;
      encodeDouble(d, out);
      return true;
    }
    case 'D': {
      int32_t jd = julianFromDtos(std::string_view(p, 8));
      encodeDouble(jd < 0 ? 0.0 : double(jd), out);
      return true;
    }
    case 'L':
      out[0] = (p[0] == 'T' || p[0] == 't' || p[0] == 'Y' || p[0] == 'y') ? 'T' : 'F';
      return true;
    default:
      return false;
  }
}

bool CdxIndex::evaluate(Tag& t, const char* row, uint32_t recno, std::string& key) {
  if (t.cond) {
    const Value& c = t.cond->evaluate(row, recno);
    if (c.type() != Value::Type::Logical) {
      if (c.isNull()) return false;
      throw error(errc::type_mismatch, label(t) + ": the FOR expression does not give a logical value");
    }
    if (c.isBlank() || !c.asLogical()) return false;
  }
  if (t.field >= 0 && fieldKey(t, row, key)) return true;
  try {
    encodeKey(t.fmt, t.key->evaluate(row, recno), key);
  } catch (const error& e) {
    throw error(e.code(), label(t) + ": " + e.what());
  }
  return true;
}

// Works out what writing newRow over oldRow (null: an append) does to every tag, and whether
// any tag refuses it. Nothing is changed.
std::optional<error> CdxIndex::plan(uint32_t recno, const char* oldRow, const char* newRow) {
  plan_.ready = false;
  const size_t rl = table_.recordLength();
  std::optional<error> refused;
  auto refuse = [&](errc c, const std::string& m) {
    if (!refused) refused.emplace(c, m);
  };
  const bool same = oldRow && std::memcmp(oldRow, newRow, rl) == 0;
  const bool flagOnly = oldRow && !same && std::memcmp(oldRow + 1, newRow + 1, rl - 1) == 0;
  bool any = false;
  for (auto& tp : tags_) {
    Tag& t = *tp;
    t.change = false;
    if (same) continue;
    if (flagOnly && t.evaluable() && !t.key->usesDeleted() && (!t.cond || !t.cond->usesDeleted()))
      continue;  // the delete mark alone moves nothing here
    if (!t.evaluable()) {
      refuse(errc::read_only, label(t) + " cannot be kept up to date: " + t.info.readOnlyReason);
      continue;
    }
    t.oldIn = oldRow && evaluate(t, oldRow, recno, t.oldKey);
    t.newIn = evaluate(t, newRow, recno, t.newKey);
    t.change = t.oldIn != t.newIn || (t.newIn && t.oldKey != t.newKey);
    if (!t.change) continue;
    if (t.info.readOnly()) {
      t.change = false;
      refuse(errc::read_only, label(t) + " cannot be kept up to date: " + t.info.readOnlyReason);
      continue;
    }
    any = true;
    if (t.info.candidate && t.newIn) {
      Tree::Pos p = t.tree->lowerBound(t.newKey.data(), 0);
      if (p.valid() && std::memcmp(t.tree->keyAt(p), t.newKey.data(), t.fmt.length) == 0 &&
          t.tree->recnoAt(p) != recno)
        refuse(errc::value, label(t) + ": Uniqueness of index violated");
    }
  }
  if (any && !file_->writable()) refuse(errc::read_only, path_ + " is open for reading only");
  plan_.ready = true;
  plan_.recno = recno;
  plan_.row.assign(newRow, rl);
  return refused;
}

// One row's change goes into every tag or into none: a tag that fails (a damaged tree) takes
// the change back from the tags before it, and the table then puts the row back.
void CdxIndex::apply(uint32_t recno) {
  std::vector<Tag*> changed;
  atomically([&] {
    for (auto& tp : tags_) {
      Tag& t = *tp;
      if (!t.change) continue;
      t.change = false;
      applyTo(t, recno);
      changed.push_back(&t);
    }
  });
  for (Tag* t : changed) {
    t->generation = ++generations_;
    t->clearStatistics = t->hdr.statistics;
    modified_ = true;
  }
}

namespace {

// A row change the index refuses or cannot take (its trees are put back as they were) leaves
// the index unchanged, and the table takes the row back; the access then changed nothing, so
// its failure alone does not make the tags suspect. A take-back the table cannot complete is
// reported by the table (RowListener::outOfStep).
class TakenBackOnFailure {
 public:
  explicit TakenBackOnFailure(bool& changing) : changing_(changing), was_(changing) {}
  ~TakenBackOnFailure() {
    if (std::uncaught_exceptions() > exceptions_) changing_ = was_;
  }
  TakenBackOnFailure(const TakenBackOnFailure&) = delete;
  TakenBackOnFailure& operator=(const TakenBackOnFailure&) = delete;

 private:
  bool& changing_;
  bool was_;
  int exceptions_ = std::uncaught_exceptions();
};

}  // namespace

void CdxIndex::atomically(const std::function<void()>& change) {
  auto each = [&](auto&& fn) {
    fn(*pf_);
    if (dir_) fn(*dir_);
    for (auto& t : tags_)
      if (t->tree) fn(*t->tree);
  };
  each([](auto& x) { x.mark(); });
  try {
    change();
  } catch (...) {
    each([](auto& x) { x.rollback(); });
    for (auto& t : tags_) {
      t->change = false;
      t->generation = ++generations_;
    }
    throw;
  }
  each([](auto& x) { x.commit(); });
}

void CdxIndex::applyTo(Tag& t, uint32_t recno) {
  const uint16_t kl = t.fmt.length;
  if (t.oldIn && t.tree->erase(t.oldKey.data(), recno) && t.info.unique) refill(t, t.oldKey, recno);
  if (!t.newIn) return;
  Tree::Pos p;
  if (t.info.unique) p = t.tree->lowerBound(t.newKey.data(), 0);
  if (p.valid() && std::memcmp(t.tree->keyAt(p), t.newKey.data(), kl) == 0) {
    // UNIQUE keeps the lowest record number of each key.
    uint32_t holder = t.tree->recnoAt(p);
    if (recno < holder) {
      t.tree->erase(t.newKey.data(), holder);
      t.tree->insert(t.newKey.data(), recno);
    }
  } else {
    t.tree->insert(t.newKey.data(), recno);
  }
}

// A UNIQUE tag lost the record holding `key`: the next record with that key takes its place.
void CdxIndex::refill(Tag& t, const std::string& key, uint32_t except) {
  uint32_t found = 0;
  std::string k;
  table_.scan(1, table_.recordCount(), [&](uint32_t r, const char* row) {
    if (r != except && evaluate(t, row, r, k) && k == key) {
      found = r;
      return false;
    }
    return true;
  });
  if (found) t.tree->insert(key.data(), found);
}

void CdxIndex::checkWrite(uint32_t recno, const char* oldRow, const char* newRow) {
  if (!file_) return;
  Scope s(*this);
  std::optional<error> refused = plan(recno, oldRow, newRow);
  plan_.ready = false;
  if (refused) throw *refused;
  rowChangeChecked(false);
}

void CdxIndex::write(const Table::Record& r) {
  if (!writable_) throw error(errc::read_only, table_.path() + " is open for reading only");
  Scope s(*this);
  try {
    if (file_) {
      Table::Record old = writable_->read(r.recno);
      if (r.bytes.size() != old.bytes.size()) throw error(errc::invalid, "record of another table");
      if (std::optional<error> refused = plan(r.recno, old.bytes.data(), r.bytes.data()))
        throw *refused;
    }
    writable_->write(r);
  } catch (...) {
    plan_.ready = false;
    throw;
  }
  plan_.ready = false;
}

uint32_t CdxIndex::append(Table::Record& r) {
  if (!writable_) throw error(errc::read_only, table_.path() + " is open for reading only");
  Scope s(*this);  // the table checks the row with every tag before it writes it
  return writable_->append(r);
}

void CdxIndex::markDeleted(uint32_t recno, bool deleted) {
  if (!writable_) throw error(errc::read_only, table_.path() + " is open for reading only");
  Table::Record r = writable_->read(recno);
  writable_->setDeleted(r, deleted);
  write(r);
}

void CdxIndex::rowWritten(uint32_t recno, const char* oldRow, const char* newRow) {
  ++epoch_;
  if (!file_) return;
  if (!oldRow) return rowsAppended(recno, {newRow});  // appends take one way in
  Scope s(*this);
  TakenBackOnFailure unchanged(changing_);
  if (rowChangeStarts()) return;
  const size_t rl = table_.recordLength();
  bool planned = plan_.ready && plan_.row.size() == rl &&
                 std::memcmp(plan_.row.data(), newRow, rl) == 0 && plan_.recno == recno;
  plan_.ready = false;
  if (!planned) {
    if (std::optional<error> refused = plan(recno, oldRow, newRow)) {
      plan_.ready = false;
      throw *refused;  // the table puts the old row back
    }
    plan_.ready = false;
  }
  apply(recno);
}

// Works out every tag's keys for rows about to be appended, and whether any tag refuses one
// of them: a tag it cannot keep, a read-only file, a candidate key already in the tag or
// twice among the rows. Nothing is changed.
std::optional<RowListener::Refusal> CdxIndex::planAppends(const std::vector<const char*>& rows) {
  appendPlan_.ready = false;
  const size_t n = rows.size();
  std::optional<Refusal> refused;
  auto refuse = [&](size_t row, errc c, const std::string& m) {
    if (!refused || row < refused->row) refused.emplace(Refusal{row, error(c, m)});
  };
  appendPlan_.keys.assign(tags_.size(), std::string());
  appendPlan_.in.assign(tags_.size(), std::vector<bool>());
  std::string key;
  for (size_t ti = 0; ti < tags_.size(); ++ti) {
    Tag& t = *tags_[ti];
    if (!t.evaluable()) {
      refuse(0, errc::read_only, label(t) + " cannot be kept up to date: " + t.info.readOnlyReason);
      continue;
    }
    const uint16_t kl = t.fmt.length;
    std::string& keys = appendPlan_.keys[ti];
    std::vector<bool>& in = appendPlan_.in[ti];
    keys.resize(n * kl);
    in.assign(n, false);
    for (size_t i = 0; i < n; ++i) {
      try {
        in[i] = evaluate(t, rows[i], 0, key);
      } catch (const error& e) {
        refuse(i, e.code(), e.what());
        continue;
      }
      if (!in[i]) continue;
      std::memcpy(keys.data() + i * kl, key.data(), kl);
      if (t.info.readOnly())
        refuse(i, errc::read_only, label(t) + " cannot be kept up to date: " + t.info.readOnlyReason);
      else if (!file_->writable())
        refuse(i, errc::read_only, path_ + " is open for reading only");
    }
    if (!t.info.candidate) continue;
    std::vector<std::pair<const char*, uint32_t>> sorted;  // (key, row)
    for (size_t i = 0; i < n; ++i)
      if (in[i]) sorted.emplace_back(keys.data() + i * kl, uint32_t(i));
    sortEntries(sorted, kl);
    for (size_t k = 0; k < sorted.size(); ++k) {
      auto [candidate, row] = sorted[k];
      bool twice = k > 0 && std::memcmp(sorted[k - 1].first, candidate, kl) == 0;
      Tree::Pos p;
      if (!twice) p = t.tree->lowerBound(candidate, 0);
      if (twice || (p.valid() && std::memcmp(t.tree->keyAt(p), candidate, kl) == 0))
        refuse(row, errc::value, label(t) + ": Uniqueness of index violated");
    }
  }
  appendPlan_.rows = rows;
  appendPlan_.tagSet = tagSet_;
  appendPlan_.ready = true;
  return refused;
}

std::optional<RowListener::Refusal> CdxIndex::checkAppends(const std::vector<const char*>& rows) {
  if (!file_) return std::nullopt;
  Scope s(*this);
  std::optional<Refusal> refused = planAppends(rows);
  if (refused) appendPlan_.ready = false;
  else rowChangeChecked(true);
  return refused;
}

void CdxIndex::rowsAppended(uint32_t first, const std::vector<const char*>& rows) {
  ++epoch_;
  if (!file_) return;
  Scope s(*this);
  TakenBackOnFailure unchanged(changing_);
  if (rowChangeStarts()) return;
  const size_t n = rows.size();
  bool autoinc = false;
  for (const FieldDef& f : table_.fields()) autoinc |= (f.flags & FieldDef::AutoInc) != 0;
  // Another user may have made or dropped a tag since the check (this access found it).
  bool planned = appendPlan_.ready && !autoinc && appendPlan_.tagSet == tagSet_ && appendPlan_.rows == rows;
  std::optional<Refusal> refused;
  if (!planned) refused = planAppends(rows);  // the rows changed (autoincrement) or came unasked
  appendPlan_.ready = false;
  plan_.ready = false;
  // The rows go into every tag or into none: when a tag refuses them or cannot take them (a
  // damaged tree), the table takes them back.
  if (refused) throw refused->why;
  std::vector<Tag*> changed;
  std::string key;
  atomically([&] {
    for (size_t ti = 0; ti < tags_.size(); ++ti) {  // the plan holds the tags in their order
      Tag& t = *tags_[ti];
      if (!t.evaluable() || t.info.readOnly()) continue;
      const uint16_t kl = t.fmt.length;
      std::string& keys = appendPlan_.keys[ti];
      std::vector<bool>& in = appendPlan_.in[ti];
      if (t.usesRecno) {
        // The plan was made before the rows had their numbers.
        for (size_t i = 0; i < n; ++i) {
          in[i] = evaluate(t, rows[i], first + uint32_t(i), key);
          if (in[i]) std::memcpy(keys.data() + i * kl, key.data(), kl);
        }
      }
      std::vector<std::pair<const char*, uint32_t>> entries;
      for (size_t i = 0; i < n; ++i)
        if (in[i]) entries.emplace_back(keys.data() + i * kl, first + uint32_t(i));
      if (entries.empty()) continue;
      changed.push_back(&t);
      if (!t.info.unique) {
        sortEntries(entries, kl);
        t.tree->insertAscending(entries);
        continue;
      }
      for (auto [k, recno] : entries) {
        t.oldIn = false;
        t.newIn = true;
        t.newKey.assign(k, kl);
        applyTo(t, recno);
      }
    }
  });
  for (Tag* t : changed) {
    t->generation = ++generations_;
    t->clearStatistics = t->hdr.statistics;
    modified_ = true;
  }
}

// ---------------------------------------------------------------------------------------------
// Reading

std::vector<uint32_t> CdxIndex::recordsInOrder(std::string_view tag) {
  Scope s(*this);
  Tag& t = find(tag);
  std::vector<uint32_t> out;
  t.tree->walk([&](const char*, uint32_t rec) { out.push_back(rec); });
  if (t.info.descending) std::reverse(out.begin(), out.end());
  return out;
}

std::vector<std::pair<std::string, uint32_t>> CdxIndex::entries(std::string_view tag) {
  Scope s(*this);
  Tag& t = find(tag);
  std::vector<std::pair<std::string, uint32_t>> out;
  const uint16_t kl = t.fmt.length;
  t.tree->walk([&](const char* key, uint32_t rec) { out.emplace_back(std::string(key, kl), rec); });
  return out;
}

bool CdxIndex::keyOf(std::string_view tag, const char* row, uint32_t recno, std::string& key) {
  Scope s(*this);
  Tag& t = find(tag);
  if (!t.evaluable()) throw error(errc::read_only, label(t) + ": " + t.info.readOnlyReason);
  return evaluate(t, row, recno, key);
}

std::string CdxIndex::seekKey(std::string_view tag, const Value& v, bool whole) {
  Scope s(*this);
  Tag& t = find(tag);
  const KeyFormat& f = t.fmt;
  std::string k;
  if (f.type == 'C' && !whole && v.type() == Value::Type::Character) {
    if (f.nullByte) k.push_back('\x80');
    k.append(v.str(), 0, f.baseLength());
    return k;
  }
  try {
    encodeKey(f, v, k);
  } catch (const error& e) {
    throw error(e.code(), label(t) + ": " + e.what());
  }
  return k;
}

std::vector<std::string> CdxIndex::verify() {
  std::vector<std::string> problems;
  if (!file_) return problems;
  Scope s(*this);
  const uint32_t count = table_.recordCount();
  for (auto& tp : tags_) {
    Tag& t = *tp;
    const std::string lbl = label(t);
    if (!t.tree) {
      problems.push_back(lbl + " cannot be read: " + t.info.readOnlyReason);
      continue;
    }
    const uint16_t kl = t.fmt.length;
    std::vector<std::string> stored(size_t(count) + 1);
    std::vector<uint8_t> seen(size_t(count) + 1);
    std::string prev;
    uint32_t prevRec = 0;
    size_t disorder = 0, strays = 0, twice = 0;
    try {
      t.tree->walk([&](const char* key, uint32_t rec) {
        if (!prev.empty() && compareEntry(prev.data(), prevRec, key, rec, kl) >= 0) ++disorder;
        prev.assign(key, kl);
        prevRec = rec;
        if (rec == 0 || rec > count) {
          ++strays;
        } else if (seen[rec]++) {
          ++twice;
        } else {
          stored[rec].assign(key, kl);
        }
      });
    } catch (const error& e) {
      problems.push_back(e.what());
      continue;
    }
    if (disorder) problems.push_back(lbl + ": " + std::to_string(disorder) + " entries out of order");
    if (strays) problems.push_back(lbl + ": " + std::to_string(strays) + " entries for records that do not exist");
    if (twice) problems.push_back(lbl + ": " + std::to_string(twice) + " records listed twice");
    if (!t.evaluable()) continue;
    std::string key;
    std::unordered_set<std::string> keys;
    table_.scan(1, count, [&](uint32_t r, const char* row) {
      bool in = evaluate(t, row, r, key);
      if (in && t.info.unique) in = keys.insert(key).second;
      if (in != (seen[r] != 0))
        problems.push_back(lbl + ": record " + std::to_string(r) +
                           (in ? " is missing" : " should not be there"));
      else if (in && stored[r] != key)
        problems.push_back(lbl + ": record " + std::to_string(r) + " has a wrong key");
      return problems.size() < 50;
    });
  }
  return problems;
}

}  // namespace xbase
