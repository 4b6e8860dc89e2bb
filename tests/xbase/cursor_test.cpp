// Cursors and data sessions: movement, filters, relations, seeks, and buffering with its
// commit and revert, within one process and between processes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "test_util.h"
#include "xbase/error.h"
#include "xbase/session.h"
#include "xbase/session_expr.h"
#include "xbase/cdx_index.h"
#include "xbase/tag_order.h"

using testutil::TempDir;
using xbase::Buffering;
using xbase::CommitFailure;
using xbase::Cursor;
using xbase::DataSession;
using xbase::FieldDef;
using xbase::FieldState;
using xbase::Table;
using xbase::Value;

namespace {

// An order kept in memory over one character field: enough to drive the cursor's merging of
// committed and pending rows without the index files.
class FieldOrder : public xbase::KeyOrder {
 public:
  FieldOrder(const Table& t, int field) : t_(t), field_(field) {}
  std::string name() const override { return "TEST"; }
  bool descending() const override { return false; }
  std::optional<xbase::OrderEntry> first() override { return at(entries().begin()); }
  std::optional<xbase::OrderEntry> last() override {
    auto e = entries();
    if (e.empty()) return std::nullopt;
    return e.back();
  }
  std::optional<xbase::OrderEntry> after(const xbase::OrderEntry& p) override {
    auto e = entries();
    for (auto& x : e)
      if (x.key > p.key || (x.key == p.key && x.recno > p.recno)) return x;
    return std::nullopt;
  }
  std::optional<xbase::OrderEntry> before(const xbase::OrderEntry& p) override {
    auto e = entries();
    for (auto it = e.rbegin(); it != e.rend(); ++it)
      if (it->key < p.key || (it->key == p.key && it->recno < p.recno)) return *it;
    return std::nullopt;
  }
  std::optional<xbase::OrderEntry> lowerBound(const std::string& key) override {
    auto e = entries();
    for (auto& x : e)
      if (x.key.compare(0, key.size(), key) >= 0) return x;
    return std::nullopt;
  }
  std::optional<std::string> keyOf(const char* row, uint32_t) override { return t_.get(row, field_).str(); }
  std::string seekKey(const Value& v) override { return v.str(); }

