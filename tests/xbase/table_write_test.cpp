// Tables written by the engine: every field type in both layouts, exact numbers, memos, bulk
// operations, and damaged files that must be refused without being touched.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_util.h"
#include "xbase/error.h"
#include "xbase/file.h"
#include "xbase/table.h"

using testutil::TempDir;
using xbase::Decimal;
using xbase::FieldDef;
using xbase::Table;
using xbase::Value;

namespace {

Decimal dec(const char* s) { return *Decimal::parse(s); }

std::vector<FieldDef> allTypes() {
  return {FieldDef::I("id").withFlags(FieldDef::AutoInc),
          FieldDef::C("name", 12),
          FieldDef::N("amount", 10, 2),
          FieldDef::F("ratio", 8, 4),
          FieldDef::D("day"),
          FieldDef::L("done"),
          FieldDef::M("notes"),
          FieldDef::B("weight", 3),
          FieldDef::Y("cost"),
          FieldDef::T("stamp"),
          FieldDef::make("label", 'V', 10, 0),
          FieldDef::C("opt", 5).withFlags(FieldDef::Nullable),
          FieldDef::make("blob", 'W', 4, 0),
          FieldDef::make("pic", 'G', 4, 0)};
}

// Writes three rows (the second deleted) and returns the values written, by row.
std::vector<std::vector<Value>> fillAllTypes(Table& t) {
  std::vector<std::vector<Value>> rows = {
      {Value::integer(0), Value::character("Main St"), Value::number(dec("1234.5")),
       Value::number(dec("0.1250")), Value::date(xbase::julianFromYmd(2024, 1, 31)),
       Value::logical(true), Value::character(std::string(300, 'x') + "\r\nend"),
       Value::dbl(2.5), Value::currency(123456), Value::dateTime(xbase::julianFromYmd(2023, 5, 6), 3723000),
       Value::character("abc"), Value::character("yes"), Value::character(std::string("\0\1\2", 3)),
       Value::character("OLE")},
      {Value::integer(0), Value::character("Route 9"), Value::number(dec("-0.5")),
       Value::blankNumber(), Value::date(0), Value::logical(false), Value::character(""),
       Value::dbl(-1e10), Value::currency(-1), Value::dateTime(0, 0),
       Value::character("0123456789"), Value::null(), Value::character(""), Value::character("")},
      {Value::integer(0), Value::character(""), Value::number(0), Value::number(dec("9.9999")),
       Value::date(xbase::julianFromYmd(1999, 12, 31)), Value::blankLogical(), Value::character("short"),
       Value::dbl(0), Value::currency(0), Value::dateTime(xbase::julianFromYmd(2000, 2, 29), 0),
       Value::character(""), Value::character(""), Value::character("b"), Value::character("")}};
  for (auto& vals : rows) {
    Table::Record r = t.blankRecord();
    for (int i = 0; i < t.fieldCount(); ++i) t.set(r, i, vals[i]);
    t.append(r);
  }
  t.markDeleted(2, true);
  return rows;
}

void expectRows(const Table& t, const std::vector<std::vector<Value>>& rows) {
  ASSERT_EQ(t.recordCount(), rows.size());
  for (uint32_t rec = 1; rec <= rows.size(); ++rec) {
    Table::Record r = t.read(rec);
    EXPECT_EQ(r.deleted(), rec == 2);
    for (int i = 0; i < t.fieldCount(); ++i) {
      SCOPED_TRACE("record " + std::to_string(rec) + " field " + t.field(i).name);
      Value got = t.get(r, i), want = rows[rec - 1][i];
      if (t.field(i).type == 'I' && (t.field(i).flags & FieldDef::AutoInc)) {
        EXPECT_EQ(got.asInteger(), int(rec));  // numbered on append
      } else if (t.field(i).type == 'C') {
        std::string w = want.str();
        w.resize(t.field(i).length, ' ');
        if (want.isNull()) EXPECT_TRUE(got.isNull());
        else EXPECT_EQ(got.str(), w);
      } else if (want.isNumeric() && !want.isBlank() && t.field(i).type == 'N') {
        EXPECT_EQ(got.asDecimal(), want.asDecimal());
      } else {
        EXPECT_EQ(got, want);
      }
    }
  }
}

}  // namespace

