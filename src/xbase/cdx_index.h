// The structural compound index (.cdx) of a table: its tags, kept right on every write.
//
// A CdxIndex is opened on an open Table and attaches itself as the table's row listener, so
// every append, field change, delete and recall made through the table updates every tag. The
// table must outlive the index. A table without a .cdx gets an empty index; creating its first
// tag makes the file (and sets the table's index flag), deleting its last tag removes the file.
//
// Sharing: when the table is open shared, every access to the index file happens under the
// index lock (1 byte at 0x7FFFFFFE, VFP's), cached pages are dropped when header bytes 4-11
// (free list and change counter) show another user's change, and every change bumps the
// counter before the lock is released. A batch (CdxIndex::Batch) keeps the lock and the cache
// between its accesses for a bounded span. With the table exclusive, pages are cached and
// written back at flush() and when the index is closed (or when the cache is over its limit).
//
// Tags the engine cannot keep right (an expression it cannot evaluate, an unknown collation or
// option) open read-only: they can be walked and searched by key bytes, and a write that would
// have to change them fails, naming the table and tag, before anything is written. A damaged
// tree gives errc::corrupt naming the table and tag; reindex() rebuilds every tag from its
// expressions.
//
// Refusals before writing: write(), append() and markDeleted() here check every tag first, so
// a duplicate in a CANDIDATE tag ("Uniqueness of index violated", errc::value) or a change to
// a read-only tag leaves the table and the index untouched. Writes made on the Table directly
// are checked before the row is written too. A change of a row goes into every tag or into
// none: when one tag cannot take it (a damaged tree), the tags that took it take it back and
// the table writes the old row back, so the table and its tags never disagree. Appended rows
// go into every tag or none the same way: the table takes back rows the tags refused.
//
// Write-back: flush() and Table::close() throw when the cached pages cannot be written; the
// handle then keeps them, so that a later flush or close can try again. The destructor only
// writes back what a caller left unflushed, and says so on stderr when that fails.
//
// A process that dies part-way through a change (killed, crashed) leaves its mark in the
// index's journal (cdx_journal.h); the next handle to use the index, at open or at its next
// access in shared use, rebuilds every tag from the table before anything reads or changes
// them, and says so in notices(). A handle whose own change failed half-way (a write-back cut
// short, or a failed row change the table could not take back) does the same at its next
// access.
//
// Appends in shared use: append() holds the index lock from before the new row is on disk
// until its keys are in, so a peer that changes the new row at once finds its old keys to
// remove. Table::append and appendRows keep the new rows record-locked from before they are
// visible until the index has their keys, so a peer that locks a row before changing it finds
// them there too.
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cdx_key.h"
#include "error.h"
#include "table.h"

namespace xbase {

class CdxJournal;

namespace cdx {
class PageFile;
class Tree;
struct KeyList;
}  // namespace cdx

struct TagSpec {
  std::string name;     // 1 to 10 letters, digits and underscores, not starting with a digit
  std::string key;      // the key expression
  std::string forExpr;  // empty: every record
  bool descending = false;
  bool unique = false;     // only the first record of each key
  bool candidate = false;  // duplicates are refused
};

struct TagInfo {
  std::string name;  // upper case
  std::string keyExpr, forExpr;
  uint16_t keyLength = 0;  // stored bytes per key, the null byte included
  char keyType = 'C';      // the key value's type: C N B I Y D T L
  bool descending = false, unique = false, candidate = false, nullByte = false;
  std::string readOnlyReason;  // empty when the engine keeps the tag
  bool readOnly() const { return !readOnlyReason.empty(); }
};

class CdxIndex : public RowListener {
 public:
  struct Options {
    KeyCompiler compiler;  // empty: the expression module
  };

  static std::unique_ptr<CdxIndex> open(Table& table, Options options = {});
  // For reading only: attaches nothing and writes nothing.
  static std::unique_ptr<CdxIndex> inspect(const Table& table, Options options = {});
  ~CdxIndex() override;
  CdxIndex(const CdxIndex&) = delete;
  CdxIndex& operator=(const CdxIndex&) = delete;

  const std::string& path() const { return path_; }  // empty while there is no file
  bool exists() const { return !path_.empty(); }
  std::vector<TagInfo> tags();  // in creation order
  TagInfo tag(std::string_view name);  // errc::not_found when absent
  bool hasTag(std::string_view name);

  // INDEX ON key TAG name [FOR cond] [DESCENDING] [UNIQUE | CANDIDATE]; replaces a tag of
  // that name. A duplicate key on a candidate tag throws errc::value and changes nothing.
  void createTag(const TagSpec& def);
  void deleteTag(std::string_view name);
  void deleteAllTags();  // needs the table exclusive; removes the file
  // Holds the index for several changes in shared use: one lock, one look at the header and
  // one write-back of the pages they change, instead of one of each per change.
  class Hold {
   public:
    explicit Hold(CdxIndex& ix) : ix_(ix), exceptions_(std::uncaught_exceptions()) { ix_.enter(); }
    ~Hold() noexcept(false) { ix_.leave(std::uncaught_exceptions() > exceptions_); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    CdxIndex& ix_;
    int exceptions_;
  };