 private:
  std::optional<xbase::OrderEntry> at(std::vector<xbase::OrderEntry>::iterator) {
    auto e = entries();
    if (e.empty()) return std::nullopt;
    return e.front();
  }
  std::vector<xbase::OrderEntry> entries() {
    std::vector<xbase::OrderEntry> e;
    t_.scan(1, t_.recordCount(), [&](uint32_t r, const char* row) {
      e.push_back({t_.get(row, field_).str(), r});
      return true;
    });
    std::sort(e.begin(), e.end(), [](auto& a, auto& b) { return a.key < b.key || (a.key == b.key && a.recno < b.recno); });
    return e;
  }
  const Table& t_;
  int field_;
};

// roads: (name C 6, len N 6 2, twp C 3); rows 1..6, row 4 deleted.
std::string makeRoads(const TempDir& dir) {
  std::string path = dir / "roads.dbf";
  auto t = Table::create(path, {FieldDef::C("name", 6), FieldDef::N("len", 6, 2), FieldDef::C("twp", 3)});
  const char* names[] = {"Oak", "Elm", "Ash", "Birch", "Elm", "Pine"};
  const char* twps[] = {"T1", "T2", "T1", "T3", "T2", "T9"};
  for (int i = 0; i < 6; ++i) {
    Table::Record r = t->blankRecord();
    t->set(r, 0, Value::character(names[i]));
    t->set(r, 1, Value::number(i + 1));
    t->set(r, 2, Value::character(twps[i]));
    t->append(r);
  }
  t->markDeleted(4, true);
  return path;
}

std::vector<int64_t> walk(Cursor& c) {
  std::vector<int64_t> seen;
  for (c.goTop(); !c.eof(); c.skip(1)) seen.push_back(c.recno());
  return seen;
}

std::string name(const Cursor& c) {
  std::string s = c.get("name").str();
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

}  // namespace

TEST(Cursor, MovementHidesDeletedRowsAndRespectsFilterAndOrder) {
  TempDir dir;
  DataSession s;
  Cursor& c = s.open(makeRoads(dir));
  EXPECT_EQ(c.alias(), "roads");
  EXPECT_EQ(walk(c), (std::vector<int64_t>{1, 2, 3, 5, 6}));
  s.settings().deleted = false;
  EXPECT_EQ(walk(c), (std::vector<int64_t>{1, 2, 3, 4, 5, 6}));
  s.settings().deleted = true;

  c.goBottom();
  EXPECT_EQ(c.recno(), 6);
  c.skip(-2);  // past the deleted row 4
  EXPECT_EQ(c.recno(), 3);
  c.goTop();
  c.skip(-1);
  EXPECT_TRUE(c.bof());
  EXPECT_EQ(c.recno(), 1);
  c.goBottom();
  c.skip(1);
  EXPECT_TRUE(c.eof());
  EXPECT_EQ(c.recno(), 7);
  EXPECT_EQ(c.get("name").str(), "      ");  // blank at EOF
  c.skip(-1);
  EXPECT_EQ(c.recno(), 6);

  c.setFilter([](const Cursor& x) { return x.get("twp").str().rfind("T1", 0) == 0 || x.get("twp").str().rfind("T2", 0) == 0; });
  EXPECT_EQ(walk(c), (std::vector<int64_t>{1, 2, 3, 5}));
  c.setOrder(std::make_shared<FieldOrder>(c.table(), 0));
  EXPECT_EQ(walk(c), (std::vector<int64_t>{3, 2, 5, 1}));  // Ash Elm Elm Oak
  c.setOrder(std::make_shared<FieldOrder>(c.table(), 0), true);
  EXPECT_EQ(walk(c), (std::vector<int64_t>{1, 5, 2, 3}));
  c.clearFilter();
  c.clearOrder();

  EXPECT_TRUE(c.locate([](const Cursor& x) { return x.get("twp").str() == "T2 "; }));
  EXPECT_EQ(c.recno(), 2);
  EXPECT_TRUE(c.continueLocate());
  EXPECT_EQ(c.recno(), 5);
  EXPECT_FALSE(c.continueLocate());
  EXPECT_TRUE(c.eof());

  EXPECT_EQ(c.count(), 5u);
  EXPECT_EQ(c.sum(1).toString(), "17");  // 1+2+3+5+6
  EXPECT_EQ(c.count([](const Cursor& x) { return x.get("len").asDecimal() > xbase::Decimal(2); }), 3u);
}

TEST(Cursor, SeekExactNearAndRelations) {
  TempDir dir;
  DataSession s;
  Cursor& c = s.open(makeRoads(dir));
  c.setOrder(std::make_shared<FieldOrder>(c.table(), 0));
  struct Case { const char* key; bool exact; bool nearSeek; bool found; int64_t at; } cases[] = {
      {"Elm", true, false, true, 2},   {"El", true, false, false, 7}, {"El", false, false, true, 2},
      {"Cedar", false, false, false, 7}, {"Cedar", false, true, false, 2}, {"Birch", false, false, false, 7},
      {"Zed", false, true, false, 7}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.key);
    s.settings().exact = k.exact;
    s.settings().nearSeek = k.nearSeek;
    EXPECT_EQ(c.seek(Value::character(k.key)), k.found);
    EXPECT_EQ(c.recno(), k.at);
  }
  s.settings().exact = true;
  s.settings().nearSeek = false;

