// A file handle of the engine: positioned reads and writes that either complete or throw, and
// byte-range locks owned by this handle (open-file-description locks), tried once.
//
// Locks of two File objects conflict even inside one process, as Windows byte-range locks do,
// and closing one File never drops the locks of another.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xbase {

class File {
 public:
  enum class Mode { Read, ReadWrite, Create };  // Create: truncate or make, read-write

  File() = default;
  File(const std::string& path, Mode mode);
  ~File();
  File(File&& o) noexcept;
  File& operator=(File&& o) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  bool writable() const { return writable_; }
  const std::string& path() const { return path_; }
  // The file's device and inode: the same for every handle of one file.
  std::pair<uint64_t, uint64_t> identity() const;
  void close();

  uint64_t size() const;
  // Reads up to n bytes at off; returns the count read (short at end of file).
  size_t readAt(uint64_t off, void* buf, size_t n) const;
  // Reads exactly n bytes or throws errc::corrupt naming `what`.
  void readExact(uint64_t off, void* buf, size_t n, const char* what) const;
  void writeAt(uint64_t off, const void* buf, size_t n);
  void truncate(uint64_t size);
  void sync();

  // Non-blocking locks; true when granted. A write lock needs a writable handle; on a
  // read-only handle a read lock is taken instead.
  bool lock(uint64_t start, uint64_t len, bool exclusive = true);
  void unlock(uint64_t start, uint64_t len);
  // True when another handle holds a lock that would conflict with this one. Changes nothing.
  bool lockedElsewhere(uint64_t start, uint64_t len, bool exclusive = true) const;
  // The whole-file BSD lock (flock) other xBase engines on Linux take when they open a table:
  // shared for a shared open, exclusive for an exclusive one. A refusal is tried again for a
  // few milliseconds, no longer. True when granted, and also where the file system has no such
  // locks or makes byte-range locks of them (NFS, SMB: the byte-range locks alone apply there).
  // It belongs to this handle's open file description and goes when the handle is closed.
  bool lockWhole(bool exclusive);

 private:
  void writeAll(uint64_t off, const void* buf, size_t n);

  int fd_ = -1;
  bool writable_ = false;
  std::string path_;
};

// A seam for tests of what happens when the disk refuses a write. While a hook is installed,
// every writeAt() and truncate() asks it first; the hook answers nothing to let the write
// through, or the number of bytes that reach the file before the write fails with errc::io
// (0: nothing is written; fewer than asked: a short write). Without a hook a write costs one
// atomic load.
class WriteFaults {
 public:
  virtual ~WriteFaults() = default;
  // `size` is the byte count of a write, or 0 for a truncate (whose answer is only fail or not).
  virtual std::optional<size_t> refuse(const std::string& path, uint64_t offset, size_t size) = 0;
};
// Installs `hook` for the whole process (nullptr removes it); the caller keeps it alive.
void setWriteFaults(WriteFaults* hook);
// What the installed hook answers for a write made outside File (a file the engine keeps on a
// descriptor of its own, such as the index's journal): nothing, or the bytes to let through
// before the write fails.
std::optional<size_t> writeFault(const std::string& path, uint64_t offset, size_t size);

// The usual plan: counts the writes to files whose path contains `match` (every file when it
// is empty) and fails write number `failAt` (1-based; 0 never), letting `keep` bytes of it
// through; with `sticky` every later counted write fails too.
class FailNthWrite : public WriteFaults {
 public:
  explicit FailNthWrite(uint64_t failAt, std::string match = {}, size_t keep = 0, bool sticky = false)
      : failAt_(failAt), match_(std::move(match)), keep_(keep), sticky_(sticky) {}
  std::optional<size_t> refuse(const std::string& path, uint64_t offset, size_t size) override;
  uint64_t writes() const { return seen_; }  // counted writes so far, the failed ones included
  bool fired() const { return failAt_ != 0 && seen_ >= failAt_; }

 private:
  uint64_t failAt_;
  std::string match_;
  size_t keep_;
  bool sticky_;
  uint64_t seen_ = 0;
};

// Path helpers. Configured folders may use '\' or '/'; a name is matched case-insensitively
// in its folder when the exact spelling is absent.
std::string normalizeSeparators(std::string_view path);
// The existing file that `path` names, matched component by component without regard to case;
// empty when none exists.
std::string findFileNoCase(std::string_view path);
// `path` with its extension replaced by `ext` (".fpt"), found case-insensitively; empty if none.
std::string findCompanion(const std::string& path, std::string_view ext);
bool fileExists(const std::string& path);
std::string lowerAscii(std::string_view s);
std::string upperAscii(std::string_view s);

}  // namespace xbase
