// The index page cache stays within its limit, forgetting clean pages only.
#include <gtest/gtest.h>

#include <algorithm>

#include "test_util.h"
#include "xbase/cdx_index.h"
#include "xbase/table.h"

namespace {

using xbase::CdxCursor;
using xbase::CdxIndex;
using xbase::FieldDef;
using xbase::Table;
using xbase::Value;

// The process-wide limit, put back after each test.
class CdxCache : public ::testing::TestWithParam<bool> {
 protected:
  void TearDown() override { CdxIndex::setCacheLimit(saved_); }
  size_t saved_ = CdxIndex::cacheLimit();
};

constexpr size_t kLimit = 96 << 10;

std::string name(int i) { return "K" + std::to_string((i * 7919) % 30011) + "-" + std::to_string(i); }

TEST_P(CdxCache, AWalkOfABigTagStaysWithinTheLimitAndGivesTheSameKeys) {
  const bool exclusive = GetParam();
  testutil::TempDir dir;
  const std::string path = dir / "big.dbf";
  std::vector<std::pair<std::string, uint32_t>> want;
  {
    auto t = Table::create(path, {FieldDef::C("NAME", 20)});
    for (int i = 0; i < 30000; ++i) {
      Table::Record r = t->blankRecord();
      t->set(r, 0, Value::character(name(i)));
      t->append(r);
    }
    auto ix = CdxIndex::open(*t);
    ix->createTag({"NAME", "name"});
    want = ix->entries("NAME");
  }
  CdxIndex::setCacheLimit(kLimit);
  auto t = Table::open(path, Table::Options{exclusive, false});
  auto ix = CdxIndex::open(*t);
  CdxCursor c(*ix, "NAME");
  size_t most = 0, n = 0;
  bool same = true;
  for (bool ok = c.first(); ok; ok = c.next(), ++n) {
    same = same && n < want.size() && c.key() == want[n].first && c.recno() == want[n].second;
    most = std::max(most, ix->cachedBytes());
  }
  EXPECT_EQ(n, want.size());
  EXPECT_TRUE(same);
  EXPECT_LE(most, kLimit);
  EXPECT_GT(most, kLimit / 4);  // the cache is used, not emptied at every step
}

TEST_P(CdxCache, ChangedPagesAreWrittenBeforeTheyAreForgotten) {
  const bool exclusive = GetParam();
  testutil::TempDir dir;
  const std::string path = dir / "grow.dbf";
  {
    auto t = Table::create(path, {FieldDef::C("NAME", 20)});
    auto ix = CdxIndex::open(*t);
    ix->createTag({"NAME", "name"});
  }
  CdxIndex::setCacheLimit(kLimit);
  {
    auto t = Table::open(path, Table::Options{exclusive, false});
    auto ix = CdxIndex::open(*t);
    size_t most = 0;
    for (int i = 0; i < 12000; ++i) {
      Table::Record r = t->blankRecord();
      t->set(r, 0, Value::character(name(i)));
      ix->append(r);
      most = std::max(most, ix->cachedBytes());
    }
    EXPECT_LE(most, kLimit);
    EXPECT_TRUE(ix->verify().empty());
    t->close();
  }
  auto t = Table::open(path, Table::Options{true, false});
  auto ix = CdxIndex::open(*t);
  EXPECT_TRUE(ix->verify().empty());
  EXPECT_EQ(ix->recordsInOrder("NAME").size(), 12000u);
}

INSTANTIATE_TEST_SUITE_P(Use, CdxCache, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "exclusive" : "shared"; });

}  // namespace
