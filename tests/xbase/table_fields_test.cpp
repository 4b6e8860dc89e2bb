// Field access from a row's bytes (text, number, julian) and rows built from encoded values
// (setText, setNumber, setDate): each must agree byte for byte and value for value with get()
// and set() through Values, nulls and varying-length fields included.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "test_util.h"
#include "xbase/error.h"
#include "xbase/table.h"

using testutil::TempDir;
using xbase::Decimal;
using xbase::FieldDef;
using xbase::Table;
using xbase::Value;

namespace {

Decimal dec(const char* s) { return *Decimal::parse(s); }

enum { NAME, LABEL, AMOUNT, RATIO, COUNT, COST, DAY, STAMP, OPT, DONE };

std::unique_ptr<Table> makeTable(const TempDir& dir) {
  return Table::create(dir / "f.dbf",
                       {FieldDef::C("name", 8), FieldDef::make("label", 'V', 6, 0), FieldDef::N("amount", 8, 2),
                        FieldDef::F("ratio", 6, 3), FieldDef::I("count"), FieldDef::Y("cost"),
                        FieldDef::D("day"), FieldDef::T("stamp"),
                        FieldDef::N("opt", 5, 1).withFlags(FieldDef::Nullable), FieldDef::L("done")});
}

TEST(TableFields, EncodedSettersWriteTheBytesOfSet) {
  TempDir dir;
  auto t = makeTable(dir);
  const int32_t jd = xbase::julianFromYmd(2024, 2, 29);
  struct Case {
    int field;
    std::function<void(Table&, Table::Record&)> raw;
    Value v;
  };
  std::vector<Case> cases = {
      {NAME, [](Table& t, Table::Record& r) { t.setText(r, NAME, "Main St"); }, Value::character("Main St")},
      {NAME, [](Table& t, Table::Record& r) { t.setText(r, NAME, "Longer than eight"); },
       Value::character("Longer than eight")},
      {LABEL, [](Table& t, Table::Record& r) { t.setText(r, LABEL, "ab"); }, Value::character("ab")},
      {LABEL, [](Table& t, Table::Record& r) { t.setText(r, LABEL, "abcdef"); }, Value::character("abcdef")},
      {LABEL, [](Table& t, Table::Record& r) { t.setText(r, LABEL, ""); }, Value::character("")},
      {AMOUNT, [](Table& t, Table::Record& r) { t.setNumber(r, AMOUNT, dec("-12.345")); },
       Value::number(dec("-12.345"))},
      {RATIO, [](Table& t, Table::Record& r) { t.setNumber(r, RATIO, dec("0.5")); }, Value::number(dec("0.5"))},
      {COUNT, [](Table& t, Table::Record& r) { t.setNumber(r, COUNT, dec("41.5")); }, Value::number(dec("41.5"))},
      {COST, [](Table& t, Table::Record& r) { t.setNumber(r, COST, dec("3.14159")); }, Value::number(dec("3.14159"))},
      {DAY, [jd](Table& t, Table::Record& r) { t.setDate(r, DAY, jd); }, Value::date(jd)},
      {DAY, [](Table& t, Table::Record& r) { t.setDate(r, DAY, 0); }, Value::date(0)},
      {STAMP, [jd](Table& t, Table::Record& r) { t.setDate(r, STAMP, jd); }, Value::date(jd)},
      {OPT, [](Table& t, Table::Record& r) { t.setNumber(r, OPT, dec("7")); }, Value::number(dec("7"))},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i) + " (" + t->field(c.field).name + ")");
    // Both start from a row whose field holds something else (a null for OPT), so that a
    // setter leaving bytes, a length mark or a null bit behind is caught.
    Table::Record raw = t->blankRecord(), viaValue = t->blankRecord();
    for (Table::Record* r : {&raw, &viaValue}) {
      if (c.field == OPT) t->set(*r, OPT, Value::null(Value::Type::Numeric));
      else if (c.field == LABEL) t->set(*r, LABEL, Value::character("xyzxyz"));
    }
    c.raw(*t, raw);
    t->set(viaValue, c.field, c.v);
    EXPECT_EQ(raw.bytes, viaValue.bytes);
  }
}

TEST(TableFields, ReadersAgreeWithGetOnStoredRows) {
  TempDir dir;
  auto t = makeTable(dir);
  const int32_t jd = xbase::julianFromYmd(1999, 12, 31);
  Table::Record full = t->blankRecord();
  t->set(full, NAME, Value::character("Elm"));
  t->set(full, LABEL, Value::character("ab"));
  t->set(full, AMOUNT, Value::number(dec("-0.05")));
  t->set(full, RATIO, Value::number(dec("12.5")));
  t->set(full, COUNT, Value::number(dec("-7")));
  t->set(full, COST, Value::number(dec("2.5")));
  t->set(full, DAY, Value::date(jd));
  t->set(full, STAMP, Value::dateTime(jd, 1000));
  t->set(full, OPT, Value::null(Value::Type::Numeric));
  t->append(full);
  Table::Record blank = t->blankRecord();
  t->append(blank);
  t->close();

  auto r = Table::open(dir / "f.dbf");
  std::vector<std::string> rows;
  r->scan(1, 2, [&](uint32_t, const char* row) {
    rows.emplace_back(row, r->recordLength());
    return true;
  });
  ASSERT_EQ(rows.size(), 2u);
  const char* a = rows[0].data();
  EXPECT_EQ(r->text(a, NAME), "Elm     ");
  EXPECT_EQ(r->text(a, LABEL), "ab");  // a varying field: its used length only
  for (int f : {AMOUNT, RATIO, COUNT, COST}) {
    SCOPED_TRACE(r->field(f).name);
    ASSERT_TRUE(r->number(a, f));
    EXPECT_EQ(*r->number(a, f), r->get(a, f).asDecimal());
  }
  EXPECT_EQ(r->julian(a, DAY), jd);
  EXPECT_EQ(r->julian(a, STAMP), jd);
  EXPECT_FALSE(r->number(a, OPT));  // null

  const char* b = rows[1].data();
  EXPECT_EQ(r->text(b, LABEL), "");
  EXPECT_FALSE(r->number(b, AMOUNT));  // blank
  EXPECT_EQ(r->julian(b, DAY), 0);
}

TEST(TableFields, WrongTypesAndWideNumbersAreRefusedLeavingTheRow) {
  TempDir dir;
  auto t = makeTable(dir);
  Table::Record r = t->blankRecord();
  const std::string before = r.bytes;
  auto codeOf = [](auto f) -> std::optional<xbase::errc> {
    try {
      f();
    } catch (const xbase::error& e) {
      return e.code();
    }
    return std::nullopt;
  };
  EXPECT_EQ(codeOf([&] { t->setText(r, AMOUNT, "1"); }), xbase::errc::type_mismatch);
  EXPECT_EQ(codeOf([&] { t->setNumber(r, NAME, dec("1")); }), xbase::errc::type_mismatch);
  EXPECT_EQ(codeOf([&] { t->setDate(r, DONE, 1); }), xbase::errc::type_mismatch);
  EXPECT_EQ(codeOf([&] { (void)t->julian(r.bytes.data(), NAME); }), xbase::errc::type_mismatch);
  EXPECT_EQ(codeOf([&] { t->setNumber(r, AMOUNT, dec("123456.5")); }), xbase::errc::value);
  EXPECT_EQ(r.bytes, before);
}

}  // namespace
