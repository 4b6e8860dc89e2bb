// A process appending rows and moving keys, through shared and exclusive handles, is killed
// at random moments; after every kill the table opens with every tag holding exactly its
// rows, as the engine's own check and an independent reader (python3-dbfread) both see.
//
// ROADWORK_KILLS sets the number of kills (default 30); tools/killrun.sh runs a long series.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include "test_util.h"
#include "xbase/cdx_index.h"
#include "xbase/cursor.h"
#include "xbase/error.h"
#include "xbase/table.h"

namespace {

using testutil::TempDir;
using xbase::CdxIndex;
using xbase::Decimal;
using xbase::FieldDef;
using xbase::Table;
using xbase::Value;

enum { kName, kId, kAmount };
const char* kPython = "/usr/bin/python3";

// Key moves and appends buffered in a work area and committed together, as the forms do.
void bufferedCommits(std::unique_ptr<Table> t, std::mt19937& rng, int& nextId) {
  xbase::Settings settings;
  xbase::Cursor c(std::move(t), "roads", &settings);
  c.setBuffering(xbase::Buffering::OptimisticTable);
  for (int batch = 0, batches = 1 + int(rng() % 6); batch < batches; ++batch) {
    for (int i = 0, n = 1 + int(rng() % 40); i < n; ++i) {
      if (rng() % 3 == 0) {
        c.appendBlank();
        c.replace(kId, Value::integer(nextId++));
      } else if (!c.go(1 + int64_t(rng() % c.table().recordCount()))) {
        continue;
      }
      c.replace(kName, Value::character("B" + std::to_string(rng() % 5000)));
      c.replace(kAmount, Value::number(Decimal(int64_t(rng() % 900))));
    }
    if (!c.tableUpdate().ok) c.tableRevert();  // a row in use by the peer
  }
}

// Appends, key moves, deletes, buffered commits and now and then a reindex, through handles
// opened exclusively (when no one else has the table) or shared, until killed. Ids are unique
// to the round.
[[noreturn]] void churn(const std::string& path, int round, uint32_t seed) {
  std::mt19937 rng(seed);
  int nextId = (round + 1) * 1000000;
  try {
    for (;;) {
      std::unique_ptr<Table> t;
      try {
        t = Table::open(path, Table::Options{rng() % 3 == 0, false});
      } catch (const xbase::error& e) {
        if (e.code() != xbase::errc::in_use) throw;
        t = Table::open(path);
      }
      if (rng() % 4 == 0) {
        bufferedCommits(std::move(t), rng, nextId);
        continue;
      }
      CdxIndex& ix = t->index();
      const bool shared = !t->exclusive();
      for (int op = 0, ops = 5 + int(rng() % 80); op < ops; ++op) {
        int kind = int(rng() % 24);
        if (kind < 8) {
          std::vector<Table::Record> rows(kind == 0 ? 2 + rng() % 30 : 1, t->blankRecord());
          for (Table::Record& r : rows) {
            t->set(r, kName, Value::character("N" + std::to_string(rng() % 5000)));
            t->set(r, kId, Value::integer(nextId++));
            t->set(r, kAmount, Value::number(Decimal(int64_t(rng() % 900))));
          }
          if (kind == 0) t->appendRows(rows);
          else if (kind < 4) ix.append(rows[0]);
          else t->append(rows[0]);
        } else if (kind < 23) {
          uint32_t recno = 1 + uint32_t(rng() % t->refreshCount());
          if (shared && !t->lockRecord(recno)) continue;
          Table::Record r = t->read(recno);
          if (kind < 20) {
            t->set(r, kName, Value::character("M" + std::to_string(rng() % 5000)));
            t->set(r, kAmount, Value::number(Decimal(int64_t(rng() % 900))));
          } else {
            t->setDeleted(r, !r.deleted());
          }
          if (op % 2) ix.write(r);
          else t->write(r);
          if (shared) t->unlockRecord(recno);
        } else if (rng() % 4 == 0) {
          ix.reindex();
        }
      }
      t.reset();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "writer: %s\n", e.what());
  }
  ::_exit(3);
}

double keyDouble(const std::string& k) {
  uint8_t b[8];
  std::memcpy(b, k.data(), 8);
  if (b[0] & 0x80) b[0] ^= 0x80;
  else
    for (uint8_t& c : b) c = uint8_t(~c);
  uint64_t v = 0;
  for (uint8_t c : b) v = (v << 8) | c;
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

// The keys of the three tags, decoded, one tab-separated line each, for the reader to compare.
void writeTagKeys(CdxIndex& ix, const std::string& out) {
  std::ofstream f(out, std::ios::binary | std::ios::trunc);
  auto line = [&](const char* tag, auto decode) {
    bool first = true;
    for (const auto& [key, recno] : ix.entries(tag)) {
      f << (first ? "" : "\t") << decode(key);
      first = false;
    }
    f << "\n";
  };
  line("NAME", [](const std::string& k) { return k.substr(0, k.find_last_not_of(' ') + 1); });
  line("ID", [](const std::string& k) {
    uint32_t v = (uint32_t(uint8_t(k[0])) << 24) | (uint32_t(uint8_t(k[1])) << 16) |
                 (uint32_t(uint8_t(k[2])) << 8) | uint32_t(uint8_t(k[3]));
    return std::to_string(int32_t(v ^ 0x80000000u));
  });
  line("LIVE", [](const std::string& k) { return std::to_string(std::llround(keyDouble(k))); });
}

bool readerInstalled() {
  return std::system((std::string(kPython) + " -c 'import dbfread' >/dev/null 2>&1").c_str()) == 0;
}

TEST(CdxKill, EveryTagIsRightAfterEveryKill) {
  TempDir dir;
  const std::string path = dir / "roads.dbf";
  {
    auto t = Table::create(path, {FieldDef::C("NAME", 12), FieldDef::I("ID"), FieldDef::N("AMOUNT", 6)});
    for (int i = 1; i <= 200; ++i) {
      Table::Record r = t->blankRecord();
      t->set(r, kName, Value::character("R" + std::to_string(i)));
      t->set(r, kId, Value::integer(i));
      t->append(r);
    }
    CdxIndex& ix = t->index();
    ix.createTag({"NAME", "name"});
    ix.createTag({"ID", "id", "", false, false, true});
    ix.createTag({"LIVE", "amount", ".NOT.DELETED()"});
  }
  const char* env = std::getenv("ROADWORK_KILLS");
  const int kills = env ? std::max(1, std::atoi(env)) : 30;
  const bool reader = readerInstalled();
  const std::string script = std::string(ROADWORK_SOURCE_DIR) + "/tests/xbase/tagcheck.py";
  std::mt19937 rng(20261226);
  int repaired = 0;
  for (int round = 0; round < kills; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round + 1));
    // Every other round a peer keeps the table open shared (so the writer cannot have it
    // exclusively), and must mend what the dead writer left at its next access.
    std::unique_ptr<Table> peer;
    if (round % 2) {
      peer = Table::open(path);
      peer->index().tags();
    }
    std::fflush(nullptr);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) churn(path, round, rng());
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng() % 40000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself (see its message above)";

    if (peer) {
      peer->refreshCount();
      std::vector<std::string> problems = peer->index().verify();
      ASSERT_EQ(problems, std::vector<std::string>{}) << "seen by the live peer";
      repaired += !peer->index().notices().empty();
      peer.reset();
    }
    auto t = Table::open(path);
    for (const std::string& w : t->warnings())
      repaired += w.find("every tag was rebuilt") != std::string::npos;
    CdxIndex& ix = t->index();
    ASSERT_EQ(ix.verify(), std::vector<std::string>{});
    if (!reader) continue;
    const std::string keys = dir / "tags.txt";
    writeTagKeys(ix, keys);
    std::string cmd = std::string(kPython) + " " + script + " " + path + " " + keys;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "python3-dbfread reads other rows than the tags hold";
  }
  EXPECT_GT(repaired, 0) << "no kill left anything to repair: the writer did not get going";
  std::printf("%d kills, %d repairs%s\n", kills, repaired, reader ? "" : " (python3-dbfread absent)");
}

}  // namespace
