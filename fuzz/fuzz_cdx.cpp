// Opens the input as a table with its structural index and uses every tag: walks it both ways,
// seeks, verifies it against the table, then changes a row, appends one and closes, so that
// the index is also changed and written back. The input is a .dbf followed by its .cdx: the
// header's record count and lengths place the end of the table (past an optional 0x1A), and
// the rest is the index. A small empty memo file is always beside it. Errors are expected;
// crashes, sanitizer reports and escaping exceptions are findings.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "xbase/cdx_index.h"
#include "xbase/error.h"
#include "xbase/table.h"

namespace {

// A memo file with no memos: the 512-byte header (next free block 8, blocks of 64 bytes).
std::string emptyMemo() {
  std::string m(512, '\0');
  m[3] = 8;
  m[7] = 64;
  return m;
}

template <typename F>
void attempt(F&& f) {
  try {
    f();
  } catch (const xbase::error&) {
  }
}

void useTag(xbase::CdxIndex& ix, const xbase::Table& t, const std::string& tag) {
  attempt([&] { (void)ix.recordsInOrder(tag); });
  attempt([&] {
    xbase::CdxCursor c(ix, tag);
    int n = 0;
    for (bool ok = c.first(); ok && n < 2000; ok = c.next()) ++n;
    n = 0;
    for (bool ok = c.last(); ok && n < 2000; ok = c.prev()) ++n;
    std::vector<std::pair<std::string, uint32_t>> out;
    c.first();
    c.advance(true, 50, out);
  });
  attempt([&] {
    xbase::CdxCursor c(ix, tag);
    c.seek(std::string_view());
    c.seek(std::string("\xFF\xFF\xFF\xFF", 4));
    if (t.recordCount() > 0) {
      xbase::Table::Record r = t.read(1);
      std::string key;
      if (ix.keyOf(tag, r.bytes.data(), 1, key)) {
        c.seek(key);
        c.seek(key.substr(0, key.size() / 2));
      }
    }
  });
  attempt([&] { (void)ix.entries(tag); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t dbf = fuzzutil::tableSize(data, size);
  std::string path = fuzzutil::writeInput("t.dbf", data, dbf);
  fuzzutil::writeInput("t.cdx", data + dbf, size - dbf);
  std::string memo = emptyMemo();
  fuzzutil::writeInput("t.fpt", reinterpret_cast<const uint8_t*>(memo.data()), memo.size());

  attempt([&] {
    auto t = xbase::Table::open(path, xbase::Table::Options{true, false});
    attempt([&] {
      xbase::CdxIndex& ix = t->index();
      std::vector<xbase::TagInfo> tags = ix.tags();
      if (tags.size() > 64) tags.resize(64);
      for (const auto& tag : tags) useTag(ix, *t, tag.name);
      attempt([&] { (void)ix.verify(); });
      // Changes through the index: a field of the first row, a new row, a deletion mark.
      if (t->recordCount() > 0 && t->fieldCount() > 0) {
        attempt([&] {
          xbase::Table::Record r = t->read(1);
          const xbase::FieldDef& f = t->field(0);
          if (f.length > 0) r.bytes[f.offset] = r.bytes[f.offset] == 'A' ? 'Z' : 'A';
          ix.write(r);
        });
        attempt([&] { ix.markDeleted(1, true); });
      }
      attempt([&] { t->appendBlank(); });
      attempt([&] { (void)ix.verify(); });
      for (const auto& tag : tags) attempt([&] { (void)ix.recordsInOrder(tag.name); });
    });
    attempt([&] { t->close(); });
  });
  return 0;
}