  // Parent twp -> child towns by unit; the child lands on the matching row or EOF.
  std::string towns = dir / "towns.dbf";
  {
    auto t = Table::create(towns, {FieldDef::C("unit", 3), FieldDef::C("tname", 10)});
    for (auto [u, n] : {std::pair{"T1", "First"}, {"T2", "Second"}, {"T3", "Third"}}) {
      Table::Record r = t->blankRecord();
      t->set(r, 0, Value::character(u));
      t->set(r, 1, Value::character(n));
      t->append(r);
    }
  }
  Cursor& town = s.open(towns);
  town.setOrder(std::make_shared<FieldOrder>(town.table(), 0));
  c.clearOrder();
  c.setRelation(town, [](const Cursor& p) { return p.get("twp"); });
  std::vector<std::string> seen;
  for (c.goTop(); !c.eof(); c.skip(1))
    seen.push_back(town.eof() ? "-" : town.get("tname").str().substr(0, 5));
  EXPECT_EQ(seen, (std::vector<std::string>{"First", "Secon", "First", "Secon", "-"}));
  s.close("towns");  // the relation goes with the child
  c.goTop();
  EXPECT_EQ(s.aliases(), std::vector<std::string>{"roads"});
}

TEST(Cursor, UnbufferedReplaceLocksForItselfAndFailsOnAnotherUsersLock) {
  TempDir dir;
  std::string path = makeRoads(dir);
  DataSession s;
  Cursor& c = s.open(path);
  c.go(2);
  c.replace("len", Value::number(42));
  EXPECT_EQ(Table::open(path)->get(2, 1).asDecimal(), xbase::Decimal(42));
  EXPECT_FALSE(c.table().recordLocked(2));  // released after the write

  auto other = Table::open(path);
  ASSERT_TRUE(other->lockRecord(2));
  try {
    c.replace("len", Value::number(7));
    ADD_FAILURE() << "wrote over a lock";
  } catch (const xbase::error& e) {
    EXPECT_EQ(e.code(), xbase::errc::lock_failed);
  }
  EXPECT_EQ(Table::open(path)->get(2, 1).asDecimal(), xbase::Decimal(42));
  EXPECT_THROW(c.replace("len", Value::number(1234567)), xbase::error);  // too wide: nothing written
}

TEST(Cursor, TableBufferingKeepsOldAndCurrentValuesUntilCommit) {
  TempDir dir;
  std::string path = makeRoads(dir);
  DataSession s;
  Cursor& c = s.open(path);
  Cursor& again = s.open(path, "again");
  c.setBuffering(Buffering::OptimisticTable);

  c.go(1);
  c.replace("name", Value::character("Maple"));
  EXPECT_EQ(name(c), "Maple");
  EXPECT_EQ(c.oldVal(0).str(), "Oak   ");
  EXPECT_EQ(c.curVal(0).str(), "Oak   ");
  EXPECT_EQ(c.fieldState(0), FieldState::Changed);
  EXPECT_EQ(c.fieldState(1), FieldState::Unchanged);
  c.go(3);
  c.deleteRow();
  EXPECT_EQ(c.deletionState(), FieldState::Changed);
  c.appendBlank();
  EXPECT_EQ(c.recno(), -1);
  EXPECT_EQ(c.fieldState(0), FieldState::NewUnchanged);
  c.replace("name", Value::character("New"));
  EXPECT_EQ(c.fieldState(0), FieldState::NewChanged);
  EXPECT_EQ(c.recCount(), 7u);

  // The session sees its pending rows in movement and order; another alias does not.
  EXPECT_EQ(walk(c), (std::vector<int64_t>{1, 2, 5, 6, -1}));
  c.setOrder(std::make_shared<FieldOrder>(c.table(), 0));
  EXPECT_EQ(walk(c), (std::vector<int64_t>{2, 5, 1, -1, 6}));  // Elm Elm Maple New Pine
  EXPECT_TRUE(c.seek(Value::character("New")));
  EXPECT_EQ(c.recno(), -1);
  c.clearOrder();
  again.go(1);
  EXPECT_EQ(again.get("name").str(), "Oak   ");
  EXPECT_EQ(walk(again).size(), 5u);
  EXPECT_EQ(c.pendingRows(), (std::vector<int64_t>{1, 3, -1}));
  EXPECT_EQ(c.nextModified(1), 3);

  auto r = c.tableUpdate(true, false);
  ASSERT_TRUE(r.ok) << r.failures.front().message;
  EXPECT_EQ(r.appended.at(-1), 7u);
  EXPECT_FALSE(c.hasPending());
  EXPECT_TRUE(c.go(-1));  // a number taken before the commit still finds the row
  EXPECT_EQ(c.recno(), 7);
  EXPECT_EQ(name(c), "New");
  again.go(1);
  EXPECT_EQ(again.get("name").str(), "Maple ");
  EXPECT_EQ(walk(again), (std::vector<int64_t>{1, 2, 5, 6, 7}));

  // Revert drops changes and buffered appends.
  c.go(2);
  c.replace("twp", Value::character("ZZ"));
  c.appendBlank();
  EXPECT_EQ(c.tableRevert(true), 2u);
  EXPECT_EQ(c.recCount(), 7u);
  c.go(2);
  EXPECT_EQ(c.get("twp").str(), "T2 ");
  EXPECT_THROW(c.replace("len", Value::number(9999999)), xbase::error);
  EXPECT_FALSE(c.hasPending());
}

