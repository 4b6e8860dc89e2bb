// Index leaves that change size as entries come and go, a change of a row that one tag cannot
// take, and write-backs that fail on closing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "test_util.h"
#include "xbase/cdx_format.h"
#include "xbase/cdx_index.h"
#include "xbase/error.h"
#include "xbase/session.h"
#include "xbase/table.h"

namespace {

using xbase::CdxIndex;
using xbase::Decimal;
using xbase::errc;
using xbase::FieldDef;
using xbase::Table;
using xbase::TagSpec;
using xbase::Value;
namespace cdx = xbase::cdx;

// Copies the shared case (read-only files) into `dir`, writable.
std::string copyLeafCase(const testutil::TempDir& dir) {
  for (const char* ext : {".dbf", ".fpt", ".cdx"}) {
    const std::string to = dir / (std::string("t_vfp") + ext);
    std::filesystem::copy_file(testutil::fixture(std::string("../repro/leaf-overflow/t_vfp") + ext), to);
    std::filesystem::permissions(to, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  }
  return dir / "t_vfp.dbf";
}

// A table of 3,000 rows and 12 tags just before a key move that, taking "R108" out from between
// two keys that share little, makes the next entry of a full leaf one byte longer.
TEST(CdxLeafFit, AKeyMoveThatLengthensALeafSplitsIt) {
  for (bool exclusive : {false, true}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "shared");
    testutil::TempDir dir;
    const std::string path = copyLeafCase(dir);
    {
      auto t = Table::open(path, Table::Options{exclusive, false});
      Table::Record r = t->read(1488);
      ASSERT_EQ(t->get(r, 0).str().substr(0, 4), "R108");
      t->set(r, 0, Value::character("R156"));
      t->write(r);
      EXPECT_TRUE(t->index().verify().empty());
      t->close();
    }
    auto t = Table::open(path);
    EXPECT_EQ(t->get(1488, 0).str().substr(0, 4), "R156");
    std::vector<std::string> problems = t->index().verify();
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
}

// ---------------------------------------------------------------------------------------------
// Random changes through compound keys with blank parts, against a sorted model.

enum { kRoad, kSufx, kWhen, kName, kId };

std::unique_ptr<Table> roadLog(const std::string& path) {
  return Table::create(path, {FieldDef::C("ROAD", 6), FieldDef::C("SUFX", 2), FieldDef::D("WHEN"),
                              FieldDef::C("NAME", 24), FieldDef::I("ID")});
}

const std::vector<TagSpec>& roadLogTags() {
  static const std::vector<TagSpec> tags = {
      {"RDDT", "road+sufx+DTOS(when)+name"},
      {"RDDESC", "road+DTOS(when)", "", true},
      {"NAME", "name+sufx"},
      {"LIVE", "road+name", ".NOT.DELETED()"},
      {"FIRST", "road", "", false, true},
      {"ID", "id", "", false, false, true},
  };
  return tags;
}

// What each tag must hold, worked out from the rows: (key, record) in byte order, the first
// record of each key for UNIQUE.
std::vector<std::pair<std::string, uint32_t>> modelOf(CdxIndex& ix, const Table& t, const TagSpec& tag) {
  std::vector<std::pair<std::string, uint32_t>> out;
  std::set<std::string> seen;
  std::string key;
  t.scan(1, t.recordCount(), [&](uint32_t r, const char* row) {
    if (ix.keyOf(tag.name, row, r, key) && (!tag.unique || seen.insert(key).second)) out.emplace_back(key, r);
    return true;
  });
  std::sort(out.begin(), out.end());
  return out;
}

class CdxLeafModel : public ::testing::TestWithParam<bool> {};

TEST_P(CdxLeafModel, RandomMovesKeepEveryTagRight) {
  const bool exclusive = GetParam();
  testutil::TempDir dir;
  const std::string path = dir / "log.dbf";
  auto t = roadLog(path);
  std::mt19937 rng(exclusive ? 3 : 1);
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  // Few roads and dates, often blank, so that neighbouring keys share long runs of bytes and
  // blank parts inside the keys break them: taking out a road's first key, blank after the
  // road, makes the next one (blank up to its name) longer.
  auto road = [&] { return pick(8) ? "R1" + std::to_string(pick(12)) + (pick(4) ? "" : "X") : ""; };
  auto name = [&] {
    std::string s;
    if (pick(4))
      for (int i = 1 + pick(23); i > 0; --i) s.push_back(pick(5) ? char('A' + pick(3)) : ' ');
    return s;
  };
  std::set<int> ids;
  auto freshId = [&] {
    int id;
    do id = pick(100000); while (!ids.insert(id).second);
    return id;
  };
  auto fill = [&](Table::Record& r, int field) {
    switch (field) {
      case kRoad: t->set(r, kRoad, Value::character(road())); break;
      case kSufx: t->set(r, kSufx, Value::character(pick(3) ? "" : "N")); break;
      case kWhen: t->set(r, kWhen, Value::date(pick(3) ? 0 : 2450000 + pick(4))); break;
      case kName: t->set(r, kName, Value::character(name())); break;
      case kId: {
        ids.erase(t->get(r, kId).asInteger());
        t->set(r, kId, Value::integer(freshId()));
        break;
      }
    }
  };
  for (int i = 0; i < 300; ++i) {
    Table::Record r = t->blankRecord();
    for (int f = kRoad; f <= kId; ++f) fill(r, f);
    t->append(r);
  }
  // Tags built over the rows have full leaves, as a reindex leaves them.
  for (const auto& tag : roadLogTags()) t->index().createTag(tag);
  t->close();
  t = Table::open(path, Table::Options{exclusive, false});
  CdxIndex& ix = t->index();
  auto expectTags = [&](int step) {
    CdxIndex::Hold hold(ix);
    for (const auto& tag : roadLogTags())
      ASSERT_EQ(ix.entries(tag.name), modelOf(ix, *t, tag)) << "tag " << tag.name << " after step " << step;
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
  for (int step = 0; step < 2500 && std::chrono::steady_clock::now() < until; ++step) {
    int kind = pick(100);
    uint32_t recno = uint32_t(1 + pick(int(t->recordCount())));
    if (kind < 15) {
      Table::Record r = t->blankRecord();
      for (int f = kRoad; f <= kId; ++f) fill(r, f);
      t->append(r);
    } else if (kind < 85) {
      // A key move: one or two parts of the row change.
      Table::Record r = t->read(recno);
      fill(r, pick(5));
      if (pick(2)) fill(r, pick(4));
      t->write(r);
    } else if (kind < 95) {
      t->markDeleted(recno, !t->read(recno).deleted());
    } else {
      // A duplicate id is refused and changes nothing.
      Table::Record r = t->read(recno);
      uint32_t other = recno == 1 ? 2 : 1;
      t->set(r, kId, t->get(other, kId));
      fill(r, kRoad);
      EXPECT_THROW(t->write(r), xbase::error);
    }
    t->flush();  // exclusive: the cached pages are written (a leaf that does not fit is refused)
    expectTags(step);
    if (HasFatalFailure()) return;
    if (step % 100 == 99) ix.reindex();
  }
  std::vector<std::string> problems = ix.verify();
  EXPECT_TRUE(problems.empty()) << problems.front();
  t->close();
  t = Table::open(path);
  problems = t->index().verify();
  EXPECT_TRUE(problems.empty()) << problems.front();
}

INSTANTIATE_TEST_SUITE_P(Modes, CdxLeafModel, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Exclusive" : "Shared"; });

// ---------------------------------------------------------------------------------------------
// A change one tag cannot take

uint32_t u32At(const std::string& s, size_t off) { return cdx::le32(reinterpret_cast<const uint8_t*>(s.data() + off)); }

// The offset of the rightmost leaf of a tag, read off the file.
uint32_t lastLeaf(const std::string& file, const std::string& tag, uint16_t keylen) {
  cdx::Node dir;
  uint32_t dirRoot = u32At(file, 0);
  EXPECT_EQ(cdx::decodeNode(reinterpret_cast<const uint8_t*>(file.data() + dirRoot), dirRoot, 10, ' ', dir), "");
  uint32_t header = 0;
  for (uint32_t i = 0; i < dir.size(); ++i)
    if (std::string(dir.key(i, 10), 10).rfind(tag + " ", 0) == 0) header = dir.recs[i];
  uint32_t off = u32At(file, header);
  for (;;) {
    cdx::Node n;
    EXPECT_EQ(cdx::decodeNode(reinterpret_cast<const uint8_t*>(file.data() + off), off, keylen, ' ', n), "");
    if (n.leaf()) return off;
    off = n.kids.back();
  }
}

TEST(CdxAtomicWrite, ARowChangeATagCannotTakeWritesNothing) {
  for (bool exclusive : {false, true}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "shared");
    testutil::TempDir dir;
    const std::string path = dir / "log.dbf";
    {
      auto t = roadLog(path);
      for (int i = 0; i < 2000; ++i) {
        Table::Record r = t->blankRecord();
        t->set(r, kRoad, Value::character("R" + std::to_string(i % 97)));
        t->set(r, kName, Value::character("N" + std::to_string((i * 7919) % 2000)));
        t->append(r);
      }
      auto ix = CdxIndex::open(*t);
      ix->createTag({"NAME", "name"});
      ix->createTag({"ROAD", "road"});
    }
    // The last leaf of ROAD is damaged; a row moving to the end of ROAD cannot go in, after
    // NAME (the tag before it) has taken its part of the change.
    std::string file = testutil::readFile(dir / "log.cdx");
    uint32_t leaf = lastLeaf(file, "ROAD", 6);
    file[leaf + 2] = '\x7F';  // an entry count that cannot fit the page
    testutil::writeFile(dir / "log.cdx", file);

    auto t = Table::open(path, Table::Options{exclusive, false});
    const Table::Record before = t->read(700);
    Table::Record r = before;
    t->set(r, kRoad, Value::character("ZZZ"));
    t->set(r, kName, Value::character("AAA"));
    {
      // Under one hold, as a commit of several rows holds the index: the change before the
      // failed one stays, with its keys.
      CdxIndex::Hold hold(t->index());
      t->replace(5, kName, Value::character("B"));
      try {
        t->write(r);
        ADD_FAILURE() << "the damaged tag took the change";
      } catch (const xbase::error& e) {
        EXPECT_EQ(e.code(), errc::corrupt);
        EXPECT_NE(std::string(e.what()).find("tag ROAD"), std::string::npos) << e.what();
      }
    }
    EXPECT_EQ(t->read(700).bytes, before.bytes);
    // Appended rows the damaged tag cannot take leave the table again.
    std::vector<Table::Record> batch(3, t->blankRecord());
    for (auto& b : batch) {
      t->set(b, kRoad, Value::character("ZZZ"));
      t->set(b, kName, Value::character("AAB"));
    }
    EXPECT_THROW(t->appendRows(batch), xbase::error);
    EXPECT_THROW(t->append(batch[0]), xbase::error);
    EXPECT_EQ(t->recordCount(), 2000u);
    EXPECT_EQ(batch[2].recno, 0u);
    auto expectName = [&] {
      auto name = t->index().entries("NAME");
      ASSERT_EQ(name.size(), 2000u);
      EXPECT_EQ(name.front().first.substr(0, 2), "B ");
      EXPECT_EQ(name.front().second, 5u);
      for (const auto& [key, rec] : name) {
        if (rec == 700) {
          EXPECT_EQ(key, t->get(before, kName).str());
        }
      }
    };
    expectName();
    t->close();
    t = Table::open(path);
    EXPECT_EQ(t->read(700).bytes, before.bytes);
    EXPECT_EQ(t->recordCount(), 2000u);
    EXPECT_EQ(std::filesystem::file_size(path), t->headerLength() + 2000u * t->recordLength() + 1);
    expectName();
    for (const std::string& p : t->index().verify()) EXPECT_NE(p.find("tag ROAD"), std::string::npos) << p;
    t->index().reindex();
    EXPECT_TRUE(t->index().verify().empty());
  }
}

// ---------------------------------------------------------------------------------------------
// Write-backs that fail on closing

// Writes at or past `limit` bytes of any file fail (EFBIG) while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit l = saved_;
    l.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &l);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

TEST(CdxWriteBack, CloseReportsAFailedWriteBackAndCanBeTriedAgain) {
  testutil::TempDir dir;
  const std::string path = dir / "log.dbf";
  {
    auto t = roadLog(path);
    for (int i = 0; i < 3000; ++i) {
      Table::Record r = t->blankRecord();
      t->set(r, kName, Value::character("N" + std::to_string(i)));
      t->append(r);
    }
    auto ix = CdxIndex::open(*t);
    ix->createTag({"NAME", "name"});
  }
  auto t = Table::open(path, Table::Options{true, false});
  t->replace(2, kName, Value::character("ZZZ"));  // the row is on disk; the index pages cached
  {
    FileSizeLimit limit(4096);
    try {
      t->close();
      ADD_FAILURE() << "close() reported success";
    } catch (const xbase::error& e) {
      EXPECT_EQ(e.code(), errc::io);
      EXPECT_NE(std::string(e.what()).find("log.cdx"), std::string::npos) << e.what();
    }
    EXPECT_THROW(t->flush(), xbase::error);
  }
  t->close();  // the pages were kept: now they go
  t = Table::open(path);
  EXPECT_TRUE(t->index().verify().empty());
  EXPECT_EQ(t->index().recordsInOrder("NAME").back(), 2u);
  t.reset();

  // A work area reports it as it closes, and stays open until its table could be written.
  xbase::DataSession session;
  session.open(path, "log", true).table().replace(3, kName, Value::character("ZZZZ"));
  {
    FileSizeLimit limit(4096);
    EXPECT_THROW(session.close("log"), xbase::error);
    EXPECT_TRUE(session.used("log"));
  }
  session.close("log");
  EXPECT_FALSE(session.used("log"));
  t = Table::open(path);
  EXPECT_TRUE(t->index().verify().empty());
  EXPECT_EQ(t->index().recordsInOrder("NAME").back(), 3u);
}

}  // namespace
