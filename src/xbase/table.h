// FoxPro 2.x and Visual FoxPro tables (.dbf) with their memo files (.fpt).
//
// A Table is one open handle on a table file. Records are read from disk on every call (nothing
// is cached in shared use, so a read under a lock sees what is on disk); an exclusive handle
// buffers appended rows and writes them in blocks. Character data stays in the table's code-page
// bytes.
//
// Sharing: every handle holds a lock on byte 0x7FFFFFFF of the table file, shared for a shared
// open and exclusive for an exclusive one, so an exclusive open fails while any other handle has
// the table open and a shared open fails while one holds it exclusively. It also holds the BSD
// whole-file lock (flock) of the same kind, as other xBase engines on Linux do, so that those
// engines and this one exclude each other the same way. Record, header and file
// locks sit at the FoxPro offsets (the VFP scheme for VFP tables and tables with a structural
// index, the FoxPro 2.x scheme otherwise), are tried once and belong to the handle.
//
// Invariants: the header count is the number of whole records on disk once an append returns;
// a record is written before the count that includes it; nothing is written to a file whose
// header failed to parse.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decimal.h"
#include "error.h"
#include "field.h"
#include "file.h"
#include "memo.h"
#include "value.h"

namespace xbase {

class CdxIndex;

// Keeps structures derived from the rows (the structural index) in step with them. The table
// calls it after it has written a row: oldRow is null for an append. A listener that cannot
// follow a change throws, and the caller learns of it.
class RowListener {
 public:
  virtual ~RowListener() = default;
  virtual void rowWritten(uint32_t recno, const char* oldRow, const char* newRow) = 0;
  // Pack and zap renumber or drop every row.
  virtual void tableRebuilt() = 0;
  // Called before a row is written, so that a change the listener would refuse (a duplicate
  // candidate key) is refused before anything is written. oldRow is null for an append.
  virtual void checkWrite(uint32_t recno, const char* oldRow, const char* newRow) {
    (void)recno, (void)oldRow, (void)newRow;
  }
  // Rows appended together: checked together before any is written (each against the others
  // too), and reported together once they are on disk as first, first + 1, ...
  struct Refusal {
    size_t row;  // index into `rows`
    error why;
  };
  virtual std::optional<Refusal> checkAppends(const std::vector<const char*>& rows) = 0;
  virtual void rowsAppended(uint32_t first, const std::vector<const char*>& rows) = 0;
  // A row change (or rows appended) that failed could not be taken back from the table: what
  // is on disk may differ from what the listener holds.
  virtual void outOfStep() {}
};

struct CreateOptions {
  // 0x30 (Visual FoxPro; 0x31 or 0x32 are chosen when an autoincrement or V/Q/W field needs
  // them), 0x03 (FoxPro 2.x without memo) or 0xF5 (FoxPro 2.x with memo). 0 picks 0x30.
  uint8_t version = 0x30;
  uint8_t codepageMark = 0x03;  // Windows-1252
  uint32_t memoBlockSize = 64;
};

struct CopyOptions {
  std::vector<std::string> fields;  // empty: all fields
  std::function<bool(uint32_t recno)> rowFilter;  // empty: all rows (deleted ones included)
  bool skipDeleted = false;
  bool withoutMemos = false;
  bool oldLayout = false;  // FoxPro 2.x: 0x03, or 0xF5 with memos; no backlink area
};

class Table {
 public:
  struct Options {
    bool exclusive = false;
    bool readOnly = false;
  };

  // A record's bytes (delete flag first) and its number (0 for a row not yet appended).
  struct Record {
    std::string bytes;
    uint32_t recno = 0;
    bool deleted() const { return !bytes.empty() && bytes[0] == '*'; }
  };

  static std::unique_ptr<Table> open(const std::string& path, Options options);
  static std::unique_ptr<Table> open(const std::string& path) { return open(path, Options{}); }
  // Makes a new table (replacing any file of that name) and opens it exclusively.
  static std::unique_ptr<Table> create(const std::string& path, std::vector<FieldDef> fields,
                                       CreateOptions options = {});
  // True when another handle (any process) has the table open. Changes nothing.
  static bool openElsewhere(const std::string& path);
  // Copies the table with its memo and structural index files (names follow `dest`).
  static void copyFiles(const std::string& src, const std::string& dest);

  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // Writes pending appended rows, the header and the index's cached pages; throws when any
  // of it cannot be written.
  void flush();
  // Flushes and lets go of the files. When the flush fails it throws and the handle stays
  // open with what it holds, so close() can be tried again; the destructor only reports such
  // a failure on stderr, so callers that write close explicitly.
  void close();