TEST(TableWrite, EveryFieldTypeRoundTripsThroughTheFiles) {
  TempDir dir;
  std::vector<std::vector<Value>> rows;
  {
    auto t = Table::create(dir / "all.dbf", allTypes());
    EXPECT_EQ(t->version(), 0x32);  // V and W fields need the VFP 9 layout
    rows = fillAllTypes(*t);
  }
  auto t = Table::open(dir / "all.dbf");
  expectRows(*t, rows);
  EXPECT_EQ(t->field(0).autoNext, 4u);
  // Header: VFP length with the backlink area, memo flag, terminator, end-of-file byte.
  std::string bytes = testutil::readFile(dir / "all.dbf");
  size_t nfields = allTypes().size() + 1;  // + _NullFlags
  EXPECT_EQ(t->headerLength(), 32 + 32 * nfields + 1 + 263);
  EXPECT_EQ(uint8_t(bytes[28]), 0x02);
  EXPECT_EQ(uint8_t(bytes[32 + 32 * nfields]), 0x0D);
  EXPECT_EQ(bytes.back(), '\x1A');
  EXPECT_EQ(bytes.size(), t->headerLength() + 3u * t->recordLength() + 1);
  EXPECT_EQ(std::string(bytes.data() + 32 + 32 * (nfields - 1), 10), "_NullFlags");
}

TEST(TableWrite, OldLayoutTablesHaveNoBacklinkAndAsciiMemoPointers) {
  TempDir dir;
  std::vector<FieldDef> defs = {FieldDef::C("name", 10), FieldDef::N("qty", 6, 1), FieldDef::D("day"),
                                FieldDef::L("ok"), FieldDef::M("notes")};
  {
    auto t = Table::create(dir / "old.dbf", defs, xbase::CreateOptions{0xF5});
    Table::Record r = t->blankRecord();
    t->set(r, 0, Value::character("abc"));
    t->set(r, 1, Value::number(dec("12.34")));  // rounds to 12.3
    t->set(r, 4, Value::character("memo text"));
    t->append(r);
  }
  auto t = Table::open(dir / "old.dbf");
  EXPECT_EQ(t->version(), 0xF5);
  EXPECT_EQ(t->headerLength(), 32 + 32 * 5 + 1);
  EXPECT_EQ(t->field(4).length, 10);
  EXPECT_EQ(t->get(1, 1).asDecimal(), dec("12.3"));
  EXPECT_EQ(t->get(1, 4).str(), "memo text");
  std::string row = t->read(1).bytes;
  EXPECT_EQ(row.substr(t->field(4).offset, 10), "         8");  // first block after the header

  auto plain = Table::create(dir / "plain.dbf", {FieldDef::C("a", 3)}, xbase::CreateOptions{0x03});
  EXPECT_EQ(plain->version(), 0x03);
  EXPECT_FALSE(plain->hasMemoFile());
}

