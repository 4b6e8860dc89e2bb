// Structural indexes made and changed here: key encodings, maintenance against a sorted model,
// the refusals (CANDIDATE, read-only tags), damage and repair, the table's index flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>

#include "test_util.h"
#include "xbase/cdx_format.h"
#include "xbase/cdx_index.h"
#include "xbase/error.h"
#include "xbase/table.h"

namespace {

using xbase::CdxCursor;
using xbase::CdxIndex;
using xbase::Decimal;
using xbase::errc;
using xbase::FieldDef;
using xbase::Table;
using xbase::TagSpec;
using xbase::Value;
namespace cdx = xbase::cdx;

// The bytes are taken as unsigned char because a plain char may be signed, and a key byte such as
// 0x80 would then give a negative index into the digits. The high half goes out first, so 0x80
// becomes "80".
std::string hex(const std::string& s) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

// Keys of one format have one length, and the digits 0-9 sort before A-F in ASCII, so comparing
// two of these hex strings gives the same order as comparing the raw key bytes. The sort in the
// test below relies on that.
std::string encoded(Value::Type t, int width, bool nullByte, const Value& v) {
  std::string k;
  cdx::encodeKey(cdx::keyFormatFor(t, width, nullByte), v, k);
  return hex(k);
}

TEST(CdxKeys, EncodingsFollowFoxPro) {
  using T = Value::Type;
  struct Case {
    T type;
    int width;
    bool nullByte;
    Value value;
    const char* hex;
  };
  // Integers are big-endian with the sign bit flipped: -1 is FFFFFFFF and becomes 7FFFFFFF, below
  // 80000001 for 1. Doubles get the sign bit set when positive (1.5: 3FF8... to BFF8...) and every
  // bit inverted when negative (-1.5: BFF8... to 4007FF...). Dates go in as doubles. A nullable
  // key has a leading 80, or 00 and all zeros for null, which puts nulls first. Text is padded
  // with blanks or cut to the width.
  const Case cases[] = {
      {T::Integer, 0, false, Value::integer(1), "80000001"},
      {T::Integer, 0, false, Value::integer(-1), "7FFFFFFF"},
      {T::Integer, 0, true, Value::integer(1), "8080000001"},
      {T::Integer, 0, true, Value::null(T::Integer), "0000000000"},
      {T::Numeric, 0, false, Value::number(Decimal(0)), "8000000000000000"},
      {T::Numeric, 0, false, Value::dbl(-0.0), "8000000000000000"},
      {T::Numeric, 0, false, Value::blankNumber(), "8000000000000000"},
      {T::Numeric, 0, false, Value::dbl(1.5), "BFF8000000000000"},
      {T::Numeric, 0, false, Value::dbl(-1.5), "4007FFFFFFFFFFFF"},
      {T::Date, 0, false, Value::date(2449749), "C142B0AA80000000"},
      {T::DateTime, 0, false, Value::dateTime(2449749, 0), "C142B0AA80000000"},
      {T::Currency, 0, false, Value::currency(123456), "800000000001E240"},
      {T::Logical, 0, false, Value::logical(true), "54"},
      {T::Character, 3, false, Value::character("AB"), "414220"},
      {T::Character, 3, false, Value::character("ABCD"), "414243"},
      {T::Character, 3, true, Value::character("AB"), "80414220"},
      {T::Character, 3, true, Value::null(T::Character), "00000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(encoded(c.type, c.width, c.nullByte, c.value), c.hex) << c.hex;
  // A value of the wrong type is refused rather than converted, even when its text would read as a
  // number.
  EXPECT_THROW(encoded(T::Numeric, 0, false, Value::character("1")), xbase::error);

  // Byte order is numeric order.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> d(-1e6, 1e6);
  // Both zeros, very small and very large magnitudes of each sign are always in the set; the
  // random values are rounded down to hundredths.
  std::vector<double> xs{0.0, -0.0, 1e-300, -1e-300, 1e300, -1e300};
  for (int i = 0; i < 200; ++i) xs.push_back(std::floor(d(rng) * 100) / 100);
  std::vector<std::pair<std::string, double>> keys;
  for (double x : xs) keys.emplace_back(encoded(T::Double, 0, false, Value::dbl(x)), x);
  std::sort(keys.begin(), keys.end());
  // The test is "not greater" because equal numbers share one key: 0.0 and -0.0 both encode as 80
  // and seven zero bytes.
  for (size_t i = 1; i < keys.size(); ++i) EXPECT_LE(keys[i - 1].second, keys[i].second);
}

// ---------------------------------------------------------------------------------------------
// Key sources written by hand, plugged in through the options: bare fields, UPPER(field) and
// concatenations of character fields.

class HandKey : public xbase::KeySource {
 public:
  // The table is kept by reference, so it must outlive the key source.
  HandKey(const Table& t, std::vector<int> fields, bool upper)
      : t_(t), fields_(std::move(fields)), upper_(upper) {}
  // The first field alone decides the type, and anything but a C field counts as numeric. A
  // concatenation therefore has to start with a character field.
  Value::Type type() const override {
    char c = t_.field(fields_[0]).type;
    return c == 'C' ? Value::Type::Character : Value::Type::Numeric;
  }
  // Field lengths are added up whatever the values hold, so every row gives a key of one width:
  // ROADNAME and LOCCODE make 32 + 15 = 47.
  int width() const override {
    int w = 0;
    for (int f : fields_) w += t_.field(f).length;
    return w;
  }
  bool usesDeleted() const override { return false; }
  // The result refers to v_, which the next call overwrites, so a caller has to be done with one
  // key before asking for another. Numeric sources look at the first field only. Character fields
  // are joined with their trailing blanks, which keeps the second field at a fixed offset in the
  // key.
  const Value& evaluate(const char* row, uint32_t) override {
    if (type() != Value::Type::Character) return v_ = t_.get(row, fields_[0]);
    std::string s;
    for (int f : fields_) s += t_.get(row, f).str();
    if (upper_) s = xbase::upperAscii(s);
    return v_ = Value::character(s);
  }

 private:
  const Table& t_;
  std::vector<int> fields_;
  bool upper_;
  Value v_;
};

// The text is put in upper case first, so "roadname" and "ROADNAME" name the same field and UPPER(
// is found in either case.
std::unique_ptr<xbase::KeySource> handCompiler(const std::string& text, const Table& t) {
  std::string s = xbase::upperAscii(text);
  bool upper = s.rfind("UPPER(", 0) == 0 && s.back() == ')';
  // Six characters go from the front and one from the back: "UPPER(ROADNAME)" has 15 characters,
  // and substr(6, 8) leaves "ROADNAME".
  if (upper) s = s.substr(6, s.size() - 7);
  std::vector<int> fields;
  size_t start = 0;
  for (;;) {
    size_t plus = s.find('+', start);
    // With no further plus sign the length passed is npos, so substr takes the rest of the text as
    // the last field name.
    int f = t.fieldIndex(s.substr(start, plus == std::string::npos ? plus : plus - start));
    if (f < 0) throw xbase::error(errc::syntax, "unknown expression " + text);
    fields.push_back(f);
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  return std::make_unique<HandKey>(t, fields, upper);
}

std::unique_ptr<Table> roadTable(const std::string& path) {
  return Table::create(path, {FieldDef::C("ROADNAME", 32), FieldDef::C("LOCCODE", 15),
                              FieldDef::N("RECNUM", 7)});
}

// The row goes in through the table, not through an index object; tests that call this with an
// index open depend on the index hearing about the append.
void addRoad(Table& t, const std::string& name, const std::string& loc, int recnum) {
  Table::Record r = t.blankRecord();
  t.set(r, 0, Value::character(name));
  t.set(r, 1, Value::character(loc));
  t.set(r, 2, Value::number(Decimal(recnum)));
  t.append(r);
}

TEST(CdxIndex, HandWrittenKeySourcesOrderTheRows) {
  testutil::TempDir dir;
  auto t = roadTable(dir / "roads.dbf");
  auto ix = CdxIndex::open(*t, {handCompiler});
  const char* names[] = {"oak st", "MAPLE AVE", "Oak St", "ELM", "maple ave", "ELM"};
  for (int i = 0; i < 6; ++i) addRoad(*t, names[i], "L" + std::to_string(9 - i), 100 - i * 7);
  // The first six rows are indexed by building the tags over them, the seventh by maintenance, so
  // both ways of making entries have to agree on the order.
  ix->createTag({"ROADNAME", "roadname"});
  ix->createTag({"RECNUM", "recnum"});
  ix->createTag({"UPNAME", "UPPER(roadname)"});
  ix->createTag({"NAMELOC", "roadname+loccode"});
  addRoad(*t, "ELM", "L0", 1);  // kept by the listener
  // Upper-case letters sort before lower-case ones, so "Oak St" (3) comes before "maple ave" (5).
  // Equal keys follow record number: the three ELM rows are 4, 6, 7.
  EXPECT_EQ(ix->recordsInOrder("ROADNAME"), (std::vector<uint32_t>{4, 6, 7, 2, 3, 5, 1}));
  EXPECT_EQ(ix->recordsInOrder("RECNUM"), (std::vector<uint32_t>{7, 6, 5, 4, 3, 2, 1}));
  // Under UPPER the two spellings of a name become one key, so 2 and 5 stand together, and so do 1
  // and 3, each pair in record order.
  EXPECT_EQ(ix->recordsInOrder("UPNAME"), (std::vector<uint32_t>{4, 6, 7, 2, 5, 1, 3}));
  EXPECT_EQ(ix->recordsInOrder("NAMELOC"), (std::vector<uint32_t>{7, 6, 4, 2, 3, 5, 1}));
  EXPECT_EQ(ix->tag("NAMELOC").keyLength, 47);
  CdxCursor c(*ix, "NAMELOC");
  // ELM and 29 blanks fill the 32 bytes of ROADNAME, so "L4" falls where LOCCODE starts. Record 6
  // is the ELM row with that code.
  EXPECT_TRUE(c.seek(Value::character(std::string("ELM") + std::string(29, ' ') + "L4")));
  EXPECT_EQ(c.recno(), 6u);
  EXPECT_TRUE(ix->verify().empty());
}

// ---------------------------------------------------------------------------------------------
// Maintenance against a sorted model

struct ModelTag {
  // The definition goes to the index, while fmt and value let the test work out the same key
  // without the index's expression compiler. The two descriptions of a tag must be changed
  // together.
  TagSpec def;
  cdx::KeyFormat fmt;
  std::function<bool(const Table&, const Table::Record&, Value&)> value;  // false: left out
};

// The values double as field numbers and must follow the field order in peopleTable. The loops
// from kName to kId also need them consecutive.
enum F { kName, kCode, kAmount, kWhen, kNick, kId };

std::vector<ModelTag> modelTags() {
  using T = Value::Type;
  // The returned function holds the field number by value, since it is called long after this one
  // has returned. It always gives true: such a tag leaves no row out.
  auto field = [](int f) {
    return [f](const Table& t, const Table::Record& r, Value& v) {
      v = t.get(r, f);
      return true;
    };
  };
  return {
      {{"NAME", "UPPER(name)"}, cdx::keyFormatFor(T::Character, 20, false),
       [](const Table& t, const Table::Record& r, Value& v) {
         v = Value::character(xbase::upperAscii(t.get(r, kName).str()));
         return true;
       }},
      {{"AMOUNT", "amount"}, cdx::keyFormatFor(T::Numeric, 0, false), field(kAmount)},
      {{"WHEN", "when", "", true}, cdx::keyFormatFor(T::Date, 0, false), field(kWhen)},
      {{"COMBO", "name+code"}, cdx::keyFormatFor(T::Character, 25, false),
       [](const Table& t, const Table::Record& r, Value& v) {
         // NAME comes with its padding, so the code starts at byte 20 and the key is 20 + 5 = 25
         // bytes, the width given to the format.
         v = Value::character(t.get(r, kName).str() + t.get(r, kCode).str());
         return true;
       }},
      {{"LIVE", "code", ".NOT.DELETED()"}, cdx::keyFormatFor(T::Character, 5, false),
       [](const Table& t, const Table::Record& r, Value& v) {
         v = t.get(r, kCode);
         return !r.deleted();
       }},
      {{"NICK", "nick"}, cdx::keyFormatFor(T::Character, 10, true), field(kNick)},
      {{"ID", "id", "", false, false, true}, cdx::keyFormatFor(T::Integer, 0, false), field(kId)},
      {{"UNQ", "code", "", false, true}, cdx::keyFormatFor(T::Character, 5, false), field(kCode)},
  };
}

// The entries every tag must hold, worked out from the rows alone.
void expectModel(CdxIndex& ix, const Table& t, const std::vector<ModelTag>& tags) {
  for (const auto& m : tags) {
    SCOPED_TRACE(m.def.name);
    std::vector<std::pair<std::string, uint32_t>> expected;
    std::set<std::string> seen;
    Value v;
    std::string key;
    for (uint32_t r = 1; r <= t.recordCount(); ++r) {
      Table::Record rec = t.read(r);
      if (!m.value(t, rec, v)) continue;
      cdx::encodeKey(m.fmt, v, key);
      // Rows are read in ascending record order, so the first one to bring a key is the lowest
      // record with it, and that is the one a UNIQUE tag has to hold.
      if (m.def.unique && !seen.insert(key).second) continue;
      expected.emplace_back(key, r);
    }
    // Sorting the pairs orders by key bytes and then by record number, which fixes the place of
    // equal keys.
    std::sort(expected.begin(), expected.end());
    // Entries are compared in ascending key order for descending tags too; the direction only
    // matters for recordsInOrder below.
    EXPECT_EQ(ix.entries(m.def.name), expected);
    std::vector<uint32_t> order;
    for (auto& e : expected) order.push_back(e.second);
    // The whole list is turned round, ties included, so in a descending tag the higher record of
    // two equal keys comes first.
    if (m.def.descending) std::reverse(order.begin(), order.end());
    EXPECT_EQ(ix.recordsInOrder(m.def.name), order);
  }
  std::vector<std::string> problems = ix.verify();
  // The streamed message is evaluated only when the check fails, so problems[0] is not touched
  // while the list is empty.
  EXPECT_TRUE(problems.empty()) << problems[0];
}

std::unique_ptr<Table> peopleTable(const std::string& path) {
  return Table::create(path, {FieldDef::C("NAME", 20), FieldDef::C("CODE", 5),
                              FieldDef::N("AMOUNT", 10, 2), FieldDef::D("WHEN"),
                              FieldDef::C("NICK", 10).withFlags(FieldDef::Nullable),
                              FieldDef::I("ID")});
}

class CdxModel : public ::testing::TestWithParam<bool> {};

TEST_P(CdxModel, RandomChangesKeepEveryTagRight) {
  const bool shared = GetParam();
  testutil::TempDir dir;
  const std::string path = dir / "people.dbf";
  std::vector<ModelTag> tags = modelTags();
  {
    auto t = peopleTable(path);
    auto ix = CdxIndex::open(*t);
    // The tags are made while the table has no rows, so every entry checked later came from
    // maintenance and not from a build.
    for (const auto& m : tags) ix->createTag(m.def);
  }
  auto t = Table::open(path, Table::Options{!shared, false});
  auto ix = CdxIndex::open(*t);
  // A fixed seed for each mode makes a failing sequence repeat exactly.
  std::mt19937 rng(shared ? 11 : 5);
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  const char* names[] = {"Smith", "smith", "Jones", "Brown", "Taylor", "O'Neil", "Zed", "  lead"};
  const char* codes[] = {"A", "B", "C", "D", "AB", "ZZ"};
  // Ids are handed out once and not reused, so the CANDIDATE tag on ID has no reason to refuse any
  // of the random changes.
  int nextId = 1;
  auto randomValue = [&](Table::Record& r, int f) {
    switch (f) {
      // Eight names times 30 suffixes give at most 240 different values, so equal keys are
      // frequent. "Smith" and "smith" also meet under UPPER.
      case kName: t->set(r, f, Value::character(std::string(names[pick(8)]) + std::to_string(pick(30)))); break;
      case kCode: t->set(r, f, Value::character(codes[pick(6)])); break;
      case kAmount: t->set(r, f, Value::number(Decimal::fromParts(pick(20001) - 10000, 2))); break;
      // About one date in five is blank and, on the next line, one nick in four is null, so those
      // special keys occur in quantity.
      case kWhen: t->set(r, f, Value::date(pick(5) ? 2450000 + pick(400) : 0)); break;
      case kNick: t->set(r, f, pick(4) ? Value::character(names[pick(8)]) : Value::null(Value::Type::Character)); break;
      case kId: t->set(r, f, Value::integer(nextId++)); break;
    }
  };
  const int ops = shared ? 1500 : 4000;
  for (int op = 0; op < ops; ++op) {
    int kind = pick(100);
    bool viaIndex = pick(2);
    // An empty table forces an append, whatever was drawn: the branches for existing rows would
    // otherwise call pick(0), a remainder by zero.
    if (kind < 47 || t->recordCount() == 0) {
      Table::Record r = t->blankRecord();
      for (int f = kName; f <= kId; ++f) randomValue(r, f);
      viaIndex ? ix->append(r) : t->append(r);
    } else if (kind < 55) {
      // Rows appended together go into every tag in key order, some of them deleted.
      std::vector<Table::Record> rows(size_t(1 + pick(60)), t->blankRecord());
      for (auto& r : rows) {
        for (int f = kName; f <= kId; ++f) randomValue(r, f);
        t->setDeleted(r, pick(8) == 0);
      }
      uint32_t first = t->appendRows(rows);
      // The call returns the record number of the first new row, and the batch takes consecutive
      // numbers from there, which it also writes back into the records.
      EXPECT_EQ(first + rows.size() - 1, t->recordCount());
      EXPECT_EQ(rows.back().recno, t->recordCount());
    } else if (kind < 85) {
      uint32_t recno = uint32_t(1 + pick(int(t->recordCount())));
      Table::Record r = t->read(recno);
      randomValue(r, pick(6));
      viaIndex ? ix->write(r) : t->write(r);
    } else {
      uint32_t recno = uint32_t(1 + pick(int(t->recordCount())));
      bool del = !t->read(recno).deleted();
      viaIndex ? ix->markDeleted(recno, del) : t->markDeleted(recno, del);
    }
    // Rebuilding the model reads every row once for each tag, so it is done only now and then:
    // after operation 999 in shared mode, and four times in exclusive mode.
    if (op % 1000 == 999) {
      SCOPED_TRACE(op);
      expectModel(*ix, *t, tags);
    }
  }
  expectModel(*ix, *t, tags);
  // What was written is what a fresh reader finds.
  ix.reset();
  // The index was opened on this table, so it has been dropped before the table goes.
  t.reset();
  t = Table::open(path, Table::Options{true, false});
  ix = CdxIndex::open(*t);
  expectModel(*ix, *t, tags);
  // Deleting most rows empties leaves and shrinks the trees.
  for (uint32_t r = 1; r <= t->recordCount(); ++r)
    if (r % 7) {
      // Six rows in seven first move to one common code and to an amount equal to their record
      // number, then leave LIVE by being deleted. UNQ has no condition, so it ends up with a
      // single Q entry, for record 1.
      Table::Record rec = t->read(r);
      t->set(rec, kCode, Value::character("Q"));
      t->set(rec, kAmount, Value::number(Decimal(int64_t(r))));
      t->write(rec);
      t->markDeleted(r, true);
    }
  expectModel(*ix, *t, tags);
  // Packing drops the deleted rows and renumbers the rest, so no entry may keep an old record
  // number.
  t->pack();
  expectModel(*ix, *t, tags);
}

INSTANTIATE_TEST_SUITE_P(Modes, CdxModel, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Shared" : "Exclusive"; });

// ---------------------------------------------------------------------------------------------
// Refusals

TEST(CdxIndex, CandidateRefusesDuplicatesAndWritesNothing) {
  testutil::TempDir dir;
  auto t = peopleTable(dir / "p.dbf");
  auto ix = CdxIndex::open(*t);
  ix->createTag({"ID", "id", "", false, false, true});
  ix->createTag({"NAME", "name"});
  for (int i = 1; i <= 3; ++i) {
    Table::Record r = t->blankRecord();
    t->set(r, kId, Value::integer(i));
    t->set(r, kName, Value::character("n" + std::to_string(i)));
    ix->append(r);
  }
  auto entriesBefore = ix->entries("ID");
  t->flush();
  std::string fileBefore = testutil::readFile(dir / "p.dbf");
  // The error code alone would not tell a duplicate from another bad value, so the message and the
  // name of the refusing tag are checked as well.
  auto expectRefused = [&](const std::function<void()>& f, const char* tag = "tag ID") {
    try {
      f();
      ADD_FAILURE() << "a duplicate was accepted";
    } catch (const xbase::error& e) {
      EXPECT_EQ(e.code(), errc::value);
      EXPECT_NE(std::string(e.what()).find("Uniqueness of index violated"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(tag), std::string::npos) << e.what();
    }
  };
  Table::Record dup = t->blankRecord();
  t->set(dup, kId, Value::integer(2));
  expectRefused([&] { ix->append(dup); });
  // The change also moves the NAME key. If the refusal by ID came after NAME had taken its part,
  // the last check of NAME's order and the file comparison are there to show it.
  Table::Record change = t->read(3);
  t->set(change, kId, Value::integer(1));
  t->set(change, kName, Value::character("changed"));
  expectRefused([&] { ix->write(change); });
  expectRefused([&] { t->write(change); });  // straight to the table: the old row comes back
  EXPECT_EQ(t->recordCount(), 3u);
  t->flush();
  // Bytes 1 to 3 of a DBF header hold the date of last update, which may differ between the two
  // readings; everything else must be the same byte for byte.
  EXPECT_EQ(testutil::readFile(dir / "p.dbf").substr(0, 1) + testutil::readFile(dir / "p.dbf").substr(4),
            fileBefore.substr(0, 1) + fileBefore.substr(4));
  // Rows appended together: a duplicate of a stored key or of another row of the batch
  // refuses the batch, naming the row, and nothing is written.
  struct Batch {
    std::vector<int> ids;
    size_t refusedRow;
  };
  // Rows count from 0. In 7, 3, 8, 8 the stored id 3 stops row 1 before the repeated 8 matters; in
  // 7, 8, 9, 8 nothing stored clashes and row 3 repeats row 1.
  for (const Batch& b : {Batch{{7, 3, 8, 8}, 1}, Batch{{7, 8, 9, 8}, 3}}) {
    std::vector<Table::Record> batch(b.ids.size(), t->blankRecord());
    std::vector<const char*> images;
    for (size_t i = 0; i < b.ids.size(); ++i) {
      t->set(batch[i], kId, Value::integer(b.ids[i]));
      // The pointer is taken after the id is set and refers to the record's own bytes, so the
      // batch must stay unchanged in size while images is used.
      images.push_back(batch[i].bytes.data());
    }
    auto refused = ix->checkAppends(images);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->row, b.refusedRow);  // the first refused row
    expectRefused([&] { t->appendRows(batch); });
  }
  EXPECT_EQ(t->recordCount(), 3u);
  EXPECT_EQ(ix->entries("ID"), entriesBefore);
  EXPECT_EQ(ix->recordsInOrder("NAME"), (std::vector<uint32_t>{1, 2, 3}));
  // Building a candidate tag over duplicates makes no tag.
  t->replace(1, kCode, Value::character("X"));
  t->replace(2, kCode, Value::character("X"));
  expectRefused([&] { ix->createTag({"CODE", "code", "", false, false, true}); }, "tag CODE");
  EXPECT_FALSE(ix->hasTag("CODE"));
  // A duplicate among rows the FOR condition leaves out is no duplicate.
  t->markDeleted(2, true);
  ix->createTag({"CODE", "code", ".NOT.DELETED()", false, false, true});
  // Record 3 has a blank code, which sorts before X; record 2 is deleted and has no entry, so
  // record 1 is the only X.
  EXPECT_EQ(ix->recordsInOrder("CODE"), (std::vector<uint32_t>{3, 1}));
  EXPECT_TRUE(ix->verify().empty());
}

TEST(CdxIndex, UniqueKeepsTheFirstRecordOfEachKey) {
  testutil::TempDir dir;
  auto t = peopleTable(dir / "p.dbf");
  auto ix = CdxIndex::open(*t);
  for (const char* c : {"B", "A", "B", "A", "C"}) {
    Table::Record r = t->blankRecord();
    t->set(r, kCode, Value::character(c));
    t->append(r);
  }
  ix->createTag({"CODE", "code", "", false, true});
  // The codes are B, A, B, A, C, so A is held by record 2, B by 1 and C by 5; records 3 and 4 have
  // no entry.
  EXPECT_EQ(ix->recordsInOrder("CODE"), (std::vector<uint32_t>{2, 1, 5}));
  t->replace(1, kCode, Value::character("C"));  // record 3 now holds B, record 1 takes C
  // Taking the entry of B away from record 1 needs a search for the next row with that key. For C,
  // record 1 displaces record 5 because its number is lower.
  EXPECT_EQ(ix->recordsInOrder("CODE"), (std::vector<uint32_t>{2, 3, 1}));
  t->replace(3, kCode, Value::character("D"));  // no B left
  EXPECT_EQ(ix->recordsInOrder("CODE"), (std::vector<uint32_t>{2, 1, 3}));
  EXPECT_TRUE(ix->verify().empty());
}

TEST(CdxIndex, TagsItCannotKeepAreReadOnly) {
  testutil::TempDir dir;
  const std::string path = dir / "roads.dbf";
  {
    auto t = roadTable(path);
    for (int i = 0; i < 5; ++i) addRoad(*t, "R" + std::to_string(5 - i), "L", i);
    auto ix = CdxIndex::open(*t);
    ix->createTag({"NAME", "roadname"});
    ix->createTag({"NUM", "recnum"});
  }
  // A collation the engine does not know, written into the NAME tag's header.
  std::string bytes = testutil::readFile(dir / "roads.cdx");
  uint32_t nameHeader = 1536;
  // The key expression's text starts 512 bytes into the tag's header. Finding it there proves the
  // offset before bytes are changed.
  ASSERT_EQ(bytes.substr(nameHeader + 512, 8), "roadname");
  // Seven bytes replace seven, so nothing after them in the file shifts.
  bytes.replace(nameHeader + 494, 7, "GENERAL");
  testutil::writeFile(dir / "roads.cdx", bytes);

  auto t = Table::open(path, Table::Options{true, false});
  auto ix = CdxIndex::open(*t);
  xbase::TagInfo info = ix->tag("NAME");
  ASSERT_TRUE(info.readOnly());
  EXPECT_NE(info.readOnlyReason.find("GENERAL"), std::string::npos);
  // The stored order can still be walked, since reading it needs no knowledge of how the keys were
  // made. The names run from R5 down to R1, hence 5 to 1.
  EXPECT_EQ(ix->recordsInOrder("NAME"), (std::vector<uint32_t>{5, 4, 3, 2, 1}));
  // A change that leaves its key alone is fine; one that moves it is refused before writing.
  t->replace(1, 2, Value::number(Decimal(50)));
  Table::Record r = t->read(2);
  t->set(r, 0, Value::character("A"));
  try {
    ix->write(r);
    ADD_FAILURE() << "a read-only tag was changed";
  } catch (const xbase::error& e) {
    EXPECT_EQ(e.code(), errc::read_only);
    EXPECT_NE(std::string(e.what()).find("roads.dbf: tag NAME"), std::string::npos) << e.what();
  }
  EXPECT_EQ(t->get(2, 0).str().substr(0, 2), "R4");
  Table::Record fresh = t->blankRecord();
  // Even a blank row would need an entry in NAME, so a read-only tag without a condition stops
  // every append.
  EXPECT_THROW(ix->append(fresh), xbase::error);
  EXPECT_EQ(t->recordCount(), 5u);
  // Rebuilding would have to put the keys in the unknown collation's order, so it is refused too.
  EXPECT_THROW(ix->reindex(), xbase::error);

  // A key expression the compiler cannot evaluate.
  ix.reset();
  // Only the expression of NUM is turned away; others go on to the built-in compiler, so opening
  // works and the fault stays with one tag.
  auto refusing = [](const std::string& text, const Table& table) {
    if (text == "recnum") throw xbase::error(errc::syntax, "no such function");
    return xbase::compileKeyExpression(text, table);
  };
  ix = CdxIndex::open(*t, {refusing});
  EXPECT_NE(ix->tag("NUM").readOnlyReason.find("cannot be evaluated"), std::string::npos);
  EXPECT_EQ(ix->recordsInOrder("NUM").size(), 5u);
  // The changed field is in neither key, yet the write is refused: without a way to evaluate NUM's
  // key, the index cannot tell that it stays the same. A tag with an unknown collation, as above,
  // can.
  EXPECT_THROW(t->replace(3, 1, Value::character("L2")), xbase::error);
  EXPECT_EQ(t->get(3, 1).str().substr(0, 2), "L ");
}

// ---------------------------------------------------------------------------------------------
// Damage and repair

TEST(CdxIndex, DamageIsReportedAndReindexRepairsIt) {
  testutil::TempDir dir;
  const std::string path = dir / "roads.dbf";
  {
    auto t = roadTable(path);
    // 7919 and 3000 have no common factor, so each number below 3000 turns up exactly once, in
    // scattered order. "ROAD 2999" therefore exists.
    for (int i = 0; i < 3000; ++i) addRoad(*t, "ROAD " + std::to_string((i * 7919) % 3000), "L", i);
    auto ix = CdxIndex::open(*t);
    ix->createTag({"ROADNAME", "roadname"});
  }
  const std::string good = testutil::readFile(dir / "roads.cdx");
  auto u32 = [&](const std::string& s, size_t off) {
    return cdx::le32(reinterpret_cast<const uint8_t*>(s.data() + off));
  };
  const uint32_t header = 1536, root = u32(good, header);
  ASSERT_EQ(good[root], '\x01') << "the tag needs an interior root";
  // After the 12-byte node header an interior entry has the 32-byte key, a 4-byte record number
  // and a 4-byte child offset, big-endian, 40 bytes in all.
  const uint32_t firstChild = cdx::be32(reinterpret_cast<const uint8_t*>(good.data() + root + 12 + 32 + 4));
  // Following the first child at each level reaches the leftmost leaf, where a walk in key order
  // begins, so a fault put there is met at once.
  uint32_t leaf = firstChild;
  while (!(good[leaf] & 2)) leaf = cdx::be32(reinterpret_cast<const uint8_t*>(good.data() + leaf + 12 + 32 + 4));

  struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
  };
  // One pointer leads outside the file, one leaf names itself as its right neighbour, which would
  // make a walk endless, and the root's first two 40-byte entries change places.
  const Damage damages[] = {
      {"root outside the file", [&](std::string& s) { cdx::put32(reinterpret_cast<uint8_t*>(&s[header]), 0x7FFF0000); }},
      {"sibling loop", [&](std::string& s) { cdx::put32(reinterpret_cast<uint8_t*>(&s[leaf + 8]), leaf); }},
      {"interior keys out of order", [&](std::string& s) {
         std::string a = s.substr(root + 12, 40), b = s.substr(root + 52, 40);
         s.replace(root + 12, 40, b);
         s.replace(root + 52, 40, a);
       }},
  };
  for (const auto& d : damages) {
    SCOPED_TRACE(d.what);
    std::string bad = good;
    d.apply(bad);
    testutil::writeFile(dir / "roads.cdx", bad);
    auto t = Table::open(path, Table::Options{true, false});
    auto ix = CdxIndex::open(*t);
    try {
      // A walk and a seek take different ways through the tree, so both are tried; it is enough
      // for one of them to notice.
      ix->recordsInOrder("ROADNAME");
      CdxCursor c(*ix, "ROADNAME");
      c.seek(Value::character("ROAD 2999"));
      ADD_FAILURE() << "damage went unnoticed";
    } catch (const xbase::error& e) {
      EXPECT_EQ(e.code(), errc::corrupt);
      EXPECT_NE(std::string(e.what()).find("roads.dbf: tag ROADNAME"), std::string::npos) << e.what();
    }
    // The same open index that met the damage does the repair, working from the table's rows and
    // not from the broken tree.
    ix->reindex();
    EXPECT_TRUE(ix->verify().empty());
    CdxCursor c(*ix, "ROADNAME");
    EXPECT_TRUE(c.seek(Value::character("ROAD 2999")));
  }
}

// ---------------------------------------------------------------------------------------------
// Files, flags, order

uint8_t tableFlag(const std::string& path) { return uint8_t(testutil::readFile(path)[28]); }

TEST(CdxIndex, TheFileAndTheTableFlagComeAndGoWithTheTags) {
  testutil::TempDir dir;
  const std::string path = dir / "ROADS.DBF";
  auto t = roadTable(path);
  for (int i = 0; i < 2000; ++i) addRoad(*t, "R" + std::to_string(i * 37 % 2000), "L", i);
  auto ix = CdxIndex::open(*t);
  EXPECT_FALSE(ix->exists());
  ix->createTag({"NAME", "roadname"});
  ix->createTag({"NUM", "recnum"});
  // The index file's extension follows the case of the table's: ROADS.DBF gives ROADS.CDX.
  EXPECT_EQ(ix->path(), dir / "ROADS.CDX");
  EXPECT_EQ(tableFlag(path) & 1, 1);
  ix->flush();
  const size_t size = testutil::readFile(ix->path()).size();
  EXPECT_EQ(size % 512, 0u);

  // A deleted tag's pages go on the free list and are used before the file grows.
  ix->deleteTag("NAME");
  // Changed pages may still be in the cache, so they are written out before the file is read
  // directly.
  ix->flush();
  std::string bytes = testutil::readFile(ix->path());
  // The word at offset 4 is the head of the free list; zero would mean that no page was freed.
  EXPECT_NE(cdx::le32(reinterpret_cast<const uint8_t*>(bytes.data() + 4)), 0u);
  for (int i = 0; i < 300; ++i) addRoad(*t, "X", "L", 5000 + i);
  ix->flush();
  EXPECT_EQ(testutil::readFile(ix->path()).size(), size);
  EXPECT_TRUE(ix->verify().empty());
  EXPECT_EQ(tableFlag(path) & 1, 1);

  ix->deleteTag("NUM");  // the last tag takes the file with it
  EXPECT_FALSE(ix->exists());
  EXPECT_FALSE(xbase::fileExists(dir / "ROADS.CDX"));
  EXPECT_EQ(tableFlag(path) & 1, 0);
  addRoad(*t, "Y", "L", 1);  // a table without tags writes as before
  EXPECT_THROW(ix->createTag({"9BAD", "roadname"}), xbase::error);
  EXPECT_THROW(ix->createTag({"BAD", "nosuchfield"}), xbase::error);
}

TEST(CdxIndex, DescendingTagsWalkBackwards) {
  testutil::TempDir dir;
  auto t = roadTable(dir / "r.dbf");
  auto ix = CdxIndex::open(*t);
  ix->createTag({"NUM", "recnum", "", true});
  const int nums[] = {5, 3, 9, 3, 7};
  for (int n : nums) addRoad(*t, "R", "L", n);
  // From the highest number down this is 9, 7, 5, 3, 3. The two rows with 3 also come in reverse,
  // record 4 before 2.
  EXPECT_EQ(ix->recordsInOrder("NUM"), (std::vector<uint32_t>{3, 5, 1, 4, 2}));
  CdxCursor c(*ix, "NUM");
  EXPECT_TRUE(c.seek(Value::number(Decimal(3))));
  EXPECT_EQ(c.recno(), 4u);
  // A failed seek stops at the first entry past the wanted key in the tag's own direction, so 6
  // gives 5 and not 7. Looking for 1 goes past the last entry and ends at eof.
  EXPECT_FALSE(c.seek(Value::number(Decimal(6))));  // nearest in this order: 5
  EXPECT_EQ(c.recno(), 1u);
  ASSERT_TRUE(c.next());
  EXPECT_EQ(c.recno(), 4u);
  EXPECT_FALSE(c.seek(Value::number(Decimal(1))));
  EXPECT_TRUE(c.eof());
  ASSERT_TRUE(c.first());
  EXPECT_EQ(c.recno(), 3u);
  ASSERT_TRUE(c.last());
  EXPECT_EQ(c.recno(), 2u);
  EXPECT_FALSE(c.next());
  EXPECT_TRUE(c.eof());
}

TEST(CdxIndex, CursorsFollowChangesUnderThem) {
  testutil::TempDir dir;
  auto t = roadTable(dir / "r.dbf");
  auto ix = CdxIndex::open(*t);
  ix->createTag({"NAME", "roadname"});
  for (int i = 0; i < 600; ++i) addRoad(*t, "R" + std::to_string(1000 + i), "L", i);
  CdxCursor c(*ix, "NAME");
  ASSERT_TRUE(c.seek(Value::character("R1300")));
  // Row i + 1 holds R(1000 + i), so R1300 is record 301.
  EXPECT_EQ(c.recno(), 301u);
  t->replace(301, 0, Value::character("A"));  // the current entry moves away
  ASSERT_TRUE(c.next());
  // The cursor goes on from the key it stood on, not from where its row went: after R1300 comes
  // R1301, record 302.
  EXPECT_EQ(c.recno(), 302u);
  t->replace(301, 0, Value::character("R1301X"));  // and comes back just after it
  ASSERT_TRUE(c.next());
  EXPECT_EQ(c.recno(), 301u);
  ASSERT_TRUE(c.prev());
  EXPECT_EQ(c.recno(), 302u);
  // These 500 keys sort before every R1 key and force leaves to split, so the cursor has to find
  // its place again by key and record, not by page and slot.
  for (int i = 0; i < 500; ++i) addRoad(*t, "R0" + std::to_string(i), "L", i);  // splits before it
  ASSERT_TRUE(c.next());
  EXPECT_EQ(c.recno(), 301u);
  ASSERT_TRUE(c.next());
  // R1301X sorts between R1301 and R1302, so the order around the cursor is 302, 301, 303.
  EXPECT_EQ(c.recno(), 303u);
}

}  // namespace
