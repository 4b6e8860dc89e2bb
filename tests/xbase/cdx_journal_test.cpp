// A process that dies part-way through a change leaves a mark in the index's journal; the
// next user of the index rebuilds the tags before anything uses them and says so, and work
// that ends normally leaves neither a mark nor a journal file behind. A change that fails is
// taken back from the table, so nothing needs a rebuild; one that cannot be taken back gets one.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "test_util.h"
#include "xbase/cdx_format.h"
#include "xbase/cdx_index.h"
#include "xbase/cdx_journal.h"
#include "xbase/error.h"
#include "xbase/file.h"
#include "xbase/table.h"

namespace {

using testutil::TempDir;
using xbase::CdxCursor;
using xbase::CdxIndex;
using xbase::CdxJournal;
using xbase::Decimal;
using xbase::FieldDef;
using xbase::Table;
using xbase::Value;

enum { kName, kId, kAmount };

std::string makeTable(const TempDir& dir) {
  const std::string path = dir / "roads.dbf";
  auto t = Table::create(path, {FieldDef::C("NAME", 12), FieldDef::I("ID"), FieldDef::N("AMOUNT", 6)});
  for (int i = 1; i <= 40; ++i) {
    Table::Record r = t->blankRecord();
    t->set(r, kName, Value::character("R" + std::to_string(i)));
    t->set(r, kId, Value::integer(i));
    t->set(r, kAmount, Value::number(Decimal(int64_t(i % 7))));
    t->append(r);
  }
  CdxIndex& ix = t->index();
  ix.createTag({"NAME", "name"});
  ix.createTag({"ID", "id", "", false, false, true});
  ix.createTag({"LIVE", "amount", ".NOT.DELETED()"});
  return path;
}

// Runs `body` in a child process, which ends it at once (_exit), as a killed one would: no
// destructor runs, and the kernel lets go of its locks.
void dieAfter(const std::function<void()>& body) {
  std::fflush(nullptr);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int code = 0;
    try {
      body();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child: %s\n", e.what());
      code = 3;
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The row is on disk and the tags never heard of it. Exclusively, the row is rewritten with no
// check at all, as pack rewrites rows before the index hears of it.
[[noreturn]] void rowWithoutKeys(const std::string& path, bool append, bool exclusive = false) {
  auto t = Table::open(path, Table::Options{exclusive, false});
  CdxIndex& ix = t->index();
  Table::Record r = append ? t->blankRecord() : t->read(5);
  t->set(r, kName, Value::character("ZZZ"));
  t->set(r, kId, Value::integer(append ? 900 : 5));
  if (exclusive) {
  } else if (append) {
    if (ix.checkAppends({r.bytes.data()})) throw std::runtime_error("refused");
  } else {
    ix.checkWrite(5, t->read(5).bytes.data(), r.bytes.data());
  }
  t->setRowListener(nullptr);
  append ? void(t->append(r)) : t->write(r);
  ::_exit(0);
}

bool mentionsRebuild(const std::vector<std::string>& notes) {
  for (const std::string& n : notes)
    if (n.find("stopped part-way") != std::string::npos && n.find("every tag was rebuilt") != std::string::npos &&
        n.find("roads.cdx") != std::string::npos)
      return true;
  return false;
}

TEST(CdxJournal, WhatADeadWriterLeftIsRebuiltBeforeUse) {
  enum class Finder { LivePeer, SharedOpen, ExclusiveOpen };
  const struct {
    const char* what;
    bool append;
    Finder finder;
    bool writerExclusive = false;
  } cases[] = {
      {"changed row, live peer", false, Finder::LivePeer},
      {"changed row, next shared open", false, Finder::SharedOpen},
      {"appended row, live peer", true, Finder::LivePeer},
      {"appended row, next exclusive open", true, Finder::ExclusiveOpen},
      {"row rewritten by an exclusive writer", false, Finder::SharedOpen, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = makeTable(dir);
    std::unique_ptr<Table> peer;
    if (c.finder == Finder::LivePeer) {
      peer = Table::open(path);
      ASSERT_TRUE(CdxCursor(peer->index(), "NAME").first());  // its pages are cached
    }
    dieAfter([&] { rowWithoutKeys(path, c.append, c.writerExclusive); });
    const uint32_t recno = c.append ? 41 : 5;

    std::unique_ptr<Table> t = peer ? std::move(peer)
                                    : Table::open(path, Table::Options{c.finder == Finder::ExclusiveOpen, false});
    t->refreshCount();
    CdxCursor names(t->index(), "NAME");
    ASSERT_TRUE(names.seek(Value::character("ZZZ")));  // the first use already sees the row
    EXPECT_EQ(names.recno(), recno);
    EXPECT_TRUE(mentionsRebuild(t->index().notices()));
    if (c.finder != Finder::LivePeer) {
      EXPECT_TRUE(mentionsRebuild(t->warnings()));
    }
    EXPECT_EQ(t->index().verify(), std::vector<std::string>{});
    EXPECT_EQ(t->index().recordsInOrder("ID").size(), t->recordCount());

    // Mended once: the next user finds nothing to do, and damage did not grow.
    Table::Record r = t->read(recno);
    t->set(r, kName, Value::character("AAA"));
    t->write(r);
    t.reset();
    auto again = Table::open(path);
    EXPECT_EQ(again->warnings(), std::vector<std::string>{});
    EXPECT_EQ(again->index().verify(), std::vector<std::string>{});
  }
}

TEST(CdxJournal, AReaderIsToldAndChangesNothing) {
  TempDir dir;
  const std::string path = makeTable(dir);
  dieAfter([&] { rowWithoutKeys(path, false); });
  const std::string before = testutil::readFile(dir / "roads.cdx");
  {
    auto t = Table::open(path, Table::Options{false, true});
    ASSERT_EQ(t->warnings().size(), 1u);
    EXPECT_NE(t->warnings()[0].find("rebuilt when the table is next opened for writing"), std::string::npos);
    try {
      t->index();
      ADD_FAILURE() << "the index was usable";
    } catch (const xbase::error& e) {
      EXPECT_EQ(e.code(), xbase::errc::corrupt);
    }
    EXPECT_EQ(t->read(5).bytes.substr(1, 3), "ZZZ");  // the rows stay readable
  }
  EXPECT_EQ(testutil::readFile(dir / "roads.cdx"), before);
  auto w = Table::open(path);
  EXPECT_TRUE(mentionsRebuild(w->warnings()));
  EXPECT_EQ(w->index().verify(), std::vector<std::string>{});
}

TEST(CdxJournal, WorkThatEndsNormallyLeavesNoMark) {
  const struct {
    const char* what;
    std::function<void(const std::string&)> work;
  } cases[] = {
      {"shared writes and appends",
       [](const std::string& path) {
         auto t = Table::open(path);
         EXPECT_TRUE(xbase::fileExists(CdxJournal::pathFor(t->index().path())));  // while open
         Table::Record r = t->read(3);
         t->set(r, kName, Value::character("MOVED"));
         t->write(r);
         t->index().markDeleted(4, true);
         Table::Record n = t->blankRecord();
         t->set(n, kId, Value::integer(77));
         t->index().append(n);
         std::vector<Table::Record> rows(3, t->blankRecord());
         for (int i = 0; i < 3; ++i) t->set(rows[i], kId, Value::integer(80 + i));
         t->appendRows(rows);
       }},
      {"exclusive appends, buffered by the table",
       [](const std::string& path) {
         auto t = Table::open(path, Table::Options{true, false});
         for (int i = 0; i < 50; ++i) {
           Table::Record r = t->blankRecord();
           t->set(r, kId, Value::integer(100 + i));
           t->append(r);
         }
         t->replace(1, kName, Value::character("FIRST"));
       }},
      {"a refused duplicate",
       [](const std::string& path) {
         auto t = Table::open(path);
         Table::Record r = t->read(2);
         t->set(r, kId, Value::integer(1));
         EXPECT_THROW(t->write(r), xbase::error);
       }},
      {"checks that are never written",
       [](const std::string& path) {
         auto t = Table::open(path);
         CdxIndex& ix = t->index();
         CdxIndex::Hold hold(ix);
         Table::Record r = t->read(2);
         t->set(r, kName, Value::character("NEVER"));
         ix.checkWrite(2, t->read(2).bytes.data(), r.bytes.data());
         Table::Record n = t->blankRecord();
         t->set(n, kId, Value::integer(999));
         EXPECT_FALSE(ix.checkAppends({n.bytes.data()}).has_value());
       }},
      {"tags made, dropped and rebuilt",
       [](const std::string& path) {
         auto t = Table::open(path);
         t->index().createTag({"AMOUNT", "amount"});
         t->index().deleteTag("AMOUNT");
         t->index().reindex();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = makeTable(dir);
    c.work(path);
    EXPECT_FALSE(xbase::fileExists(dir / "roads.cdj"));
    auto t = Table::open(path);
    EXPECT_EQ(t->warnings(), std::vector<std::string>{});
    EXPECT_EQ(t->index().verify(), std::vector<std::string>{});
  }
}

// A mark whose clearing the disk refused, after a check that changed nothing, is cleared when
// the handle closes: the next opener has nothing to rebuild.
TEST(CdxJournal, AMarkLeftByAFailedClearingGoesAtClose) {
  TempDir dir;
  const std::string path = makeTable(dir);
  auto t = Table::open(path);
  CdxIndex& ix = t->index();
  Table::Record r = t->read(2);
  t->set(r, kName, Value::character("NEVER"));
  xbase::FailNthWrite clearing(2, "roads.cdj");  // the mark, then its clearing
  xbase::setWriteFaults(&clearing);
  EXPECT_THROW(
      {
        CdxIndex::Hold hold(ix);
        ix.checkWrite(2, t->read(2).bytes.data(), r.bytes.data());
      },
      xbase::error);
  xbase::setWriteFaults(nullptr);
  ASSERT_TRUE(clearing.fired());
  t->close();
  EXPECT_FALSE(xbase::fileExists(dir / "roads.cdj"));
  t = Table::open(path);
  EXPECT_EQ(t->warnings(), std::vector<std::string>{});
}

// The tag definitions as the directory lists them: names and header images.
CdxJournal::Catalog catalogOf(const std::string& cdx) {
  std::string bytes = testutil::readFile(cdx);
  xbase::cdx::Node dir;
  std::string why = xbase::cdx::decodeNode(reinterpret_cast<const uint8_t*>(bytes.data()) + 1024, 1024,
                                           xbase::cdx::kDirectoryKeyLength, ' ', dir);
  if (!why.empty()) throw std::runtime_error(why);
  CdxJournal::Catalog out;
  for (uint32_t i = 0; i < dir.size(); ++i) {
    std::string name(dir.key(i, xbase::cdx::kDirectoryKeyLength), xbase::cdx::kDirectoryKeyLength);
    name.erase(name.find_last_not_of(' ') + 1);
    out.emplace_back(name, bytes.substr(dir.recs[i], 1024));
  }
  return out;
}

TEST(CdxJournal, ARebuildCutShortIsFinishedFromTheJournal) {
  for (bool withCatalog : {true, false}) {
    SCOPED_TRACE(withCatalog ? "catalog saved" : "no catalog");
    TempDir dir;
    const std::string path = makeTable(dir);
    const std::string cdx = dir / "roads.cdx";
    CdxJournal::Catalog catalog = catalogOf(cdx);
    ASSERT_EQ(catalog.size(), 3u);
    {
      // A rebuild that got as far as laying out the first tag: the directory and the other
      // tag headers are gone.
      auto j = CdxJournal::open(cdx, true);
      j->mark();
      if (withCatalog) j->saveCatalog(catalog);
      std::string bytes = testutil::readFile(cdx);
      bytes.replace(1024, bytes.size() - 1024, bytes.size() - 1024, '\0');
      testutil::writeFile(cdx, bytes);
    }  // gone with its mark set
    auto t = Table::open(path);
    if (!withCatalog) {
      // Nothing to rebuild from: said so, and the table is left alone.
      ASSERT_EQ(t->warnings().size(), 1u);
      EXPECT_NE(t->warnings()[0].find("the tags cannot be rebuilt"), std::string::npos);
      EXPECT_THROW(t->replace(1, kName, Value::character("X")), xbase::error);
      continue;
    }
    EXPECT_TRUE(mentionsRebuild(t->warnings()));
    CdxIndex& ix = t->index();
    ASSERT_EQ(ix.tags().size(), 3u);
    EXPECT_TRUE(ix.tag("ID").candidate);
    EXPECT_EQ(ix.tag("LIVE").forExpr, ".NOT.DELETED()");
    EXPECT_EQ(ix.verify(), std::vector<std::string>{});
    EXPECT_EQ(ix.recordsInOrder("NAME").size(), 40u);
  }
}

// The NAME tag's only leaf (its root, after its header at 1536) is damaged.
void damageNameLeaf(const TempDir& dir) {
  std::string bytes = testutil::readFile(dir / "roads.cdx");
  bytes[2560 + 2] = '\xFF';
  bytes[2560 + 3] = '\x7F';
  testutil::writeFile(dir / "roads.cdx", bytes);
}

// A change a damaged tag cannot take is taken back from the table too: nothing is out of step,
// so nothing is rebuilt behind the user's back, and the damage stays for verify() to report.
TEST(CdxJournal, AChangeATagCannotTakeIsTakenBackWithoutARebuild) {
  TempDir dir;
  const std::string path = makeTable(dir);
  damageNameLeaf(dir);
  auto t = Table::open(path);
  const Table::Record before = t->read(7);
  Table::Record r = before;
  t->set(r, kName, Value::character("MOVED"));
  t->set(r, kAmount, Value::number(Decimal(int64_t(6))));
  EXPECT_THROW(t->write(r), xbase::error);
  EXPECT_EQ(t->read(7).bytes, before.bytes);
  EXPECT_FALSE(t->index().verify().empty());
  EXPECT_TRUE(t->index().notices().empty());
}

// The same change when the disk then refuses the old row back: the table holds the change and
// the tag does not, so the tags are rebuilt at the next access.
TEST(CdxJournal, AChangeThatFailsHalfWayIsMendedAtTheNextAccess) {
  TempDir dir;
  const std::string path = makeTable(dir);
  damageNameLeaf(dir);
  auto t = Table::open(path);
  Table::Record r = t->read(7);
  t->set(r, kName, Value::character("MOVED"));
  t->set(r, kAmount, Value::number(Decimal(int64_t(6))));
  xbase::FailNthWrite putBack(2, "roads.dbf");
  xbase::setWriteFaults(&putBack);
  EXPECT_THROW(t->write(r), xbase::error);  // the row is on disk, the NAME tag could not follow
  xbase::setWriteFaults(nullptr);
  ASSERT_TRUE(putBack.fired());
  EXPECT_EQ(t->index().verify(), std::vector<std::string>{});
  ASSERT_EQ(t->index().notices().size(), 1u);
  EXPECT_NE(t->index().notices()[0].find("could not be completed"), std::string::npos);
  CdxCursor names(t->index(), "NAME");
  ASSERT_TRUE(names.seek(Value::character("MOVED")));
  EXPECT_EQ(names.recno(), 7u);
}

// A row the disk takes only part of goes back whole, so the tags still match it.
TEST(CdxJournal, ARowCutShortOnTheDiskIsPutBack) {
  TempDir dir;
  const std::string path = makeTable(dir);
  auto t = Table::open(path);
  const Table::Record before = t->read(7);
  Table::Record r = before;
  t->set(r, kName, Value::character("MOVED"));
  xbase::FailNthWrite cut(1, "roads.dbf", 3);
  xbase::setWriteFaults(&cut);
  EXPECT_THROW(t->write(r), xbase::error);
  xbase::setWriteFaults(nullptr);
  ASSERT_TRUE(cut.fired());
  EXPECT_EQ(t->read(7).bytes, before.bytes);
  EXPECT_EQ(t->index().verify(), std::vector<std::string>{});
  EXPECT_TRUE(t->index().notices().empty());
}

// Appended rows whose bytes or count the disk refuses (or takes only part of) leave the table
// as it was: the count, the file's end and the tags.
TEST(CdxJournal, AnAppendTheDiskRefusesLeavesTheTableAsItWas) {
  const struct {
    const char* what;
    bool exclusive;
    uint32_t rows;   // exclusive: enough to fill the handle's buffer, which is written on the way
    uint64_t write;  // of roads.dbf: 1 the rows, 2 the count
    size_t keep;
  } cases[] = {{"rows refused", false, 2, 1, 0},      {"rows cut short", false, 2, 1, 40},
               {"count refused", false, 2, 2, 0},     {"count cut short", false, 2, 2, 5},
               {"exclusive, rows refused", true, 50000, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = makeTable(dir);
    auto t = Table::open(path, Table::Options{c.exclusive, false});
    const auto size = std::filesystem::file_size(path);
    std::vector<Table::Record> rows(c.rows, t->blankRecord());
    for (uint32_t i = 0; i < c.rows; ++i) t->set(rows[i], kId, Value::integer(int32_t(90 + i)));
    xbase::FailNthWrite fault(c.write, "roads.dbf", c.keep);
    xbase::setWriteFaults(&fault);
    EXPECT_THROW(t->appendRows(rows), xbase::error);
    xbase::setWriteFaults(nullptr);
    ASSERT_TRUE(fault.fired());
    EXPECT_EQ(t->recordCount(), 40u);
    EXPECT_EQ(std::filesystem::file_size(path), size);
    EXPECT_EQ(t->index().verify(), std::vector<std::string>{});
    EXPECT_EQ(t->appendRows(rows), 41u);
    t.reset();
    t = Table::open(path);
    EXPECT_EQ(t->recordCount(), 40u + c.rows);
    EXPECT_EQ(t->index().recordsInOrder("ID").size(), 40u + c.rows);
    EXPECT_EQ(t->index().verify(), std::vector<std::string>{});
  }
}

}  // namespace
