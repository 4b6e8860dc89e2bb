// Selections: the rows passing a test, stably ordered by fields as the query orders them, walked
// through another handle of the table.
#include <gtest/gtest.h>

#include <random>

#include "test_util.h"
#include "xbase/error.h"
#include "xbase/query.h"
#include "xbase/selection.h"
#include "xbase/session.h"

using testutil::TempDir;
using xbase::Cursor;
using xbase::DataSession;
using xbase::Decimal;
using xbase::FieldDef;
using xbase::RowTest;
using xbase::RowView;
using xbase::Selection;
using xbase::Table;
using xbase::Value;

namespace {

Value C(const char* s) { return Value::character(s); }
Value N(const char* s) { return *s ? Value::number(*Decimal::parse(s)) : Value(); }
Value D(int y, int m, int d) { return Value::date(y ? xbase::julianFromYmd(y, m, d) : 0); }

std::unique_ptr<Table> makeTable(const std::string& path, const std::vector<std::vector<Value>>& rows) {
  auto t = Table::create(path, {FieldDef::N("id", 5), FieldDef::C("name", 6), FieldDef::N("amount", 8, 2),
                                FieldDef::D("due"), FieldDef::M("notes")});
  for (const auto& vals : rows) {
    Table::Record r = t->blankRecord();
    for (size_t i = 0; i < vals.size(); ++i)
      if (!vals[i].isNull()) t->set(r, int(i), vals[i]);
    t->append(r);
  }
  t->flush();
  return t;
}

std::vector<uint32_t> recnos(const Selection& s) { return s.rows(); }

TEST(Selection, OrdersAsTheQueryDoesWithEqualKeysInRecordOrder) {
  TempDir dir;
  // Record numbers 1..8.
  auto t = makeTable(dir / "t.dbf", {{N("1"), C("B"), N("2"), D(2024, 5, 1)},
                                     {N("2"), C("a"), N("-1.5"), D(0, 0, 0)},
                                     {N("3"), C("A"), N(""), D(2023, 1, 9)},
                                     {N("4"), C("B"), N("-10"), D(2024, 5, 1)},
                                     {N("5"), C(""), N("0.5"), D(2022, 12, 31)},
                                     {N("6"), C("B"), N("2.00"), D(0, 0, 0)},
                                     {N("7"), C("A"), N("0"), D(2023, 1, 9)},
                                     {N("8"), C("AB"), N("-1.49"), D(2025, 2, 2)}});
  const int name = t->fieldIndex("name"), amount = t->fieldIndex("amount"), due = t->fieldIndex("due");
  struct Case {
    const char* what;
    std::vector<int> by;
    std::vector<uint32_t> want;
  };
  const std::vector<Case> cases = {
      // Bytes: blank < "A" < "AB" < "B" < "a"; the three "B" rows in record order.
      {"text", {name}, {5, 3, 7, 8, 1, 4, 6, 2}},
      // By value: blank is 0 and ties with 0 in record order; 2 and 2.00 are equal.
      {"number", {amount}, {4, 2, 8, 3, 7, 5, 1, 6}},
      // An empty date before every date.
      {"date", {due}, {2, 6, 5, 3, 7, 1, 4, 8}},
      {"text then number: blank and 0 tie", {name, amount}, {5, 3, 7, 8, 4, 1, 6, 2}},
      {"no order: record order", {}, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& c : cases) EXPECT_EQ(recnos(Selection(*t, {}, c.by)), c.want) << c.what;

  // A test chooses the rows; a memo cannot order them.
  Selection b(*t, [name](const RowView& r) { return r.text(name).substr(0, 1) == "B"; }, {amount});
  EXPECT_EQ(recnos(b), (std::vector<uint32_t>{4, 1, 6}));
  try {
    Selection(*t, {}, {t->fieldIndex("notes")});
    FAIL() << "a memo ordered rows";
  } catch (const xbase::error& e) {
    EXPECT_EQ(e.code(), xbase::errc::invalid);
  }
}

TEST(Selection, AgreesWithTheQueryOverManyRandomRows) {
  TempDir dir;
  std::mt19937 rng(7);
  std::vector<std::vector<Value>> rows;
  const char* names[] = {"", "A", "AB", "B", "b", "ZZ", "A B"};
  for (int i = 1; i <= 3000; ++i) {
    std::string amount = std::to_string(int(rng() % 41) - 20) + "." + std::to_string(rng() % 3);
    rows.push_back({Value::number(i), C(names[rng() % 7]), rng() % 9 == 0 ? Value() : N(amount.c_str()),
                    rng() % 5 == 0 ? D(0, 0, 0) : D(2020 + int(rng() % 3), 1 + int(rng() % 12), 1)});
  }
  auto made = makeTable(dir / "r.dbf", rows);
  made.reset();
  DataSession s;
  Cursor& c = s.open(dir / "r.dbf");
  const int id = c.fieldIndex("id"), amount = c.fieldIndex("amount");
  for (const std::vector<std::string>& by :
       std::vector<std::vector<std::string>>{{"name"}, {"amount"}, {"due", "name"}, {"name", "amount", "due"}}) {
    xbase::Query q(c);
    q.field(c, "id");
    for (const auto& f : by) q.field(c, f);
    q.where([amount](const Cursor& r) { return r.get(amount).isBlank() || r.get(amount).asDecimal() > Decimal(-15); });
    for (const auto& f : by) q.orderBy(f);
    std::vector<uint32_t> want;
    for (const auto& row : q.rows()) want.push_back(uint32_t(row[0].asDecimal().toInt64()));

    std::vector<int> fields;
    for (const auto& f : by) fields.push_back(c.fieldIndex(f));
    Selection sel(c.table(), [amount](const RowView& r) {
      auto n = r.number(amount);
      return !n || *n > Decimal(-15);
    }, fields);
    std::vector<uint32_t> got;
    for (uint32_t r : sel.rows()) got.push_back(uint32_t(c.table().get(r, id).asDecimal().toInt64()));
    EXPECT_EQ(got, want) << by.front();
  }
}

TEST(Selection, CursorWalksTheChosenRowsAndSeesLaterChanges) {
  TempDir dir;
  makeTable(dir / "t.dbf", {{N("1"), C("C")}, {N("2"), C("A")}, {N("3"), C("X")}, {N("4"), C("B")}, {N("5"), C("A")}});
  DataSession s;
  Cursor& t = s.open(dir / "t.dbf");
  const int name = t.fieldIndex("name");
  t.go(3);
  t.deleteRow();  // deleted rows are left out while SET DELETED is on
  t.go(1);
  auto sel = std::make_shared<Selection>(t.table(), RowTest{}, std::vector<int>{name});
  Cursor& c = xbase::openSelection(s, t, sel, "picked");
  auto walk = [&c] {
    std::vector<int64_t> seen;
    for (c.goTop(); !c.eof(); c.skip()) seen.push_back(c.recno());
    return seen;
  };
  EXPECT_EQ(walk(), (std::vector<int64_t>{2, 5, 4, 1}));
  c.goBottom();
  c.skip(-1);
  EXPECT_EQ(c.recno(), 4);
  ASSERT_TRUE(c.go(5));
  c.skip();
  EXPECT_EQ(c.recno(), 4);  // on from a GO, in the selection's order
  EXPECT_EQ(t.recno(), 1);  // the source's pointer is its own

  // Another user renames a chosen row: it shows its new name in its old place.
  {
    DataSession other;
    Cursor& o = other.open(dir / "t.dbf");
    o.go(4);
    o.replace("name", C("ZZ"));
    ASSERT_TRUE(o.tableUpdate().ok);
  }
  EXPECT_EQ(walk(), (std::vector<int64_t>{2, 5, 4, 1}));
  c.go(4);
  EXPECT_EQ(c.get(name).str(), "ZZ    ");
  EXPECT_THROW(c.seek(C("A")), xbase::error);
  s.close("picked");
  EXPECT_EQ(t.recno(), 1);
  EXPECT_EQ(t.get(name).str(), "C     ");
}

}  // namespace
