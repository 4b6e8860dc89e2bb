#include "table.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include <unistd.h>

#include "cdx_index.h"
#include "error.h"

namespace xbase {

namespace {

constexpr uint64_t kShareLockOffset = 0x7FFFFFFF;
constexpr uint64_t kVfpHeaderLock = 0x7FFFFFFE;
constexpr uint64_t kVfpFileLockStart = 0x7FFFFFFE - 0x07FFFFFF;
constexpr uint64_t kVfpFileLockLength = 0x08000000;  // every record byte and the header byte
constexpr uint64_t kOldHeaderLock = 0x40000000;
constexpr uint64_t kOldFileLockStart = 0x40000001;
constexpr uint64_t kOldFileLockLength = 0x3FFFFFFD;
constexpr size_t kBacklinkSize = 263;
constexpr size_t kAppendBufferBytes = 1 << 20;

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

bool knownVersion(uint8_t v) {
  switch (v) {
    case 0x02: case 0x03: case 0x30: case 0x31: case 0x32: case 0x43: case 0x63: case 0x83:
    case 0x8B: case 0xCB: case 0xE5: case 0xF5: case 0xFB:
      return true;
    default:
      return false;
  }
}

bool vfpVersion(uint8_t v) { return v == 0x30 || v == 0x31 || v == 0x32; }

std::string fieldLabel(const FieldDef& f) {
  std::string s = f.name + " (" + f.type + " " + std::to_string(f.length);
  if (f.decimals) s += "," + std::to_string(f.decimals);
  return s + ")";
}

Ymd today() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return Ymd{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

void validateField(FieldDef& f, bool vfp) {
  if (f.name.empty() || f.name.size() > 10)
    throw error(errc::invalid, "field name '" + f.name + "' must have 1 to 10 characters");
  for (char c : f.name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      throw error(errc::invalid, "field name '" + f.name + "' has a character not allowed");
  f.name = upperAscii(f.name);
  auto bad = [&](const char* why) {
    throw error(errc::invalid, "field " + fieldLabel(f) + ": " + why);
  };
  switch (f.type) {
    case 'C': if (f.length < 1 || f.length > 254) bad("width must be 1 to 254"); f.decimals = 0; break;
    case 'V': case 'Q': if (f.length < 1 || f.length > 254) bad("width must be 1 to 254"); break;
    case 'N': case 'F':
      if (f.length < 1 || f.length > 20) bad("width must be 1 to 20");
      if (f.decimals && f.decimals > f.length - 2) bad("too many decimals for its width");
      break;
    case 'D': f.length = 8; break;
    case 'L': f.length = 1; break;
    case 'M': case 'G': case 'W': case 'P': f.length = vfp ? 4 : 10; break;
    case 'I': f.length = 4; break;
    case 'B': f.length = 8; break;
    case 'Y': f.length = 8; f.decimals = 4; break;
    case 'T': f.length = 8; break;
    default: bad("unknown field type");
  }
  if (!vfp && std::string("CNFDLMGP").find(f.type) == std::string::npos)
    bad("type is not available in a FoxPro 2.x table");
  if (vfp && (f.type == 'I' || f.type == 'B' || f.type == 'Y' || f.type == 'T' || f.type == 'Q' ||
              f.type == 'W'))
    f.flags |= FieldDef::Binary;
  if (!vfp) f.flags = 0;
}

}  // namespace

bool sameLayout(const FieldDef& a, const FieldDef& b) {
  return lowerAscii(a.name) == lowerAscii(b.name) && a.type == b.type && a.length == b.length &&
         a.decimals == b.decimals;
}

// ---------------------------------------------------------------------------------------------
// Opening and creating

std::unique_ptr<Table> Table::open(const std::string& path, Options options) {
  std::string found = findFileNoCase(path);
  if (found.empty()) throw error(errc::not_found, "Table does not exist: " + path);
  std::unique_ptr<Table> t(new Table());
  if (options.readOnly) {
    t->file_ = File(found, File::Mode::Read);
  } else {
    try {
      t->file_ = File(found, File::Mode::ReadWrite);
    } catch (const error& e) {
      if (e.code() == errc::not_found || options.exclusive) throw;
      t->file_ = File(found, File::Mode::Read);  // a read-only file opens for reading
    }
  }
  t->exclusive_ = options.exclusive;
  // The byte-range lock for engines of the FoxPro scheme, the whole-file BSD lock for those
  // that take that instead.
  if (!t->file_.lock(kShareLockOffset, 1, options.exclusive) || !t->file_.lockWhole(options.exclusive)) {
    throw error(errc::in_use, options.exclusive
                                  ? "File is in use by another user: " + found
                                  : "File is open exclusively by another user: " + found);
  }
  t->parseHeader();
  if (t->hasMemoField()) {
    std::string memo = findCompanion(found, ".fpt");
    if (memo.empty())
      throw error(errc::not_found, found + ": its memo file (.fpt) is missing");
    t->memo_ = MemoFile(memo, t->file_.writable());
    t->memo_.setExclusive(options.exclusive);
  }
  // An index file whose table's flag is clear is detached: the table does not open it, and
  // the first new tag replaces it.
  if ((t->flags_ & 0x01) && !findCompanion(found, ".cdx").empty()) {
    try {
      if (t->file_.writable()) t->index_ = CdxIndex::open(*t);
      else t->index_ = CdxIndex::inspect(*t);
      for (const std::string& n : t->index_->notices()) t->warnings_.push_back(n);
    } catch (const error& e) {
      // The table stays readable; nothing is written to it until its index is rebuilt.
      t->indexError_ = e.what();
      t->warnings_.push_back(e.what());
    }
  } else if (t->flags_ & 0x01) {
    t->warnings_.push_back(found + ": the table is marked as having a structural index, but the .cdx file is missing");
  }
  return t;
}

CdxIndex& Table::index() {
  if (!index_) {
    if (!indexError_.empty()) throw error(errc::corrupt, indexError_);
    index_ = file_.writable() ? CdxIndex::open(*this) : CdxIndex::inspect(*this);
  }
  return *index_;
}

void Table::setIndexFlag(bool on) {
  uint8_t f = on ? uint8_t(flags_ | 0x01) : uint8_t(flags_ & ~0x01);
  if (f == flags_) return;
  ensureWritable();
  file_.writeAt(28, &f, 1);
  flags_ = f;
}

bool Table::hasMemoField() const {
  for (const auto& f : fields_)
    if (f.isMemo()) return true;
  return false;
}

void Table::parseHeader() {
  blank_.clear();
  const std::string& p = file_.path();
  // The header first, then the size: a peer appends its row before the count that includes it,
  // so a count read before the size never exceeds the rows on disk.
  uint8_t h[32];
  size_t got = file_.readAt(0, h, 32);
  if (got < 32) throw error(errc::corrupt, p + ": table header is cut short (" + std::to_string(got) + " bytes)");
  uint64_t size = file_.size();
  version_ = h[0];
  if (!knownVersion(version_))
    throw error(errc::corrupt, p + ": not a table (unknown version byte " + std::to_string(version_) + ")");
  lastUpdate_ = Ymd{h[1] >= 100 ? 1900 + h[1] : 2000 + h[1], h[2], h[3]};
  count_ = le32(h + 4);
  headerLength_ = le16(h + 8);
  recordLength_ = le16(h + 10);
  flags_ = h[28];
  codepage_ = h[29];
  if (headerLength_ < 33 || headerLength_ > size)
    throw error(errc::corrupt, p + ": header length " + std::to_string(headerLength_) +
                                   " does not fit the file");
  std::string desc(headerLength_ - 32, '\0');
  file_.readExact(32, desc.data(), desc.size(), "field descriptors");
  fields_.clear();
  size_t pos = 0;
  uint32_t offset = 1;
  bool terminated = false;
  while (pos + 1 <= desc.size()) {
    if (uint8_t(desc[pos]) == 0x0D) {
      terminated = true;
      break;
    }
    if (pos + 32 > desc.size()) break;
    const auto* d = reinterpret_cast<const uint8_t*>(desc.data() + pos);
    FieldDef f;
    size_t nl = 0;
    while (nl < 11 && d[nl] != 0) ++nl;
    f.name = std::string(reinterpret_cast<const char*>(d), nl);
    f.type = char(d[11]);
    f.length = d[16];
    f.decimals = d[17];
    f.flags = d[18];
    f.autoNext = le32(d + 19);
    f.autoStep = d[23];
    if (f.type == 'C' && !vfpVersion(version_) && f.decimals) {
      // Clipper-style wide character field: decimals hold the high byte of the width.
      f.length = uint16_t(f.length | (f.decimals << 8));
      f.decimals = 0;
    }
    f.offset = offset;
    offset += f.length;
    if (f.type == '0' || (f.flags & FieldDef::System)) {
      nullFlagsOffset_ = int(f.offset);
      nullFlagsLength_ = f.length;
    } else {
      fields_.push_back(f);
    }
    pos += 32;
  }
  if (!terminated)
    throw error(errc::corrupt, p + ": header length " + std::to_string(headerLength_) +
                                   " does not match the field descriptors (no terminator)");
  size_t minimum = 32 + pos + 1 + (vfpVersion(version_) ? kBacklinkSize : 0);
  if (headerLength_ < minimum && !(vfpVersion(version_) && headerLength_ >= 32 + pos + 1))
    throw error(errc::corrupt, p + ": header length " + std::to_string(headerLength_) +
                                   " does not match the field descriptors");
  if (fields_.empty()) throw error(errc::corrupt, p + ": table has no fields");
  if (offset != recordLength_)
    throw error(errc::corrupt, p + ": record length " + std::to_string(recordLength_) +
                                   " does not match the fields (" + std::to_string(offset) + ")");
  for (const auto& f : fields_) {
    if (f.length == 0) throw error(errc::corrupt, p + ": field " + f.name + " has width 0");
    if (std::string("CNFDLMGPIBYTVQW").find(f.type) == std::string::npos)
      throw error(errc::corrupt, p + ": field " + f.name + " has unknown type '" + f.type + "'");
    bool widthOk = true;
    switch (f.type) {
      case 'I': widthOk = f.length == 4; break;
      case 'B': case 'Y': case 'T': case 'D': widthOk = f.length == 8; break;
      case 'L': widthOk = f.length == 1; break;
      case 'M': case 'G': case 'W': case 'P': widthOk = f.length == 4 || f.length == 10; break;
      case 'V': case 'Q': widthOk = f.length <= 255; break;
      default: break;
    }
    if (!widthOk)
      throw error(errc::corrupt, p + ": field " + f.name + " has a width (" + std::to_string(f.length) +
                                     ") that its type " + f.type + " does not allow");
  }
  assignNullBits();
  uint64_t fits = (size - headerLength_) / recordLength_;
  if (count_ > fits)
    throw error(errc::corrupt, p + ": record count " + std::to_string(count_) +
                                   " is beyond the end of the file (" + std::to_string(fits) +
                                   " records fit)");
  if (count_ < fits && size - headerLength_ - uint64_t(count_) * recordLength_ > 1)
    warnings_.push_back(p + ": the file holds more rows than the header counts (" +
                        std::to_string(fits) + " against " + std::to_string(count_) + ")");
}

void Table::assignNullBits() {
  blank_.clear();
  int bit = 0;
  if (!vfpVersion(version_)) return;
  for (auto& f : fields_) {
    if (f.type == 'V' || f.type == 'Q') f.varLengthBit = bit++;
    if (f.nullable()) f.nullBit = bit++;
  }
  if (bit > 0 && (nullFlagsOffset_ < 0 || nullFlagsLength_ * 8 < bit))
    throw error(errc::corrupt, file_.path() + ": nullable or varying fields but no _NullFlags field");
}

std::unique_ptr<Table> Table::create(const std::string& path, std::vector<FieldDef> fields,
                                     CreateOptions options) {
  uint8_t version = options.version ? options.version : 0x30;
  bool vfp = vfpVersion(version);
  if (!vfp && version != 0x03 && version != 0xF5)
    throw error(errc::invalid, path + ": tables are made as version 0x30, 0x03 or 0xF5");
  if (fields.empty()) throw error(errc::invalid, path + ": a table needs at least one field");
  bool memo = false, autoinc = false, varying = false;
  int bits = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    validateField(fields[i], vfp);
    for (size_t j = 0; j < i; ++j)
      if (fields[j].name == fields[i].name)
        throw error(errc::invalid, path + ": field " + fields[i].name + " is defined twice");
    memo |= fields[i].isMemo();
    if (fields[i].flags & FieldDef::AutoInc) {
      autoinc = true;
      if (fields[i].type != 'I') throw error(errc::invalid, "only I fields can autoincrement");
      if (!fields[i].autoStep) fields[i].autoStep = 1;
      if (!fields[i].autoNext) fields[i].autoNext = 1;
    }
    if (fields[i].type == 'V' || fields[i].type == 'Q' || fields[i].type == 'W') varying = true;
    if (fields[i].type == 'V' || fields[i].type == 'Q') ++bits;
    if (fields[i].nullable()) ++bits;
  }
  if (vfp) version = varying ? 0x32 : (autoinc ? 0x31 : 0x30);
  else version = memo ? 0xF5 : 0x03;

  std::vector<FieldDef> all = fields;
  if (bits) all.push_back(FieldDef::make("_NullFlags", '0', uint16_t((bits + 7) / 8), 0,
                                         FieldDef::System | FieldDef::Binary));
  if (all.size() > 255) throw error(errc::invalid, path + ": a table has at most 255 fields");
  uint32_t rlen = 1;
  for (auto& f : all) {
    f.offset = rlen;
    rlen += f.length;
  }
  if (rlen > 65500) throw error(errc::invalid, path + ": records are limited to 65,500 bytes");
  size_t hlen = 32 + 32 * all.size() + 1 + (vfp ? kBacklinkSize : 0);
  std::string h(hlen, '\0');
  auto* b = reinterpret_cast<uint8_t*>(h.data());
  Ymd d = today();
  b[0] = version;
  b[1] = uint8_t(d.year % 100);
  b[2] = uint8_t(d.month);
  b[3] = uint8_t(d.day);
  put16(b + 8, uint16_t(hlen));
  put16(b + 10, uint16_t(rlen));
  b[28] = (vfp && memo) ? 0x02 : 0x00;
  b[29] = options.codepageMark;
  for (size_t i = 0; i < all.size(); ++i) {
    uint8_t* fd = b + 32 + 32 * i;
    std::memcpy(fd, all[i].name.data(), all[i].name.size());
    fd[11] = uint8_t(all[i].type);
    put32(fd + 12, all[i].offset);
    fd[16] = uint8_t(all[i].length);
    fd[17] = all[i].decimals;
    fd[18] = all[i].flags;
    put32(fd + 19, all[i].autoNext);
    fd[23] = all[i].autoStep;
  }
  b[32 + 32 * all.size()] = 0x0D;
  h.push_back('\x1A');
  std::string target = normalizeSeparators(path);
  {
    File f(target, File::Mode::Create);
    f.writeAt(0, h.data(), h.size());
  }
  if (memo) {
    std::string ext = ".fpt";
    size_t dot = target.rfind('.');
    if (dot != std::string::npos && target.size() - dot == 4 && target[dot + 1] >= 'A' &&
        target[dot + 1] <= 'Z')
      ext = ".FPT";
    std::string base = dot == std::string::npos ? target : target.substr(0, dot);
    std::string old = findCompanion(target, ".fpt");
    if (!old.empty() && old != base + ext) ::unlink(old.c_str());
    MemoFile::create(base + ext, options.memoBlockSize).close();
  }
  return open(target, Options{true, false});
}

bool Table::openElsewhere(const std::string& path) {
  std::string found = findFileNoCase(path);
  if (found.empty()) return false;
  File f(found, File::Mode::Read);
  if (f.lockedElsewhere(kShareLockOffset, 1, true)) return true;
  // A holder of the BSD lock alone shows only to a try; the probe is let go at once.
  return !f.lockWhole(true);
}

void Table::copyFiles(const std::string& src, const std::string& dest) {
  auto copyOne = [](const std::string& from, const std::string& to) {
    File in(from, File::Mode::Read);
    File out(to, File::Mode::Create);
    std::string buf(1 << 20, '\0');
    uint64_t off = 0;
    for (;;) {
      size_t n = in.readAt(off, buf.data(), buf.size());
      if (n == 0) break;
      out.writeAt(off, buf.data(), n);
      off += n;
    }
  };
  std::string from = findFileNoCase(src);
  if (from.empty()) throw error(errc::not_found, "Table does not exist: " + src);
  std::string to = normalizeSeparators(dest);
  copyOne(from, to);
  size_t dot = to.rfind('.'), slash = to.rfind('/');
  std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                         ? to.substr(0, dot) : to;
  for (const char* ext : {".fpt", ".cdx"}) {
    std::string c = findCompanion(from, ext);
    if (!c.empty()) copyOne(c, base + ext);
  }
}

Table::~Table() {
  // close() is where a failed write-back is reported; a destructor cannot throw, so it says
  // on stderr what it could not write.
  try {
    close();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: changes were lost on closing: %s\n", file_.path().c_str(), e.what());
  }
}

void Table::flush() {
  if (!file_.isOpen()) return;
  flushAppends();
  if (modified_ && file_.writable()) {
    if (exclusive_) {
      writeHeaderCount();  // the count too: the one after the appended rows may have failed
    } else {
      Ymd d = today();
      uint8_t b[3] = {uint8_t(d.year % 100), uint8_t(d.month), uint8_t(d.day)};
      file_.writeAt(1, b, 3);
    }
    modified_ = false;
  }
  // The rows first, then the index pages that point at them.
  if (index_) index_->flush();
}

void Table::close() {
  if (!file_.isOpen()) return;
  // A write-back that fails throws here with the handle still open and holding what it could
  // not write, so that close() can be tried again.
  flush();
  index_.reset();
  unlockAll();
  memo_.close();
  file_.close();
}

int Table::codePage() const {
  static const struct { uint8_t mark; int cp; } marks[] = {
      {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x64, 852},  {0x65, 866},
      {0x66, 865},  {0x67, 861},  {0x68, 895},  {0x69, 620},   {0x6A, 737},  {0x6B, 857},
      {0x78, 950},  {0x79, 949},  {0x7A, 936},  {0x7B, 932},   {0x7C, 874},  {0x7D, 1255},
      {0x7E, 1256}, {0x96, 10007}, {0x97, 10029}, {0x98, 10006}, {0xC8, 1250}, {0xC9, 1251},
      {0xCA, 1254}, {0xCB, 1253}, {0xCC, 1257}};
  for (auto m : marks)
    if (m.mark == codepage_) return m.cp;
  return 0;
}

int Table::fieldIndex(std::string_view name) const {
  std::string u = upperAscii(name);
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name == u) return int(i);
  return -1;
}

uint32_t Table::refreshCount() {
  if (exclusive_) return count_;
  uint8_t b[4];
  file_.readExact(4, b, 4, "table header");
  uint32_t c = le32(b);
  uint64_t fits = (file_.size() - headerLength_) / recordLength_;
  count_ = uint32_t(c > fits ? fits : c);
  countFresh_ = headerLocked_ && c <= fits;
  return count_;
}

// ---------------------------------------------------------------------------------------------
// Reading

Table::Record Table::blankRecord() const {
  Record r;
  r.bytes = blank();
  return r;
}

// The blank record is worked out once: the structure does not change while the table is open.
const std::string& Table::blank() const {
  if (blank_.size() != recordLength_) blank_ = makeBlank().bytes;
  return blank_;
}

Table::Record Table::makeBlank() const {
  Record r;
  r.bytes.assign(recordLength_, ' ');
  for (const auto& f : fields_) {
    if (f.type == 'C' || f.type == 'N' || f.type == 'F' || f.type == 'D' || f.type == 'L' ||
        (f.isMemo() && f.length == 10))
      continue;
    if (f.type == 'V' || f.type == 'Q') {
      std::memset(r.bytes.data() + f.offset, ' ', f.length);
      r.bytes[f.offset + f.length - 1] = 0;
      continue;
    }
    std::memset(r.bytes.data() + f.offset, 0, f.length);
  }
  if (nullFlagsOffset_ >= 0) {
    std::memset(r.bytes.data() + nullFlagsOffset_, 0, nullFlagsLength_);
    // An empty V/Q value is shorter than its field: its length bit is set.
    for (const auto& f : fields_)
      if (f.varLengthBit >= 0) const_cast<Table*>(this)->setNullBit(r.bytes.data(), f.varLengthBit, true);
  }
  return r;
}

void Table::checkRecno(uint32_t recno) const {
  if (recno == 0 || recno > count_)
    throw error(errc::invalid, file_.path() + ": record " + std::to_string(recno) +
                                   " is out of range (" + std::to_string(count_) + " records)");
}

Table::Record Table::read(uint32_t recno) const {
  Record r;
  read(recno, r);
  return r;
}

void Table::read(uint32_t recno, Record& out) const {
  if (recno > count_ && !exclusive_) const_cast<Table*>(this)->refreshCount();
  checkRecno(recno);
  out.recno = recno;
  out.bytes.resize(recordLength_);
  if (!pendingAppends_.empty() && recno >= pendingFirst_) {
    std::memcpy(out.bytes.data(),
                pendingAppends_.data() + uint64_t(recno - pendingFirst_) * recordLength_,
                recordLength_);
    return;
  }
  file_.readExact(recordOffset(recno), out.bytes.data(), recordLength_, "record");
}

void Table::scan(uint32_t first, uint32_t last,
                 const std::function<bool(uint32_t, const char*)>& fn) const {
  if (first == 0) first = 1;
  if (last > count_) last = count_;
  uint32_t onDisk = pendingAppends_.empty() ? count_ : pendingFirst_ - 1;
  const uint32_t chunk = std::max<uint32_t>(1, uint32_t((256 * 1024) / recordLength_));
  std::string buf;
  for (uint32_t r = first; r <= last && r <= onDisk;) {
    uint32_t n = std::min(chunk, std::min(last, onDisk) - r + 1);
    buf.resize(size_t(n) * recordLength_);
    file_.readExact(recordOffset(r), buf.data(), buf.size(), "records");
    for (uint32_t i = 0; i < n; ++i)
      if (!fn(r + i, buf.data() + size_t(i) * recordLength_)) return;
    r += n;
  }
  for (uint32_t r = std::max(first, onDisk + 1); r <= last; ++r)
    if (!fn(r, pendingAppends_.data() + uint64_t(r - pendingFirst_) * recordLength_)) return;
}

bool Table::nullBit(const char* row, int bit) const {
  if (bit < 0 || nullFlagsOffset_ < 0) return false;
  return (uint8_t(row[nullFlagsOffset_ + bit / 8]) >> (bit % 8)) & 1;
}

void Table::setNullBit(char* row, int bit, bool on) const {
  if (bit < 0 || nullFlagsOffset_ < 0) return;
  auto& b = reinterpret_cast<uint8_t&>(row[nullFlagsOffset_ + bit / 8]);
  if (on) b = uint8_t(b | (1u << (bit % 8)));
  else b = uint8_t(b & ~(1u << (bit % 8)));
}

bool Table::isNull(const char* row, int field) const {
  return nullBit(row, fields_.at(field).nullBit);
}

Value Table::get(const char* row, int field) const {
  const FieldDef& f = fields_.at(field);
  if (f.nullBit >= 0 && nullBit(row, f.nullBit)) return Value::null(valueTypeOfField(f.type));
  return decode(row, f);
}

namespace {

uint32_t memoPointer(const char* p, const FieldDef& f) {
  if (f.length == 4) return le32(reinterpret_cast<const uint8_t*>(p));
  uint32_t v = 0;
  for (int i = 0; i < f.length; ++i) {
    char c = p[i];
    if (c >= '0' && c <= '9') v = v * 10 + uint32_t(c - '0');
  }
  return v;
}

}  // namespace

Value Table::decode(const char* row, const FieldDef& f) const {
  const char* p = row + f.offset;
  switch (f.type) {
    case 'C':
      return Value::character(std::string(p, f.length));
    case 'V':
    case 'Q': {
      size_t n = f.length;
      if (f.varLengthBit >= 0 && nullBit(row, f.varLengthBit)) n = uint8_t(p[f.length - 1]);
      if (n > f.length) n = f.length;
      return Value::character(std::string(p, n));
    }
    case 'N':
    case 'F': {
      std::string_view s(p, f.length);
      auto d = Decimal::parse(s);
      if (!d) return Value::blankNumber();  // blank, or stored overflow marks
      return Value::number(*d);
    }
    case 'D': {
      int32_t jd = julianFromDtos(std::string_view(p, 8));
      return Value::date(jd < 0 ? 0 : jd);
    }
    case 'L':
      switch (p[0]) {
        case 'T': case 't': case 'Y': case 'y': return Value::logical(true);
        case 'F': case 'f': case 'N': case 'n': return Value::logical(false);
        default: return Value::blankLogical();
      }
    case 'M':
    case 'G':
    case 'W':
    case 'P': {
      uint32_t block = memoPointer(p, f);
      if (block == 0) return Value::character({});
      if (!memo_.isOpen())
        throw error(errc::corrupt, file_.path() + ": field " + f.name + " needs a memo file");
      return Value::character(memo_.read(block));
    }
    case 'I': {
      int32_t v;
      std::memcpy(&v, p, 4);
      return Value::integer(v);
    }
    case 'B': {
      double v;
      std::memcpy(&v, p, 8);
      return Value::dbl(v);
    }
    case 'Y': {
      int64_t v;
      std::memcpy(&v, p, 8);
      return Value::currency(v);
    }
    case 'T': {
      int32_t jd, ms;
      std::memcpy(&jd, p, 4);
      std::memcpy(&ms, p + 4, 4);
      if (jd == 0 && ms == 0) return Value::dateTime(0, 0);
      return Value::dateTime(jd, ms);
    }
    default:
      return Value::character(std::string(p, f.length));
  }
}

// ---------------------------------------------------------------------------------------------
// Encoding

void Table::set(Record& r, int field, const Value& v) { setField(r.bytes, field, v, true); }

void Table::setInMemory(std::string& row, int field, const Value& v) { setField(row, field, v, false); }

void Table::copyField(const char* from, Record& to, int field) const {
  const FieldDef& f = fields_.at(field);
  if (to.bytes.size() != recordLength_) throw error(errc::invalid, "record of another table");
  std::memcpy(to.bytes.data() + f.offset, from + f.offset, f.length);
  for (int bit : {f.nullBit, f.varLengthBit})
    if (bit >= 0) setNullBit(to.bytes.data(), bit, nullBit(from, bit));
}

void Table::check(int field, const Value& v) const {
  // Encodes into a scratch copy of the blank record, whose buffer is kept between calls.
  checkScratch_.bytes = blank();
  const_cast<Table*>(this)->setField(checkScratch_.bytes, field, v, false);
}

void Table::setField(std::string& row, int field, const Value& v, bool storeMemo) {
  const FieldDef& f = fields_.at(field);
  if (row.size() != recordLength_) throw error(errc::invalid, "record of another table");
  uint32_t oldMemo = f.isMemo() ? memoPointer(row.data() + f.offset, f) : 0;
  if (v.isNull()) {
    if (f.nullBit < 0)
      throw error(errc::value, file_.path() + ": field " + f.name + " does not accept null values");
    std::memcpy(row.data() + f.offset, blank().data() + f.offset, f.length);
    setNullBit(row.data(), f.nullBit, true);
    return;
  }
  encode(row.data(), f, v, oldMemo, storeMemo);
  if (f.nullBit >= 0) setNullBit(row.data(), f.nullBit, false);
}

namespace {

// Writes `d` with exactly `decimals` fractional digits (rounded half away from zero, as
// Decimal::toFixed does) so that it ends just before `end`, and returns the number of characters.
// Returns 0 when the digits need more than 64 bits; the caller then takes toFixed.
size_t fixedText(const Decimal& d, int decimals, char* end) {
  Decimal r = d.scale() > decimals ? d.round(decimals) : d;
  Decimal::int128 m = r.mantissa();
  if (m > INT64_MAX || m < -INT64_MAX) return 0;
  bool neg = m < 0;
  uint64_t u = uint64_t(neg ? -m : m);
  char* p = end;
  int n = 0;
  auto put = [&](char c) {
    *--p = c;
    if (++n == decimals) *--p = '.';
  };
  for (int i = r.scale(); i < decimals; ++i) put('0');
  do {
    put(char('0' + u % 10));
    u /= 10;
  } while (u != 0 || n <= decimals);
  if (neg) *--p = '-';
  return size_t(end - p);
}

}  // namespace

void Table::encodeNumber(char* p, const FieldDef& f, const Decimal& d) const {
  // Formatted in place: this runs for every numeric field of every row written.
  char buf[64];
  size_t n = f.decimals < 20 ? fixedText(d, f.decimals, buf + sizeof buf) : 0;
  const char* text = buf + sizeof buf - n;
  std::string wide;
  if (n == 0) {
    wide = d.toFixed(f.decimals);
    text = wide.data();
    n = wide.size();
  }
  if (n > f.length)
    throw error(errc::value, file_.path() + ": value " + std::string(text, n) + " does not fit field " +
                                 fieldLabel(f));
  std::memset(p, ' ', f.length - n);
  std::memcpy(p + f.length - n, text, n);
}

void Table::encode(char* row, const FieldDef& f, const Value& v, uint32_t oldMemo, bool storeMemo) {
  char* p = row + f.offset;
  auto mismatch = [&]() {
    throw error(errc::type_mismatch, file_.path() + ": data type mismatch for field " + fieldLabel(f));
  };
  auto tooWide = [&](const std::string& text) {
    throw error(errc::value, file_.path() + ": value " + text + " does not fit field " + fieldLabel(f));
  };
  using T = Value::Type;
  switch (f.type) {
    case 'C': {
      if (v.type() != T::Character) mismatch();
      const std::string& s = v.str();
      size_t n = std::min<size_t>(s.size(), f.length);
      std::memcpy(p, s.data(), n);
      std::memset(p + n, ' ', f.length - n);
      return;
    }
    case 'V':
    case 'Q': {
      if (v.type() != T::Character) mismatch();
      const std::string& s = v.str();
      size_t n = std::min<size_t>(s.size(), f.length);
      std::memcpy(p, s.data(), n);
      if (n < f.length) {
        std::memset(p + n, ' ', f.length - n);
        p[f.length - 1] = char(n);
        setNullBit(row, f.varLengthBit, true);
      } else {
        setNullBit(row, f.varLengthBit, false);
      }
      return;
    }
    case 'N':
    case 'F': {
      if (!v.isNumeric()) mismatch();
      if (v.isBlank()) {
        std::memset(p, ' ', f.length);
        return;
      }
      encodeNumber(p, f, v.asDecimal());
      return;
    }
    case 'D': {
      if (v.type() != T::Date && v.type() != T::DateTime) mismatch();
      std::string s = dtosFromJulian(v.julian());
      std::memcpy(p, s.data(), 8);
      return;
    }
    case 'L':
      if (v.type() != T::Logical) mismatch();
      p[0] = v.isBlank() ? ' ' : (v.asLogical() ? 'T' : 'F');
      return;
    case 'M':
    case 'G':
    case 'W':
    case 'P': {
      if (v.type() != T::Character) mismatch();
      if (!memo_.isOpen()) throw error(errc::invalid, file_.path() + " has no memo file");
      if (!storeMemo) return;
      ensureWritable();
      uint32_t type = f.type == 'M' ? MemoFile::Text
                      : f.type == 'G' ? MemoFile::Object : MemoFile::Picture;
      uint32_t block = memo_.write(v.str(), type, oldMemo);
      if (f.length == 4) {
        put32(reinterpret_cast<uint8_t*>(p), block);
      } else {
        std::string s = block ? std::to_string(block) : std::string();
        std::memset(p, ' ', f.length);
        std::memcpy(p + f.length - s.size(), s.data(), s.size());
      }
      return;
    }
    case 'I': {
      if (!v.isNumeric()) mismatch();
      Decimal d = v.asDecimal().round(0);
      if (d > Decimal(INT32_MAX) || d < Decimal(INT32_MIN)) tooWide(d.toString());
      int32_t i = int32_t(d.toInt64());
      std::memcpy(p, &i, 4);
      return;
    }
    case 'B': {
      if (!v.isNumeric()) mismatch();
      double d = v.asDouble();
      std::memcpy(p, &d, 8);
      return;
    }
    case 'Y': {
      if (!v.isNumeric()) mismatch();
      int64_t units;
      if (v.type() == T::Currency) {
        units = v.currencyUnits();
      } else {
        Decimal d = v.asDecimal().round(4);
        Decimal m = d * Decimal(10000);
        units = m.toInt64();
      }
      std::memcpy(p, &units, 8);
      return;
    }
    case 'T': {
      if (v.type() != T::Date && v.type() != T::DateTime) mismatch();
      int32_t jd = v.julian(), ms = v.type() == T::DateTime ? v.milliseconds() : 0;
      std::memcpy(p, &jd, 4);
      std::memcpy(p + 4, &ms, 4);
      return;
    }
    default:
      mismatch();
  }
}

// ---------------------------------------------------------------------------------------------
// Writing

void Table::ensureWritable() const {
  if (!file_.writable()) throw error(errc::read_only, file_.path() + " is open for reading only");
  if (!indexError_.empty())
    throw error(errc::corrupt, indexError_ + " (nothing is written until the index is rebuilt)");
}

void Table::write(const Record& r) {
  ensureWritable();
  checkRecno(r.recno);
  if (r.bytes.size() != recordLength_) throw error(errc::invalid, "record of another table");
  Record old;
  if (listener_) {
    read(r.recno, old);
    listener_->checkWrite(r.recno, old.bytes.data(), r.bytes.data());
  }
  // When the index refuses the change or cannot take it (it took back what it had), or the row
  // does not reach the disk whole, the old row goes back, so that the table and its tags never
  // disagree; when even that fails, the index is told that they may.
  auto putBack = [&] {
    if (!listener_) return;
    try {
      putRow(r.recno, old.bytes.data());
    } catch (...) {
      listener_->outOfStep();  // the failure being thrown is what the caller hears of
    }
  };
  try {
    putRow(r.recno, r.bytes.data());
  } catch (...) {
    putBack();
    throw;
  }
  modified_ = true;
  ++changes_;
  if (!listener_) return;
  try {
    listener_->rowWritten(r.recno, old.bytes.data(), r.bytes.data());
  } catch (...) {
    putBack();
    throw;
  }
}

void Table::putRow(uint32_t recno, const char* row) {
  ++changes_;
  if (!pendingAppends_.empty() && recno >= pendingFirst_)
    std::memcpy(pendingAppends_.data() + uint64_t(recno - pendingFirst_) * recordLength_, row,
                recordLength_);
  else
    file_.writeAt(recordOffset(recno), row, recordLength_);
}

bool Table::lockHeaderWaiting() {
  // The header lock of an append is held only for a few writes; wait for a peer's briefly.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!file_.lock(headerLockOffset(), 1)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return true;
}

uint32_t Table::append(Record& r) { return appendRows(std::span<Record>(&r, 1)); }

uint32_t Table::appendRows(std::span<Record> rows, bool checked) {
  ensureWritable();
  if (rows.empty()) return 0;
  // The listener's view of the rows; a table without one (a bulk load) builds none.
  std::vector<const char*> images;
  if (listener_) images.reserve(rows.size());
  for (const Record& r : rows) {
    if (r.bytes.size() != recordLength_) throw error(errc::invalid, "record of another table");
    if (listener_) images.push_back(r.bytes.data());
  }
  bool autoinc = false;
  for (const auto& f : fields_) autoinc |= (f.flags & FieldDef::AutoInc) != 0;
  auto numberAutoinc = [&](Record& r) {
    for (auto& f : fields_) {
      if (!(f.flags & FieldDef::AutoInc)) continue;
      int32_t v = int32_t(f.autoNext);
      std::memcpy(r.bytes.data() + f.offset, &v, 4);
      f.autoNext += f.autoStep;
    }
  };

  // The index is held from the check of the rows until their keys are in (taking the locks in
  // the order its own appends take them: the index, then the header), so that the check still
  // holds when the keys go in, and rows whose keys the index cannot take can be taken back
  // before anyone appends after them.
  std::optional<CdxIndex::Hold> hold;
  if (auto* ix = dynamic_cast<CdxIndex*>(listener_)) hold.emplace(*ix);
  if (listener_ && !checked)
    if (auto refused = listener_->checkAppends(images)) throw refused->why;
  const uint32_t n = uint32_t(rows.size());
  std::vector<uint32_t> autoBefore;  // only a table with autoincrement fields has counters to restore
  if (autoinc)
    for (const auto& f : fields_) autoBefore.push_back(f.autoNext);
  if (exclusive_) {
    const uint32_t first = count_ + 1;
    // Rows the disk refuses (a full buffer is written on the way) or the index cannot take
    // leave the table again.
    auto takeBack = [&] {
      try {
        takeBackAppends(rows, first, autoBefore);
      } catch (...) {
        if (listener_) listener_->outOfStep();
        throw;
      }
    };
    try {
      for (Record& r : rows) {
        if (autoinc) numberAutoinc(r);
        if (pendingAppends_.empty()) pendingFirst_ = count_ + 1;
        pendingAppends_.append(r.bytes);
        r.recno = ++count_;
        if (pendingAppends_.size() >= kAppendBufferBytes) flushAppends();
      }
      if (autoinc) writeHeaderCount();  // autoincrement descriptors are rewritten there
    } catch (...) {
      takeBack();
      throw;
    }
    modified_ = true;
    ++changes_;
    if (listener_) {
      try {
        listener_->rowsAppended(first, images);
      } catch (...) {
        takeBack();
        throw;
      }
    }
    return first;
  }

  bool takeHeader = !headerLocked_ && !(fileLocked_ && vfpLocks());
  if (takeHeader && !lockHeaderWaiting())
    throw error(errc::lock_failed, file_.path() + ": the table header is locked by another user");
  auto unlockHeader = [&] {
    if (takeHeader) file_.unlock(headerLockOffset(), 1);
  };
  uint32_t first = 0;
  bool counted = false;
  try {
    // Under a header lock held since the count was last read or written, no one has appended.
    if (!(countFresh_ && headerLocked_)) {
      uint8_t b[4];
      file_.readExact(4, b, 4, "table header");
      count_ = le32(b);
    }
    countFresh_ = false;
    counted = true;
    if (autoinc) {
      // Re-read the descriptors: another user may have advanced them.
      for (size_t idx = 0; idx < fields_.size(); ++idx) {
        if (!(fields_[idx].flags & FieldDef::AutoInc)) continue;
        uint8_t d[32];
        file_.readExact(32 + 32 * idx, d, 32, "field descriptor");
        fields_[idx].autoNext = autoBefore[idx] = le32(d + 19);
      }
      for (Record& r : rows) numberAutoinc(r);
    }
    // The rows in blocks, the end-of-file mark after the last; the count only after them all.
    std::string out;
    uint64_t at = recordOffset(count_ + 1);
    for (uint32_t i = 0; i < n; ++i) {
      out.append(rows[i].bytes);
      if (i + 1 == n) out.push_back('\x1A');
      if (out.size() >= kAppendBufferBytes || i + 1 == n) {
        file_.writeAt(at, out.data(), out.size());
        at += out.size();
        out.clear();
      }
    }
    first = count_ + 1;
    count_ += n;
    writeHeaderCount();
    countFresh_ = headerLocked_;
  } catch (...) {
    // Rows (or a count) that did not all reach the disk are not the table's: the count, in
    // memory and in the header, and the file's end go back.
    if (counted) {
      try {
        const uint32_t before = first ? first - 1 : count_;
        takeBackAppends(rows, before + 1, autoBefore);
      } catch (...) {
        // The failure being thrown is what the caller hears of.
      }
    }
    unlockHeader();
    throw;
  }
  for (uint32_t i = 0; i < n; ++i) rows[i].recno = first + i;
  modified_ = true;
  ++changes_;
  // The new rows stay locked until the index holds their keys, so that no peer changes one
  // before then (a peer's change would find no entry to move).
  const uint32_t last = first + n - 1;
  auto mine = recordLocks_.lower_bound(first);
  bool heldRows = listener_ && !fileLocked_ && (mine == recordLocks_.end() || *mine > last);
  auto [lockAt, lockLength] = recordLockRange(first, last);
  heldRows = heldRows && file_.lock(lockAt, lockLength);
  try {
    if (listener_) listener_->rowsAppended(first, images);
  } catch (...) {
    try {
      takeBackAppends(rows, first, autoBefore);
    } catch (...) {
      listener_->outOfStep();  // the failure being thrown is what the caller hears of
    }
    unlockHeader();
    if (heldRows) file_.unlock(lockAt, lockLength);
    throw;
  }
  unlockHeader();
  if (heldRows) file_.unlock(lockAt, lockLength);
  return first;
}

// Rows the index could not take leave the table again: the count goes back (with the
// autoincrement counters) and the file ends after the rows before them. No one appended after
// them: the index was held throughout, and in shared use the header lock too.
void Table::takeBackAppends(std::span<Record> rows, uint32_t first, const std::vector<uint32_t>& autoBefore) {
  ++changes_;
  for (Record& r : rows) r.recno = 0;
  countFresh_ = false;
  for (size_t i = 0; i < autoBefore.size(); ++i) fields_[i].autoNext = autoBefore[i];
  if (!pendingAppends_.empty() && pendingFirst_ <= first) {
    pendingAppends_.resize(uint64_t(first - pendingFirst_) * recordLength_);
    count_ = first - 1;
    writeHeaderCount();
    return;
  }
  flushAppends();
  count_ = first - 1;
  writeHeaderCount();
  const char eof = '\x1A';
  file_.writeAt(recordOffset(first), &eof, 1);
  file_.truncate(recordOffset(first) + 1);
}

uint32_t Table::appendBlank() {
  Record r = blankRecord();
  return append(r);
}

void Table::flushAppends() {
  if (pendingAppends_.empty()) return;
  // The buffer stays as it was when the rows cannot be written, so that a later flush (or more
  // appended rows) finds them in place; a count that cannot be written is written by flush().
  pendingAppends_.push_back('\x1A');
  try {
    file_.writeAt(recordOffset(pendingFirst_), pendingAppends_.data(), pendingAppends_.size());
  } catch (...) {
    pendingAppends_.pop_back();
    throw;
  }
  pendingAppends_.clear();
  writeHeaderCount();
}

void Table::writeHeaderCount() {
  uint8_t b[7];
  Ymd d = today();
  b[0] = uint8_t(d.year % 100);
  b[1] = uint8_t(d.month);
  b[2] = uint8_t(d.day);
  uint32_t onDisk = pendingAppends_.empty() ? count_ : pendingFirst_ - 1;
  put32(b + 3, onDisk);
  file_.writeAt(1, b, 7);
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (!(fields_[i].flags & FieldDef::AutoInc)) continue;
    uint8_t n[4];
    put32(n, fields_[i].autoNext);
    file_.writeAt(32 + 32 * i + 19, n, 4);
  }
}

