// Cursor changes, buffering, commit and revert, count and sum.
//
// A buffered row goes through these states; what holds after an I/O failure at each step:
//
//  1. Pending. The values typed are in the row's image (memos aside); the disk is untouched,
//     no lock is held. A failure cannot happen here: nothing is written.
//  2. Prepared (prepareCommit). Each changed row is record-locked and compared with the disk
//     (its bytes, and its memos' texts with those read); new rows are checked against the
//     candidate keys (a commit of one table leaves that to the write, which checks them once,
//     under the hold that appends them, after the changed rows are in). Nothing is written
//     (but the index's journal, marked for the check and cleared again when it ends). Any
//     refusal or failure releases the locks this step took and leaves every row pending.
//  3. Writing (writeCommit), one cursor at a time. Before a row is written its before-image is
//     kept in the commit's undo record; memo values go to fresh blocks, so the blocks the
//     before-image points at keep the old text. The changed rows are written first, then the
//     new rows in one append under the header lock, the count read under that lock kept as
//     the undo's count. In shared use the index's changes stay in memory under one hold and go
//     to the file when it is left; an exclusive handle keeps them in its cache.
//     A failure at any write of this step (memo, row, append, count, index page) puts back
//     what the step wrote: rows to their before-images (written past the index), appended rows
//     cut off by restoring the count and the file's end, and the index discarded when nothing
//     of it reached the file, or rebuilt from the restored rows when something may have (a row
//     was written: a failure later under the hold still writes back the keys of the rows
//     written before it; or an exclusive cache holds the change). The index's journal is
//     marked before the rows go back, so a process dying before the rebuild leaves the tags to
//     the next user of the index. Every row stays pending and locked for the commit until the
//     caller abandons it, so the user can try again.
//  4. Written. Every cursor of the commit is written (applyTogether writes the next cursor only
//     after the one before it succeeded); each keeps its record locks and the header lock of its
//     appends. A failure in a later cursor takes back the cursors written before it, last
//     first, the same way. Two work areas of one table in one commit: the earlier one lets go
//     of the header for the later one's appends, and its own appended rows are then cut off
//     only when they are still the table's last rows once the later ones are gone (a peer may
//     have appended in between); otherwise they are marked deleted, and their candidate keys
//     stay taken until the table is packed.
//  5. Finished (finishCommit). The rows are no longer pending, their locks go, new rows get
//     their record numbers.
//
// What cannot be undone: a failure of the undo itself (the disk refuses the before-image, the
// cut or the rebuild). The table may then hold part of the change; the failure says so, the
// cursor reports it through commitDamage(), and the rows stay pending, so a commit tried again
// writes the whole change (unforced, it finds the rows changed and asks first). A peer reading
// without locks may see the rows of a commit that is later taken back, and a peer may lock and
// change a row appended by a commit that is then taken back; its change goes with the row.
// Autoincrement numbers handed to rows that are taken back are not handed out again.
#include <algorithm>
#include <chrono>
#include <thread>

#include "cdx_index.h"
#include "cursor.h"
#include "error.h"

namespace xbase {

namespace {

// New rows a commit appends together at most (cursor.h: writeCommit).
constexpr size_t kAppendRun = 16384;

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
  // The memos as the user saw them: read since the row was loaded, or now.
  for (int i = 0; i < table_->fieldCount(); ++i) {
    if (!table_->field(i).isMemo() || current_ < 0) continue;
    auto seen = std::find_if(seenMemos_.begin(), seenMemos_.end(),
                             [i](const MemoRead& m) { return m.field == i; });
    p.memosRead.push_back(seen != seenMemos_.end() ? *seen : readMemo(row_.bytes.data(), i));
  }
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
  seenMemos_.clear();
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
  // One table: its new rows are checked once, by the write, under the hold that appends them.
  CommitResult r = prepare(allRows, force, false);
  if (r.ok) applyCommit(r);
  return r;
}

namespace {

// Runs `f` under one hold of the table's index when it has one. The hold is left by leaving
// this scope, so that a failed write-back of the index is thrown to the caller.
template <class F>
void underIndex(Table& t, F&& f) {
  if (!t.indexOpen()) {
    f();
    return;
  }
  CdxIndex::Hold hold(t.index());
  f();
}

CommitFailure::Reason reasonOf(const error& e) {
  if (e.code() == errc::lock_failed) return CommitFailure::Reason::InUse;
  if (e.code() == errc::value && std::string(e.what()).find("niqueness") != std::string::npos)
    return CommitFailure::Reason::Unique;
  return e.code() == errc::io ? CommitFailure::Reason::Io : CommitFailure::Reason::Value;
}

// The header lock of an append is held by a peer only for a few writes: wait for it briefly.
bool lockHeaderWaiting(Table& t) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!t.lockHeader()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// Writes rows past the index (the undo puts the index right by itself).
class Unlistened {
 public:
  explicit Unlistened(Table& t) : t_(t), l_(t.rowListener()) { t.setRowListener(nullptr); }
  ~Unlistened() { t_.setRowListener(l_); }
  Unlistened(const Unlistened&) = delete;
  Unlistened& operator=(const Unlistened&) = delete;