  // A batch of reads in shared use (a query, a report's preparation, a walk): the index lock
  // is taken, the journal and the change counter looked at, once, and kept between the
  // accesses of the batch, so that cached pages serve them without a system call. A batch
  // holds the lock for at most batchSpan at a time: then it lets the lock go (and waits until
  // a writer that asked for it has had it) and the next access takes it again and sees what
  // changed meanwhile. Changes made during a batch are written and counted at each access as
  // without one. Nests; nothing in exclusive use.
  class Batch {
   public:
    explicit Batch(CdxIndex& ix) : ix_(ix) { ++ix_.batches_; }
    ~Batch() { ix_.endBatch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    CdxIndex& ix_;
  };
  static constexpr std::chrono::milliseconds batchSpan{20};

  // The page cache: each index keeps at most cacheLimit() bytes of decoded pages (64 MB unless
  // set; for every index of the process). At the end of an access that leaves it above the
  // limit, the least recently used clean pages are forgotten until a quarter of the limit is
  // free; pages changed in exclusive use are written back first, never forgotten unwritten.
  static void setCacheLimit(size_t bytes);
  static size_t cacheLimit();
  size_t cachedBytes() const;

  // Between the steps of a long change under one hold (the runs of rows a commit appends):
  // when the cache is over its limit, the least recently used pages are forgotten, changed
  // ones written first. What is written is part of the change, so a failure after it leaves
  // the tags to be rebuilt, as the undo of a commit does.
  void trimWithinHold();

  // Rebuilds every tag from the table (and repairs a damaged file).
  void reindex();
  // The table's rows are about to change without the index hearing of it, and reindex() follows
  // (the undo of a failed commit): the journal is marked first, so that a process that dies
  // before the rebuild leaves it to the next user of the index. The rebuild clears the mark.
  void changingPastIndex();
  // Writes cached changes (exclusive use).
  void flush();

  // Throws, changing nothing, when writing newRow over oldRow (null: an append) is refused by
  // a tag: a candidate duplicate (errc::value) or a read-only tag (errc::read_only).
  void checkWrite(uint32_t recno, const char* oldRow, const char* newRow) override;
  // Table writes that check before writing; the index lock is held throughout.
  void write(const Table::Record& r);
  uint32_t append(Table::Record& r);
  void markDeleted(uint32_t recno, bool deleted);

  void rowWritten(uint32_t recno, const char* oldRow, const char* newRow) override;
  void tableRebuilt() override;
  // Rows appended together: their keys are worked out once, checked (candidate keys against
  // the tag and against each other), and put into each tag in key order.
  std::optional<Refusal> checkAppends(const std::vector<const char*>& rows) override;
  void rowsAppended(uint32_t first, const std::vector<const char*>& rows) override;
  // The table could not take back a failed change: the tags are rebuilt at the next access.
  void outOfStep() override;

  // Record numbers in the tag's order (descending tags backwards).
  std::vector<uint32_t> recordsInOrder(std::string_view tag);
  // Keys and record numbers as stored (ascending byte order, whatever the tag's direction).
  std::vector<std::pair<std::string, uint32_t>> entries(std::string_view tag);
  // The key bytes a row gives in a tag (errc::read_only when it cannot be evaluated), or
  // nothing when the FOR condition leaves the row out.
  bool keyOf(std::string_view tag, const char* row, uint32_t recno, std::string& key);
  // The bytes to search a tag for `v`: a character value shorter than the key searches by
  // prefix unless `whole` pads it to the key length.
  std::string seekKey(std::string_view tag, const Value& v, bool whole = false);
  // Checks every tag against the table: order, each record once with its key, the FOR
  // condition, UNIQUE. Returns the problems found (empty when all is right).
  std::vector<std::string> verify();
  // Changes whenever a tag may have changed: a write through this handle, a tag made, dropped
  // or rebuilt, or another user's change found by the next access. Entries read ahead stay
  // current while it stays the same.
  uint64_t generation() const { return generations_; }
  // Whether rows read through the table now are sure to stay as they are on disk until the
  // number returned changes, so that a row read before can be used again: in exclusive use
  // always (every change made through the handle moves it), in shared use while a batch keeps
  // the index lock within its span (peers change rows only under that lock; letting it go or
  // taking it again moves the number). Nothing in shared use outside a held batch, nor once
  // the span is over: then the next access lets a waiting writer in.
  std::optional<uint64_t> steadyEpoch() const;
  // What the index found and mended, or could not protect, since it was opened: a rebuild
  // after a process died while changing it, a journal that could not be kept.
  const std::vector<std::string>& notices() const { return notices_; }

 private:
  friend class CdxCursor;
  struct Tag;
  using Scope = Hold;  // the index's own operations hold it the same way

