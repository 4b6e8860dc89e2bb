// Relations whose parent rows repeat a key (the lines of one work order): the child stays on
// its row between them, and still every change to that row, its position or its visibility is
// seen, whether made by this program or by a peer, and no peer's write is kept waiting.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "test_util.h"
#include "xbase/cdx_index.h"
#include "xbase/session.h"
#include "xbase/session_expr.h"
#include "xbase/tag_order.h"

using testutil::TempDir;
using xbase::Cursor;
using xbase::DataSession;
using xbase::FieldDef;
using xbase::Table;
using xbase::Value;

namespace {

// orders: NUM 1..3 with PRIO 10, 20, 30 and a tag on STR(num, 5, 0); lines: the keys given.
struct Tables {
  std::string orders, lines;
};

Tables makeTables(const TempDir& dir, const std::vector<int>& keys) {
  Tables p{dir / "orders.dbf", dir / "lines.dbf"};
  auto o = Table::create(p.orders, {FieldDef::N("NUM", 5), FieldDef::N("PRIO", 3)});
  for (int n = 1; n <= 3; ++n) {
    Table::Record r = o->blankRecord();
    o->set(r, 0, Value::number(n));
    o->set(r, 1, Value::number(n * 10));
    o->append(r);
  }
  o->index().createTag({"num", "STR(num, 5, 0)"});
  o->close();
  auto l = Table::create(p.lines, {FieldDef::N("KEY", 5)});
  for (int k : keys) {
    Table::Record r = l->blankRecord();
    l->set(r, 0, Value::number(k));
    l->append(r);
  }
  l->close();
  return p;
}

// Another user sets PRIO of order `recno` through a handle of its own, as a form's save does.
void peerSetsPriority(const std::string& path, uint32_t recno, int prio) {
  auto t = Table::open(path);
  ASSERT_TRUE(t->lockRecord(recno));
  Table::Record r = t->read(recno);
  t->set(r, 1, Value::number(prio));
  t->index().write(r);
  t->unlockRecord(recno);
}

struct Joined {
  DataSession s;
  Cursor& lines;
  Cursor& orders;
  xbase::SessionExpression key;
  // byText: SET RELATION by its text, which knows the key is STR() of one field.
  Joined(const Tables& p, bool exclusive, bool byText = false)
      : lines(s.open(p.lines, "lines", exclusive)),
        orders(s.open(p.orders, "orders", exclusive)),
        key(s, "lines", "STR(key, 5, 0)") {
    xbase::setOrder(orders, "num");
    if (byText)
      xbase::setRelationText(s, lines, orders, "STR(lines.key, 5, 0)");
    else
      lines.setRelation(orders, [this](const Cursor&) { return key.value(); });
  }
  std::string priority() { return orders.eof() ? "EOF" : orders.get("prio").decimal().toString(); }
};

TEST(Relation, ARepeatedKeyStillSeesWhatChangedTheRelatedRow) {
  enum class When { NoBatch, BetweenBatches, InBatch };
  struct Case {
    const char* what;
    bool exclusive;
    When when;
    std::function<void(Joined&, const Tables&)> between;  // on line 1, before the skip to line 2
    const char* after;
    bool firstDeleted = false;
  };
  auto peer = [](Joined&, const Tables& p) { peerSetsPriority(p.orders, 1, 99); };
  const Case cases[] = {
      {"a peer, with no batch", false, When::NoBatch, peer, "99"},
      {"a peer, between two batches", false, When::BetweenBatches, peer, "99"},
      {"another handle of this program, within the batch", false, When::InBatch, peer, "99"},
      {"an unbuffered replace through the child", false, When::InBatch,
       [](Joined& j, const Tables&) { j.orders.replace("prio", Value::number(99)); }, "99"},
      {"a write through the child's table handle", true, When::NoBatch,
       [](Joined& j, const Tables&) { j.orders.table().replace(1, 1, Value::number(99)); }, "99"},
      {"the program moved the child", true, When::NoBatch, [](Joined& j, const Tables&) { j.orders.go(3); }, "10"},
      {"a filter now hides the row", true, When::NoBatch,
       [](Joined& j, const Tables&) {
         j.orders.setFilter([](const Cursor& c) { return c.get("prio").decimal() != xbase::Decimal(10); });
       },
       "EOF"},
      {"SET DELETED on over a deleted row", true, When::NoBatch,
       [](Joined& j, const Tables&) { j.s.settings().deleted = true; }, "EOF", true},
      {"the next line's key changed in its buffer", true, When::NoBatch,
       [](Joined& j, const Tables&) {
         j.lines.setBuffering(xbase::Buffering::OptimisticTable);
         ASSERT_TRUE(j.lines.go(2));
         j.lines.replace("key", Value::number(3));
         ASSERT_TRUE(j.lines.go(1));
       },
       "30"},
  };
  for (bool byText : {false, true})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (byText ? ", relation by its text" : ""));
    TempDir dir;
    const Tables p = makeTables(dir, {1, 1, 2});
    if (c.firstDeleted) Table::open(p.orders)->markDeleted(1, true);
    Joined j(p, c.exclusive, byText);
    j.s.settings().deleted = false;
    auto batch = [&] { return c.when == When::NoBatch ? nullptr : std::make_unique<xbase::SessionBatch>(j.s); };
    {
      auto b = batch();
      j.lines.goTop();
      ASSERT_EQ(j.priority(), "10");
      if (c.when == When::InBatch) {
        c.between(j, p);
        j.lines.skip(1);
        EXPECT_EQ(j.priority(), c.after);
        continue;
      }
    }
    c.between(j, p);
    auto b = batch();
    j.lines.skip(1);
    EXPECT_EQ(j.priority(), c.after);
    j.lines.skip(1);
    EXPECT_EQ(j.priority(), "20");
  }
}

