#include "file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "error.h"

namespace xbase {

namespace {

std::string sysMessage(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

std::atomic<WriteFaults*> gWriteFaults{nullptr};

// The bytes of a write the installed hook lets through before it fails, if it fails it.
std::optional<size_t> injectedFault(const std::string& path, uint64_t off, size_t n) {
  WriteFaults* hook = gWriteFaults.load(std::memory_order_relaxed);
  if (!hook) return std::nullopt;
  auto keep = hook->refuse(path, off, n);
  if (keep && *keep > n) keep = n;
  return keep;
}

}  // namespace

void setWriteFaults(WriteFaults* hook) { gWriteFaults.store(hook); }

std::optional<size_t> writeFault(const std::string& path, uint64_t offset, size_t size) {
  return injectedFault(path, offset, size);
}

std::optional<size_t> FailNthWrite::refuse(const std::string& path, uint64_t, size_t) {
  if (!match_.empty() && path.find(match_) == std::string::npos) return std::nullopt;
  ++seen_;
  if (failAt_ == 0 || seen_ < failAt_) return std::nullopt;
  if (seen_ == failAt_) return keep_;
  return sticky_ ? std::optional<size_t>(0) : std::nullopt;
}

File::File(const std::string& path, Mode mode) : path_(path) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  fd_ = ::open(path.c_str(), flags, 0666);
  if (fd_ < 0) {
    if (errno == ENOENT) throw error(errc::not_found, "File does not exist: " + path);
    throw error(errc::io, sysMessage("Cannot open", path));
  }
  writable_ = mode != Mode::Read;
}

File::~File() { close(); }

File::File(File&& o) noexcept : fd_(o.fd_), writable_(o.writable_), path_(std::move(o.path_)) {
  o.fd_ = -1;
}

File& File::operator=(File&& o) noexcept {
  if (this != &o) {
    close();
    fd_ = o.fd_;
    writable_ = o.writable_;
    path_ = std::move(o.path_);
    o.fd_ = -1;
  }
  return *this;
}

void File::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

uint64_t File::size() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) throw error(errc::io, sysMessage("Cannot stat", path_));
  return static_cast<uint64_t>(st.st_size);
}

size_t File::readAt(uint64_t off, void* buf, size_t n) const {
  size_t done = 0;
  auto* p = static_cast<char*>(buf);
  while (done < n) {
    ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(off + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      throw error(errc::io, sysMessage("Cannot read", path_));
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

void File::readExact(uint64_t off, void* buf, size_t n, const char* what) const {
  if (readAt(off, buf, n) != n)
    throw error(errc::corrupt, path_ + ": " + what + " is cut short (file ends early)");
}

void File::writeAt(uint64_t off, const void* buf, size_t n) {
  if (!writable_) throw error(errc::read_only, path_ + " is open for reading only");
  if (auto keep = injectedFault(path_, off, n)) {
    writeAll(off, buf, *keep);
    errno = EIO;
    throw error(errc::io, sysMessage("Cannot write", path_));
  }
  writeAll(off, buf, n);
}

void File::writeAll(uint64_t off, const void* buf, size_t n) {
  size_t done = 0;
  auto* p = static_cast<const char*>(buf);
  while (done < n) {
    ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(off + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      throw error(errc::io, sysMessage("Cannot write", path_));
    }
    done += static_cast<size_t>(r);
  }
}

void File::truncate(uint64_t size) {
  if (injectedFault(path_, size, 0)) {
    errno = EIO;
    throw error(errc::io, sysMessage("Cannot truncate", path_));
  }
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
    throw error(errc::io, sysMessage("Cannot truncate", path_));
}

void File::sync() { ::fdatasync(fd_); }

bool File::lock(uint64_t start, uint64_t len, bool exclusive) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = (exclusive && writable_) ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(start);
  fl.l_len = static_cast<off_t>(len);
  if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return true;
  if (errno == EAGAIN || errno == EACCES) return false;
  throw error(errc::io, sysMessage("Cannot lock", path_));
}

std::pair<uint64_t, uint64_t> File::identity() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return {0, 0};
  return {uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

void File::unlock(uint64_t start, uint64_t len) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(start);
  fl.l_len = static_cast<off_t>(len);
  ::fcntl(fd_, F_OFD_SETLK, &fl);
}

bool File::lockedElsewhere(uint64_t start, uint64_t len, bool exclusive) const {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(start);
  fl.l_len = static_cast<off_t>(len);
  if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0) throw error(errc::io, sysMessage("Cannot test lock", path_));
  return fl.l_type != F_UNLCK;
}

namespace {

// Network file systems on which the kernel turns flock into a byte-range lock over the whole
// file (NFS, and SMB since Linux 5.5): there it would collide with the record locks of every
// other user, so the byte-range scheme stands alone.
bool flockIsByteRange(int fd) {
  struct statfs fs;
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969ul:      // NFS
    case 0xFF534D42ul:  // CIFS
    case 0xFE534D42ul:  // SMB2
    case 0x517Bul:      // SMB
      return true;
    default:
      return false;
  }
}

}  // namespace

bool File::lockWhole(bool exclusive) {
  if (flockIsByteRange(fd_)) return true;
  for (int tries = 0;; ++tries) {
    if (::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) return true;
    if (errno != EWOULDBLOCK) throw error(errc::io, sysMessage("Cannot lock", path_));
    // A peer's probe for holders (Table::openElsewhere) holds it for a moment only.
    if (tries == 5) return false;
    ::usleep(1000);
  }
}

std::string normalizeSeparators(std::string_view path) {
  std::string s(path);
  for (char& c : s)
    if (c == '\\') c = '/';
  // Collapse repeated separators (a folder variable ending in '\' joined with a '/').
  std::string out;
  for (char c : s) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out += c;
  }
  return out;
}

std::string lowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string upperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

bool fileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

namespace {

// The entry of `dir` whose name equals `name` without regard to ASCII case.
std::string matchInDir(const std::string& dir, const std::string& name) {
  std::string exact = (dir.empty() ? std::string() : dir + "/") + name;
  if (fileExists(exact)) return exact;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string want = lowerAscii(name), found;
  while (dirent* e = ::readdir(d)) {
    if (lowerAscii(e->d_name) == want) {
      found = (dir.empty() ? std::string() : dir + "/") + e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

std::string findFileNoCase(std::string_view path) {
  std::string p = normalizeSeparators(path);
  if (p.empty()) return {};
  if (fileExists(p)) return p;
  std::string cur;
  size_t pos = 0;
  if (p[0] == '/') {
    cur = "/";
    pos = 1;
  }
  while (pos <= p.size()) {
    size_t next = p.find('/', pos);
    if (next == std::string::npos) next = p.size();
    std::string comp = p.substr(pos, next - pos);
    pos = next + 1;
    if (comp.empty() || comp == ".") continue;
    std::string dir = cur == "/" ? "" : cur;
    if (comp == "..") {
      cur = (cur.empty() ? std::string("..") : cur + "/..");
      continue;
    }
    std::string m = cur == "/" ? matchInDir("/", comp) : matchInDir(cur, comp);
    if (m.empty()) return {};
    if (cur == "/" && m.rfind("//", 0) == 0) m = m.substr(1);
    cur = m;
  }
  return cur;
}

std::string findCompanion(const std::string& path, std::string_view ext) {
  std::string p = normalizeSeparators(path);
  size_t slash = p.rfind('/');
  size_t dot = p.rfind('.');
  std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                         ? p.substr(0, dot)
                         : p;
  return findFileNoCase(base + std::string(ext));
}

}  // namespace xbase