TEST(Cursor, RowBufferingCommitsTheRowBeingLeft) {
  TempDir dir;
  std::string path = makeRoads(dir);
  DataSession s;
  Cursor& c = s.open(path);
  c.setBuffering(Buffering::OptimisticRow);
  c.go(1);
  c.replace("twp", Value::character("R1"));
  EXPECT_EQ(Table::open(path)->get(1, 2).str(), "T1 ");
  c.skip(1);
  EXPECT_EQ(Table::open(path)->get(1, 2).str(), "R1 ");
  EXPECT_FALSE(c.hasPending());
}

TEST(Cursor, ConflictsAreReportedAndNothingIsWritten) {
  TempDir dir;
  std::string path = makeRoads(dir);
  DataSession s;
  Cursor& roads = s.open(path);
  Cursor& towns = s.open(path, "second");
  roads.setBuffering(Buffering::OptimisticTable);
  towns.setBuffering(Buffering::OptimisticTable);
  roads.go(1);
  roads.replace("len", Value::number(11));
  roads.go(2);
  roads.replace("len", Value::number(22));

  // Another user changes row 2 after it was read: the unforced commit refuses, row by row.
  Table::open(path)->replace(2, 1, Value::number(99));
  auto r = roads.tableUpdate(true, false);
  ASSERT_FALSE(r.ok);
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_EQ(r.failures[0].recno, 2);
  EXPECT_EQ(r.failures[0].reason, CommitFailure::Reason::Changed);
  auto disk = Table::open(path);
  EXPECT_EQ(disk->get(1, 1).asDecimal(), xbase::Decimal(1));  // row 1 not written either
  EXPECT_TRUE(roads.hasPending());
  EXPECT_FALSE(roads.table().recordLocked(1));

  // A row locked by another user: "in use"; committing two cursors together writes neither.
  towns.go(5);
  towns.replace("twp", Value::character("X"));
  ASSERT_TRUE(disk->lockRecord(5));
  auto failures = s.commitTogether({&roads, &towns}, true);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].reason, CommitFailure::Reason::InUse);
  EXPECT_EQ(Table::open(path)->get(1, 1).asDecimal(), xbase::Decimal(1));
  disk->unlockAll();

  // Forced, it writes over the other user's change.
  EXPECT_TRUE(s.commitTogether({&roads, &towns}, true).empty());
  auto after = Table::open(path);
  EXPECT_EQ(after->get(2, 1).asDecimal(), xbase::Decimal(22));
  EXPECT_EQ(after->get(5, 2).str(), "X  ");
}

TEST(Cursor, ANewRowMeetsTheKeyAChangedRowOfTheSameCommitTakes) {
  TempDir dir;
  std::string path = makeRoads(dir);
  {
    auto t = Table::open(path, Table::Options{true, false});
    t->index().createTag({"LEN", "len", "", false, false, true});  // candidate
  }
  DataSession s;
  Cursor& c = s.open(path);
  c.setBuffering(Buffering::OptimisticTable);
  ASSERT_TRUE(c.go(1));
  c.replace("len", Value::number(50));  // row 1 takes 50, free until now
  c.appendBlank();
  c.replace("len", Value::number(50));  // and so does the new row
  auto r = c.tableUpdate(true, false);
  ASSERT_FALSE(r.ok);
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_EQ(r.failures[0].recno, -1);
  EXPECT_EQ(r.failures[0].reason, CommitFailure::Reason::Unique);
  EXPECT_TRUE(c.hasPending());
  auto t = Table::open(path);
  EXPECT_EQ(t->recordCount(), 6u);
  EXPECT_EQ(t->get(1, 1).asDecimal(), xbase::Decimal(1));  // row 1 taken back
  EXPECT_TRUE(t->index().verify().empty());
}

