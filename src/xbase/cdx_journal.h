// The journal beside a structural index: how a process that dies while changing a table and
// its index is found out by the next one to use them.
//
// Protection: before a change that moves keys (a row write or an append whose keys change a
// tag, a tag made, dropped or rebuilt) reaches the table or the index, the writer marks its
// slot in the journal; in shared use the mark is cleared, under the index lock, once the
// change is written back and the table and every tag agree again. A handle with the table
// exclusive keeps its index changes and the table's appended rows in memory, and pack and zap
// rewrite rows before the index hears of them: its mark stays from open until it is closed.
// Every writer holds an exclusive lock on its slot's lock byte for as long as it has the index
// open, and the kernel drops that lock when the process dies, however it dies. A marked slot
// whose lock can be taken therefore belongs to a writer that died between marking and
// clearing: the table and the index may be out of step (rows whose keys never reached the
// tags, stale keys, a half-written tree), and the index is rebuilt from the table, under the
// index lock, before anything reads or changes it. A rebuild copies the tag definitions into
// the journal first, so that a rebuild cut short (which leaves the index file's directory
// unreadable) is finished from them.
//
// Durability. Process crash (kill, abort, a fault): yes, completely; every mark and write is in
// the kernel's page cache, which the next process sees in order. Power loss or an operating
// system crash: not covered. Nothing here is synced (an fsync costs about 160 us here), and the
// kernel may put the journal's mark, the table's rows and the index's pages on disk in any
// order, so after a power cut the index may be out of step without its mark being on disk; a
// reindex repairs it. Changes older than the kernel's write-back delay (about 30 s) are on
// disk. The index file stays what every xBase program reads: the journal is a file of its own,
// which other programs ignore.
//
// The file: `<index name>.cdj`, bytes 0-15 a signature, then one mark byte per slot; the
// catalog of a rebuild from byte 4096; the slot locks are far beyond the end. It is removed by
// the last writer to close when no mark is left in it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace xbase {

class CdxJournal {
 public:
  static constexpr int kSlots = 128;

  // Opens the journal of the index at `indexPath`. A writer creates it when absent and takes a
  // slot; a reader (writable false) only opens an existing one (null when there is none).
  // Throws errc::io when a writer cannot keep one (a folder it cannot write to) and
  // errc::lock_failed when every slot is taken.
  static std::unique_ptr<CdxJournal> open(const std::string& indexPath, bool writable);
  // Closes; removes the file when no other writer has it open and no slot is marked.
  ~CdxJournal();
  CdxJournal(const CdxJournal&) = delete;
  CdxJournal& operator=(const CdxJournal&) = delete;

  static std::string pathFor(const std::string& indexPath);
  const std::string& path() const { return path_; }
  bool writable() const { return slot_ >= 0; }

  // This writer's mark: set before a change, cleared when the table and the index agree.
  void mark();
  void clear();
  bool marked() const { return marked_; }

  // True when a slot other than this writer's is marked (one read; a live writer's marks show
  // here too, between its marking and its clearing).
  bool othersMarked() const;
  // The marked slots whose writers are gone, their locks now held here so that no new writer
  // takes them; empty when every mark belongs to a live writer.
  std::vector<int> claimAbandoned();
  // Lets claimed slots go, clearing their marks when `repaired`.
  void letGo(const std::vector<int>& slots, bool repaired);

  // The tag definitions of a rebuild under way: names and 1024-byte tag header images.
  using Catalog = std::vector<std::pair<std::string, std::string>>;
  void saveCatalog(const Catalog& tags);
  bool loadCatalog(Catalog& out) const;
  void clearCatalog();

 private:
  CdxJournal() = default;
  void readMarks(uint8_t* out) const;
  void put(uint64_t off, const void* buf, size_t n);

  int fd_ = -1;
  int slot_ = -1;  // -1: a reader
  bool marked_ = false;
  std::string path_;
};

}  // namespace xbase
