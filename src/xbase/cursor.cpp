// Cursor movement, order, seek, filter, relations and field access.
#include "cursor.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

#include "cdx_index.h"
#include "error.h"

namespace xbase {

namespace {

constexpr std::chrono::nanoseconds kAheadSpan = std::chrono::milliseconds(20);

// The monotonic clock to a few milliseconds, read without a system call and cheaply enough for
// every row of a walk.
std::chrono::nanoseconds coarseNow() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

}  // namespace

Cursor::Cursor(std::unique_ptr<Table> table, std::string alias, const Settings* settings)
    : table_(std::move(table)), alias_(std::move(alias)), settings_(settings) {
  row_ = table_->blankRecord();
  goTop();
}

Cursor::~Cursor() {
  try {
    table_->close();
  } catch (...) {
    // Closing reports nothing from a destructor.
  }
  if (onClose_) onClose_();
}

int64_t Cursor::orderRank(int64_t recno) {
  return recno > 0 ? recno : (int64_t(1) << 32) + (-recno);
}

uint32_t Cursor::recCount() const { return table_->recordCount() + uint32_t(newRows_.size()); }

int64_t Cursor::recno() const {
  if (current_ == 0) return int64_t(recCount()) + 1;
  return current_;
}

const Cursor::Pending* Cursor::pendingFor(int64_t recno) const {
  if (lastPending_ && lastPendingId_ == recno) return lastPending_;
  auto it = pending_.find(recno);
  if (it == pending_.end()) return nullptr;
  lastPendingId_ = recno;
  lastPending_ = const_cast<Pending*>(&it->second);
  return lastPending_;
}

// The row as this session sees it, in the table's layout (memo pointers as committed).
std::string Cursor::rowImage(int64_t recno) const {
  const Pending* p = pendingFor(recno);
  if (!p) {
    if (recno == current_) return row_.bytes;
    return table_->read(uint32_t(recno)).bytes;
  }
  return p->image;
}

bool Cursor::rowDeleted(int64_t recno) const {
  const Pending* p = pendingFor(recno);
  if (p && p->deleted) return *p->deleted;
  if (p) return !p->original.empty() && p->original[0] == '*';
  if (recno == current_) return row_.deleted();
  return table_->read(uint32_t(recno)).deleted();
}

// ---------------------------------------------------------------------------------------------
// The merged sequence

std::optional<Cursor::Pos> Cursor::firstPos(bool forward) {
  bool asc = forward != descending_;
  if (!order_) {
    uint32_t n = table_->refreshCount();
    if (asc) {
      if (n) return Pos{{}, 1};
      if (!newRows_.empty()) return Pos{{}, newRows_.front()};
      return std::nullopt;
    }
    if (!newRows_.empty()) return Pos{{}, newRows_.back()};
    if (n) return Pos{{}, int64_t(n)};
    return std::nullopt;
  }
  auto e = asc ? order_->first() : order_->last();
  return nearest(asc, e, nullptr);
}

std::optional<Cursor::Pos> Cursor::stepPos(const Pos& from, bool forward) {
  bool asc = forward != descending_;
  if (!order_) {
    int64_t r = from.recno;
    if (asc) {
      if (r > 0) {
        uint32_t n = table_->recordCount();
        if (uint32_t(r) >= n) n = table_->refreshCount();
        if (uint32_t(r) < n) return Pos{{}, r + 1};
        if (!newRows_.empty()) return Pos{{}, newRows_.front()};
        return std::nullopt;
      }
      auto it = std::find(newRows_.begin(), newRows_.end(), r);
      if (it != newRows_.end() && ++it != newRows_.end()) return Pos{{}, *it};
      return std::nullopt;
    }
    if (r > 0) return r > 1 ? std::optional<Pos>(Pos{{}, r - 1}) : std::nullopt;
    auto it = std::find(newRows_.begin(), newRows_.end(), r);
    if (it != newRows_.end() && it != newRows_.begin()) return Pos{{}, *(it - 1)};
    uint32_t n = table_->recordCount();
    return n ? std::optional<Pos>(Pos{{}, int64_t(n)}) : std::nullopt;
  }
  OrderEntry at{from.key, from.recno > 0 ? uint32_t(from.recno) : 0xFFFFFFFFu};
  return nearest(asc, asc ? order_->after(at) : order_->before(at), &from);
}

// The position that comes first in the walk's direction among the committed entry `e` (the
// next one of the order; entries of pending rows are passed over, since those rows are placed
// by their pending values) and the pending rows, taking only positions beyond `from`.
std::optional<Cursor::Pos> Cursor::nearest(bool asc, std::optional<OrderEntry> e, const Pos* from) {
  auto precedes = [asc](const std::string& k, int64_t r, const std::string& k2, int64_t r2) {
    int c = k.compare(k2);
    return asc ? (c < 0 || (c == 0 && orderRank(r) < orderRank(r2)))
               : (c > 0 || (c == 0 && orderRank(r) > orderRank(r2)));
  };
  std::optional<Pos> best;
  auto consider = [&](Pos p) {
    if (from && !precedes(from->key, from->recno, p.key, p.recno)) return;
    if (!best || precedes(p.key, p.recno, best->key, best->recno)) best = std::move(p);
  };
  while (e && pending_.count(e->recno)) e = asc ? order_->after(*e) : order_->before(*e);
  if (e) consider(Pos{e->key, e->recno});
  for (const auto& [recno, p] : pending_) {
    auto k = order_->keyOf(rowImage(recno).data(), recno > 0 ? uint32_t(recno) : 0);
    if (k) consider(Pos{*k, recno});
  }
  return best;
}

std::optional<Cursor::Pos> Cursor::positionOf(int64_t recno) {
  if (!order_) return Pos{{}, recno};
  auto k = order_->keyOf(rowImage(recno).data(), recno > 0 ? uint32_t(recno) : 0);
  return Pos{k ? *k : std::string(), recno};
}

bool Cursor::visible(int64_t recno) {
  if (settings_->deleted && rowDeleted(recno)) return false;
  if (filter_ && !filter_(*this)) return false;
  return true;
}

// Rows read ahead serve the walk that read them, for a moment: the next row of a walk in record
// order within a span of the read (in shared use a peer may change any row at any time; a row
// met again later, or by a seek or a GO, is read afresh). Exclusive, no one else can change them.
bool Cursor::aheadServes(uint32_t recno) {
  if (table_->changes() != aheadChanges_) return false;
  if (table_->exclusive()) return true;
  return recno == lastLoaded_ + 1 && !order_ && coarseNow() < aheadUntil_;
}

void Cursor::load(int64_t recno) {
  current_ = recno;
  ++moves_;
  seenMemos_.clear();
  if (recno > 0) {
    uint32_t r = uint32_t(recno);
    if (r >= aheadFirst_ && r < aheadFirst_ + aheadCount_ && aheadServes(r)) {
      row_.recno = r;
      row_.bytes.assign(ahead_.data() + size_t(r - aheadFirst_) * table_->recordLength(),
                        table_->recordLength());
    } else if (r == lastLoaded_ + 1 && !order_ && !table_->recordLocked(r)) {
      // A walk in record order: read the next rows in one block.
      uint32_t n = std::min<uint32_t>(std::max<uint32_t>(1, 65536 / table_->recordLength()),
                                      table_->recordCount() - r + 1);
      ahead_.resize(size_t(n) * table_->recordLength());
      uint32_t got = 0;
      table_->scan(r, r + n - 1, [&](uint32_t, const char* row) {
        std::memcpy(ahead_.data() + size_t(got++) * table_->recordLength(), row, table_->recordLength());
        return true;
      });
      aheadFirst_ = r;
      aheadCount_ = got;
      aheadUntil_ = coarseNow() + kAheadSpan;
      aheadChanges_ = table_->changes();
      row_.recno = r;
      row_.bytes.assign(ahead_.data(), table_->recordLength());
    } else {
      table_->read(r, row_);
    }
    lastLoaded_ = r;
  } else {
    const Pending* p = pendingFor(recno);
    row_.bytes = p && !p->isNew ? p->original : table_->blankRecord().bytes;
    row_.recno = 0;
  }
  eof_ = bof_ = false;
}

void Cursor::moveTo(std::optional<Pos> p, bool forward) {
  while (p) {
    load(p->recno);
    currentKey_ = p->key;
    if (visible(p->recno)) {
      afterMove();
      return;
    }
    p = stepPos(*p, forward);
  }
  if (forward) {
    current_ = 0;
    ++moves_;
    row_ = table_->blankRecord();
    eof_ = true;
    afterMove();
  } else {
    // Before the first row: BOF, on the first visible row (or EOF when there is none).
    moveTo(firstPos(true), true);
    bof_ = true;
  }
}

void Cursor::leaveRow() {
  if (buffering_ != Buffering::OptimisticRow || current_ == 0 || !pending_.count(current_)) return;
  CommitResult r = tableUpdate(false, false);
  if (!r.ok) {
    const auto& f = r.failures.front();
    throw error(f.reason == CommitFailure::Reason::InUse ? errc::lock_failed
                : f.reason == CommitFailure::Reason::Io  ? errc::io
                                                         : errc::value,
                f.message);
  }
}

void Cursor::goTop() {
  leaveRow();
  dropReadAhead();
  moveTo(firstPos(true), true);
  if (eof_) bof_ = true;
}

void Cursor::goBottom() {
  leaveRow();
  moveTo(firstPos(false), false);
  bof_ = eof_;
}

bool Cursor::go(int64_t recno) {
  auto done = committedNew_.find(recno);
  if (done != committedNew_.end()) recno = done->second;
  bool exists = recno > 0 ? uint32_t(recno) <= table_->refreshCount()
                          : std::find(newRows_.begin(), newRows_.end(), recno) != newRows_.end();
  if (!exists) return false;
  leaveRow();
  dropReadAhead();
  load(recno);
  currentKey_ = positionOf(recno)->key;
  afterMove();
  return true;
}

void Cursor::skip(int64_t n) {
  leaveRow();
  bool forward = n >= 0;
  int64_t steps = n < 0 ? -n : n;
  if (n == 0) {
    if (current_ != 0) load(current_);
    afterMove();
    return;
  }
  for (int64_t i = 0; i < steps; ++i) {
    if (forward && eof_) return;
    if (!forward && bof_) return;
    std::optional<Pos> p;
    if (current_ == 0) {
      p = forward ? std::nullopt : firstPos(false);  // backwards from EOF: the last row
      if (forward) return;
      moveTo(p, false);
      continue;
    }
    p = stepPos(Pos{currentKey_, current_}, forward);
    moveTo(p, forward);
  }
}

// ---------------------------------------------------------------------------------------------
// Order, seek, filter, locate

void Cursor::setOrder(std::shared_ptr<KeyOrder> order, bool descending) {
  order_ = std::move(order);
  ++moves_;
  descending_ = order_ && (descending != order_->descending());
  if (current_ != 0) currentKey_ = positionOf(current_)->key;
}

bool Cursor::seek(const Value& key) {
  if (!order_) throw error(errc::invalid, alias_ + ": no order is set for SEEK");
  return seekKey(order_->seekKey(key));
}

bool Cursor::seekKey(const std::string& encoded) {
  leaveRow();
  return seekImpl(encoded, settings_->exact, settings_->nearSeek);
}

bool Cursor::seekImpl(const std::string& encoded, bool exact, bool nearSeek) {
  if (!order_) throw error(errc::invalid, alias_ + ": no order is set for SEEK");
  auto matches = [&](const std::string& k) {
    if (k.compare(0, encoded.size(), encoded) != 0) return false;
    return !exact || k.find_first_not_of(' ', encoded.size()) == std::string::npos;
  };
  // Walk ascending from the lower bound; a descending order finds its first match the same way.
  bool saveDesc = descending_;
  descending_ = false;
  std::optional<Pos> p;
  auto e = order_->lowerBound(encoded);
  while (e && pending_.count(e->recno)) e = order_->after(*e);
  if (e) p = Pos{e->key, e->recno};
  for (const auto& [recno, pend] : pending_) {
    auto k = order_->keyOf(rowImage(recno).data(), recno > 0 ? uint32_t(recno) : 0);
    if (!k || k->compare(0, encoded.size(), encoded) < 0) continue;
    if (!p || *k < p->key || (*k == p->key && orderRank(recno) < orderRank(p->recno))) p = Pos{*k, recno};
  }
  while (p) {
    load(p->recno);
    currentKey_ = p->key;
    if (visible(p->recno)) break;
    p = stepPos(*p, true);
  }
  descending_ = saveDesc;
  found_ = p && matches(p->key);
  if (!found_ && !(p && nearSeek)) {
    current_ = 0;
    ++moves_;
    row_ = table_->blankRecord();
    eof_ = true;
  }
  afterMove();
  return found_;
}

void Cursor::setFilter(Predicate p, std::string text) {
  filter_ = std::move(p);
  ++moves_;
  filterText_ = filter_ ? std::move(text) : std::string();
}

bool Cursor::locate(const Predicate& p) {
  locate_ = p;
  goTop();
  while (!eof_) {
    if (locate_(*this)) return found_ = true;
    skip(1);
  }
  return found_ = false;
}

bool Cursor::continueLocate() {
  if (!locate_) return found_ = false;
  skip(1);
  while (!eof_) {
    if (locate_(*this)) return found_ = true;
    skip(1);
  }
  return found_ = false;
}

// ---------------------------------------------------------------------------------------------
// Relations

void Cursor::setRelation(Cursor& child, KeyFunction key) { setRelation(child, std::move(key), {}); }

void Cursor::setRelation(Cursor& child, KeyFunction key, const std::vector<int>& keyFields) {
  Relation rel{&child, std::move(key)};
  for (int f : keyFields) {
    const FieldDef& d = table_->field(f);
    if (d.nullable() || std::string_view("CNFDLI").find(d.type) == std::string_view::npos) {
      rel.keyBytes.clear();  // a field whose bytes do not tell its value: evaluated every time
      break;
    }
    rel.keyBytes.emplace_back(d.offset, d.length);
  }
  relations_.push_back(std::move(rel));
  afterMove();
}

const char* Cursor::rowBytes() const {
  const Pending* p = current_ != 0 ? pendingFor(current_) : nullptr;
  return p ? p->image.data() : row_.bytes.data();
}

std::string Cursor::keyBytesOf(const Relation& rel) const {
  std::string out;
  const char* row = rowBytes();
  for (auto [offset, length] : rel.keyBytes) out.append(row + offset, length);
  return out;
}

void Cursor::clearRelations() { relations_.clear(); }

void Cursor::dropRelationsTo(const Cursor& child) {
  relations_.erase(std::remove_if(relations_.begin(), relations_.end(),
                                  [&](const Relation& r) { return r.child == &child; }),
                   relations_.end());
}

std::optional<uint64_t> Cursor::steadyEpoch() const {
  if (!table_->indexOpen()) return std::nullopt;
  std::optional<uint64_t> e = table_->index().steadyEpoch();
  if (e) *e += table_->changes();  // both only grow: any change of either moves the sum
  return e;
}

// `key` null: the key is the last one (the parent's key fields hold the same bytes).
bool Cursor::childStillPlaced(const Relation& rel, const Value* key) const {
  const Cursor& c = *rel.child;
  if (!rel.placed || c.moves_ != rel.childMoves || c.order_.get() != rel.order || c.filter_ ||
      !c.pending_.empty() || c.settings_->deleted != rel.deleted)
    return false;
  // The same key: equal values of one type (a double's bits, since -0 and 0 compare equal).
  if (key && !(*key == rel.lastKey)) return false;
  if (key && key->type() == Value::Type::Double) {
    double a = key->asDouble(), b = rel.lastKey.asDouble();
    if (std::memcmp(&a, &b, sizeof a) != 0) return false;
  }
  std::optional<uint64_t> epoch = c.steadyEpoch();
  return epoch && *epoch == rel.epoch;
}

void Cursor::notePlaced(Relation& rel, Value key) const {
  const Cursor& c = *rel.child;
  std::optional<uint64_t> epoch = c.steadyEpoch();
  rel.placed = epoch.has_value() && !c.filter_ && c.pending_.empty();
  if (!rel.placed) return;
  rel.lastKey = std::move(key);
  rel.childMoves = c.moves_;
  rel.epoch = *epoch;
  rel.order = c.order_.get();
  rel.deleted = c.settings_->deleted;
  if (!rel.keyBytes.empty()) rel.lastBytes = keyBytesOf(rel);
}

void Cursor::afterMove() {
  for (auto& rel : relations_) {
    Cursor& c = *rel.child;
    if (current_ != 0 && rel.placed && c.order_ && !rel.keyBytes.empty() && childStillPlaced(rel, nullptr)) {
      const char* row = rowBytes();
      size_t at = 0;
      bool same = true;
      for (auto [offset, length] : rel.keyBytes) {
        same = same && std::memcmp(row + offset, rel.lastBytes.data() + at, length) == 0;
        at += length;
      }
      if (same) {
        c.afterMove();
        continue;
      }
    }
    Value key = current_ == 0 ? Value() : rel.key(*this);
    if (current_ == 0 || key.isNull()) {
      rel.placed = false;
      c.current_ = 0;
      ++c.moves_;
      c.row_ = c.table_->blankRecord();
      c.eof_ = true;
      c.afterMove();
      continue;
    }
    if (!c.order_) {
      rel.placed = false;
      int64_t r = key.isNumeric() ? key.asDecimal().toInt64() : 0;
      if (!c.go(r) || !c.visible(r)) {
        c.current_ = 0;
        ++c.moves_;
        c.row_ = c.table_->blankRecord();
        c.eof_ = true;
        c.afterMove();
      }
      continue;
    }
    // The parent's next row with the key of the one before (the lines of one work order): the
    // child is already on its row, read since nothing could change it.
    if (childStillPlaced(rel, &key)) {
      c.afterMove();
      continue;
    }
    // Equal keys with trailing blanks ignored on both sides.
    std::string k = c.order_->seekKey(key);
    if (key.type() == Value::Type::Character)
      while (!k.empty() && k.back() == ' ') k.pop_back();
    c.seekImpl(k, true, false);
    notePlaced(rel, std::move(key));
  }
}

// ---------------------------------------------------------------------------------------------
// Fields

Value Cursor::get(int field) const {
  if (field < 0 || field >= table_->fieldCount())
    throw error(errc::invalid, alias_ + ": no field number " + std::to_string(field));
  if (current_ != 0) {
    const Pending* p = pendingFor(current_);
    if (p && p->changed[size_t(field)]) {
      if (const Value* m = p->memo(field)) return *m;
      return table_->get(p->image.data(), field);
    }
  }
  Value v = table_->get(row_, field);
  if (current_ > 0 && buffering_ != Buffering::None && table_->field(field).isMemo()) noteMemo(field, v);
  return v;
}

namespace {

uint64_t fnv1a(std::string_view s) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

constexpr size_t kKeptMemoText = 64 * 1024;  // larger memos are kept as their digest only

}  // namespace

Cursor::MemoRead Cursor::memoOf(int field, const Value& v) {
  MemoRead m;
  m.field = field;
  std::string_view text = v.isNull() ? std::string_view() : std::string_view(v.str());
  m.size = text.size();
  m.h1 = std::hash<std::string_view>{}(text);
  m.h2 = fnv1a(text);
  if (text.size() <= kKeptMemoText && !v.isNull()) m.text = std::string(text);
  return m;
}

Cursor::MemoRead Cursor::readMemo(const char* row, int field) const {
  try {
    return memoOf(field, table_->get(row, field));
  } catch (const error&) {
    MemoRead m;  // a damaged pointer: only the same damage compares equal
    m.field = field;
    m.readable = false;
    return m;
  }
}

void Cursor::noteMemo(int field, const Value& v) const {
  for (const MemoRead& m : seenMemos_)
    if (m.field == field) return;
  seenMemos_.push_back(memoOf(field, v));
}

Value Cursor::get(std::string_view name) const {
  int i = table_->fieldIndex(name);
  if (i < 0) throw error(errc::invalid, alias_ + ": no field named " + std::string(name));
  return get(i);
}

bool Cursor::deleted() const { return current_ != 0 && rowDeleted(current_); }

Value Cursor::oldVal(int field) const {
  if (current_ == 0) return table_->get(table_->blankRecord(), field);
  const Pending* p = pendingFor(current_);
  if (p && p->isNew) return table_->get(table_->blankRecord(), field);
  if (p) {
    // A memo as it was read: its blocks may hold another user's text by now.
    for (const MemoRead& m : p->memosRead)
      if (m.field == field && m.text) return Value::character(*m.text);
    return table_->get(p->original.data(), field);
  }
  return table_->get(row_, field);
}

Value Cursor::curVal(int field) const {
  if (current_ <= 0) return table_->get(table_->blankRecord(), field);
  return table_->get(table_->read(uint32_t(current_)), field);
}

FieldState Cursor::fieldState(int field) const {
  const Pending* p = current_ != 0 ? pendingFor(current_) : nullptr;
  bool changed = p && p->changed[size_t(field)];
  if (p && p->isNew) return changed ? FieldState::NewChanged : FieldState::NewUnchanged;
  return changed ? FieldState::Changed : FieldState::Unchanged;
}

FieldState Cursor::deletionState() const {
  const Pending* p = current_ != 0 ? pendingFor(current_) : nullptr;
  bool changed = p && p->deleted.has_value();
  if (p && p->isNew) return changed ? FieldState::NewChanged : FieldState::NewUnchanged;
  return changed ? FieldState::Changed : FieldState::Unchanged;
}

Cursor::Row Cursor::scatter(bool withMemos) const {
  Row r;
  for (int i = 0; i < table_->fieldCount(); ++i) {
    if (!withMemos && table_->field(i).isMemo()) continue;
    r[lowerAscii(table_->field(i).name)] = get(i);
  }
  return r;
}

}  // namespace xbase
