// Buffered commits against other users and against a failing disk: a memo another user changed
// is a conflict however it was stored, and a commit of several tables that meets a failed write
// leaves each table with all of the change or none of it, the rows still pending.
#include "common/peer.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>

#include "test_util.h"
#include "xbase/cdx_index.h"
#include "xbase/cdx_journal.h"
#include "xbase/error.h"
#include "xbase/file.h"
#include "xbase/session.h"

using testutil::TempDir;
using xbase::Buffering;
using xbase::CommitFailure;
using xbase::Cursor;
using xbase::DataSession;
using xbase::FieldDef;
using xbase::Table;
using xbase::Value;

namespace {

using testpeer::Peer;

std::string text(const Value& v) {
  if (v.isNumeric()) return v.asDecimal().toString();
  std::string s = v.str();
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// Every row (deletion mark and values, memos as text), the count, and every tag's entries.
std::string snapshot(Table& t) {
  std::ostringstream out;
  out << t.path().substr(t.path().rfind('/') + 1) << " rows " << t.refreshCount() << "\n";
  for (uint32_t r = 1; r <= t.recordCount(); ++r) {
    Table::Record rec = t.read(r);
    out << r << (rec.deleted() ? "*" : " ");
    for (int i = 0; i < t.fieldCount(); ++i) out << "|" << text(t.get(rec, i));
    out << "\n";
  }
  if (t.indexOpen() || t.index().exists()) {
    for (const auto& tag : t.index().tags()) {
      out << tag.name << ":";
      for (const auto& [key, recno] : t.index().entries(tag.name)) out << " " << text(Value::character(key)) << "#" << recno;
      out << "\n";
    }
    for (const auto& problem : t.index().verify()) out << "index problem: " << problem << "\n";
  }
  return out.str();
}

// A work order header table with a memo and a candidate tag, and its lines with a compound tag.
void makeWorkOrders(const std::string& dir) {
  auto orders = Table::create(dir + "/orders.dbf", {FieldDef::C("wo", 6), FieldDef::N("amount", 9, 2), FieldDef::M("notes")});
  auto lines = Table::create(dir + "/lines.dbf", {FieldDef::C("wo", 6), FieldDef::C("item", 8), FieldDef::N("qty", 5)});
  for (int i = 1; i <= 3; ++i) {
    Table::Record r = orders->blankRecord();
    orders->set(r, 0, Value::character("W" + std::to_string(i)));
    orders->set(r, 1, Value::number(i * 100));
    orders->set(r, 2, Value::character("Scope of order " + std::to_string(i) + std::string(80, '.')));
    orders->append(r);
    for (const char* item : {"GRAVEL", "CULVERT"}) {
      Table::Record l = lines->blankRecord();
      lines->set(l, 0, Value::character("W" + std::to_string(i)));
      lines->set(l, 1, Value::character(item));
      lines->set(l, 2, Value::number(i));
      lines->append(l);
    }
  }
  orders->index().createTag({"WO", "wo", "", false, false, true});
  orders->index().createTag({"AMOUNT", "amount", "", true, false, false});
  lines->index().createTag({"WOITEM", "wo+item", "", false, false, false});
}

// One save of a work order: its header changed (amount and notes), a new order, a line changed
// and two lines added to the new order.
void typeChanges(Cursor& orders, Cursor& lines) {
  orders.setBuffering(Buffering::OptimisticTable);
  lines.setBuffering(Buffering::OptimisticTable);
  ASSERT_TRUE(orders.go(2));
  orders.replace("amount", Value::number(xbase::Decimal::fromParts(25050, 2)));
  orders.replace("notes", Value::character("Revised: two culverts instead of one"));
  orders.appendBlank();
  orders.replace("wo", Value::character("W4"));
  orders.replace("amount", Value::number(75));
  orders.replace("notes", Value::character("New order"));
  ASSERT_TRUE(lines.go(3));
  lines.replace("qty", Value::number(9));
  for (const char* item : {"SIGN", "POST"}) {
    lines.appendBlank();
    lines.replace("wo", Value::character("W4"));
    lines.replace("item", Value::character(item));
    lines.replace("qty", Value::number(1));
  }
}

struct Site {
  TempDir dir;
  explicit Site(const std::string& from) {
    for (const char* t : {"orders.dbf", "lines.dbf"}) Table::copyFiles(from + "/" + t, dir / t);
  }
  std::string state() {
    std::string s;
    for (const char* t : {"orders.dbf", "lines.dbf"}) s += snapshot(*Table::open(dir / t));
    return s;
  }
};

class Faults {
 public:
  explicit Faults(xbase::WriteFaults* f) { xbase::setWriteFaults(f); }
  ~Faults() { xbase::setWriteFaults(nullptr); }
};

}  // namespace

TEST(CommitConflicts, AMemoAnotherUserChangedIsAConflictHoweverItWasStored) {
  struct Case {
    const char* what;
    std::string text;
    bool samePointer;
  } cases[] = {
      {"rewritten in place", "A's shorter text", true},
      {"moved to new blocks", std::string(600, 'A'), false},
      {"emptied", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string path = dir / "notes.dbf";
    {
      auto t = Table::create(path, {FieldDef::C("id", 4), FieldDef::M("notes")});
      Table::Record r = t->blankRecord();
      t->set(r, 0, Value::character("R1"));
      t->set(r, 1, Value::character("The text both users read first, long enough for two blocks"));
      t->append(r);
    }
    DataSession s;
    Cursor& b = s.open(path);
    b.setBuffering(Buffering::OptimisticTable);
    ASSERT_TRUE(b.go(1));
    std::string seen = b.get("notes").str();  // B reads the row
    std::string rowBefore = Table::open(path)->read(1).bytes;
    {
      Peer a([&] {  // A, another process, writes the memo and keeps the table open
        auto t = Table::open(path);
        t->replace(1, 1, Value::character(c.text));
        return t;
      });
      ASSERT_TRUE(a.ok());
    }
    EXPECT_EQ(Table::open(path)->read(1).bytes == rowBefore, c.samePointer);
    b.replace("notes", Value::character("B's text"));
    EXPECT_EQ(b.oldVal(1).str(), seen);  // OLDVAL is the text as read

    auto r = b.tableUpdate(true, false);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.failures.at(0).reason, CommitFailure::Reason::Changed);
    EXPECT_EQ(Table::open(path)->get(1, 1).str(), c.text);  // A's text is kept
    EXPECT_EQ(b.get("notes").str(), "B's text");            // and so is what B typed
    // Answered "overwrite": the forced commit writes B's text.
    ASSERT_TRUE(b.tableUpdate(true, true).ok);
    EXPECT_EQ(Table::open(path)->get(1, 1).str(), "B's text");
  }
}

// The save of a work order meets a failed write at each of its writes in turn (nothing written
// of that write, or a part of it): each table keeps none of the change, its index agrees with it,
// what was typed stays pending, and the same save succeeds once the disk takes writes again.
TEST(CommitFaults, AFailedWriteAnywhereLeavesNoTableHalfWritten) {
  TempDir base;
  makeWorkOrders(base.path());
  const std::string before = Site(base.path()).state();
  for (bool exclusive : {false, true}) {
    // Shared, the disk is read through handles of its own; an exclusive handle is the only one.
    auto state = [&](Site& site, Cursor& orders, Cursor& lines) {
      return exclusive ? snapshot(orders.table()) + snapshot(lines.table()) : site.state();
    };
    auto open = [&](DataSession& s, Site& site, const char* table) -> Cursor& {
      return s.open(site.dir / table, {}, exclusive);
    };
    std::string after;
    uint64_t writes = 0;
    {
      Site site(base.path());
      DataSession s;
      Cursor& orders = open(s, site, "orders.dbf");
      Cursor& lines = open(s, site, "lines.dbf");
      typeChanges(orders, lines);
      xbase::FailNthWrite count(0, site.dir.path());
      {
        Faults on(&count);
        ASSERT_TRUE(s.commitTogether({&orders, &lines}).empty());
      }
      writes = count.writes();
      after = state(site, orders, lines);
      s.closeAll();
      EXPECT_EQ(site.state(), after);
    }
    ASSERT_NE(after, before);
    ASSERT_GE(writes, 4u);  // memos and rows, and shared also appends, counts and index pages

    for (size_t keep : {size_t(0), size_t(3)}) {
      for (uint64_t n = 1; n <= writes; ++n) {
        SCOPED_TRACE(std::string(exclusive ? "exclusive" : "shared") + ": write " + std::to_string(n) +
                     " of " + std::to_string(writes) + ", " + std::to_string(keep) + " bytes of it kept");
        Site site(base.path());
        DataSession s;
        Cursor& orders = open(s, site, "orders.dbf");
        Cursor& lines = open(s, site, "lines.dbf");
        typeChanges(orders, lines);
        xbase::FailNthWrite fault(n, site.dir.path(), keep);
        std::vector<CommitFailure> failures;
        {
          Faults on(&fault);
          failures = s.commitTogether({&orders, &lines});
        }
        ASSERT_TRUE(fault.fired());
        ASSERT_FALSE(failures.empty());
        EXPECT_EQ(failures.front().reason, CommitFailure::Reason::Io);
        EXPECT_NE(failures.front().message.find("Cannot write"), std::string::npos) << failures.front().message;
        EXPECT_EQ(state(site, orders, lines), before);
        EXPECT_TRUE(orders.commitDamage().empty()) << orders.commitDamage();
        EXPECT_TRUE(lines.commitDamage().empty()) << lines.commitDamage();

        // Nothing typed is lost; no lock is left behind; the save goes through when tried again.
        EXPECT_EQ(orders.pendingRows(), (std::vector<int64_t>{2, -1}));
        EXPECT_EQ(lines.pendingRows(), (std::vector<int64_t>{3, -1, -2}));
        ASSERT_TRUE(orders.go(2));
        EXPECT_EQ(text(orders.get("notes")), "Revised: two culverts instead of one");
        EXPECT_TRUE(orders.table().lockedRecords().empty());
        EXPECT_TRUE(lines.table().lockedRecords().empty());
        EXPECT_TRUE(s.commitTogether({&orders, &lines}).empty());
        EXPECT_EQ(state(site, orders, lines), after);
        s.closeAll();
        EXPECT_EQ(site.state(), after);
        // No mark is left in the indexes' journals for a later opener to rebuild from.
        for (const char* cdx : {"orders.cdx", "lines.cdx"})
          EXPECT_FALSE(std::filesystem::exists(xbase::CdxJournal::pathFor(site.dir / cdx))) << cdx;
      }
    }
  }
}

// The undo writes the earlier table's rows back past its index and then rebuilds the index: a
// process that dies in between must leave a mark for the next opener to rebuild from.
TEST(CommitFaults, AnUndoMarksTheJournalBeforeItWritesPastTheIndex) {
  TempDir base;
  makeWorkOrders(base.path());
  Site site(base.path());
  const std::string before = site.state();
  // Fails the first write to lines.dbf; at the next write to orders.dbf (the undo's first),
  // looks at the orders index's journal.
  struct Watch : xbase::WriteFaults {
    std::string ordersIndex;
    bool failed = false;
    std::optional<bool> markedAtUndo;
    std::optional<size_t> refuse(const std::string& path, uint64_t, size_t) override {
      if (!failed && path.find("lines.dbf") != std::string::npos) {
        failed = true;
        return 0;
      }
      if (failed && !markedAtUndo && path.find("orders.dbf") != std::string::npos) {
        auto j = xbase::CdxJournal::open(ordersIndex, false);
        markedAtUndo = j && j->othersMarked();
      }
      return std::nullopt;
    }
  } watch;
  watch.ordersIndex = site.dir / "orders.cdx";
  DataSession s;
  Cursor& orders = s.open(site.dir / "orders.dbf");
  Cursor& lines = s.open(site.dir / "lines.dbf");
  typeChanges(orders, lines);
  {
    Faults on(&watch);
    EXPECT_FALSE(s.commitTogether({&orders, &lines}).empty());
  }
  ASSERT_TRUE(watch.markedAtUndo.has_value());
  EXPECT_TRUE(*watch.markedAtUndo);
  EXPECT_EQ(site.state(), before);
  s.closeAll();
  EXPECT_FALSE(std::filesystem::exists(xbase::CdxJournal::pathFor(site.dir / "orders.cdx")));
}

// When the disk refuses the undo as well, the table says it may hold part of the change; the
// other table is still taken back, and a later save writes the whole change.
TEST(CommitFaults, AnUndoTheDiskRefusesIsReportedAsDamage) {
  TempDir base;
  makeWorkOrders(base.path());
  Site site(base.path());
  const std::string before = snapshot(*Table::open(site.dir / "orders.dbf"));
  DataSession s;
  Cursor& orders = s.open(site.dir / "orders.dbf");
  Cursor& lines = s.open(site.dir / "lines.dbf");
  typeChanges(orders, lines);
  xbase::FailNthWrite fault(1, "lines.dbf", 0, /*sticky=*/true);
  std::vector<CommitFailure> failures;
  {
    Faults on(&fault);
    failures = s.commitTogether({&orders, &lines});
  }
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_NE(failures[0].message.find("Cannot write"), std::string::npos) << failures[0].message;
  EXPECT_NE(failures[1].message.find("could not be taken back"), std::string::npos) << failures[1].message;
  EXPECT_NE(lines.commitDamage().find("lines.dbf"), std::string::npos);
  EXPECT_TRUE(orders.commitDamage().empty());
  EXPECT_EQ(snapshot(*Table::open(site.dir / "orders.dbf")), before);
  EXPECT_TRUE(lines.hasPending());

  EXPECT_TRUE(s.commitTogether({&orders, &lines}).empty());
  EXPECT_TRUE(lines.commitDamage().empty());
  auto t = Table::open(site.dir / "lines.dbf");
  EXPECT_EQ(t->recordCount(), 8u);
  EXPECT_EQ(text(t->get(3, 2)), "9");
  EXPECT_TRUE(t->index().verify().empty());
}

// Two work areas of one table appending in one commit: the second's appends do not wait for
// the first's header lock, and a failure in either takes both back.
TEST(CommitFaults, TwoWorkAreasOfOneTableAppendTogetherOrNotAtAll) {
  TempDir base;
  makeWorkOrders(base.path());
  const std::string before = Site(base.path()).state();
  auto type = [](Cursor& c, const char* wo) {
    c.setBuffering(Buffering::OptimisticTable);
    c.appendBlank();
    c.replace("wo", Value::character(wo));
    c.replace("notes", Value::character(std::string("Order ") + wo));
  };
  std::string after;
  uint64_t writes = 0;
  {
    Site site(base.path());
    DataSession s;
    Cursor& a = s.open(site.dir / "orders.dbf");
    Cursor& b = s.open(site.dir / "orders.dbf", "again");
    type(a, "W5");
    type(b, "W6");
    xbase::FailNthWrite count(0, site.dir.path());
    {
      Faults on(&count);
      auto failures = s.commitTogether({&a, &b});
      ASSERT_TRUE(failures.empty()) << failures.front().message;
    }
    writes = count.writes();
    after = site.state();
  }
  EXPECT_NE(after.find("4 |W5|0|Order W5\n5 |W6|0|Order W6\n"), std::string::npos) << after;
  for (uint64_t n = 1; n <= writes; ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(writes));
    Site site(base.path());
    DataSession s;
    Cursor& a = s.open(site.dir / "orders.dbf");
    Cursor& b = s.open(site.dir / "orders.dbf", "again");
    type(a, "W5");
    type(b, "W6");
    xbase::FailNthWrite fault(n, site.dir.path());
    {
      Faults on(&fault);
      EXPECT_FALSE(s.commitTogether({&a, &b}).empty());
    }
    EXPECT_EQ(site.state(), before);
    EXPECT_TRUE(s.commitTogether({&a, &b}).empty());
    EXPECT_EQ(site.state(), after);
  }
}

