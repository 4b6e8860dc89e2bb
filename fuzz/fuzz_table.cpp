// Opens the input as a table and reads every record and field. When the header's record count
// and lengths place the end of the table inside the input, the bytes after it (past an optional
// 0x1A) become the table's memo file, so a seed is simply a .dbf followed by its .fpt.
#include <cstdint>
#include <string>

#include "fuzz_util.h"
#include "xbase/error.h"
#include "xbase/table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t dbf = fuzzutil::tableSize(data, size);
  std::string path = fuzzutil::writeInput("t.dbf", data, dbf);
  if (dbf < size)
    fuzzutil::writeInput("t.fpt", data + dbf, size - dbf);
  else
    fuzzutil::removeInput("t.fpt");

  try {
    xbase::Table::Options options;
    options.readOnly = true;
    auto t = xbase::Table::open(path, options);
    std::string sink;
    uint32_t count = t->recordCount();
    for (uint32_t r = 1; r <= count && r <= 4096; ++r) {
      xbase::Table::Record rec;
      try {
        t->read(r, rec);
      } catch (const xbase::error&) {
        continue;
      }
      for (int f = 0; f < t->fieldCount(); ++f) {
        try {
          xbase::Value v = t->get(rec, f);
          sink += v.toText();
          (void)v.empty();
          (void)t->isNull(rec.bytes.data(), f);
        } catch (const xbase::error&) {
        }
      }
    }
    uint32_t seen = 0;
    t->scan(1, count, [&](uint32_t, const char* row) {
      sink.push_back(row[0]);
      return ++seen < 4096;
    });
    (void)t->deletedCount();
  } catch (const xbase::error&) {
  }
  return 0;
}
