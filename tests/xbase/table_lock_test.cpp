// Sharing between processes: record locks, exclusive opens and concurrent appends, as the
// sibling programs sharing a data folder see them.
#include "common/peer.h"
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <cstdio>
#include <set>

#include "test_util.h"
#include "xbase/error.h"
#include "xbase/table.h"

using testutil::TempDir;
using xbase::FieldDef;
using xbase::Table;
using xbase::Value;

namespace {

using testpeer::Peer;

std::string makeTable(const TempDir& dir, uint8_t version = 0x30) {
  std::string path = dir / "t.dbf";
  auto t = Table::create(path, {FieldDef::N("n", 8), FieldDef::C("who", 4)}, xbase::CreateOptions{version});
  for (int i = 0; i < 3; ++i) t->appendBlank();
  return path;
}

}  // namespace

TEST(TableLocks, ARecordLockHeldElsewhereFailsAtOnce) {
  for (uint8_t version : {uint8_t(0x30), uint8_t(0x03)}) {  // both lock schemes
    SCOPED_TRACE(int(version));
    TempDir dir;
    std::string path = makeTable(dir, version);
    Peer peer([&] {
      auto t = Table::open(path);
      if (!t->lockRecord(2)) throw std::runtime_error("lock");
      return t;
    });
    ASSERT_TRUE(peer.ok());
    auto t = Table::open(path);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(t->lockRecord(2));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_TRUE(t->lockRecord(1));
    EXPECT_TRUE(t->lockRecord(3));  // several at once
    EXPECT_FALSE(t->lockFile());    // the peer's record lock stands in the way
    // A read under a lock sees the disk, not a copy.
    EXPECT_TRUE(t->get(1, 1).str() == "    ");
  }
}

TEST(TableLocks, LocksBelongToTheHandleAndEndWithIt) {
  TempDir dir;
  std::string path = makeTable(dir);
  auto a = Table::open(path);
  auto b = Table::open(path);
  ASSERT_TRUE(a->lockRecord(1));
  EXPECT_FALSE(b->lockRecord(1));  // two handles of one process conflict too
  EXPECT_TRUE(a->lockFile());
  EXPECT_FALSE(b->lockRecord(3));
  a->unlockAll();
  EXPECT_TRUE(b->lockRecord(1));
  b->close();  // closing releases
  EXPECT_TRUE(a->lockRecord(1));
}

TEST(TableLocks, ExclusiveOpenIsRefusedWhileOthersHaveTheTable) {
  TempDir dir;
  std::string path = makeTable(dir);
  EXPECT_FALSE(Table::openElsewhere(path));
  {
    Peer peer([&] { return Table::open(path); });
    ASSERT_TRUE(peer.ok());
    EXPECT_TRUE(Table::openElsewhere(path));
    try {
      Table::open(path, Table::Options{true, false});
      ADD_FAILURE() << "exclusive open granted";
    } catch (const xbase::error& e) {
      EXPECT_EQ(e.code(), xbase::errc::in_use);
    }
    EXPECT_NO_THROW(Table::open(path));  // shared beside shared is fine
  }
  {
    Peer peer([&] { return Table::open(path, Table::Options{true, false}); });
    ASSERT_TRUE(peer.ok());
    EXPECT_THROW(Table::open(path), xbase::error);
  }
  EXPECT_FALSE(Table::openElsewhere(path));  // the test changed nothing
  EXPECT_NO_THROW(Table::open(path, Table::Options{true, false}));
}