namespace {

// A commit of more new rows than go in at once (a bulk entry, an import under table buffering):
// a candidate key taken twice across the runs is refused, naming the later row, and every run
// already appended is taken back; put right, all of them go in, in order, in every tag.
TEST(CommitRuns, ARefusalInALaterRunTakesBackTheRunsBefore) {
  constexpr int kRows = 34000;  // three runs of 16,384 rows
  constexpr int kLate = 33500;  // in the third run
  for (bool exclusive : {false, true}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "shared");
    TempDir dir;
    const std::string path = dir / "items.dbf";
    {
      auto t = Table::create(path, {FieldDef::N("code", 6), FieldDef::C("name", 8)});
      Table::Record r = t->blankRecord();
      t->set(r, 0, Value::number(999999));
      t->append(r);
      t->index().createTag({"CODE", "code", "", false, false, true});
      t->index().createTag({"NAME", "name"});
    }
    const std::string before = snapshot(*Table::open(path));
    DataSession s;
    Cursor& c = s.open(path, "items", exclusive);
    c.setBuffering(Buffering::OptimisticTable);
    for (int i = 1; i <= kRows; ++i) {
      c.appendBlank();
      c.replace("code", Value::number(i == kLate ? 10 : i));  // repeats row 10's code
      c.replace("name", Value::character("N" + std::to_string(kRows - i)));
    }
    auto r = c.tableUpdate(true, false);
    ASSERT_FALSE(r.ok);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.failures[0].recno, -kLate);
    EXPECT_EQ(r.failures[0].reason, CommitFailure::Reason::Unique);
    EXPECT_EQ(c.pendingRows().size(), size_t(kRows));
    EXPECT_EQ(c.table().recordCount(), 1u);
    if (!exclusive) {
      EXPECT_EQ(snapshot(*Table::open(path)), before);
    }

    ASSERT_TRUE(c.go(-kLate));
    c.replace("code", Value::number(kLate));
    r = c.tableUpdate(true, false);
    ASSERT_TRUE(r.ok) << r.failures.front().message;
    EXPECT_EQ(r.appended.at(-1), 2u);
    EXPECT_EQ(r.appended.at(-kRows), uint32_t(kRows + 1));
    s.closeAll();
    auto t = Table::open(path);
    ASSERT_EQ(t->recordCount(), uint32_t(kRows + 1));
    EXPECT_EQ(t->get(kLate + 1, 0).asDecimal().toString(), std::to_string(kLate));
    std::vector<uint32_t> byCode = t->index().recordsInOrder("CODE");
    ASSERT_EQ(byCode.size(), size_t(kRows + 1));
    EXPECT_EQ(byCode.front(), 2u);
    EXPECT_EQ(byCode.back(), 1u);
    EXPECT_EQ(t->index().recordsInOrder("NAME").size(), size_t(kRows + 1));
    EXPECT_TRUE(t->index().verify().empty());
  }
}

}  // namespace