  CdxIndex(const Table& table, Table* writable, Options options);
  void openFile(bool create);
  void lockIndex();
  void unlockIndex();
  void endBatch();
  void startHold();
  bool releaseHoldsHere();
  void enter();
  void leave(bool failed);
  void refresh();
  void loadDirectory();
  void dropCaches();
  void trimCache();
  bool trimClean(size_t target);
  void writeBack();
  void setupTag(Tag& t);
  void chooseDirectField(Tag& t);
  Tag& find(std::string_view name);
  Tag* lookup(std::string_view name);
  void ensureWritable(const char* what);
  void setTableFlag(bool on);
  void createFile();
  void removeFile();
  void rebuildFile();
  void removeTag(Tag& t);
  void gatherKeys(const std::vector<Tag*>& tags, std::vector<cdx::KeyList>& lists);
  bool evaluate(Tag& t, const char* row, uint32_t recno, std::string& key);
  bool fieldKey(const Tag& t, const char* row, std::string& key);
  std::optional<error> plan(uint32_t recno, const char* oldRow, const char* newRow);
  std::optional<Refusal> planAppends(const std::vector<const char*>& rows);
  void apply(uint32_t recno);
  // Runs `change` as one change of the cached trees and the page file: when it throws, they
  // are all put back as they were before it.
  void atomically(const std::function<void()>& change);
  void applyTo(Tag& t, uint32_t recno);
  void refill(Tag& t, const std::string& key, uint32_t except);
  std::string label(const Tag& t) const;
  // The journal: marking before a change, clearing once the table and every tag agree, and
  // the repair of what a dead writer (or a failed change of this handle) left.
  void markChange();
  void settle();
  void rowChangeChecked(bool append);
  bool rowChangeStarts();
  void repairIfNeeded();
  void repair(const std::vector<int>& abandoned, const std::string& why);
  void tagsFromCatalog(const std::vector<std::pair<std::string, std::string>>& catalog);

  const Table& table_;
  Table* writable_;
  Options options_;
  std::string path_;
  std::unique_ptr<File> file_;
  std::unique_ptr<cdx::PageFile> pf_;
  std::unique_ptr<cdx::Tree> dir_;
  std::vector<std::unique_ptr<Tag>> tags_;
  std::unique_ptr<CdxJournal> journal_;
  std::vector<std::string> notices_;
  bool journalChecked_ = false;  // exclusive use: the journal is looked at once, at open
  bool pending_ = false;   // a checked row change the table is about to write
  bool changing_ = false;  // this access changed the table or the index
  bool suspect_ = false;   // a change failed half-way: the tags are rebuilt at the next access
  bool repairedOnEntry_ = false;  // this access began with a rebuild
  uint64_t tagSet_ = 0;  // changes whenever tags_ does (a plan holds for one set of tags)
  uint64_t generations_ = 0;  // the last generation handed to a tag, unique across tags
  uint64_t epoch_ = 0;  // moves with every change of the rows and every taking or release of the lock
  int depth_ = 0;
  bool locked_ = false;
  int batches_ = 0;          // batches open on this handle
  bool batchHeld_ = false;   // the lock is kept between the accesses of a batch
  std::chrono::steady_clock::time_point batchSince_;
  std::pair<uint64_t, uint64_t> fileId_{0, 0};  // the index file's identity while held
  bool modified_ = false;
  bool loaded_ = false;
  // The change planned for one row, checked before it is applied.
  struct Plan {
    bool ready = false;
    uint32_t recno = 0;
    std::string row;
  } plan_;
  // The same for rows appended together: where the rows were (the table reports the rows it
  // has just had checked, unchanged unless it numbered autoincrement fields), and for each tag
  // (in tag order) the keys of the rows one after another and whether each row is in the tag.
  struct AppendPlan {
    bool ready = false;
    uint64_t tagSet = 0;
    std::vector<const char*> rows;
    std::vector<std::string> keys;
    std::vector<std::vector<bool>> in;
  } appendPlan_;
};

// A position in one tag, moving in the tag's order (descending tags backwards). It survives
// changes to the index by finding its entry again.
class CdxCursor {
 public:
  CdxCursor(CdxIndex& index, std::string_view tag);

  bool first();
  bool last();
  bool next();
  bool prev();
  // Positions at the first entry, in the tag's order, whose key begins with `key`; true when
  // there is one. Otherwise the cursor stands at the entry that would follow (eof() if none).
  bool seek(std::string_view key);
  bool seek(const Value& v, bool whole = false);
  // Moves on up to `max` entries (as next() when forward, else prev()) under one index lock,
  // adding each entry reached to `out`; returns how many were added. Fewer than `max`: the
  // cursor ran off the end (eof()).
  size_t advance(bool forward, size_t max, std::vector<std::pair<std::string, uint32_t>>& out);

  bool eof() const { return !valid_; }
  uint32_t recno() const { return valid_ ? recno_ : 0; }
  const std::string& key() const { return key_; }

 private:
  bool settle(bool ok);
  bool step(bool forward);
  bool edge(bool first);

  CdxIndex& index_;
  std::string tag_;
  bool valid_ = false;
  std::string key_;
  uint32_t recno_ = 0;
  uint32_t leaf_ = 0, slot_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace xbase