  // Structure.
  const std::string& path() const { return file_.path(); }
  const std::string& memoPath() const { return memo_.path(); }
  uint8_t version() const { return version_; }
  bool isVfp() const { return version_ == 0x30 || version_ == 0x31 || version_ == 0x32; }
  uint8_t tableFlags() const { return flags_; }
  uint8_t codepageMark() const { return codepage_; }
  int codePage() const;  // 1252, 437, ...; 0 when unmarked
  uint16_t headerLength() const { return headerLength_; }
  uint16_t recordLength() const { return recordLength_; }
  Ymd lastUpdate() const { return lastUpdate_; }
  bool exclusive() const { return exclusive_; }
  bool readOnly() const { return !file_.writable(); }
  bool hasMemoFile() const { return memo_.isOpen(); }
  const std::vector<FieldDef>& fields() const { return fields_; }  // without _NullFlags
  int fieldCount() const { return int(fields_.size()); }
  const FieldDef& field(int i) const { return fields_.at(i); }
  int fieldIndex(std::string_view name) const;  // without regard to case; -1 when absent
  // Problems found while opening that do not stop use (a stale count, a missing index).
  const std::vector<std::string>& warnings() const { return warnings_; }

  // Moves with every change of the rows made through this handle (writes, appends, deletion
  // marks, pack, zap, rows taken back), so that rows read before can be known to be current in
  // exclusive use.
  uint64_t changes() const { return changes_; }

  // Record count as last read; refreshCount() re-reads it from the header.
  uint32_t recordCount() const { return count_; }
  uint32_t refreshCount();

  // Reading. `read` goes to disk; get() decodes one field (reading its memo when needed).
  Record blankRecord() const;
  Record read(uint32_t recno) const;
  void read(uint32_t recno, Record& out) const;
  Value get(const Record& r, int field) const { return get(r.bytes.data(), field); }
  Value get(const char* row, int field) const;
  Value get(uint32_t recno, int field) const { return get(read(recno), field); }
  bool isNull(const char* row, int field) const;
  // Straight from a row's bytes, for scans that want a few fields of many rows without
  // building Values. text(): a character field's stored bytes (C; V and Q their used length);
  // number(): N, F, I or Y, empty when blank or null; julian(): D or T, 0 when empty or null.
  // A field of another type throws errc::type_mismatch.
  std::string_view text(const char* row, int field) const;
  std::optional<Decimal> number(const char* row, int field) const;
  int32_t julian(const char* row, int field) const;

  // Encodes `v` into the record. Memo values are stored in the memo file at once. Throws
  // errc::value, leaving the record unchanged, when v does not fit the field.
  void set(Record& r, int field, const Value& v);
  void setDeleted(Record& r, bool deleted) const { r.bytes[0] = deleted ? '*' : ' '; }
  // As set(), but memo fields are only checked, not stored: for validating a value before it
  // is committed and for building the image of a buffered row.
  void setInMemory(std::string& row, int field, const Value& v);
  // Throws what set() would throw for this value, changing nothing.
  void check(int field, const Value& v) const;
  // Copies a field's stored bytes, and its null and length bits, from another row of this
  // table (memo fields: the pointer).
  void copyField(const char* from, Record& to, int field) const;
  // As set(), from the value's encoded form rather than a Value, for building many rows:
  // setText() C, V and Q fields (cut to the width, as set() does); setNumber() N, F, I and Y;
  // setDate() D and T (a Julian day, 0 for empty). Each clears the field's null bit.
  void setText(Record& r, int field, std::string_view s);
  void setNumber(Record& r, int field, const Decimal& d);
  void setDate(Record& r, int field, int32_t julian);

  // Writing. write() puts the record at r.recno; append() adds it at the end (r.recno is set).
  // appendRows() adds several in one step: one header lock and one write in shared use, the
  // listener asked and told about all of them at once. Nothing is written when the listener
  // refuses a row, and rows it cannot take once they are written are taken back (the count
  // and the file end as before, r.recno 0) before the failure is thrown. Returns the first
  // new record number.
  void write(const Record& r);
  uint32_t append(Record& r);
  // `checked`: the listener has checked these rows under the index hold the caller still holds.
  uint32_t appendRows(std::span<Record> rows, bool checked = false);
  uint32_t appendBlank();
  // Takes back the rows appended after the first `count`: the header count first, then the file
  // is cut after them (rows an exclusive handle has not written yet are dropped). Only for the
  // undo of a failed commit by the handle that appended them, holding the header lock since
  // before the append (or the table exclusively); the index is the caller's to put right.
  void dropRowsAfter(uint32_t count);
  void replace(uint32_t recno, int field, const Value& v);
  void markDeleted(uint32_t recno, bool deleted);