void Table::replace(uint32_t recno, int field, const Value& v) {
  Record r = read(recno);
  set(r, field, v);
  write(r);
}

void Table::markDeleted(uint32_t recno, bool deleted) {
  ensureWritable();
  checkRecno(recno);
  if (listener_) {
    Record r = read(recno);
    setDeleted(r, deleted);
    write(r);
    return;
  }
  char c = deleted ? '*' : ' ';
  if (!pendingAppends_.empty() && recno >= pendingFirst_)
    pendingAppends_[uint64_t(recno - pendingFirst_) * recordLength_] = c;
  else
    file_.writeAt(recordOffset(recno), &c, 1);
  modified_ = true;
  ++changes_;
}

// ---------------------------------------------------------------------------------------------
// Locks

uint64_t Table::headerLockOffset() const { return vfpLocks() ? kVfpHeaderLock : kOldHeaderLock; }

uint64_t Table::recordLockOffset(uint32_t recno) const {
  return vfpLocks() ? kVfpHeaderLock - recno : kOldHeaderLock + recordOffset(recno);
}

std::pair<uint64_t, uint64_t> Table::recordLockRange(uint32_t first, uint32_t last) const {
  if (vfpLocks()) return {kVfpHeaderLock - last, uint64_t(last - first) + 1};
  return {kOldHeaderLock + recordOffset(first), recordOffset(last) - recordOffset(first) + 1};
}

