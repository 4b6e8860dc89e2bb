// Whole-table operations: deleted-row count, pack, zap, copy to a new table and append from
// another table.
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "convert.h"
#include "error.h"
#include "table.h"

namespace xbase {

namespace {

std::string siblingTemp(const std::string& path, const char* tag) {
  return path + "." + tag + "." + std::to_string(::getpid()) + ".tmp";
}

// Copies the whole content of `from` over `to` in place (keeping its inode and the locks held
// on it) and cuts `to` to the same size.
void overwriteWith(File& to, const File& from) {
  std::string buf(1 << 20, '\0');
  uint64_t off = 0;
  for (;;) {
    size_t n = from.readAt(off, buf.data(), buf.size());
    if (n == 0) break;
    to.writeAt(off, buf.data(), n);
    off += n;
  }
  to.truncate(off);
}

}  // namespace

uint32_t Table::deletedCount() const {
  uint32_t n = 0;
  scan(1, count_, [&](uint32_t, const char* row) {
    if (row[0] == '*') ++n;
    return true;
  });
  return n;
}

void Table::pack() {
  ensureWritable();
  if (!exclusive_) throw error(errc::invalid, file_.path() + ": pack needs the table open exclusively");
  flushAppends();
  std::string memoTemp;
  MemoFile newMemo;
  std::vector<int> memoFields;
  for (int i = 0; i < fieldCount(); ++i)
    if (fields_[i].isMemo()) memoFields.push_back(i);
  if (memo_.isOpen()) {
    memoTemp = siblingTemp(memo_.path(), "pack");
    newMemo = MemoFile::create(memoTemp, memo_.blockSize());
  }
  std::string dbfTemp = siblingTemp(file_.path(), "pack");
  uint32_t kept = 0;
  try {
    File out(dbfTemp, File::Mode::Create);
    std::string header(headerLength_, '\0');
    file_.readExact(0, header.data(), header.size(), "table header");
    out.writeAt(0, header.data(), header.size());
    std::string row;
    uint64_t pos = headerLength_;
    scan(1, count_, [&](uint32_t, const char* r) {
      if (r[0] == '*') return true;
      row.assign(r, recordLength_);
      for (int fi : memoFields) {
        const FieldDef& f = fields_[fi];
        Value v = decode(r, f);
        if (f.nullBit >= 0 && nullBit(r, f.nullBit)) continue;
        uint32_t type = f.type == 'M' ? MemoFile::Text
                        : f.type == 'G' ? MemoFile::Object : MemoFile::Picture;
        uint32_t block = newMemo.write(v.str(), type, 0);
        char* p = row.data() + f.offset;
        if (f.length == 4) {
          for (int k = 0; k < 4; ++k) p[k] = char(uint8_t(block >> (8 * k)));
        } else {
          std::string s = block ? std::to_string(block) : std::string();
          std::memset(p, ' ', f.length);
          std::memcpy(p + f.length - s.size(), s.data(), s.size());
        }
      }
      out.writeAt(pos, row.data(), row.size());
      pos += row.size();
      ++kept;
      return true;
    });
    char eof = 0x1A;
    out.writeAt(pos, &eof, 1);
    uint8_t c[4];
    for (int k = 0; k < 4; ++k) c[k] = uint8_t(kept >> (8 * k));
    out.writeAt(4, c, 4);
    out.sync();
    // The new files are complete; now move them over the originals.
    if (newMemo.isOpen()) {
      newMemo.close();
      File m(memoTemp, File::Mode::Read);
      File target(memo_.path(), File::Mode::ReadWrite);
      overwriteWith(target, m);
      target.sync();
    }
    overwriteWith(file_, out);
    file_.sync();
  } catch (...) {
    ::unlink(dbfTemp.c_str());
    if (!memoTemp.empty()) ::unlink(memoTemp.c_str());
    throw;
  }
  ::unlink(dbfTemp.c_str());
  if (!memoTemp.empty()) {
    ::unlink(memoTemp.c_str());
    memo_ = MemoFile(memo_.path(), true);
    memo_.setExclusive(true);
  }
  count_ = kept;
  modified_ = true;
  ++changes_;
  if (listener_) listener_->tableRebuilt();
}

void Table::zap() {
  ensureWritable();
  if (!exclusive_) throw error(errc::invalid, file_.path() + ": zap needs the table open exclusively");
  pendingAppends_.clear();
  count_ = 0;
  file_.truncate(headerLength_);
  char eof = 0x1A;
  file_.writeAt(headerLength_, &eof, 1);
  writeHeaderCount();
  if (memo_.isOpen()) {
    std::string p = memo_.path();
    uint32_t bs = memo_.blockSize();
    memo_.close();
    memo_ = MemoFile::create(p, bs);
    memo_.setExclusive(true);
  }
  modified_ = true;
  ++changes_;
  if (listener_) listener_->tableRebuilt();
}

void Table::copyTo(const std::string& dest, const CopyOptions& options) const {
  std::vector<int> src;
  if (options.fields.empty()) {
    for (int i = 0; i < fieldCount(); ++i) src.push_back(i);
  } else {
    for (const auto& n : options.fields) {
      int i = fieldIndex(n);
      if (i < 0) throw error(errc::invalid, file_.path() + ": no field named " + n);
      src.push_back(i);
    }
  }
  std::vector<FieldDef> defs;
  std::vector<int> used;
  for (int i : src) {
    FieldDef f = fields_[i];
    if (options.withoutMemos && f.isMemo()) continue;
    f.offset = 0;
    f.nullBit = f.varLengthBit = -1;
    if (options.oldLayout) {
      f.flags = 0;
      switch (f.type) {
        case 'I': f = FieldDef::N(f.name, 11); break;
        case 'B': f = FieldDef::N(f.name, 20, f.decimals); break;
        case 'Y': f = FieldDef::N(f.name, 20, 4); break;
        case 'T': f = FieldDef::D(f.name); break;
        case 'V': case 'Q': f = FieldDef::C(f.name, f.length); break;
        case 'W': f = FieldDef::M(f.name); break;
        default: break;
      }
    } else if (f.flags & FieldDef::AutoInc) {
      f.flags = uint8_t(f.flags & ~FieldDef::AutoInc);  // copied values are kept as they are
      f.autoNext = 0;
      f.autoStep = 0;
    }
    defs.push_back(f);
    used.push_back(i);
  }
  CreateOptions co;
  co.version = options.oldLayout ? 0x03 : 0x30;
  co.codepageMark = codepage_;
  if (memo_.isOpen()) co.memoBlockSize = memo_.blockSize();
  auto out = Table::create(dest, defs, co);
  Record r;
  scan(1, count_, [&](uint32_t recno, const char* row) {
    if (options.skipDeleted && row[0] == '*') return true;
    if (options.rowFilter && !options.rowFilter(recno)) return true;
    Record o = out->blankRecord();
    o.bytes[0] = row[0];
    for (size_t k = 0; k < used.size(); ++k) {
      Value v = get(row, used[k]);
      out->set(o, int(k), convertForField(v, out->field(int(k))));
    }
    out->append(o);
    return true;
  });
  out->close();
}

uint32_t Table::appendFrom(const Table& src, const std::function<bool(uint32_t)>& filter) {
  ensureWritable();
  std::vector<std::pair<int, int>> map;  // (source field, our field)
  for (int i = 0; i < fieldCount(); ++i) {
    int s = src.fieldIndex(fields_[i].name);
    if (s >= 0) map.emplace_back(s, i);
  }
  // Rows go in blocks, each appended in one step; the rows before a value that does not fit
  // are appended before the error is reported.
  std::vector<Record> block;
  uint32_t n = 0;
  auto put = [&]() {
    std::vector<Record> rows;
    rows.swap(block);  // a block that fails is not tried again
    if (rows.empty()) return;
    appendRows(rows);
    n += uint32_t(rows.size());
  };
  try {
    src.scan(1, src.recordCount(), [&](uint32_t recno, const char* row) {
      if (filter && !filter(recno)) return true;
      Record o = blankRecord();
      o.bytes[0] = row[0];
      for (auto [s, d] : map) {
        Value v = src.get(row, s);
        try {
          set(o, d, convertForField(v, fields_[d]));
        } catch (const error& e) {
          throw error(e.code(), std::string(e.what()) + " (record " + std::to_string(recno) +
                                    " of " + src.path() + ")");
        }
      }
      block.push_back(std::move(o));
      if (block.size() == 1024) put();
      return true;
    });
  } catch (const error&) {
    put();
    throw;
  }
  put();
  return n;
}

void Table::dropRowsAfter(uint32_t count) {
  ++changes_;
  if (!file_.writable()) throw error(errc::read_only, file_.path() + " is open for reading only");
  // The count held may be what a failed append left: the file is cut whatever it says.
  if (!pendingAppends_.empty()) {
    if (count >= count_) return;
    if (count + 1 > pendingFirst_) {  // only rows still in memory go
      pendingAppends_.resize(size_t(count + 1 - pendingFirst_) * recordLength_);
      count_ = count;
      return;
    }
    pendingAppends_.clear();
  }
  count_ = count;
  writeHeaderCount();  // first: the header never counts a row that is gone
  uint64_t end = recordOffset(count + 1);
  file_.truncate(end);
  const char mark = '\x1A';
  file_.writeAt(end, &mark, 1);
  modified_ = true;
  ++changes_;
}

}  // namespace xbase
