// A work area: one open table under an alias, with its record pointer, order, filter,
// relations and buffering.
//
// Record numbers are int64: committed rows are 1..N; rows appended under buffering carry -1,
// -2, ... until they are committed, and a number taken before the commit still finds the row
// afterwards. The pointer is at EOF when recno() is recCount()+1 in natural order terms, and eof()
// says so in any order.
//
// Buffering keeps, for every pending row, the row as it was read (OLDVAL), its memo texts as
// read, and the changed field values; CURVAL reads the disk. Commit locks and compares before
// it writes (prepare, then apply), so that several cursors can be committed together or not at
// all.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "order.h"
#include "settings.h"
#include "table.h"

namespace xbase {

enum class Buffering { None = 1, OptimisticRow = 3, OptimisticTable = 5 };

// GETFLDSTATE values.
enum class FieldState { Unchanged = 1, Changed = 2, NewUnchanged = 3, NewChanged = 4 };

struct CommitFailure {
  enum class Reason { InUse, Changed, Value, Unique, Io };
  int64_t recno = 0;
  Reason reason = Reason::Io;
  std::string message;
};

struct CommitResult {
  bool ok = true;
  std::vector<CommitFailure> failures;
  std::map<int64_t, uint32_t> appended;  // negative record number -> its number in the table
  std::vector<int64_t> rows;             // the rows a prepared commit will write
  // What the writing has put on disk so far, so that it can be taken back (cursor_buffer.cpp).
  struct Undo {
    std::vector<std::pair<uint32_t, std::string>> rows;  // before-images, in the order written
    bool appending = false;     // rows may stand on disk after the first `countBefore`
    uint32_t countBefore = 0;
    uint32_t appendCount = 0;
    bool headerHeld = false;    // the header lock this commit took for its appends
    bool indexTouched = false;  // the index may hold some of the change
    std::vector<std::pair<int64_t, uint32_t>> newRows;  // buffered append -> its record number
  } undo;
};

class Cursor {
 public:
  using Predicate = std::function<bool(const Cursor&)>;
  using Row = std::map<std::string, Value>;  // field name (lower case) -> value

  Cursor(std::unique_ptr<Table> table, std::string alias, const Settings* settings);
  ~Cursor();
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  const std::string& alias() const { return alias_; }
  // Runs after the table is closed when the cursor goes (a work table removes its files).
  void onClose(std::function<void()> f) { onClose_ = std::move(f); }
  Table& table() { return *table_; }
  const Table& table() const { return *table_; }
  const Settings& settings() const { return *settings_; }
  int fieldIndex(std::string_view name) const { return table_->fieldIndex(name); }

  // Movement. Every movement skips rows hidden by SET DELETED and the filter.
  void goTop();
  void goBottom();
  // To a record by number, visible or not (as GO does); false when there is no such record.
  bool go(int64_t recno);
  void skip(int64_t n = 1);
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  int64_t recno() const;  // recCount()+1 at EOF
  // Whether the current row passes SET DELETED and the filter (false at EOF).
  bool rowVisible() { return !eof_ && current_ != 0 && visible(current_); }
  uint32_t recCount() const;  // committed rows plus buffered appends
  bool found() const { return found_; }

  // Order: a tag of the structural index, or none (record order).
  void setOrder(std::shared_ptr<KeyOrder> order, bool descending = false);
  void clearOrder() { setOrder(nullptr); }
  const KeyOrder* order() const { return order_.get(); }
  std::string orderName() const { return order_ ? order_->name() : std::string(); }
  // SEEK: the first visible row whose key equals `key` (a prefix match, as SEEK compares under
  // EXACT off); otherwise EOF, or with SET NEAR the next higher row. Returns found().
  bool seek(const Value& key);
  bool seekKey(const std::string& encoded);

  // Filter; respects the order. Setting one does not move the pointer (as SET FILTER).
  void setFilter(Predicate p, std::string text = {});
  void clearFilter() { setFilter(nullptr); }
  const std::string& filterText() const { return filterText_; }
  bool hasFilter() const { return bool(filter_); }
  // LOCATE FOR / CONTINUE, from the top / from the next row.
  bool locate(const Predicate& p);
  bool continueLocate();

  // Relations: after every movement the child is positioned on the first row whose key equals
  // the parent's key value (trailing blanks ignored), or at its EOF with blank fields.
  using KeyFunction = std::function<Value(const Cursor& parent)>;
  void setRelation(Cursor& child, KeyFunction key);
  // The same, for a key that depends on nothing but these fields of the parent's row (fixed
  // width, not nullable: C N F D L I): a row whose bytes in them are those of the row before
  // has the key of the row before, found without evaluating it. Other fields are ignored.
  void setRelation(Cursor& child, KeyFunction key, const std::vector<int>& keyFields);
  void clearRelations();
  void dropRelationsTo(const Cursor& child);