// Engines that take the BSD whole-file lock on the .dbf instead of the byte-range locks.
TEST(TableLocks, WholeFileLocksOfOtherEnginesAreHonouredBothWays) {
  TempDir dir;
  std::string path = makeTable(dir);
  struct Fd {  // kept open by the peer until it is let go
    explicit Fd(const std::string& p) : fd(::open(p.c_str(), O_RDWR)) {}
    ~Fd() { ::close(fd); }
    int fd;
  };
  auto flockIn = [&](int how) {  // a peer holding the lock as such an engine does
    auto f = std::make_unique<Fd>(path);
    if (f->fd < 0 || ::flock(f->fd, how | LOCK_NB) != 0) throw std::runtime_error("flock");
    return f;
  };
  auto refused = [&](bool exclusive) {
    try {
      Table::open(path, Table::Options{exclusive, false});
      return false;
    } catch (const xbase::error& e) {
      return e.code() == xbase::errc::in_use;
    }
  };
  {
    Peer peer([&] { return flockIn(LOCK_SH); });
    ASSERT_TRUE(peer.ok());
    EXPECT_TRUE(refused(true));
    EXPECT_FALSE(refused(false));
    EXPECT_TRUE(Table::openElsewhere(path));
  }
  {
    Peer peer([&] { return flockIn(LOCK_EX); });
    ASSERT_TRUE(peer.ok());
    EXPECT_TRUE(refused(false));
    EXPECT_TRUE(refused(true));
    EXPECT_TRUE(Table::openElsewhere(path));
  }
  EXPECT_FALSE(Table::openElsewhere(path));
  // The other way: what such an engine gets while this one has the table open.
  struct Case {
    bool exclusive;
    int how;
    bool granted;
  };
  for (Case c : {Case{true, LOCK_SH, false}, Case{false, LOCK_EX, false}, Case{false, LOCK_SH, true}}) {
    SCOPED_TRACE(std::to_string(c.exclusive) + "/" + std::to_string(c.how));
    auto t = Table::open(path, Table::Options{c.exclusive, false});
    Peer peer([&] {
      auto f = std::make_unique<Fd>(path);
      bool got = f->fd >= 0 && ::flock(f->fd, c.how | LOCK_NB) == 0;
      if (got != c.granted) throw std::runtime_error("flock answered otherwise");
      return f;
    });
    EXPECT_TRUE(peer.ok());
  }
}

TEST(TableLocks, FourProcessesAppendingLeaveEveryRowWhole) {
  TempDir dir;
  std::string path = dir / "a.dbf";
  Table::create(path, {FieldDef::N("seq", 8), FieldDef::C("who", 4), FieldDef::M("note")})->close();
  const int kProcs = 4, kRows = 1000;
  std::vector<pid_t> kids;
  for (int p = 0; p < kProcs; ++p) {
    pid_t pid = ::fork();
    if (pid == 0) {
      int code = 0;
      try {
        auto t = Table::open(path);
        for (int i = 0; i < kRows; ++i) {
          Table::Record r = t->blankRecord();
          t->set(r, 0, Value::number(i));
          t->set(r, 1, Value::character("p" + std::to_string(p)));
          if (i % 50 == 0) t->set(r, 2, Value::character("note " + std::to_string(p) + "/" + std::to_string(i)));
          t->append(r);
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "appender %d: %s\n", p, e.what());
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
  auto t = Table::open(path);
  ASSERT_EQ(t->recordCount(), uint32_t(kProcs * kRows));
  EXPECT_EQ(testutil::readFile(path).size(), t->headerLength() + size_t(kProcs) * kRows * t->recordLength() + 1);
  std::set<std::pair<std::string, long>> seen;
  for (uint32_t r = 1; r <= t->recordCount(); ++r) {
    std::string who = t->get(r, 1).str();
    long seq = long(t->get(r, 0).asDecimal().toInt64());
    seen.insert({who, seq});
    if (seq % 50 == 0) {
      std::string p = who.substr(1, 1);
      EXPECT_EQ(t->get(r, 2).str(), "note " + p + "/" + std::to_string(seq));
    }
  }
  EXPECT_EQ(seen.size(), size_t(kProcs * kRows));
}

TEST(TableLocks, AppendsTrustTheCountOnlyWhileTheHeaderLockHasBeenHeld) {
  TempDir dir;
  std::string path = makeTable(dir);
  auto a = Table::open(path), b = Table::open(path);
  auto row = [](Table& t, const char* who) {
    Table::Record r = t.blankRecord();
    t.set(r, 1, Value::character(who));
    return r;
  };
  ASSERT_TRUE(a->lockHeader());
  EXPECT_EQ(a->refreshCount(), 3u);
  Table::Record a1 = row(*a, "A1");
  EXPECT_EQ(a->append(a1), 4u);
  Table::Record a2 = row(*a, "A2");
  EXPECT_EQ(a->append(a2), 5u);  // the count it wrote is still the table's
  a->unlockHeader();
  Table::Record b1 = row(*b, "B1");
  EXPECT_EQ(b->append(b1), 6u);  // a peer appends once the header is free
  ASSERT_TRUE(a->lockHeader());
  Table::Record a3 = row(*a, "A3");
  EXPECT_EQ(a->append(a3), 7u);  // not over the peer's row
  a->unlockHeader();
  auto t = Table::open(path);
  ASSERT_EQ(t->recordCount(), 7u);
  EXPECT_EQ(t->get(6, 1).str(), "B1  ");
  EXPECT_EQ(t->get(7, 1).str(), "A3  ");
}
