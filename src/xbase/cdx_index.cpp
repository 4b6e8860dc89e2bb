// Opening the structural index, its tag directory, the index lock and the cache, and the
// operations that add, remove and rebuild tags.
#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "cdx_build.h"
#include "cdx_index_impl.h"
#include "error.h"

namespace xbase {

using namespace cdx;

namespace {

std::atomic<size_t> cacheLimitBytes{size_t(64) << 20};
constexpr auto kLockWait = std::chrono::seconds(10);
constexpr int kMaxPauseUs = 2000;  // the longest pause between two tries for the index lock
constexpr uint64_t kWaitOffset = kLockOffset - 1;  // held (shared) by writers waiting for it

// The handles of this process whose batch holds its index lock between accesses, and the
// thread using each: another handle of the same file on that thread would otherwise wait for
// a lock only its own thread can let go.
struct BatchHolder {
  CdxIndex* index;
  std::pair<uint64_t, uint64_t> file;
  std::thread::id thread;
};
std::mutex holdersMutex;
std::vector<BatchHolder> holders;

// The field an expression names when it is nothing but a field name (a long name also finds
// the field that keeps its first ten characters); -1 otherwise.
int bareField(const Table& t, std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return -1;
  for (char c : text)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return -1;
  int i = t.fieldIndex(text);
  if (i < 0 && text.size() > 10) i = t.fieldIndex(text.substr(0, 10));
  return i;
}

bool mentionsRecno(const std::string& text) {
  return upperAscii(text).find("RECNO") != std::string::npos;
}

std::string paddedName(const std::string& name) {
  std::string s = name;
  s.resize(kDirectoryKeyLength, ' ');
  return s;
}

std::string hex2(unsigned v) {
  const char* d = "0123456789ABCDEF";
  return std::string("0x") + d[(v >> 4) & 15] + d[v & 15];
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening

CdxIndex::CdxIndex(const Table& table, Table* writable, Options options)
    : table_(table), writable_(writable), options_(std::move(options)) {
  if (!options_.compiler) options_.compiler = compileKeyExpression;
}

std::unique_ptr<CdxIndex> CdxIndex::open(Table& table, Options options) {
  std::unique_ptr<CdxIndex> ix(new CdxIndex(table, &table, std::move(options)));
  ix->openFile(false);
  table.setRowListener(ix.get());
  return ix;
}

std::unique_ptr<CdxIndex> CdxIndex::inspect(const Table& table, Options options) {
  std::unique_ptr<CdxIndex> ix(new CdxIndex(table, nullptr, std::move(options)));
  ix->openFile(false);
  return ix;
}

CdxIndex::~CdxIndex() {
  // Table::close() and flush() are where a failed write-back is reported; this only catches
  // what a caller left unflushed, and cannot throw.
  if (batchHeld_ && file_) unlockIndex();
  try {
    flush();
    if (file_ && table_.exclusive()) {
      // The table's buffered rows go too: the mark stays until both files agree.
      if (writable_) writable_->flush();
      settle();
    } else if (file_) {
      settle();  // a mark whose clearing failed, with nothing left out of step
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: index changes were lost on closing: %s\n", path_.c_str(), e.what());
  }
  if (writable_ && writable_->rowListener() == this) writable_->setRowListener(nullptr);
}

void CdxIndex::openFile(bool create) {
  std::string found = findCompanion(table_.path(), ".cdx");
  if (!create && !(table_.tableFlags() & 0x01)) return;  // none, or detached
  if (found.empty() && !create) return;
  if (create) {
    if (found.empty()) {
      // Named after the table, in the case of its extension.
      const std::string& tp = table_.path();
      size_t dot = tp.rfind('.'), slash = tp.rfind('/');
      bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
      bool upper = hasExt && dot + 1 < tp.size() && tp[dot + 1] >= 'A' && tp[dot + 1] <= 'Z';
      found = (hasExt ? tp.substr(0, dot) : tp) + (upper ? ".CDX" : ".cdx");
    }
    file_ = std::make_unique<File>(found, File::Mode::Create);
  } else if (writable_ && !table_.readOnly()) {
    try {
      file_ = std::make_unique<File>(found, File::Mode::ReadWrite);
    } catch (const error& e) {
      if (e.code() == errc::not_found) throw;
      file_ = std::make_unique<File>(found, File::Mode::Read);
    }
  } else {
    file_ = std::make_unique<File>(found, File::Mode::Read);
  }
  path_ = found;
  pf_ = std::make_unique<PageFile>(*file_);
  loaded_ = false;
  journalChecked_ = false;
  if (writable_ && file_->writable()) {
    try {
      journal_ = CdxJournal::open(found, true);
    } catch (const error& e) {
      notices_.push_back(found + ": a program stopping part-way through a change could leave this"
                                 " index out of step unnoticed (" + e.what() + ")");
    }
  } else {
    journal_ = CdxJournal::open(found, false);
  }
  if (!create) {
    Scope s(*this);  // reads the directory now, so that a damaged one is reported at open
  }
  journalChecked_ = true;
  // An exclusive handle keeps its changes (and the table its appended rows) in memory, and
  // pack and zap rewrite the rows: its mark stays from now until it is closed.
  if (journal_ && table_.exclusive()) journal_->mark();
}

// ---------------------------------------------------------------------------------------------
// The lock and the cache

void CdxIndex::lockIndex() {
  ++epoch_;
  if (file_->lock(kLockOffset, 1, true) || (releaseHoldsHere() && file_->lock(kLockOffset, 1, true))) {
    locked_ = true;
    return;
  }
  // While it waits, a writer says so on the byte below the lock, so that a batch holding the
  // lock lets it in at the end of its span.
  const bool flagged = file_->lock(kWaitOffset, 1, false);
  auto until = std::chrono::steady_clock::now() + kLockWait;
  int pause = 50;
  while (!file_->lock(kLockOffset, 1, true)) {
    if (std::chrono::steady_clock::now() > until) {
      if (flagged) file_->unlock(kWaitOffset, 1);
      throw error(errc::lock_failed, path_ + ": the index is locked by another user");
    }
    std::this_thread::sleep_for(std::chrono::microseconds(pause));
    pause = std::min(pause * 2, kMaxPauseUs);
  }
  if (flagged) file_->unlock(kWaitOffset, 1);
  locked_ = true;
}

void CdxIndex::unlockIndex() {
  if (locked_) file_->unlock(kLockOffset, 1);
  locked_ = false;
  ++epoch_;
  if (batchHeld_) {
    std::lock_guard<std::mutex> g(holdersMutex);
    holders.erase(std::remove_if(holders.begin(), holders.end(),
                                 [&](const BatchHolder& h) { return h.index == this; }),
                  holders.end());
  }
  batchHeld_ = false;
}

void CdxIndex::startHold() {
  fileId_ = file_->identity();
  {
    std::lock_guard<std::mutex> g(holdersMutex);
    holders.push_back({this, fileId_, std::this_thread::get_id()});
  }
  batchHeld_ = true;
  batchSince_ = std::chrono::steady_clock::now();
}

// Lets go the lock of this file that batches of other handles on this thread hold between
// their accesses; true when there was one.
bool CdxIndex::releaseHoldsHere() {
  const auto id = file_->identity();
  const auto self = std::this_thread::get_id();
  std::vector<CdxIndex*> idle;
  {
    std::lock_guard<std::mutex> g(holdersMutex);
    for (const BatchHolder& h : holders)
      if (h.index != this && h.file == id && h.thread == self && h.index->depth_ == 0) idle.push_back(h.index);
  }
  for (CdxIndex* h : idle) h->unlockIndex();
  return !idle.empty();
}

// At the end of a batch's span: the lock goes, and when a writer is waiting for it, the batch
// waits (longer than the writer's pause between tries) until the writer has had its turn.
void CdxIndex::endBatch() {
  if (--batches_ > 0 || depth_ > 0 || !batchHeld_) return;
  try {
    unlockIndex();
  } catch (...) {
  }
}

void CdxIndex::enter() {
  if (depth_++ > 0 || !file_) return;
  repairedOnEntry_ = false;
  if (batchHeld_ && !table_.exclusive()) return;  // the batch holds the lock: nothing changed
  try {
    if (!table_.exclusive()) {
      lockIndex();
      repairIfNeeded();
      refresh();
    } else if (!loaded_ || suspect_ || !journalChecked_) {
      if (suspect_ || (journal_ && journal_->othersMarked())) {
        lockIndex();  // a repair holds the index lock, as in shared use
        repairIfNeeded();
        file_->unlock(kLockOffset, 1);
        locked_ = false;
        ++epoch_;
      }
      journalChecked_ = true;
      refresh();
    }
  } catch (...) {
    if (locked_) file_->unlock(kLockOffset, 1);
    locked_ = false;
    ++epoch_;
    depth_ = 0;
    throw;
  }
}

void CdxIndex::leave(bool failed) {
  if (--depth_ > 0 || !file_) return;
  auto unlock = [&]() { unlockIndex(); };
  if (failed) {
    // A change that reached the table or the index and then failed leaves them out of step.
    suspect_ = suspect_ || changing_;
    changing_ = false;
    if (!table_.exclusive()) {
      // A failed change took itself back; the changes that completed before it under this
      // hold belong to rows already on disk and are written. Then the next access reads the
      // file afresh. The failure being thrown is what the caller hears of; a write-back that
      // fails as well cannot be thrown beside it, so it is said on stderr.
      try {
        writeBack();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: index changes were not written: %s\n", path_.c_str(), e.what());
      }
      dropCaches();
      pf_->discard();
      loaded_ = false;
      modified_ = false;
    }
    unlock();
    return;
  }
  try {
    if (modified_ && !table_.exclusive()) {
      writeBack();
    }
    trimCache();
    if (!table_.exclusive()) settle();
  } catch (...) {
    suspect_ = suspect_ || changing_;
    changing_ = false;
    unlock();
    throw;
  }
  changing_ = false;
  if (batches_ > 0 && locked_ && !table_.exclusive()) {
    auto now = std::chrono::steady_clock::now();
    if (!batchHeld_) {
      startHold();
      return;
    }
    if (now - batchSince_ < batchSpan) return;
    unlock();
    if (file_->lockedElsewhere(kWaitOffset, 1, true)) {
      // A writer is waiting: give it the lock before this batch takes it again.
      auto until = now + kLockWait;
      std::this_thread::sleep_for(std::chrono::microseconds(kMaxPauseUs + 500));
      while (!file_->lockedElsewhere(kLockOffset, 1, true) &&
             file_->lockedElsewhere(kWaitOffset, 1, true) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return;
  }
  unlock();
}

std::optional<uint64_t> CdxIndex::steadyEpoch() const {
  if (table_.exclusive()) return epoch_ + generations_;
  if (batchHeld_ && locked_ && depth_ == 0 && std::chrono::steady_clock::now() - batchSince_ < batchSpan)
    return epoch_ + generations_;
  return std::nullopt;
}

void CdxIndex::refresh() {
  uint8_t h[12];
  if (file_->readAt(0, h, 12) != 12)
    throw error(errc::corrupt, path_ + ": the index file is cut short (no header)");
  uint32_t freeHead = le32(h + 4), counter = be32(h + 8);
  if (loaded_ && freeHead == pf_->freeHead() && counter == pf_->counter()) return;
  dropCaches();
  pf_->discard();
  pf_->setHeaderState(freeHead, counter);
  pf_->setEnd(file_->size());
  loaded_ = false;
  loadDirectory();
  loaded_ = true;
}

void CdxIndex::setCacheLimit(size_t bytes) { cacheLimitBytes = std::max<size_t>(bytes, 64 << 10); }
size_t CdxIndex::cacheLimit() { return cacheLimitBytes; }

size_t CdxIndex::cachedBytes() const {
  size_t bytes = dir_ ? dir_->cachedBytes() : 0;
  for (const auto& t : tags_)
    if (t->tree) bytes += t->tree->cachedBytes();
  return bytes;
}

void CdxIndex::trimCache() {
  const size_t limit = cacheLimit();
  if (cachedBytes() <= limit) return;
  const size_t target = limit - limit / 4;
  if (trimClean(target) || !table_.exclusive()) return;
  writeBack();  // what is left is changed pages: written, they can go too
  trimClean(target);
}

// Forgets the least recently used clean pages of every tree until `target` bytes are left;
// false when the clean pages are not enough. The tag directory is kept.
bool CdxIndex::trimClean(size_t target) {
  std::vector<std::pair<uint64_t, uint32_t>> nodes;
  std::vector<size_t> owner;  // the tag of each node
  for (size_t i = 0; i < tags_.size(); ++i) {
    if (!tags_[i]->tree) continue;
    tags_[i]->tree->cleanNodes(nodes);
    owner.resize(nodes.size(), i);
  }
  size_t bytes = cachedBytes();
  if (nodes.empty()) return bytes <= target;
  std::vector<size_t> order(nodes.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return nodes[a].first < nodes[b].first; });
  // Pages are about a kilobyte decoded; forget them oldest first, a share at a time.
  std::vector<std::vector<uint32_t>> gone(tags_.size());
  const size_t each = std::max<size_t>(1, bytes / nodes.size());
  size_t freed = 0;
  for (size_t k = 0; k < order.size() && bytes - std::min(bytes, freed) > target; ++k) {
    gone[owner[order[k]]].push_back(nodes[order[k]].second);
    freed += each;
  }
  for (size_t i = 0; i < tags_.size(); ++i)
    if (!gone[i].empty()) tags_[i]->tree->evict(gone[i]);
  return cachedBytes() <= target;
}

void CdxIndex::dropCaches() {
  if (dir_) dir_->drop();
  for (auto& t : tags_) {
    if (t->tree) t->tree->drop();
    t->generation = ++generations_;
  }
}

void CdxIndex::writeBack() {
  if (!modified_) return;
  markChange();  // set already unless a change came unchecked
  pf_->bumpCounter();
  if (dir_) dir_->flush();
  for (auto& t : tags_) {
    if (t->tree) t->tree->flush();
    if (t->clearStatistics) {
      // VFP's key counts no longer hold; zeros are what most writers leave there.
      const uint8_t zeros[20] = {};
      file_->writeAt(t->header + 16, zeros, sizeof zeros);
      t->clearStatistics = t->hdr.statistics = false;
    }
  }
  pf_->flush();
  modified_ = false;
}

void CdxIndex::trimWithinHold() {
  if (!file_ || cachedBytes() <= cacheLimit()) return;
  const size_t limit = cacheLimit(), target = limit - limit / 4;
  if (trimClean(target)) return;
  writeBack();
  trimClean(target);
}

void CdxIndex::flush() {
  if (!file_ || !modified_) return;
  Scope s(*this);
  writeBack();
}

void CdxIndex::loadDirectory() {
  uint8_t b[kTagHeaderSize];
  if (file_->readAt(0, b, sizeof b) != sizeof b)
    throw error(errc::corrupt, path_ + ": the index file is cut short (no tag directory)");
  TagHeader fh;
  std::string why = parseTagHeader(b, fh);
  if (why.empty() && fh.keyLength != kDirectoryKeyLength) why = "its tag directory has keys of " +
                                                                std::to_string(fh.keyLength) + " bytes";
  if (!why.empty()) throw error(errc::corrupt, path_ + ": the index header is damaged (" + why + ")");
  dir_ = std::make_unique<Tree>(*pf_, 0, fh.root, kDirectoryKeyLength, ' ', path_ + ": tag directory");
  std::vector<std::pair<uint32_t, std::string>> found;
  dir_->walk([&](const char* key, uint32_t rec) {
    std::string name(key, kDirectoryKeyLength);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
    found.emplace_back(rec, name);
  });
  std::sort(found.begin(), found.end());  // creation order is header order
  std::vector<std::unique_ptr<Tag>> next;
  for (auto& [off, name] : found) {
    if (off % kPage || off < kPage || uint64_t(off) + kTagHeaderSize > pf_->end())
      throw error(errc::corrupt, path_ + ": the header of tag " + name + " lies outside the file");
    uint8_t hb[kTagHeaderSize];
    file_->readExact(off, hb, sizeof hb, "tag header");
    TagHeader h;
    std::string bad = parseTagHeader(hb, h);
    std::unique_ptr<Tag> t;
    for (auto& old : tags_) {
      if (old && old->info.name == name && old->header == off && old->hdr.keyLength == h.keyLength &&
          old->hdr.options == h.options && old->hdr.collation == h.collation &&
          old->hdr.order == h.order && old->hdr.keyExpr == h.keyExpr &&
          old->hdr.forExpr == h.forExpr && old->tree) {
        t = std::move(old);
        t->hdr = h;
        t->tree = std::make_unique<Tree>(*pf_, off, h.root, t->fmt.length, t->fmt.pad(), label(*t));
        t->generation = ++generations_;
        break;
      }
    }
    if (!t) {
      t = std::make_unique<Tag>();
      t->info.name = name;
      t->header = off;
      t->hdr = h;
      if (!bad.empty()) t->info.readOnlyReason = "its header is damaged (" + bad + ")";
      setupTag(*t);
    }
    next.push_back(std::move(t));
  }
  tags_ = std::move(next);
  ++tagSet_;
}

std::string CdxIndex::label(const Tag& t) const { return table_.path() + ": tag " + t.info.name; }

void CdxIndex::setupTag(Tag& t) {
  t.generation = ++generations_;
  const TagHeader& h = t.hdr;
  TagInfo& i = t.info;
  i.keyExpr = h.keyExpr;
  i.forExpr = h.forExpr;
  i.keyLength = h.keyLength;
  i.descending = h.order == 1;
  i.unique = h.options & kUnique;
  i.candidate = h.options & kCandidate;
  i.nullByte = h.options & kNullByte;
  t.usesRecno = mentionsRecno(h.keyExpr) || mentionsRecno(h.forExpr);
  auto readOnly = [&](const std::string& why) {
    if (i.readOnlyReason.empty()) i.readOnlyReason = why;
  };
  if (h.keyLength == 0 || h.keyLength > kMaxKeyLength + 1) {
    readOnly("its key length " + std::to_string(h.keyLength) + " is impossible");
    t.tree.reset();
    return;
  }
  uint8_t unknown = h.options & uint8_t(~(kUnique | kNullByte | kCandidate | kHasFor | kCompact | kCompound));
  if (unknown) readOnly("it has options the engine does not know (" + hex2(h.options) + ")");
  if ((h.options & (kCompact | kCompound)) != (kCompact | kCompound))
    readOnly("it is not a compact compound tag (options " + hex2(h.options) + ")");
  if (!h.collation.empty()) readOnly("it uses the collation " + h.collation + ", not MACHINE");
  if (h.order > 1) readOnly("its order " + std::to_string(h.order) + " is unknown");

  t.key.reset();
  t.cond.reset();
  try {
    t.key = options_.compiler(h.keyExpr, table_);
  } catch (const error& e) {
    readOnly(std::string("its key expression cannot be evaluated (") + e.what() + ")");
  }
  bool formatted = false;
  if (t.key) {
    try {
      t.fmt = keyFormatFor(t.key->type(), t.key->width(), i.nullByte);
      if (t.fmt.type == 'C') {
        t.fmt.length = h.keyLength;
      } else if (t.fmt.type == 'I' && h.keyLength == 8 + (i.nullByte ? 1 : 0)) {
        t.fmt.type = 'N';  // integers stored as doubles by some writers
        t.fmt.length = h.keyLength;
      }
      formatted = t.fmt.length == h.keyLength;
      if (!formatted)
        readOnly("its key length " + std::to_string(h.keyLength) + " does not match its expression");
    } catch (const error& e) {
      readOnly(std::string("its key cannot be indexed (") + e.what() + ")");
    }
  }
  if (!formatted) {
    // Guess the key type, which decides the pad byte of the leaves: a bare field gives its
    // own type, anything else is read as text.
    int f = bareField(table_, h.keyExpr);
    t.fmt = keyFormatFor(Value::Type::Character, 1, i.nullByte);
    if (f >= 0) {
      KeyFormat g = keyFormatFor(valueTypeOfField(table_.field(f).type), table_.field(f).length,
                                 i.nullByte);
      if (g.type == 'C' || g.length == h.keyLength) t.fmt = g;
    }
    t.fmt.length = h.keyLength;
  }
  if (!h.forExpr.empty()) {
    try {
      t.cond = options_.compiler(h.forExpr, table_);
      if (t.cond->type() != Value::Type::Logical) {
        t.cond.reset();
        readOnly("its FOR expression is not logical");
      }
    } catch (const error& e) {
      readOnly(std::string("its FOR expression cannot be evaluated (") + e.what() + ")");
    }
  }
  if (!i.readOnlyReason.empty() && !formatted) t.key.reset();
  i.keyType = t.fmt.valueType;
  t.field = -1;
  if (t.key && formatted) chooseDirectField(t);
  t.tree = std::make_unique<Tree>(*pf_, t.header, h.root, h.keyLength, t.fmt.pad(), label(t));
}

// A tag on nothing but a field reads its keys off the row, which gives the same bytes as the
// expression does.
void CdxIndex::chooseDirectField(Tag& t) {
  t.field = -1;
  int f = bareField(table_, t.hdr.keyExpr);
  if (f < 0) return;
  const FieldDef& fd = table_.field(f);
  bool direct = (fd.type == 'C' && t.fmt.type == 'C' && fd.length == t.fmt.baseLength()) ||
                ((fd.type == 'N' || fd.type == 'F') && t.fmt.valueType == 'N') ||
                (fd.type == 'I' && t.fmt.type == 'I') || (fd.type == 'D' && t.fmt.valueType == 'D') ||
                (fd.type == 'L' && t.fmt.type == 'L');
  if (direct) t.field = f;
}

// ---------------------------------------------------------------------------------------------
// Tags

CdxIndex::Tag* CdxIndex::lookup(std::string_view name) {
  // Tag names are stored upper case; the name asked for may be in any case (no copy made:
  // every seek and step of an order looks its tag up by name).
  auto same = [&](const std::string& stored) {
    if (stored.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
      char c = name[i];
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
      if (stored[i] != c) return false;
    }
    return true;
  };
  for (auto& t : tags_)
    if (same(t->info.name)) return t.get();
  return nullptr;
}

CdxIndex::Tag& CdxIndex::find(std::string_view name) {
  Tag* t = lookup(name);
  if (!t)
    throw error(errc::not_found, table_.path() + ": no index tag " + upperAscii(name) +
                                     (file_ ? "" : " (the table has no structural index)"));
  if (!t->tree) throw error(errc::corrupt, label(*t) + " cannot be read: " + t->info.readOnlyReason);
  return *t;
}

std::vector<TagInfo> CdxIndex::tags() {
  Scope s(*this);
  std::vector<TagInfo> out;
  for (auto& t : tags_) out.push_back(t->info);
  return out;
}

TagInfo CdxIndex::tag(std::string_view name) {
  Scope s(*this);
  Tag* t = lookup(name);
  if (!t) throw error(errc::not_found, table_.path() + ": no index tag " + upperAscii(name));
  return t->info;
}

bool CdxIndex::hasTag(std::string_view name) {
  Scope s(*this);
  return lookup(name) != nullptr;
}

void CdxIndex::ensureWritable(const char* what) {
  if (!writable_ || table_.readOnly())
    throw error(errc::read_only, table_.path() + " is open for reading only: cannot " + what);
  if (file_ && !file_->writable())
    throw error(errc::read_only, path_ + " is open for reading only: cannot " + what);
}

void CdxIndex::setTableFlag(bool on) {
  if (writable_) {
    writable_->setIndexFlag(on);
    return;
  }
  File f(table_.path(), File::Mode::ReadWrite);
  uint8_t b = 0;
  f.readExact(28, &b, 1, "table header");
  uint8_t nb = on ? uint8_t(b | 0x01) : uint8_t(b & ~0x01);
  if (nb != b) f.writeAt(28, &nb, 1);
}

void CdxIndex::createFile() {
  openFile(true);
  uint8_t b[kTagHeaderSize + kPage];
  TagHeader fh;
  fh.root = kTagHeaderSize;
  fh.keyLength = kDirectoryKeyLength;
  fh.options = kDirectory | kCompact | kCompound;
  writeTagHeader(fh, b);
  Node root;
  root.attr = kRoot | kLeaf;
  encodeNode(root, kDirectoryKeyLength, ' ', b + kTagHeaderSize);
  file_->writeAt(0, b, sizeof b);
  refresh();
  setTableFlag(true);
}

void CdxIndex::removeFile() {
  if (journal_) journal_->clear();
  journal_.reset();
  pending_ = changing_ = suspect_ = false;
  dir_.reset();
  tags_.clear();
  ++tagSet_;
  pf_.reset();
  file_.reset();
  if (::unlink(path_.c_str()) != 0)
    throw error(errc::io, path_ + ": cannot remove the index file");
  path_.clear();
  loaded_ = false;
  modified_ = false;
  setTableFlag(false);
}

namespace {

std::string checkTagName(const std::string& table, const std::string& name) {
  bool ok = !name.empty() && name.size() <= 10 &&
            !(name[0] >= '0' && name[0] <= '9');
  for (char c : name)
    ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
  if (!ok)
    throw error(errc::invalid, table + ": '" + name +
                                   "' is not a tag name (1 to 10 letters, digits or underscores)");
  return upperAscii(name);
}

// Sorts the keys; keeps the first record of each key for UNIQUE, refuses a repeat for CANDIDATE.
void sortForTag(KeyList& list, const TagInfo& info, const std::string& label) {
  sortKeys(list);
  if (!info.unique && !info.candidate) return;
  const uint16_t kl = list.kl;
  size_t w = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (w && std::memcmp(list.key(w - 1), list.key(i), kl) == 0) {
      if (info.candidate)
        throw error(errc::value, label + ": Uniqueness of index violated (record " +
                                     std::to_string(list.recs[i]) + ")");
      continue;
    }
    if (w != i) {
      std::memmove(list.keys.data() + w * kl, list.key(i), kl);
      list.recs[w] = list.recs[i];
    }
    ++w;
  }
  list.keys.resize(w * kl);
  list.recs.resize(w);
}

}  // namespace

void CdxIndex::gatherKeys(const std::vector<Tag*>& tags, std::vector<KeyList>& lists) {
  std::string key;
  table_.scan(1, table_.recordCount(), [&](uint32_t recno, const char* row) {
    for (size_t i = 0; i < tags.size(); ++i)
      if (evaluate(*tags[i], row, recno, key)) lists[i].add(key.data(), recno);
    return true;
  });
}

void CdxIndex::createTag(const TagSpec& def) {
  ensureWritable("create an index tag");
  auto t = std::make_unique<Tag>();
  t->info.name = checkTagName(table_.path(), def.name);
  const std::string lbl = label(*t);
  if (def.unique && def.candidate)
    throw error(errc::invalid, lbl + ": a tag is UNIQUE or CANDIDATE, not both");
  if (def.key.size() + def.forExpr.size() + 2 > 512)
    throw error(errc::invalid, lbl + ": the key and FOR expressions are too long");
  auto compile = [&](const std::string& text) {
    try {
      return options_.compiler(text, table_);
    } catch (const error& e) {
      throw error(e.code(), lbl + ": " + e.what());
    }
  };
  t->key = compile(def.key);
  if (!def.forExpr.empty()) {
    t->cond = compile(def.forExpr);
    if (t->cond->type() != Value::Type::Logical)
      throw error(errc::type_mismatch, lbl + ": the FOR expression is not logical");
  }
  if (t->key->type() == Value::Type::Character && t->key->width() > kMaxKeyLength)
    throw error(errc::invalid, lbl + ": the key is " + std::to_string(t->key->width()) +
                                   " bytes long; at most " + std::to_string(kMaxKeyLength) + " are allowed");
  try {
    t->fmt = keyFormatFor(t->key->type(), t->key->width(), t->key->nullable() && !def.candidate);
  } catch (const error& e) {
    throw error(e.code(), lbl + ": " + e.what());
  }
  t->info.unique = def.unique;
  t->info.candidate = def.candidate;
  t->hdr.keyExpr = def.key;
  chooseDirectField(*t);
  if (!file_ && !table_.exclusive())
    throw error(errc::invalid, table_.path() +
                                   ": creating the structural index needs the table open exclusively");

  Scope s(*this);
  if (writable_ && !table_.exclusive()) writable_->refreshCount();
  std::vector<Tag*> one{t.get()};
  std::vector<KeyList> lists(1);
  lists[0].kl = t->fmt.length;
  gatherKeys(one, lists);
  sortForTag(lists[0], t->info, lbl);

  if (!file_) createFile();
  markChange();
  if (Tag* old = lookup(t->info.name)) removeTag(*old);

  const uint32_t headerOff = uint32_t(pf_->end());
  TreeImage img = layoutTree(lists[0], t->fmt.pad(), headerOff + kTagHeaderSize);
  pf_->allocateAtEnd(uint32_t(2 + img.bytes.size() / kPage));
  TagHeader& h = t->hdr;
  h.root = img.root;
  h.keyLength = t->fmt.length;
  h.options = uint8_t(kCompact | kCompound | (def.unique ? kUnique : 0) |
                      (t->fmt.nullByte ? kNullByte : 0) | (def.candidate ? kCandidate : 0) |
                      (def.forExpr.empty() ? 0 : kHasFor));
  h.order = def.descending ? 1 : 0;
  h.keyExpr = def.key;
  h.forExpr = def.forExpr;
  std::string out(kTagHeaderSize, '\0');
  writeTagHeader(h, reinterpret_cast<uint8_t*>(out.data()));
  out += img.bytes;
  file_->writeAt(headerOff, out.data(), out.size());
  atomically([&] { dir_->insert(paddedName(t->info.name).data(), headerOff); });
  t->header = headerOff;
  t->key.reset();
  t->cond.reset();
  setupTag(*t);
  tags_.push_back(std::move(t));
  ++tagSet_;
  modified_ = true;
}

void CdxIndex::removeTag(Tag& t) {
  markChange();
  std::vector<uint32_t> pages;
  if (t.tree) {
    try {
      t.tree->collectPages(pages);
    } catch (const error&) {
      pages.clear();  // a damaged tree's pages are left where they are
    }
    t.tree->drop();
  }
  atomically([&] {
    dir_->erase(paddedName(t.info.name).data(), t.header);
    for (uint32_t p : pages) pf_->release(p);
    pf_->release(t.header);
    pf_->release(t.header + kPage);
  });
  tags_.erase(std::find_if(tags_.begin(), tags_.end(), [&](auto& x) { return x.get() == &t; }));
  ++tagSet_;
  modified_ = true;
}

void CdxIndex::deleteTag(std::string_view name) {
  ensureWritable("delete an index tag");
  {
    Scope s(*this);
    Tag* t = lookup(name);
    if (!t) throw error(errc::not_found, table_.path() + ": no index tag " + upperAscii(name));
    if (tags_.size() > 1) {
      removeTag(*t);
      return;
    }
  }
  deleteAllTags();  // the last tag goes with the file
}

void CdxIndex::deleteAllTags() {
  if (!file_) return;
  ensureWritable("delete the index tags");
  if (!table_.exclusive())
    throw error(errc::invalid, table_.path() +
                                   ": removing the structural index needs the table open exclusively");
  removeFile();
}

void CdxIndex::reindex() {
  if (!file_) return;
  ensureWritable("reindex");
  Scope s(*this);
  rebuildFile();
}

void CdxIndex::rebuildFile() {
  std::vector<Tag*> all;
  std::vector<KeyList> lists(tags_.size());
  for (size_t i = 0; i < tags_.size(); ++i) {
    Tag& t = *tags_[i];
    if (t.info.readOnly() || !t.evaluable())
      throw error(errc::read_only, label(t) + " cannot be rebuilt: " + t.info.readOnlyReason);
    all.push_back(&t);
    lists[i].kl = t.fmt.length;
  }
  if (writable_ && !table_.exclusive()) writable_->refreshCount();
  gatherKeys(all, lists);
  for (size_t i = 0; i < all.size(); ++i) sortForTag(lists[i], all[i]->info, label(*all[i]));

  // Nothing can fail now but the disk: lay the file out afresh, VFP's way (header, directory,
  // then each tag's header followed by its tree). The tag definitions go to the journal first:
  // until the new header is written the directory cannot be read.
  markChange();
  if (journal_ && journal_->writable()) {
    CdxJournal::Catalog catalog;
    for (Tag* t : all) {
      std::string image(kTagHeaderSize, '\0');
      writeTagHeader(t->hdr, reinterpret_cast<uint8_t*>(image.data()));
      catalog.emplace_back(t->info.name, std::move(image));
    }
    journal_->saveCatalog(catalog);
  }
  uint32_t off = kTagHeaderSize + kPage;
  KeyList names;
  names.kl = kDirectoryKeyLength;
  for (size_t i = 0; i < all.size(); ++i) {
    Tag& t = *all[i];
    TreeImage img = layoutTree(lists[i], t.fmt.pad(), off + kTagHeaderSize);
    lists[i] = KeyList();
    t.hdr.root = img.root;
    t.hdr.freeList = t.hdr.counter = 0;
    std::string out(kTagHeaderSize, '\0');
    writeTagHeader(t.hdr, reinterpret_cast<uint8_t*>(out.data()));
    out += img.bytes;
    file_->writeAt(off, out.data(), out.size());
    t.header = off;
    names.add(paddedName(t.info.name).data(), off);
    off += uint32_t(out.size());
  }
  sortKeys(names);
  TreeImage dir = layoutTree(names, ' ', kTagHeaderSize);
  uint32_t freeHead = 0;
  if (dir.bytes.size() > kPage) {  // many tags: the directory goes at the end
    dir = layoutTree(names, ' ', off);
    file_->writeAt(off, dir.bytes.data(), dir.bytes.size());
    off += uint32_t(dir.bytes.size());
    std::string freePage(kPage, '\0');
    file_->writeAt(kTagHeaderSize, freePage.data(), freePage.size());
    freeHead = kTagHeaderSize;
  } else {
    file_->writeAt(kTagHeaderSize, dir.bytes.data(), dir.bytes.size());
  }
  TagHeader fh;
  fh.root = dir.root;
  fh.freeList = freeHead;
  fh.counter = pf_->counter() + 1;
  fh.keyLength = kDirectoryKeyLength;
  fh.options = kDirectory | kCompact | kCompound;
  uint8_t hb[kTagHeaderSize];
  writeTagHeader(fh, hb);
  file_->writeAt(0, hb, sizeof hb);
  file_->truncate(off);

  dropCaches();
  pf_->discard();
  pf_->setHeaderState(freeHead, fh.counter);
  pf_->setEnd(off);
  loadDirectory();
  modified_ = false;
  if (journal_ && journal_->writable()) journal_->clearCatalog();
}

void CdxIndex::tableRebuilt() {
  ++epoch_;
  if (file_) reindex();
}

}  // namespace xbase