bool Table::lockRecord(uint32_t recno) {
  if (recordLocks_.count(recno)) return true;
  if (!exclusive_ && !fileLocked_ && !file_.lock(recordLockOffset(recno), 1)) return false;
  recordLocks_.insert(recno);
  return true;
}

void Table::unlockRecord(uint32_t recno) {
  if (!recordLocks_.erase(recno)) return;
  if (!exclusive_ && !fileLocked_) file_.unlock(recordLockOffset(recno), 1);
}

bool Table::recordLocked(uint32_t recno) const { return fileLocked_ || recordLocks_.count(recno); }

bool Table::lockHeader() {
  if (headerLocked_) return true;
  if (!exclusive_ && !file_.lock(headerLockOffset(), 1)) return false;
  headerLocked_ = true;
  return true;
}

void Table::unlockHeader() {
  if (!headerLocked_) return;
  headerLocked_ = false;
  countFresh_ = false;
  if (!exclusive_ && !(fileLocked_ && vfpLocks())) file_.unlock(headerLockOffset(), 1);
}

bool Table::lockFile() {
  if (fileLocked_) return true;
  if (!exclusive_) {
    bool ok = vfpLocks() ? file_.lock(kVfpFileLockStart, kVfpFileLockLength)
                         : file_.lock(kOldFileLockStart, kOldFileLockLength);
    if (!ok) return false;
  }
  fileLocked_ = true;
  return true;
}

void Table::unlockAll() {
  if (!file_.isOpen()) return;
  if (!exclusive_) {
    if (fileLocked_) {
      if (vfpLocks()) file_.unlock(kVfpFileLockStart, kVfpFileLockLength);
      else file_.unlock(kOldFileLockStart, kOldFileLockLength);
    }
    for (uint32_t r : recordLocks_) file_.unlock(recordLockOffset(r), 1);
    if (headerLocked_) file_.unlock(headerLockOffset(), 1);
  }
  fileLocked_ = headerLocked_ = countFresh_ = false;
  recordLocks_.clear();
}

}  // namespace xbase
