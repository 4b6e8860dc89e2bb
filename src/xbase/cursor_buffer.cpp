// Cursor changes, buffering, commit and revert, count and sum.
#include <algorithm>

#include "cdx_index.h"
#include "cursor.h"
#include "error.h"

namespace xbase {

namespace {

std::string inUseMessage(const Table& t, int64_t recno) {
  return t.path() + ": record " + std::to_string(recno) + " is in use by another user";
}

// Takes the record lock for one write unless the handle holds it already; releases it after.
class WriteLock {
 public:
  WriteLock(Table& t, uint32_t recno) : t_(t), recno_(recno) {
    if (t.recordLocked(recno)) return;
    if (!t.lockRecord(recno)) throw error(errc::lock_failed, inUseMessage(t, recno));
    took_ = true;
  }
  ~WriteLock() {
    if (took_) t_.unlockRecord(recno_);
  }

 private:
  Table& t_;
  uint32_t recno_;
  bool took_ = false;
};

}  // namespace

Cursor::Pending& Cursor::pendingWrite() {
  dropReadAhead();
  if (current_ == 0) throw error(errc::invalid, alias_ + ": no current record (end of file)");
  if (const Pending* p = pendingFor(current_)) return *const_cast<Pending*>(p);
  Pending p;
  p.original = row_.bytes;
  return addPending(current_, std::move(p));
}

Cursor::Pending& Cursor::addPending(int64_t recno, Pending p) {
  p.image = p.isNew ? table_->blankRecord().bytes : p.original;
  p.changed.assign(size_t(table_->fieldCount()), false);
  Pending& added = pending_.emplace(recno, std::move(p)).first->second;
  lastPendingId_ = recno;
  lastPending_ = &added;
  return added;
}

void Cursor::dropPending(int64_t recno) {
  if (lastPendingId_ == recno) lastPending_ = nullptr;
  pending_.erase(recno);
}

void Cursor::overlay(const Pending& p, Table::Record& r) const {
  for (size_t i = 0; i < p.changed.size(); ++i)
    if (p.changed[i] && !table_->field(int(i)).isMemo()) table_->copyField(p.image.data(), r, int(i));
  if (p.deleted) table_->setDeleted(r, *p.deleted);
}

void Cursor::markPending(bool deleted) {
  Pending& p = pendingWrite();
  p.deleted = deleted;
  p.image[0] = deleted ? '*' : ' ';
}

void Cursor::replace(std::string_view name, const Value& v) {
  int i = table_->fieldIndex(name);
  if (i < 0) throw error(errc::invalid, alias_ + ": no field named " + std::string(name));
  replace(i, v);
}

void Cursor::replace(int field, const Value& v) {
  if (field < 0 || field >= table_->fieldCount())
    throw error(errc::invalid, alias_ + ": no field number " + std::to_string(field));
  const std::pair<int, const Value*> one[] = {{field, &v}};
  store(one);
}

void Cursor::gather(const Row& row) {
  std::vector<std::pair<int, const Value*>> fields;
  for (const auto& [name, v] : row) {
    int i = table_->fieldIndex(name);
    if (i >= 0) fields.emplace_back(i, &v);
  }
  store(fields);
}

void Cursor::store(std::span<const std::pair<int, const Value*>> fields) {
  if (current_ == 0) throw error(errc::invalid, alias_ + ": no current record (end of file)");
  if (fields.size() > 1)
    for (auto [i, v] : fields) table_->check(i, *v);  // nothing changes unless every value fits
  dropReadAhead();
  if (buffering_ == Buffering::None && current_ > 0) {
    WriteLock lock(*table_, uint32_t(current_));
    Table::Record r = table_->read(uint32_t(current_));
    for (auto [i, v] : fields) table_->set(r, i, *v);
    table_->write(r);
    row_ = r;
    return;
  }
  // Buffered: encoding into the image checks the value (a value that does not fit changes
  // nothing); memo values are kept as they are.
  const bool first = pendingFor(current_) == nullptr;
  Pending& p = pendingWrite();
  try {
    for (auto [i, v] : fields) {
      table_->setInMemory(p.image, i, *v);
      p.changed[size_t(i)] = true;
      if (!table_->field(i).isMemo()) continue;
      if (Value* kept = p.memo(i)) *kept = *v;
      else p.memos.emplace_back(i, *v);
    }
  } catch (...) {
    if (first) dropPending(current_);  // a refused first value leaves the row unbuffered
    throw;
  }
}

void Cursor::appendBlank() {
  leaveRow();
  if (buffering_ == Buffering::None) {
    uint32_t r = table_->appendBlank();
    load(r);
    currentKey_ = positionOf(r)->key;
    afterMove();
    return;
  }
  int64_t id = nextNew_--;
  Pending p;
  p.isNew = true;
  addPending(id, std::move(p));
  newRows_.push_back(id);
  load(id);
  currentKey_ = positionOf(id)->key;
  afterMove();
}

void Cursor::deleteRow() {
  dropReadAhead();
  if (current_ == 0) throw error(errc::invalid, alias_ + ": no current record (end of file)");
  if (buffering_ == Buffering::None && current_ > 0) {
    WriteLock lock(*table_, uint32_t(current_));
    table_->markDeleted(uint32_t(current_), true);
    table_->read(uint32_t(current_), row_);
    return;
  }
  markPending(true);
}

void Cursor::recall() {
  dropReadAhead();
  if (current_ == 0) throw error(errc::invalid, alias_ + ": no current record (end of file)");
  if (buffering_ == Buffering::None && current_ > 0) {
    WriteLock lock(*table_, uint32_t(current_));
    table_->markDeleted(uint32_t(current_), false);
    table_->read(uint32_t(current_), row_);
    return;
  }
  markPending(false);
}

bool Cursor::lockCurrent() {
  if (current_ <= 0) return current_ < 0;  // a buffered new row is nobody else's
  dropReadAhead();
  if (!table_->lockRecord(uint32_t(current_))) return false;
  table_->read(uint32_t(current_), row_);  // a locked read sees the disk
  return true;
}

void Cursor::setBuffering(Buffering mode) {
  if (mode == buffering_) return;
  if (!pending_.empty() && mode == Buffering::None)
    throw error(errc::invalid, alias_ + ": buffered changes are pending; commit or revert them first");
  buffering_ = mode;
}

int64_t Cursor::nextModified(int64_t after) const {
  // Record order: committed rows first, then buffered appends in the order they were made.
  auto rank = [](int64_t r) { return r > 0 ? r : (int64_t(1) << 32) - r; };
  int64_t best = 0;
  for (const auto& [recno, p] : pending_) {
    if (after != 0 && rank(recno) <= rank(after)) continue;
    if (best == 0 || rank(recno) < rank(best)) best = recno;
  }
  return best;
}

std::vector<int64_t> Cursor::pendingRows() const {
  // Committed rows in record order, then the buffered appends in the order they were made.
  std::vector<int64_t> rows;
  rows.reserve(pending_.size());
  for (auto it = pending_.lower_bound(1); it != pending_.end(); ++it) rows.push_back(it->first);
  for (int64_t r : newRows_)
    if (pending_.count(r)) rows.push_back(r);
  return rows;
}

CommitResult Cursor::tableUpdate(bool allRows, bool force) {
  CommitResult r = prepareCommit(allRows, force);
  if (r.ok) applyCommit(r);
  return r;
}

CommitResult Cursor::prepareCommit(bool allRows, bool force) {
  dropReadAhead();
  std::optional<CdxIndex::Hold> hold;  // every row's check under one hold of the index
  if (table_->indexOpen()) hold.emplace(table_->index());
  CommitResult result;
  std::vector<int64_t> rows = allRows ? pendingRows() : std::vector<int64_t>{};
  if (!allRows && current_ != 0 && pending_.count(current_)) rows.push_back(current_);
  auto fail = [&](int64_t recno, CommitFailure::Reason why, std::string msg) {
    result.ok = false;
    result.failures.push_back(CommitFailure{recno, why, std::move(msg)});
  };
  auto failWith = [&](int64_t recno, const error& e) {
    fail(recno,
         e.code() == errc::value && std::string(e.what()).find("niqueness") != std::string::npos
             ? CommitFailure::Reason::Unique
             : e.code() == errc::io ? CommitFailure::Reason::Io : CommitFailure::Reason::Value,
         e.what());
  };
  // New rows are checked together, against each other too, after the loop.
  std::vector<int64_t> newIds;
  std::vector<const char*> newImages;
  for (int64_t recno : rows) {
    Pending& p = pending_.at(recno);
    try {
      // Every value was checked as it was typed into the image.
      if (p.isNew) {
        if (table_->rowListener()) {
          newIds.push_back(recno);
          newImages.push_back(p.image.data());
        }
        continue;
      }
      uint32_t rn = uint32_t(recno);
      if (!table_->recordLocked(rn)) {
        if (!table_->lockRecord(rn)) {
          fail(recno, CommitFailure::Reason::InUse, inUseMessage(*table_, recno));
          continue;
        }
        p.lockedForCommit = true;
      }
      Table::Record disk = table_->read(rn);
      if (!force) {
        bool changed = disk.bytes != p.original;
        if (!changed) {
          // A memo rewritten in place keeps its pointer: compare the memo texts too.
          Table::Record orig;
          orig.bytes = p.original;
          for (int i = 0; i < table_->fieldCount() && !changed; ++i)
            if (table_->field(i).isMemo() && !(table_->get(orig, i) == table_->get(disk, i))) changed = true;
        }
        if (changed) {
          fail(recno, CommitFailure::Reason::Changed,
               table_->path() + ": record " + std::to_string(recno) + " was changed by another user");
          continue;
        }
      }
      if (table_->rowListener()) {
        Table::Record next = disk;
        overlay(p, next);
        table_->rowListener()->checkWrite(rn, disk.bytes.data(), next.bytes.data());
      }
    } catch (const error& e) {
      failWith(recno, e);
    }
  }
  if (!newImages.empty()) {
    try {
      if (auto refused = table_->rowListener()->checkAppends(newImages))
        failWith(newIds.at(refused->row), refused->why);
    } catch (const error& e) {
      failWith(newIds.front(), e);
    }
  }
  if (!result.ok) {
    abandonCommit();
    return result;
  }
  result.rows = rows;
  return result;
}

void Cursor::abandonCommit() {
  for (auto& [recno, p] : pending_) {
    if (p.lockedForCommit) table_->unlockRecord(uint32_t(recno));
    p.lockedForCommit = false;
  }
}

void Cursor::applyCommit(CommitResult& prepared) {
  std::vector<int64_t> rows = prepared.rows;
  std::sort(rows.begin(), rows.end(), [](int64_t a, int64_t b) { return orderRank(a) < orderRank(b); });
  int64_t stayOn = current_;
  // The buffered appends go to the table together, after the changed rows.
  std::vector<int64_t> newIds;
  std::vector<Table::Record> newRecords;
  auto tookNew = [&]() {
    for (size_t i = 0; i < newIds.size(); ++i) {
      uint32_t real = newRecords[i].recno;
      if (real == 0) continue;  // not written
      prepared.appended[newIds[i]] = real;
      committedNew_[newIds[i]] = real;
      if (stayOn == newIds[i]) stayOn = real;
      dropPending(newIds[i]);
    }
  };
  try {
    std::optional<CdxIndex::Hold> hold;  // the rows' index changes under one hold
    if (table_->indexOpen()) hold.emplace(table_->index());
    for (int64_t recno : rows) {
      Pending& p = pending_.at(recno);
      Table::Record r;
      if (p.isNew) {
        r.bytes = p.image;
      } else {
        r = table_->read(uint32_t(recno));
        overlay(p, r);
      }
      for (const auto& [i, v] : p.memos) table_->set(r, i, v);
      if (p.isNew) {
        newIds.push_back(recno);
        newRecords.push_back(std::move(r));
        continue;
      }
      table_->write(r);
      if (p.lockedForCommit) table_->unlockRecord(uint32_t(recno));
      dropPending(recno);
    }
    if (!newRecords.empty()) table_->appendRows(newRecords);
    tookNew();
  } catch (const error& e) {
    // An I/O failure part-way: what is written stays written; the rest stays pending.
    tookNew();
    prepared.ok = false;
    prepared.failures.push_back(CommitFailure{0, CommitFailure::Reason::Io, e.what()});
    abandonCommit();
  }
  newRows_.erase(std::remove_if(newRows_.begin(), newRows_.end(),
                                [&](int64_t r) { return committedNew_.count(r) != 0; }),
                 newRows_.end());
  if (stayOn != 0) {
    load(stayOn);
    currentKey_ = positionOf(stayOn)->key;
  }
}

size_t Cursor::tableRevert(bool allRows) {
  std::vector<int64_t> rows = allRows ? pendingRows() : std::vector<int64_t>{};
  if (!allRows && current_ != 0 && pending_.count(current_)) rows.push_back(current_);
  bool leftCurrent = false;
  for (int64_t recno : rows) {
    Pending& p = pending_.at(recno);
    if (p.lockedForCommit) table_->unlockRecord(uint32_t(recno));
    if (p.isNew) {
      newRows_.erase(std::find(newRows_.begin(), newRows_.end(), recno));
      if (recno == current_) leftCurrent = true;
    }
    dropPending(recno);
  }
  if (leftCurrent) {
    moveTo(firstPos(false), false);  // a dropped append leaves the pointer on the last row
  } else if (current_ != 0) {
    load(current_);
  }
  return rows.size();
}

uint64_t Cursor::count(const Predicate& forClause) {
  int64_t saved = current_;
  bool savedEof = eof_;
  uint64_t n = 0;
  for (goTop(); !eof_; skip(1))
    if (!forClause || forClause(*this)) ++n;
  if (saved != 0 && !savedEof) go(saved);
  return n;
}

Decimal Cursor::sum(int field, const Predicate& forClause) {
  int64_t saved = current_;
  bool savedEof = eof_;
  Decimal total;
  for (goTop(); !eof_; skip(1)) {
    if (forClause && !forClause(*this)) continue;
    Value v = get(field);
    if (!v.isNull()) total += v.asDecimal();
  }
  if (saved != 0 && !savedEof) go(saved);
  return total;
}

}  // namespace xbase
