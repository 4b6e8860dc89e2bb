// Two processes changing one table at the same time keep its structural index right, and each
// sees the other's changes through its cached pages.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <random>

#include "test_util.h"
#include "xbase/cdx_index.h"
#include "xbase/error.h"
#include "xbase/table.h"

namespace {

using xbase::CdxCursor;
using xbase::CdxIndex;
using xbase::Decimal;
using xbase::FieldDef;
using xbase::Table;
using xbase::Value;

enum { kName, kId, kAmount };

// Appends, changes and deletes rows; ids are unique per process (odd or even).
void work(const std::string& path, int who, int ops,
          const std::function<void(CdxIndex&)>& midway = {}) {
  auto t = Table::open(path);
  auto ix = CdxIndex::open(*t);
  std::mt19937 rng(uint32_t(who) * 7919u + 1);
  int nextId = 100000 * (who + 1);
  for (int op = 0; op < ops; ++op) {
    if (op == ops / 2 && midway) midway(*ix);
    int kind = int(rng() % 10);
    if (kind < 5) {
      // One row through the index, which holds its lock from before the row is visible until
      // its keys are in, or several together through the table, which keeps them locked until
      // then: either way a peer that changes a new row at once finds its keys there.
      std::vector<Table::Record> rows(kind == 0 ? 2 + rng() % 20 : 1, t->blankRecord());
      for (Table::Record& r : rows) {
        t->set(r, kName, Value::character((who ? "C" : "P") + std::to_string(rng() % 1000)));
        t->set(r, kId, Value::integer(nextId++));
        t->set(r, kAmount, Value::number(Decimal(int64_t(rng() % 500))));
      }
      kind == 0 ? t->appendRows(rows) : ix->append(rows[0]);
      continue;
    }
    uint32_t recno = 1 + uint32_t(rng() % t->refreshCount());
    if (!t->lockRecord(recno)) continue;
    Table::Record r = t->read(recno);
    if (kind < 8) {
      t->set(r, kAmount, Value::number(Decimal(int64_t(rng() % 500))));
      t->set(r, kName, Value::character("X" + std::to_string(rng() % 1000)));
    } else {
      t->setDeleted(r, !r.deleted());
    }
    if (op % 2) ix->write(r);
    else t->write(r);
    t->unlockRecord(recno);
  }
}

TEST(CdxShare, TwoProcessesChangingOneTableKeepItsTagsRight) {
  testutil::TempDir dir;
  const std::string path = dir / "shared.dbf";
  {
    auto t = Table::create(path, {FieldDef::C("NAME", 12), FieldDef::I("ID"), FieldDef::N("AMOUNT", 6)});
    auto ix = CdxIndex::open(*t);
    for (int i = 0; i < 300; ++i) {
      Table::Record r = t->blankRecord();
      t->set(r, kName, Value::character("S" + std::to_string(i)));
      t->set(r, kId, Value::integer(i + 1));
      t->append(r);
    }
    ix->createTag({"NAME", "name"});
    ix->createTag({"ID", "id", "", false, false, true});
    ix->createTag({"LIVE", "amount", ".NOT.DELETED()"});
  }
  // The parent's index stays open across the child's work.
  auto t = Table::open(path);
  auto ix = CdxIndex::open(*t);
  CdxCursor names(*ix, "NAME");
  ASSERT_TRUE(names.seek(Value::character("S1")));

  std::fflush(nullptr);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int code = 0;
    try {
      work(path, 1, 2500);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child: %s\n", e.what());
      code = 1;
    }
    ::_exit(code);
  }
  try {
    // Halfway through, a new tag appears while the child keeps writing.
    work(path, 0, 1500, [](CdxIndex& ix) { ix.createTag({"AMOUNT", "amount"}); });
  } catch (const std::exception& e) {
    ADD_FAILURE() << "parent: " << e.what();
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);

  t->refreshCount();
  std::vector<std::string> problems = ix->verify();
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems[0];
  EXPECT_EQ(ix->recordsInOrder("ID").size(), t->recordCount());
  EXPECT_EQ(ix->recordsInOrder("AMOUNT").size(), t->recordCount());

  ASSERT_TRUE(names.seek(Value::character("C")));  // the child's rows, seen through the cache
  EXPECT_EQ(t->get(names.recno(), kName).str().substr(0, 1), "C");
  ix.reset();
  t.reset();
  auto fresh = Table::open(path, Table::Options{true, false});
  auto fix = CdxIndex::open(*fresh);
  problems = fix->verify();
  EXPECT_TRUE(problems.empty()) << problems[0];
}

}  // namespace