// A report's walk over many lines of one work order, in one batch, never touching the index
// while the key repeats: a peer's save still gets in within a span or so and is seen.
TEST(Relation, AWalkOverOneKeyLetsAPeerInAndSeesItsChange) {
  TempDir dir;
  const Tables p = makeTables(dir, std::vector<int>(300, 1));
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    char b;
    (void)!::read(go[0], &b, 1);
    int code = 0;
    try {
      auto t = Table::open(p.orders);
      if (!t->lockRecord(1)) ::_exit(3);
      Table::Record r = t->read(1);
      t->set(r, 1, Value::number(99));
      t->index().write(r);
    } catch (...) {
      code = 4;
    }
    ::_exit(code);
  }
  Joined j(p, false);
  xbase::SessionBatch batch(j.s);
  j.lines.goTop();
  ASSERT_EQ(j.priority(), "10");
  (void)!::write(go[1], "g", 1);
  const auto t0 = std::chrono::steady_clock::now();
  bool seen = false;
  // Up and down the lines, never past either end (where the child would be sought again).
  for (int step = 1; !seen && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5);) {
    if (j.lines.recno() == (step > 0 ? 300 : 1)) step = -step;
    j.lines.skip(step);
    seen = j.priority() == "99";
  }
  const auto waited = std::chrono::steady_clock::now() - t0;
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the peer's save failed";
  EXPECT_TRUE(seen);
  EXPECT_LT(waited, std::chrono::seconds(2));  // a writer gives up after 10 s
}

// Rows read ahead for a walk in record order (shared use): a peer's change is seen by the walk
// once a span has passed, and by a seek of the row at any time.
TEST(ReadAhead, APeersChangeIsSeenByALaterReadOfTheRow) {
  TempDir dir;
  const Tables p = makeTables(dir, {1, 1, 2});
  DataSession s;
  Cursor& orders = s.open(p.orders, "orders");
  auto priority = [&] { return orders.get("prio").decimal().toString(); };
  orders.goTop();
  orders.skip(1);  // rows 2 and 3 read in one block
  ASSERT_EQ(priority(), "20");
  peerSetsPriority(p.orders, 3, 77);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  orders.skip(1);
  EXPECT_EQ(priority(), "77");
  orders.goTop();
  orders.skip(1);  // the block again
  peerSetsPriority(p.orders, 3, 88);
  xbase::setOrder(orders, "num");
  ASSERT_TRUE(orders.seek(Value::character("    3")));
  EXPECT_EQ(priority(), "88");
}

}  // namespace