TEST(Cursor, BufferedAppendsAreCheckedTogetherAndWrittenInOrder) {
  TempDir dir;
  std::string path = makeRoads(dir);
  {
    auto t = Table::open(path, Table::Options{true, false});
    t->index().createTag({"LEN", "len", "", false, false, true});  // candidate
  }
  DataSession s;
  Cursor& c = s.open(path);
  c.setBuffering(Buffering::OptimisticTable);
  for (int len : {50, 800, 50}) {
    c.appendBlank();
    c.replace("len", Value::number(xbase::Decimal::fromParts(len, 2)));
    c.replace("name", Value::character("Row" + std::to_string(len)));
  }
  // The third row repeats the first one's key: refused by itself, and nothing is written.
  auto r = c.tableUpdate(true, false);
  ASSERT_FALSE(r.ok);
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_EQ(r.failures[0].recno, -3);
  EXPECT_EQ(r.failures[0].reason, CommitFailure::Reason::Unique);
  EXPECT_EQ(Table::open(path)->recordCount(), 6u);
  EXPECT_TRUE(c.hasPending());

  EXPECT_TRUE(c.go(-3));
  c.replace("len", Value::number(9));
  EXPECT_TRUE(c.go(-2));
  c.deleteRow();  // a new row can go in deleted
  r = c.tableUpdate(true, false);
  ASSERT_TRUE(r.ok) << r.failures.front().message;
  EXPECT_EQ(r.appended, (std::map<int64_t, uint32_t>{{-1, 7}, {-2, 8}, {-3, 9}}));
  EXPECT_EQ(c.recno(), 8);
  auto t = Table::open(path);
  EXPECT_TRUE(t->read(8).deleted());
  EXPECT_FALSE(t->read(9).deleted());
  EXPECT_EQ(t->get(9, 0).str(), "Row50 ");  // the name typed with the refused key
  EXPECT_EQ(t->index().recordsInOrder("LEN"), (std::vector<uint32_t>{7, 1, 2, 3, 4, 5, 6, 8, 9}));
  EXPECT_TRUE(t->index().verify().empty());
}

