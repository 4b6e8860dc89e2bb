#include "cdx_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "cdx_format.h"
#include "error.h"
#include "file.h"

namespace xbase {

namespace {

constexpr char kSignature[16] = {'R', 'W', ' ', 'C', 'D', 'X', ' ', 'J', 'O', 'U',
                                 'R', 'N', 'A', 'L', '\r', '\n'};
constexpr uint64_t kMarks = 16;
constexpr uint64_t kCatalog = 4096;
constexpr char kCatalogMagic[8] = {'C', 'A', 'T', 'A', 'L', 'O', 'G', '1'};
constexpr uint64_t kCatalogEntries = kCatalog + 16;
constexpr size_t kNameBytes = 10;
constexpr size_t kEntryBytes = kNameBytes + cdx::kTagHeaderSize;
constexpr uint32_t kMaxCatalog = 4096;
constexpr uint64_t kSlotLocks = uint64_t(1) << 30;
constexpr auto kSlotWait = std::chrono::seconds(2);

std::string sysMessage(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

bool tryLock(int fd, uint64_t start, uint64_t len, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = off_t(start);
  fl.l_len = off_t(len);
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

void unlock(int fd, uint64_t start, uint64_t len) { tryLock(fd, start, len, F_UNLCK); }

size_t readAt(int fd, uint64_t off, void* buf, size_t n) {
  size_t done = 0;
  auto* p = static_cast<char*>(buf);
  while (done < n) {
    ssize_t r = ::pread(fd, p + done, n - done, off_t(off + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += size_t(r);
  }
  return done;
}

// True while `path` still names the file open on fd (a closing writer may have removed it).
bool stillNamed(int fd, const std::string& path) {
  struct stat a, b;
  return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino && a.st_nlink > 0;
}

}  // namespace

std::string CdxJournal::pathFor(const std::string& indexPath) {
  size_t dot = indexPath.rfind('.'), slash = indexPath.rfind('/');
  bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  std::string base = hasExt ? indexPath.substr(0, dot) : indexPath;
  bool upper = hasExt && dot + 1 < indexPath.size() && indexPath[dot + 1] >= 'A' &&
               indexPath[dot + 1] <= 'Z';
  return base + (upper ? ".CDJ" : ".cdj");
}

std::unique_ptr<CdxJournal> CdxJournal::open(const std::string& indexPath, bool writable) {
  std::unique_ptr<CdxJournal> j(new CdxJournal());
  j->path_ = pathFor(indexPath);
  if (!writable) {
    j->fd_ = ::open(j->path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (j->fd_ < 0) return nullptr;  // no writer has left anything
    return j;
  }
  auto until = std::chrono::steady_clock::now() + kSlotWait;
  for (;;) {
    int fd = ::open(j->path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw error(errc::io, sysMessage("Cannot open the index journal", j->path_));
    j->fd_ = fd;
    // A slot that is free and unmarked: a marked one whose lock is free was left by a writer
    // that died, and stays as it is until the index is repaired.
    uint8_t marks[kSlots];
    j->readMarks(marks);
    for (int i = 0; i < kSlots && j->slot_ < 0; ++i) {
      if (marks[i] || !tryLock(fd, kSlotLocks + uint64_t(i), 1, F_WRLCK)) continue;
      uint8_t now = 0;
      if (readAt(fd, kMarks + uint64_t(i), &now, 1) == 1 && now) {
        unlock(fd, kSlotLocks + uint64_t(i), 1);  // marked meanwhile, and its writer gone
        continue;
      }
      j->slot_ = i;
    }
    if (j->slot_ >= 0 && stillNamed(fd, j->path_)) break;
    j->slot_ = -1;
    ::close(fd);
    j->fd_ = -1;
    if (std::chrono::steady_clock::now() > until)
      throw error(errc::lock_failed, j->path_ + ": every slot of the index journal is in use");
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  char sig[sizeof kSignature];
  if (readAt(j->fd_, 0, sig, sizeof sig) != sizeof sig || std::memcmp(sig, kSignature, sizeof sig) != 0)
    j->put(0, kSignature, sizeof kSignature);  // the marks are never written over here
  return j;
}

CdxJournal::~CdxJournal() {
  if (fd_ < 0) return;
  if (slot_ >= 0 && !marked_ && tryLock(fd_, kSlotLocks, kSlots, F_WRLCK)) {
    // No other writer has it open: the file goes when nothing in it is left to repair.
    uint8_t marks[kSlots];
    readMarks(marks);
    char magic[sizeof kCatalogMagic] = {};
    readAt(fd_, kCatalog, magic, sizeof magic);
    bool clean = std::memcmp(magic, kCatalogMagic, sizeof magic) != 0;
    for (uint8_t m : marks) clean = clean && m == 0;
    if (clean) ::unlink(path_.c_str());
  }
  ::close(fd_);
}

void CdxJournal::readMarks(uint8_t* out) const {
  std::memset(out, 0, kSlots);
  // One read, taken at every entry to the index: the file is regular, so a short read means it
  // ends there, and past the end is unmarked.
  while (::pread(fd_, out, kSlots, off_t(kMarks)) < 0 && errno == EINTR) {
  }
}

void CdxJournal::put(uint64_t off, const void* buf, size_t n) {
  // Journal writes fail in tests the way the table's and the index's do.
  const std::optional<size_t> keep = writeFault(path_, off, n);
  const size_t len = keep ? *keep : n;
  size_t done = 0;
  auto* p = static_cast<const char*>(buf);
  while (done < len) {
    ssize_t w = ::pwrite(fd_, p + done, len - done, off_t(off + done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) throw error(errc::io, sysMessage("Cannot write the index journal", path_));
    done += size_t(w);
  }
  if (keep) {
    errno = EIO;
    throw error(errc::io, sysMessage("Cannot write the index journal", path_));
  }
}

void CdxJournal::mark() {
  if (marked_ || slot_ < 0) return;
  const uint8_t one = 1;
  put(kMarks + uint64_t(slot_), &one, 1);
  marked_ = true;
}

void CdxJournal::clear() {
  if (!marked_) return;
  const uint8_t zero = 0;
  put(kMarks + uint64_t(slot_), &zero, 1);
  marked_ = false;
}

bool CdxJournal::othersMarked() const {
  uint8_t marks[kSlots];
  readMarks(marks);
  for (int i = 0; i < kSlots; ++i)
    if (marks[i] && i != slot_) return true;
  return false;
}

std::vector<int> CdxJournal::claimAbandoned() {
  uint8_t marks[kSlots];
  readMarks(marks);
  std::vector<int> out;
  for (int i = 0; i < kSlots; ++i) {
    if (!marks[i] || i == slot_) continue;
    // A reader takes the shared form, which a live writer's lock refuses just the same.
    if (tryLock(fd_, kSlotLocks + uint64_t(i), 1, slot_ >= 0 ? F_WRLCK : F_RDLCK)) out.push_back(i);
  }
  return out;
}

void CdxJournal::letGo(const std::vector<int>& slots, bool repaired) {
  for (int i : slots) {
    if (repaired && slot_ >= 0) {
      const uint8_t zero = 0;
      put(kMarks + uint64_t(i), &zero, 1);
    }
    unlock(fd_, kSlotLocks + uint64_t(i), 1);
  }
}

void CdxJournal::saveCatalog(const Catalog& tags) {
  if (slot_ < 0) return;
  std::string out;
  out.reserve(tags.size() * kEntryBytes);
  for (const auto& [name, header] : tags) {
    std::string n = name;
    n.resize(kNameBytes, ' ');
    std::string h = header;
    h.resize(cdx::kTagHeaderSize, '\0');
    out += n;
    out += h;
  }
  put(kCatalogEntries, out.data(), out.size());
  // The entries are in place before the header that makes them count.
  uint8_t head[16] = {};
  std::memcpy(head, kCatalogMagic, sizeof kCatalogMagic);
  cdx::put32(head + 8, uint32_t(tags.size()));
  put(kCatalog, head, sizeof head);
}

bool CdxJournal::loadCatalog(Catalog& out) const {
  out.clear();
  uint8_t head[16];
  if (readAt(fd_, kCatalog, head, sizeof head) != sizeof head ||
      std::memcmp(head, kCatalogMagic, sizeof kCatalogMagic) != 0)
    return false;
  uint32_t n = cdx::le32(head + 8);
  if (n == 0 || n > kMaxCatalog) return false;
  std::string all(size_t(n) * kEntryBytes, '\0');
  if (readAt(fd_, kCatalogEntries, all.data(), all.size()) != all.size()) return false;
  for (uint32_t i = 0; i < n; ++i) {
    const char* e = all.data() + size_t(i) * kEntryBytes;
    std::string name(e, kNameBytes);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
    out.emplace_back(name, std::string(e + kNameBytes, cdx::kTagHeaderSize));
  }
  return true;
}

void CdxJournal::clearCatalog() {
  if (slot_ < 0) return;
  const uint8_t zeros[sizeof kCatalogMagic] = {};
  put(kCatalog, zeros, sizeof zeros);
}

}  // namespace xbase