 private:
  Table& t_;
  RowListener* l_;
};

}  // namespace

CommitResult Cursor::prepareCommit(bool allRows, bool force) { return prepare(allRows, force, true); }

CommitResult Cursor::prepare(bool allRows, bool force, bool checkNew) {
  dropReadAhead();
  CommitResult result;
  std::vector<int64_t> rows = allRows ? pendingRows() : std::vector<int64_t>{};
  if (!allRows && current_ != 0 && pending_.count(current_)) rows.push_back(current_);
  auto fail = [&](int64_t recno, CommitFailure::Reason why, std::string msg) {
    result.ok = false;
    result.failures.push_back(CommitFailure{recno, why, std::move(msg)});
  };
  auto failWith = [&](int64_t recno, const error& e) { fail(recno, reasonOf(e), e.what()); };
  // New rows are checked together, against each other too, after the loop.
  std::vector<int64_t> newIds;
  std::vector<const char*> newImages;
  auto check = [&]() {
    for (int64_t recno : rows) {
      Pending& p = pending_.at(recno);
      try {
        // Every value was checked as it was typed into the image.
        if (p.isNew) {
          if (checkNew && table_->rowListener()) {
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
          // A memo rewritten in place keeps its pointer: compare the texts with those read.
          for (size_t m = 0; m < p.memosRead.size() && !changed; ++m)
            changed = !p.memosRead[m].sameText(readMemo(disk.bytes.data(), p.memosRead[m].field));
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
  };
  const bool onlyNew = std::all_of(rows.begin(), rows.end(), [&](int64_t r) { return pending_.at(r).isNew; });
  try {
    if (onlyNew && !checkNew) check();  // nothing to look at in the index before the write
    else underIndex(*table_, check);  // every row's check under one hold of the index
  } catch (const error& e) {
    failWith(rows.empty() ? 0 : rows.front(), e);  // the index could not be had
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

bool Cursor::writeCommit(CommitResult& prepared) {
  CommitResult::Undo& u = prepared.undo;
  u = CommitResult::Undo();
  std::vector<int64_t> rows = prepared.rows;
  std::sort(rows.begin(), rows.end(), [](int64_t a, int64_t b) { return orderRank(a) < orderRank(b); });
  std::vector<int64_t> newIds;
  std::vector<Table::Record> newRecords;
  const bool exclusive = table_->exclusive();
  int64_t refusedId = 0;
  // New rows go in runs, each checked and appended as one (the keys of the runs before are in
  // the tags by then, so a candidate key taken twice is still refused): what the commit copies
  // stays within a run, whatever the number of rows buffered.
  auto appendRun = [&]() {
    if (newRecords.empty()) return;
    const size_t done = u.newRows.size();  // the rows of the runs before
    if (RowListener* l = table_->rowListener()) {
      std::vector<const char*> images;
      for (const Table::Record& r : newRecords) images.push_back(r.bytes.data());
      if (auto refused = l->checkAppends(images)) {
        refusedId = newIds.at(done + refused->row);
        throw refused->why;
      }
    }
    if (!exclusive && !table_->headerLocked()) {
      if (!lockHeaderWaiting(*table_))
        throw error(errc::lock_failed, table_->path() + ": the table header is locked by another user");
      u.headerHeld = true;
    }
    if (!u.appending) u.countBefore = table_->refreshCount();
    u.appending = true;
    u.appendCount += uint32_t(newRecords.size());
    if (exclusive) u.indexTouched = true;
    table_->appendRows(newRecords, true);
    for (size_t i = 0; i < newRecords.size(); ++i) u.newRows.emplace_back(newIds[done + i], newRecords[i].recno);
    newRecords.clear();
    u.indexTouched = true;
    if (table_->indexOpen()) table_->index().trimWithinHold();
  };
  auto write = [&]() {
    std::string blank;
    for (int64_t recno : rows) {
      Pending& p = pending_.at(recno);
      Table::Record r;
      if (p.isNew) {
        r.bytes = p.image;
      } else {
        r = table_->read(uint32_t(recno));
        u.rows.emplace_back(r.recno, r.bytes);
        overlay(p, r);
      }
      for (const auto& [i, v] : p.memos) {
        if (blank.empty()) blank = table_->blankRecord().bytes;
        table_->copyField(blank.data(), r, i);  // fresh blocks: the old text stays for an undo
        table_->set(r, i, v);
      }
      if (p.isNew) {
        // The new rows come after the changed ones (in record order, new rows last), which
        // are in by then: a changed row may have taken a key a new row wants.
        newIds.push_back(recno);
        newRecords.push_back(std::move(r));
        if (newRecords.size() == kAppendRun) appendRun();
        continue;
      }
      // Once a row is written the index holds its keys, and a failure later under the hold
      // still writes them back (the row stays on disk as far as the index knows).
      u.indexTouched = true;
      table_->write(r);
    }
    appendRun();
    u.indexTouched = true;  // leaving the hold writes the index back
  };
  try {
    underIndex(*table_, write);
  } catch (const std::exception& e) {
    auto* engine = dynamic_cast<const error*>(&e);
    prepared.ok = false;
    CommitFailure::Reason why = engine ? reasonOf(*engine) : CommitFailure::Reason::Io;
    prepared.failures.push_back(CommitFailure{refusedId, why, e.what()});
    (void)takeBack(prepared);  // a refused undo adds its own failure
    if (current_ > 0) load(current_);
    return false;
  }
  // The header lock stays until the commit is finished or taken back: no peer appends after
  // these rows meanwhile, so an undo can still cut them off.
  return true;
}

std::optional<CommitFailure> Cursor::takeBack(CommitResult& prepared) {
  try {
    undoWrites(prepared.undo);
    prepared.undo = CommitResult::Undo();
    return std::nullopt;
  } catch (const std::exception& e) {
    if (prepared.undo.headerHeld) table_->unlockHeader();
    prepared.undo.headerHeld = false;
    commitDamage_ = table_->path() + ": a failed commit could not be taken back (" + e.what() +
                    "); the table may hold part of it";
    prepared.ok = false;
    prepared.failures.push_back(CommitFailure{0, CommitFailure::Reason::Io, commitDamage_});
    return prepared.failures.back();
  }
}

void Cursor::undoWrites(CommitResult::Undo& u) {
  if (u.indexTouched && table_->indexOpen()) table_->index().changingPastIndex();
  {
    Unlistened raw(*table_);
    for (auto it = u.rows.rbegin(); it != u.rows.rend(); ++it) {
      Table::Record before;
      before.recno = it->first;
      before.bytes = it->second;
      table_->write(before);
    }
    if (u.appending) {
      const bool heldThroughout = u.headerHeld || table_->headerLocked() || table_->exclusive();
      if (!table_->exclusive() && !table_->headerLocked()) {
        if (!lockHeaderWaiting(*table_))
          throw error(errc::lock_failed, table_->path() + ": the table header is locked by another user");
        u.headerHeld = true;
      }
      // Cut off when the header lock was held from before the count was read, or the rows are
      // still the table's last; marked deleted otherwise.
      if (heldThroughout || table_->refreshCount() == u.countBefore + u.appendCount) {
        table_->dropRowsAfter(u.countBefore);
      } else {
        for (const auto& row : u.newRows) table_->markDeleted(row.second, true);
      }
      if (u.headerHeld) table_->unlockHeader();
      u.headerHeld = false;
    }
  }
  if (u.indexTouched && table_->indexOpen()) table_->index().reindex();
}

void Cursor::finishCommit(CommitResult& prepared) {
  if (prepared.undo.headerHeld) table_->unlockHeader();
  int64_t stayOn = current_;
  for (int64_t recno : prepared.rows) {
    auto it = pending_.find(recno);
    if (it == pending_.end() || it->second.isNew) continue;
    if (it->second.lockedForCommit) table_->unlockRecord(uint32_t(recno));
    dropPending(recno);
  }
  for (const auto& [id, real] : prepared.undo.newRows) {
    prepared.appended[id] = real;
    committedNew_[id] = real;
    if (stayOn == id) stayOn = real;
    dropPending(id);
  }
  prepared.undo = CommitResult::Undo();
  newRows_.erase(std::remove_if(newRows_.begin(), newRows_.end(),
                                [&](int64_t r) { return committedNew_.count(r) != 0; }),
                 newRows_.end());
  commitDamage_.clear();
  if (stayOn != 0) {
    load(stayOn);
    currentKey_ = positionOf(stayOn)->key;
  }
}

void Cursor::applyCommit(CommitResult& prepared) {
  if (writeCommit(prepared)) finishCommit(prepared);
  else abandonCommit();
}

std::vector<CommitFailure> Cursor::applyTogether(const std::vector<Cursor*>& cursors,
                                                 std::vector<CommitResult>& prepared) {
  size_t failed = 0;
  for (; failed < cursors.size(); ++failed) {
    // Two work areas of one table: the earlier lets go of the header for the later one's
    // appends (these come after its own rows, and an undo takes them back first).
    for (size_t j = 0; j < failed; ++j) {
      CommitResult::Undo& earlier = prepared[j].undo;
      if (earlier.headerHeld && cursors[j]->table().path() == cursors[failed]->table().path()) {
        cursors[j]->table().unlockHeader();
        earlier.headerHeld = false;
      }
    }
    if (!cursors[failed]->writeCommit(prepared[failed])) break;
  }
  if (failed == cursors.size()) {
    for (size_t i = 0; i < cursors.size(); ++i) cursors[i]->finishCommit(prepared[i]);
    return {};
  }
  // A work order's header is never left without its lines: take back what went before.
  std::vector<CommitFailure> failures = prepared[failed].failures;
  for (size_t i = failed; i-- > 0;) {
    if (auto f = cursors[i]->takeBack(prepared[i])) failures.push_back(*f);
    prepared[i].ok = false;
    Cursor& c = *cursors[i];
    if (c.current_ > 0) c.load(c.current_);
  }
  for (Cursor* c : cursors) c->abandonCommit();
  return failures;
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