TEST(Cursor, TwoProcessesBufferingOneRow) {
  TempDir dir;
  std::string path = makeRoads(dir);
  int go[2], done[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(done), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    int code = 0;
    try {
      DataSession s;
      Cursor& c = s.open(path);
      c.setBuffering(Buffering::OptimisticTable);
      c.go(3);
      c.replace("name", Value::character("Child"));
      char b;
      (void)!::write(done[1], "r", 1);  // read the row
      (void)!::read(go[0], &b, 1);       // wait for the parent's commit
      auto r = c.tableUpdate(true, false);
      code = (!r.ok && r.failures[0].reason == CommitFailure::Reason::Changed) ? 0 : 4;
    } catch (...) {
      code = 5;
    }
    ::_exit(code);
  }
  char b;
  ASSERT_EQ(::read(done[0], &b, 1), 1);
  {
    DataSession s;
    Cursor& c = s.open(path);
    c.setBuffering(Buffering::OptimisticTable);
    c.go(3);
    c.replace("name", Value::character("Parent"));
    ASSERT_TRUE(c.tableUpdate(true, false).ok);
  }
  (void)!::write(go[1], "g", 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the second commit did not report the change";
  EXPECT_EQ(Table::open(path)->get(3, 0).str(), "Parent");
}

// Eight processes take 500 numbers each from a one-row counter: lock, read from disk, add one,
// write, unlock; a refused lock is tried again.
TEST(Cursor, CounterHandsOutEveryNumberOnce) {
  TempDir dir;
  std::string path = dir / "counter.dbf";
  {
    auto t = Table::create(path, {FieldDef::N("next", 10)});
    Table::Record r = t->blankRecord();
    t->set(r, 0, Value::number(1000));
    t->append(r);
  }
  std::string out = dir / "taken.dbf";
  Table::create(out, {FieldDef::N("num", 10)})->close();
  const int kProcs = 8, kEach = 500;
  std::vector<pid_t> kids;
  for (int p = 0; p < kProcs; ++p) {
    pid_t pid = ::fork();
    if (pid == 0) {
      int code = 0;
      try {
        auto t = Table::open(path);
        auto taken = Table::open(out);
        for (int i = 0; i < kEach; ++i) {
          while (!t->lockRecord(1)) ::usleep(50);
          int64_t n = t->get(1, 0).asDecimal().toInt64();
          t->replace(1, 0, Value::number(n + 1));
          t->unlockRecord(1);
          Table::Record r = taken->blankRecord();
          taken->set(r, 0, Value::number(n));
          taken->append(r);
        }
      } catch (...) {
        code = 1;
      }
      ::_exit(code);
    }
    kids.push_back(pid);
  }
  for (pid_t k : kids) {
    int status = 0;
    ::waitpid(k, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto taken = Table::open(out);
  std::set<int64_t> nums;
  for (uint32_t r = 1; r <= taken->recordCount(); ++r) nums.insert(taken->get(r, 0).asDecimal().toInt64());
  EXPECT_EQ(nums.size(), size_t(kProcs * kEach));
  EXPECT_EQ(*nums.begin(), 1000);
  EXPECT_EQ(*nums.rbegin(), 1000 + kProcs * kEach - 1);
  EXPECT_EQ(Table::open(path)->get(1, 0).asDecimal().toInt64(), 1000 + kProcs * kEach);
}

namespace {

class Vars : public xbase::VariableSource {
 public:
  std::map<std::string, Value> values;
  const Value* find(std::string_view name) const override {
    auto it = values.find(xbase::upperAscii(name));
    return it == values.end() ? nullptr : &it->second;
  }
};

}  // namespace

TEST(Cursor, FilterAndForTextsAreCompiledExpressionsOverTheSession) {
  TempDir dir;
  DataSession s;
  Vars vars;
  vars.values["MINLEN"] = Value::number(2);
  s.setVariables(&vars);
  Cursor& c = s.open(makeRoads(dir));
  xbase::setFilterText(s, c, "len > m.minlen .AND. LEFT(UPPER(twp), 1) = 'T'");
  EXPECT_EQ(walk(c), (std::vector<int64_t>{3, 5, 6}));
  vars.values["MINLEN"] = Value::number(4);  // a variable is read at every evaluation
  EXPECT_EQ(walk(c), (std::vector<int64_t>{5, 6}));
  EXPECT_EQ(c.filterText(), "len > m.minlen .AND. LEFT(UPPER(twp), 1) = 'T'");
  xbase::setFilterText(s, c, "");
  EXPECT_EQ(c.count(xbase::forClause(s, c, "roads.twp == 'T1 '")), 2u);

  struct Bad { const char* text; xbase::errc code; const char* names; } bad[] = {
      {"nosuch > 1", xbase::errc::syntax, "NOSUCH"},
      {"len > ", xbase::errc::syntax, ""},
      {"len + 1", xbase::errc::type_mismatch, ""},
      {"&cmd", xbase::errc::syntax, ""},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.text);
    try {
      xbase::setFilterText(s, c, b.text);
      ADD_FAILURE() << "accepted";
    } catch (const xbase::error& e) {
      EXPECT_EQ(e.code(), b.code) << e.what();
      EXPECT_NE(xbase::upperAscii(e.what()).find(b.names), std::string::npos) << e.what();
    }
  }
  EXPECT_FALSE(c.hasFilter());  // a filter that does not compile leaves none in force

  // A filter naming another alias that is closed afterwards fails cleanly.
  Cursor& other = s.open(dir / "roads.dbf", "other");
  (void)other;
  xbase::setFilterText(s, c, "other.len > 0");
  s.close("other");
  EXPECT_THROW(c.goTop(), xbase::error);
}

// A tag walk reads entries ahead; a change made through the walking handle must still show at
// once: a row moved ahead of the walk is not met again, a row moved behind it is met again.
TEST(Cursor, TagWalksSeeTheirOwnChangesAtOnce) {
  TempDir dir;
  std::string path = dir / "names.dbf";
  {
    auto t = Table::create(path, {FieldDef::C("name", 4)});
    for (int i = 1; i <= 200; ++i) {
      Table::Record r = t->blankRecord();
      char n[8];
      std::snprintf(n, sizeof n, "N%03d", i);
      t->set(r, 0, Value::character(n));
      t->append(r);
    }
    t->index().createTag({"NAME", "name", "", false, false, false});
  }
  DataSession s;
  Cursor& c = s.open(path);
  xbase::setOrder(c, "name");
  std::vector<int64_t> seen, want;
  for (c.goTop(); !c.eof(); c.skip(1)) {
    seen.push_back(c.recno());
    if (c.recno() == 10) c.table().replace(30, 0, Value::character("A"));
    if (c.recno() == 50) c.table().replace(40, 0, Value::character("Z"));
  }
  for (int64_t r = 1; r <= 200; ++r)
    if (r != 30) want.push_back(r);
  want.push_back(40);
  EXPECT_EQ(seen, want);
  seen.clear();
  for (c.goBottom(); !c.bof(); c.skip(-1)) seen.push_back(c.recno());
  ASSERT_EQ(seen.size(), 200u);
  EXPECT_EQ(seen.front(), 40);
  EXPECT_EQ(seen.back(), 30);
}

TEST(Cursor, TagOrdersOfTheStructuralIndex) {
  TempDir dir;
  std::string path = makeRoads(dir);
  {
    auto t = Table::open(path, Table::Options{true, false});
    t->index().createTag({"NAME", "UPPER(name)", "", false, false, false});
    t->index().createTag({"LENDESC", "len", "", true, false, false});
    t->index().createTag({"T1ONLY", "name", "twp = 'T1'", false, false, false});
  }
  DataSession s;
  Cursor& c = s.open(path);
  xbase::setOrder(c, "name");
  EXPECT_EQ(walk(c), (std::vector<int64_t>{3, 2, 5, 1, 6}));  // ASH ELM ELM OAK PINE
  c.goBottom();
  c.skip(-2);
  EXPECT_EQ(c.recno(), 5);
  EXPECT_TRUE(c.seek(Value::character("ELM")));
  EXPECT_EQ(c.recno(), 2);
  s.settings().exact = false;
  EXPECT_TRUE(c.seek(Value::character("P")));
  EXPECT_EQ(c.recno(), 6);
  s.settings().exact = true;
  EXPECT_FALSE(c.seek(Value::character("MAPLE")));
  EXPECT_TRUE(c.eof());

  xbase::setOrder(c, "lendesc");
  EXPECT_EQ(walk(c), (std::vector<int64_t>{6, 5, 3, 2, 1}));
  xbase::setOrder(c, "lendesc", true);  // DESCENDING on a descending tag walks ascending
  EXPECT_EQ(walk(c), (std::vector<int64_t>{1, 2, 3, 5, 6}));
  xbase::setOrder(c, "t1only");
  EXPECT_EQ(walk(c), (std::vector<int64_t>{3, 1}));
  EXPECT_THROW(xbase::setOrder(c, "nosuch"), xbase::error);

  // Pending rows take their place in the order; the commit puts them into the index.
  xbase::setOrder(c, "name");
  c.setBuffering(Buffering::OptimisticTable);
  c.appendBlank();
  c.replace("name", Value::character("Cedar"));
  c.go(6);
  c.replace("name", Value::character("Aaron"));
  EXPECT_EQ(walk(c), (std::vector<int64_t>{6, 3, -1, 2, 5, 1}));
  ASSERT_TRUE(c.tableUpdate().ok);
  EXPECT_EQ(walk(c), (std::vector<int64_t>{6, 3, 7, 2, 5, 1}));
  EXPECT_TRUE(c.table().index().verify().empty());
}