  // Locks: one attempt each, true when granted. A file lock covers every record lock.
  bool lockRecord(uint32_t recno);
  void unlockRecord(uint32_t recno);
  bool recordLocked(uint32_t recno) const;  // by this handle
  bool lockHeader();
  void unlockHeader();
  bool headerLocked() const { return headerLocked_; }
  bool lockFile();
  bool fileLocked() const { return fileLocked_; }
  void unlockAll();  // releases the file lock, the header lock and every record lock
  const std::set<uint32_t>& lockedRecords() const { return recordLocks_; }

  // The structural index (.cdx). A handle opens it with the table when the file exists, so that
  // every write made through the handle keeps every tag right; index() opens it (empty when
  // there is no file yet) on first use otherwise. Read-only handles get it for reading.
  CdxIndex& index();
  bool indexOpen() const { return index_ != nullptr; }
  // Byte 28 bit 0x01, kept in step with the .cdx by the index.
  void setIndexFlag(bool on);

  // At most one listener; the table does not own it.
  void setRowListener(RowListener* l) { listener_ = l; }
  RowListener* rowListener() const { return listener_; }

  // Bulk operations. pack, zap and appendFrom need an exclusive handle for pack and zap.
  uint32_t deletedCount() const;
  void pack();
  void zap();
  void copyTo(const std::string& dest, const CopyOptions& options = {}) const;
  // Appends every row of `src` (optionally filtered), matching fields by name and converting
  // types and widths; returns the number of rows appended.
  uint32_t appendFrom(const Table& src, const std::function<bool(uint32_t)>& filter = {});

  // Reads rows [first, last] in large blocks and calls fn(recno, row) for each; fn returns
  // false to stop. The fastest way through a table.
  void scan(uint32_t first, uint32_t last,
            const std::function<bool(uint32_t, const char*)>& fn) const;

 private:
  Table() = default;
  void parseHeader();
  bool hasMemoField() const;
  void assignNullBits();
  void writeHeaderCount();
  void ensureWritable() const;
  void checkRecno(uint32_t recno) const;
  bool vfpLocks() const { return isVfp() || (flags_ & 0x01); }
  uint64_t recordLockOffset(uint32_t recno) const;
  // The lock bytes of records first..last as one range: start and length.
  std::pair<uint64_t, uint64_t> recordLockRange(uint32_t first, uint32_t last) const;
  uint64_t headerLockOffset() const;
  bool lockHeaderWaiting();
  void flushAppends();
  // Puts a row's bytes at its place (the append buffer or the file).
  void putRow(uint32_t recno, const char* row);
  void takeBackAppends(std::span<Record> rows, uint32_t first, const std::vector<uint32_t>& autoBefore);
  uint64_t recordOffset(uint32_t recno) const {
    return headerLength_ + uint64_t(recno - 1) * recordLength_;
  }
  Record makeBlank() const;
  const std::string& blank() const;
  void setNullBit(char* row, int bit, bool on) const;
  bool nullBit(const char* row, int bit) const;
  Value decode(const char* row, const FieldDef& f) const;
  void encode(char* row, const FieldDef& f, const Value& v, uint32_t oldMemo, bool storeMemo);
  void encodeNumber(char* p, const FieldDef& f, const Decimal& d) const;
  const FieldDef& typed(int field, const char* types) const;  // throws unless f.type is one of them
  void setField(std::string& row, int field, const Value& v, bool storeMemo);

  File file_;
  MemoFile memo_;
  bool exclusive_ = false;
  uint8_t version_ = 0x30;
  uint8_t flags_ = 0;
  uint8_t codepage_ = 0;
  Ymd lastUpdate_;
  uint16_t headerLength_ = 0;
  uint16_t recordLength_ = 0;
  uint32_t count_ = 0;
  std::vector<FieldDef> fields_;
  int nullFlagsOffset_ = -1;
  int nullFlagsLength_ = 0;
  std::vector<std::string> warnings_;
  bool modified_ = false;
  uint64_t changes_ = 0;

  std::set<uint32_t> recordLocks_;
  bool headerLocked_ = false;
  bool countFresh_ = false;  // count_ read or written under the header lock still held
  bool fileLocked_ = false;

  RowListener* listener_ = nullptr;
  std::unique_ptr<CdxIndex> index_;
  std::string indexError_;  // why the existing .cdx could not be opened
  mutable std::string blank_;    // the blank record, once worked out
  mutable Record checkScratch_;  // check() encodes into it
  std::string pendingAppends_;  // exclusive handles: rows not yet written
  uint32_t pendingFirst_ = 0;
};

}  // namespace xbase
