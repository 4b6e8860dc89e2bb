// Batches of reads in shared use: one index lock per span, and still every change of a peer
// seen and no writer kept out.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "test_util.h"
#include "xbase/cdx_index.h"
#include "xbase/error.h"
#include "xbase/table.h"

namespace {

using xbase::CdxCursor;
using xbase::CdxIndex;
using xbase::FieldDef;
using xbase::Table;
using xbase::Value;

std::string makeNames(const testutil::TempDir& dir, int rows) {
  const std::string path = dir / "names.dbf";
  auto t = Table::create(path, {FieldDef::C("NAME", 12)});
  auto ix = CdxIndex::open(*t);
  ix->createTag({"NAME", "name"});
  for (int i = 0; i < rows; ++i) {
    Table::Record r = t->blankRecord();
    t->set(r, 0, Value::character("N" + std::to_string(100000 + i)));
    ix->append(r);
  }
  return path;
}

// Another user (a second handle of its own) renames row `recno`.
void rename(const std::string& path, uint32_t recno, const std::string& name) {
  auto t = Table::open(path);
  auto ix = CdxIndex::open(*t);
  ASSERT_TRUE(t->lockRecord(recno));
  Table::Record r = t->read(recno);
  t->set(r, 0, Value::character(name));
  ix->write(r);
  t->unlockRecord(recno);
}

TEST(CdxBatch, SeesWhatAPeerChangedBeforeItStartedAndBetweenSpans) {
  testutil::TempDir dir;
  const std::string path = makeNames(dir, 2000);
  auto t = Table::open(path);
  auto ix = CdxIndex::open(*t);
  CdxCursor c(*ix, "NAME");
  ASSERT_TRUE(c.seek(Value::character("N100007")));  // pages cached before the peer's change

  rename(path, 8, "PEER1");
  {
    CdxIndex::Batch batch(*ix);
    EXPECT_FALSE(c.seek(Value::character("N100007")));
    ASSERT_TRUE(c.seek(Value::character("PEER1")));
    EXPECT_EQ(c.recno(), 8u);
    // The batch's own writes go to disk as they are made: a peer sees them at once.
    ASSERT_TRUE(t->lockRecord(9));
    Table::Record r = t->read(9);
    t->set(r, 0, Value::character("MINE"));
    ix->write(r);
    t->unlockRecord(9);
  }
  auto t2 = Table::open(path);
  auto ix2 = CdxIndex::open(*t2);
  CdxCursor c2(*ix2, "NAME");
  ASSERT_TRUE(c2.seek(Value::character("MINE")));
  EXPECT_EQ(c2.recno(), 9u);
  EXPECT_TRUE(ix2->verify().empty());
}

TEST(CdxBatch, AReaderHoldingABatchLetsAWriterIn) {
  testutil::TempDir dir;
  const std::string path = makeNames(dir, 2000);
  std::atomic<bool> written{false}, stop{false};
  std::atomic<int> seenAfterWrite{0};
  std::string failure;
  std::thread reader([&]() {
    try {
      auto t = Table::open(path);
      auto ix = CdxIndex::open(*t);
      CdxCursor c(*ix, "NAME");
      CdxIndex::Batch batch(*ix);  // one batch, busy without a pause, for the whole test
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
      while (!stop && std::chrono::steady_clock::now() < until) {
        bool wasWritten = written;
        if (c.seek(Value::character("WRITER")) && wasWritten) ++seenAfterWrite;
        c.seek(Value::character("N1005"));
      }
    } catch (const std::exception& e) {
      failure = e.what();
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_NO_THROW(rename(path, 1500, "WRITER"));
  const auto waited = std::chrono::steady_clock::now() - t0;
  written = true;
  // The reader finds the change at the start of its next span, within the same batch.
  for (int i = 0; i < 200 && seenAfterWrite == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  stop = true;
  reader.join();
  EXPECT_TRUE(failure.empty()) << failure;
  EXPECT_GT(seenAfterWrite.load(), 0);
  // Far less than the writer's own give-up time (10 s); a span is 20 ms.
  EXPECT_LT(waited, std::chrono::seconds(2));
}

}  // namespace

namespace {

// Two handles of one table in one program (a table opened again under another alias): the
// batch of one does not keep the other out.
TEST(CdxBatch, AnotherHandleOfTheSameProgramIsNotKeptOut) {
  testutil::TempDir dir;
  const std::string path = makeNames(dir, 500);
  auto t = Table::open(path);
  auto ix = CdxIndex::open(*t);
  CdxCursor c(*ix, "NAME");
  CdxIndex::Batch batch(*ix);
  ASSERT_TRUE(c.seek(Value::character("N100003")));  // the batch now holds the lock
  auto t0 = std::chrono::steady_clock::now();
  rename(path, 4, "AGAIN");
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  ASSERT_TRUE(c.seek(Value::character("AGAIN")));
  EXPECT_EQ(c.recno(), 4u);
}

}  // namespace