  // Fields of the current row (pending values included). At EOF fields read blank.
  Value get(int field) const;
  Value get(std::string_view name) const;
  bool deleted() const;
  // OLDVAL: the value when the row was read into the buffer; CURVAL: what the table holds now.
  Value oldVal(int field) const;
  Value curVal(int field) const;
  FieldState fieldState(int field) const;
  FieldState deletionState() const;

  // Changes. Unbuffered: written at once (the record lock taken and released for the write, one
  // try; errc::lock_failed when another user holds it). Buffered: kept pending.
  void replace(int field, const Value& v);
  void replace(std::string_view name, const Value& v);
  Row scatter(bool withMemos = true) const;
  void gather(const Row& row);
  void appendBlank();
  void deleteRow();
  void recall();

  // Locks of the current row or the table (one try).
  bool lockCurrent();
  void unlockAll() { table_->unlockAll(); }

  // Buffering.
  void setBuffering(Buffering mode);
  Buffering buffering() const { return buffering_; }
  bool hasPending() const { return !pending_.empty(); }
  // The next pending row after `after` in record order (0 = from the start); 0 when none.
  int64_t nextModified(int64_t after = 0) const;
  std::vector<int64_t> pendingRows() const;

  // TABLEUPDATE: commits the current row or all pending rows. Unforced, a row changed on disk
  // since it was read is not written and is reported. Nothing is written when any row fails.
  CommitResult tableUpdate(bool allRows = true, bool force = false);
  // Two-phase commit for several cursors: prepare locks and compares; apply writes. A failed
  // write leaves nothing of the commit on disk and every row pending (see cursor_buffer.cpp).
  CommitResult prepareCommit(bool allRows, bool force);
  void applyCommit(CommitResult& prepared);
  void abandonCommit();
  // Writes prepared commits one cursor after another and stops at the first failure: then every
  // cursor already written is taken back, last first, and all rows stay pending. Returns the
  // failures (empty when every cursor is committed).
  static std::vector<CommitFailure> applyTogether(const std::vector<Cursor*>& cursors,
                                                  std::vector<CommitResult>& prepared);
  // Set when a failed commit could not be taken back in full: the table may hold part of it
  // (the disk refused the undo too). Cleared by the next commit that succeeds.
  const std::string& commitDamage() const { return commitDamage_; }
  // TABLEREVERT: drops the pending changes of the current row or of all rows.
  size_t tableRevert(bool allRows = true);

  // COUNT / SUM over the visible rows (the pointer is restored).
  uint64_t count(const Predicate& forClause = {});
  Decimal sum(int field, const Predicate& forClause = {});

 private:
  // A memo's text as it was read: a digest (two independent 64-bit hashes and the length) to
  // compare with the disk at commit, and the text itself unless it is large, for OLDVAL. A memo
  // rewritten in place keeps its pointer, so the row's bytes alone do not show the change.
  struct MemoRead {
    int field = -1;
    bool readable = true;
    uint64_t size = 0, h1 = 0, h2 = 0;
    std::optional<std::string> text;
    bool sameText(const MemoRead& o) const {
      return readable == o.readable && size == o.size && h1 == o.h1 && h2 == o.h2;
    }
  };
  static MemoRead memoOf(int field, const Value& v);
  MemoRead readMemo(const char* row, int field) const;
  void noteMemo(int field, const Value& v) const;

  // A buffered row: the values typed are encoded into `image` as they are typed (memo values
  // are kept aside, the image keeping the committed memo pointers), `changed` marks their
  // fields; a deletion or recall marks the image too.
  struct Pending {
    bool isNew = false;
    std::string original;  // the committed row as read (empty for a new row)
    std::string image;
    std::vector<bool> changed;
    std::vector<std::pair<int, Value>> memos;
    std::vector<MemoRead> memosRead;  // every memo of the committed row, as read
    std::optional<bool> deleted;
    bool lockedForCommit = false;
    const Value* memo(int field) const {
      for (const auto& [f, v] : memos)
        if (f == field) return &v;
      return nullptr;
    }
    Value* memo(int field) { return const_cast<Value*>(std::as_const(*this).memo(field)); }
  };
  struct Pos {
    std::string key;
    int64_t recno = 0;
  };