TEST(TableWrite, NumbersAreExactAndRoundHalfAwayFromZero) {
  // 2 x (1.00 x 1.0040) summed and rounded to cents is 2.01; 1.00 x 1.0050 rounds to 1.01.
  Decimal line = dec("1.00") * dec("1.0040");
  EXPECT_EQ((line + line).round(2), dec("2.01"));
  EXPECT_EQ((dec("1.00") * dec("1.0050")).round(2), dec("1.01"));
  EXPECT_EQ(dec("-1.005").round(2), dec("-1.01"));
  EXPECT_EQ(dec("0.1") + dec("0.2"), dec("0.3"));

  TempDir dir;
  auto t = Table::create(dir / "n.dbf", {FieldDef::N("amt", 6, 2), FieldDef::N("whole", 3)});
  struct Case { const char* in; int field; const char* stored; } cases[] = {
      {"1.005", 0, "  1.01"}, {"-1.005", 0, " -1.01"}, {"999.99", 0, "999.99"},
      {"-0.001", 0, "  0.00"}, {"0.5", 1, "  1"}, {"-99", 1, "-99"}, {"999.4", 1, "999"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    Table::Record r = t->blankRecord();
    t->set(r, c.field, Value::number(dec(c.in)));
    EXPECT_EQ(r.bytes.substr(t->field(c.field).offset, t->field(c.field).length), c.stored);
  }
}

TEST(TableWrite, DoublesBeyondExactDecimalsStayReadable) {
  Value huge = Value::dbl(-1e300);
  EXPECT_EQ(huge.toText(), "-1.0000000000000001e+300");
  EXPECT_THROW(huge.asDecimal(), xbase::error);
  EXPECT_EQ(Value::dbl(0.1).toText(), "0.1");
}

TEST(TableWrite, ANumberTooWideIsRefusedAndNothingIsWritten) {
  TempDir dir;
  auto t = Table::create(dir / "w.dbf", {FieldDef::N("amt", 6, 2), FieldDef::I("i")});
  t->appendBlank();
  t->flush();
  std::string before = testutil::readFile(dir / "w.dbf");
  for (auto [field, value] : {std::pair{0, "1000.00"}, {0, "-999.99"}, {1, "3000000000"}}) {
    SCOPED_TRACE(value);
    try {
      t->replace(1, field, Value::number(dec(value)));
      ADD_FAILURE() << "accepted";
    } catch (const xbase::error& e) {
      EXPECT_EQ(e.code(), xbase::errc::value);
      EXPECT_NE(std::string(e.what()).find("does not fit field"), std::string::npos) << e.what();
    }
  }
  t->flush();
  EXPECT_EQ(testutil::readFile(dir / "w.dbf"), before);
  EXPECT_EQ(t->read(1).bytes.find('*'), std::string::npos);
}

TEST(TableWrite, MemosAreRewrittenInPlaceWhenTheyFitAndAppendedOtherwise) {
  TempDir dir;
  auto t = Table::create(dir / "m.dbf", {FieldDef::M("notes")});
  t->appendBlank();
  auto block = [&]() {
    std::string b = t->read(1).bytes.substr(1, 4);
    return uint32_t(uint8_t(b[0])) | uint32_t(uint8_t(b[1])) << 8;
  };
  t->replace(1, 0, Value::character(std::string(100, 'a')));  // 2 blocks of 64
  uint32_t first = block();
  EXPECT_EQ(first, 8u);
  t->replace(1, 0, Value::character(std::string(110, 'b')));  // still fits 2 blocks
  EXPECT_EQ(block(), first);
  t->replace(1, 0, Value::character(std::string(200, 'c')));  // needs 4: appended
  EXPECT_EQ(block(), 10u);
  EXPECT_EQ(t->get(1, 0).str(), std::string(200, 'c'));
  t->replace(1, 0, Value::character(""));
  EXPECT_EQ(block(), 0u);
  EXPECT_EQ(t->get(1, 0).str(), "");
}

TEST(TableWrite, PackDropsDeletedRowsAndRebuildsTheMemoFile) {
  TempDir dir;
  auto t = Table::create(dir / "p.dbf", {FieldDef::N("n", 4), FieldDef::M("notes")});
  for (int i = 1; i <= 10; ++i) {
    Table::Record r = t->blankRecord();
    t->set(r, 0, Value::number(i));
    t->set(r, 1, Value::character(std::string(size_t(i) * 50, char('a' + i))));
    t->append(r);
  }
  for (uint32_t rec : {2u, 3u, 7u}) t->markDeleted(rec, true);
  t->replace(1, 1, Value::character(std::string(500, 'z')));  // abandons its old blocks
  size_t memoBefore = testutil::readFile(dir / "p.fpt").size();
  EXPECT_EQ(t->deletedCount(), 3u);
  t->pack();
  EXPECT_EQ(t->recordCount(), 7u);
  EXPECT_EQ(t->deletedCount(), 0u);
  std::vector<int> kept;
  for (uint32_t rec = 1; rec <= 7; ++rec) kept.push_back(t->get(rec, 0).asDecimal().toInt64());
  EXPECT_EQ(kept, (std::vector<int>{1, 4, 5, 6, 8, 9, 10}));
  EXPECT_EQ(t->get(1, 1).str(), std::string(500, 'z'));
  EXPECT_EQ(t->get(2, 1).str(), std::string(200, char('a' + 4)));
  EXPECT_LT(testutil::readFile(dir / "p.fpt").size(), memoBefore);
  t->close();
  EXPECT_EQ(testutil::readFile(dir / "p.dbf").size(), t->headerLength() + 7u * t->recordLength() + 1);

  auto shared = Table::open(dir / "p.dbf");
  EXPECT_THROW(shared->pack(), xbase::error);  // needs exclusive use
  shared->close();
  auto ex = Table::open(dir / "p.dbf", Table::Options{true, false});
  ex->zap();
  EXPECT_EQ(ex->recordCount(), 0u);
  EXPECT_EQ(ex->appendBlank(), 1u);
}

TEST(TableWrite, CopyToAndAppendFromConvertByFieldName) {
  TempDir dir;
  std::vector<std::vector<Value>> rows;
  {
    auto t = Table::create(dir / "src.dbf", allTypes());
    rows = fillAllTypes(*t);
  }
  auto src = Table::open(dir / "src.dbf");

  xbase::CopyOptions some;
  some.fields = {"name", "amount", "notes"};
  some.rowFilter = [](uint32_t r) { return r != 3; };
  src->copyTo(dir / "some.dbf", some);
  auto s = Table::open(dir / "some.dbf");
  ASSERT_EQ(s->fieldCount(), 3);
  EXPECT_EQ(s->recordCount(), 2u);
  EXPECT_TRUE(s->read(2).deleted());
  EXPECT_EQ(s->get(1, 2).str(), rows[0][6].str());

  xbase::CopyOptions old;
  old.oldLayout = true;
  old.withoutMemos = true;
  old.skipDeleted = true;
  src->copyTo(dir / "old.dbf", old);
  auto o = Table::open(dir / "old.dbf");
  EXPECT_EQ(o->version(), 0x03);
  EXPECT_EQ(o->headerLength(), 32 + 32 * o->fieldCount() + 1);
  EXPECT_EQ(o->recordCount(), 2u);
  EXPECT_EQ(o->fieldIndex("notes"), -1);
  EXPECT_EQ(o->field(o->fieldIndex("cost")).type, 'N');
  EXPECT_EQ(o->get(1, o->fieldIndex("cost")).asDecimal(), dec("12.3456"));
  EXPECT_EQ(o->get(1, o->fieldIndex("id")).asDecimal(), Decimal(1));

  // Append from a table of another layout: text to number and date, number to text, widths.
  auto dst = Table::create(dir / "dst.dbf", {FieldDef::C("amount", 4), FieldDef::N("name", 5),
                                             FieldDef::C("day", 8), FieldDef::M("notes"),
                                             FieldDef::C("unknown", 3)});
  EXPECT_EQ(dst->appendFrom(*src), 3u);
  EXPECT_EQ(dst->get(1, 0).str(), "1234");  // "1234.5" cut to the width
  EXPECT_TRUE(dst->get(1, 1).isBlank());    // "Main St" is not a number
  EXPECT_EQ(dst->get(1, 2).str(), "20240131");
  EXPECT_EQ(dst->get(1, 3).str(), rows[0][6].str());
  EXPECT_TRUE(dst->read(2).deleted());

  // A value that does not fit stops the append, naming its record; the rows before it stay.
  auto wide = Table::create(dir / "wide.dbf", {FieldDef::N("n", 10)});
  for (int v : {5, 123456, 7}) {
    Table::Record r = wide->blankRecord();
    wide->set(r, 0, Value::number(Decimal(int64_t(v))));
    wide->append(r);
  }
  auto narrow = Table::create(dir / "narrow.dbf", {FieldDef::N("n", 3)});
  try {
    narrow->appendFrom(*wide);
    ADD_FAILURE() << "a number too wide was appended";
  } catch (const xbase::error& e) {
    EXPECT_NE(std::string(e.what()).find("(record 2 of"), std::string::npos) << e.what();
  }
  EXPECT_EQ(narrow->recordCount(), 1u);
  EXPECT_EQ(narrow->get(1, 0).asDecimal(), Decimal(5));
}

TEST(TableWrite, CopyFilesTakesTheMemoAndIndexAlong) {
  TempDir dir;
  Table::copyFiles(testutil::fixture("foxprodb/calls.dbf"), dir / "copy.dbf");
  EXPECT_TRUE(xbase::fileExists(dir / "copy.fpt"));
  EXPECT_TRUE(xbase::fileExists(dir / "copy.cdx"));
  auto t = Table::open(dir / "copy.dbf");
  EXPECT_EQ(t->get(1, t->fieldIndex("notes")).str().substr(0, 10), "Nancy told");
}

// Damaged files give errc::corrupt naming the file, and nothing is written to them.
TEST(TableWrite, DamagedFilesAreRefusedUntouched) {
  TempDir dir;
  {
    auto t = Table::create(dir / "good.dbf", {FieldDef::C("name", 10), FieldDef::M("notes")});
    t->appendBlank();
    t->replace(1, 1, Value::character("hello"));
  }
  std::string good = testutil::readFile(dir / "good.dbf");
  std::string goodMemo = testutil::readFile(dir / "good.fpt");
  auto patch16 = [](std::string s, size_t at, uint16_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
    return s;
  };
  struct Case { const char* name; std::string bytes; std::string memo; const char* says; } cases[] = {
      {"short header", good.substr(0, 20), goodMemo, "cut short"},
      {"header length", patch16(good, 8, 60), goodMemo, "header length"},
      {"record length", patch16(good, 10, 99), goodMemo, "record length"},
      {"count beyond file", patch16(good, 4, 500), goodMemo, "beyond the end"},
      {"memo pointer", good, goodMemo.substr(0, 520), "past the end"},
      {"not a table", std::string(600, 'x'), goodMemo, "not a table"},
      {"binary field width", [&] { std::string b = good; b[32 + 11] = 'I'; b[32 + 16] = 1; b[10] = 6; return b; }(),
       goodMemo, "does not allow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir / (std::string("bad_") + std::to_string(&c - cases) + ".dbf");
    testutil::writeFile(path, c.bytes);
    testutil::writeFile(path.substr(0, path.size() - 4) + ".fpt", c.memo);
    try {
      auto t = Table::open(path);
      for (uint32_t r = 1; r <= t->recordCount(); ++r)
        for (int i = 0; i < t->fieldCount(); ++i) t->get(r, i);
      ADD_FAILURE() << "no error";
    } catch (const xbase::error& e) {
      EXPECT_EQ(e.code(), xbase::errc::corrupt) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("bad_"), std::string::npos) << e.what();
    }
    EXPECT_EQ(testutil::readFile(path), c.bytes);
  }
}

// Rows an exclusive handle holds for writing, when the disk refuses them or their count: a
// later flush writes them whole and in place, with or without more rows appended meanwhile.
TEST(TableWrite, BufferedRowsTheDiskRefusedAreWrittenByALaterFlush) {
  const struct {
    const char* what;
    uint64_t write;  // of the flush's writes to the table: 1 the rows, 2 their count
    bool more;       // a row appended before the next flush
  } cases[] = {{"rows refused", 1, true}, {"rows refused", 1, false}, {"count refused", 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.more ? ", a row appended after" : ""));
    TempDir dir;
    const std::string path = dir / "log.dbf";
    auto t = Table::create(path, {FieldDef::C("NAME", 8), FieldDef::I("ID")});
    t->close();
    t = Table::open(path, Table::Options{true, false});
    auto add = [&](int id) {
      Table::Record r = t->blankRecord();
      t->set(r, 0, Value::character("N" + std::to_string(id)));
      t->set(r, 1, Value::integer(id));
      t->append(r);
    };
    for (int id = 1; id <= 3; ++id) add(id);
    xbase::FailNthWrite fault(c.write, "log.dbf");
    xbase::setWriteFaults(&fault);
    EXPECT_THROW(t->flush(), xbase::error);
    xbase::setWriteFaults(nullptr);
    ASSERT_TRUE(fault.fired());
    const uint32_t rows = c.more ? 4 : 3;
    if (c.more) add(4);
    t->close();
    t = Table::open(path);
    ASSERT_EQ(t->recordCount(), rows);
    for (uint32_t id = 1; id <= rows; ++id) {
      EXPECT_EQ(t->get(t->read(id), 1).asInteger(), int32_t(id));
      EXPECT_EQ(t->get(t->read(id), 0).str(), "N" + std::to_string(id) + std::string(8 - 2, ' '));
    }
    EXPECT_EQ(std::filesystem::file_size(path), t->headerLength() + rows * t->recordLength() + 1);
  }
}