  // Position helpers over the merged sequence of committed and pending rows.
  std::optional<Pos> firstPos(bool forward);
  std::optional<Pos> stepPos(const Pos& from, bool forward);
  std::optional<Pos> positionOf(int64_t recno);
  std::optional<Pos> nearest(bool asc, std::optional<OrderEntry> e, const Pos* from);
  bool visible(int64_t recno);
  void moveTo(std::optional<Pos> p, bool atEndIsEof);
  void load(int64_t recno);
  void afterMove();
  void leaveRow();  // row buffering: commits the row being left
  bool seekImpl(const std::string& encoded, bool exact, bool nearSeek);
  std::string rowImage(int64_t recno) const;
  const Pending* pendingFor(int64_t recno) const;
  Pending& pendingWrite();
  Pending& addPending(int64_t recno, Pending p);
  void markPending(bool deleted);  // a buffered deletion or recall of the current row
  // Puts what this user changed (fields other than memos, the deletion mark) over a row read
  // from disk: only those go over another user's changes.
  void overlay(const Pending& p, Table::Record& r) const;
  void dropPending(int64_t recno);
  // Puts the values into the current row (written at once, or kept pending); every value is
  // checked before anything changes.
  void store(std::span<const std::pair<int, const Value*>> fields);
  bool rowDeleted(int64_t recno) const;
  static int64_t orderRank(int64_t recno);  // new rows after committed ones

  std::unique_ptr<Table> table_;
  std::string alias_;
  const Settings* settings_;
  Buffering buffering_ = Buffering::None;

  int64_t current_ = 0;  // 0 when at EOF/BOF outside the rows
  std::string currentKey_;
  Table::Record row_;    // committed bytes of the current row
  bool eof_ = true, bof_ = true, found_ = false;

  std::shared_ptr<KeyOrder> order_;
  bool descending_ = false;
  Predicate filter_;
  std::string filterText_;
  Predicate locate_;

  // A relation remembers where it last put its child, so that a parent row with the same key
  // leaves the child where it is: while the child has not moved since, has no filter and no
  // pending rows, and its table's rows are steady (CdxIndex::steadyEpoch) since the row was read.
  struct Relation {
    Cursor* child;
    KeyFunction key;
    bool placed = false;
    Value lastKey;
    uint64_t childMoves = 0;
    uint64_t epoch = 0;
    const KeyOrder* order = nullptr;
    bool deleted = false;  // SET DELETED as it was then
    std::vector<std::pair<uint32_t, uint16_t>> keyBytes;  // offset and length in the parent's row
    std::string lastBytes;  // the parent's bytes there when the key was last worked out
  };
  const char* rowBytes() const;  // the current row as this session sees it (pending included)
  std::string keyBytesOf(const Relation& rel) const;
  std::vector<Relation> relations_;
  bool childStillPlaced(const Relation& rel, const Value* key) const;
  void notePlaced(Relation& rel, Value key) const;
  std::optional<uint64_t> steadyEpoch() const;
  uint64_t moves_ = 0;  // every load and every change of position, filter or order

  // Memos of the current committed row as first read since it was loaded.
  mutable std::vector<MemoRead> seenMemos_;
  std::string commitDamage_;
  // checkNew: new rows are checked here too (a commit of several tables checks every row
  // before any is written); the write checks them again in any case.
  CommitResult prepare(bool allRows, bool force, bool checkNew);
  bool writeCommit(CommitResult& prepared);
  void finishCommit(CommitResult& prepared);
  // Puts back what writeCommit wrote; returns the failure when the disk refuses that too.
  std::optional<CommitFailure> takeBack(CommitResult& prepared);
  void undoWrites(CommitResult::Undo& u);

  std::map<int64_t, Pending> pending_;
  // The entry last found in pending_ (map entries stay put until erased).
  mutable int64_t lastPendingId_ = 0;
  mutable Pending* lastPending_ = nullptr;
  std::vector<int64_t> newRows_;  // negative numbers in append order
  std::map<int64_t, uint32_t> committedNew_;
  int64_t nextNew_ = -1;
  std::function<void()> onClose_;

  // Read-ahead for walks in record order: rows [aheadFirst_, aheadFirst_ + aheadCount_) as read
  // in one block. Dropped by every change made through this cursor and by every lock, so a
  // locked read still goes to the disk; in shared use they serve only the walk's next row, for
  // a span after the read (aheadServes).
  std::string ahead_;
  uint32_t aheadFirst_ = 0, aheadCount_ = 0;
  std::chrono::nanoseconds aheadUntil_{0};  // on the coarse monotonic clock
  uint64_t aheadChanges_ = 0;  // the table's changes() when the block was read
  uint32_t lastLoaded_ = 0;
  bool aheadServes(uint32_t recno);
  void dropReadAhead() { aheadCount_ = 0; }
};

}  // namespace xbase
