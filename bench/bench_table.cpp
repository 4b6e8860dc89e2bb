// Table engine against SQLite on the road master table.
//
// One set of generated rows (deterministic, so every run writes the same data) feeds both
// engines, and each workload is timed on both in the same run:
//   append  Table::create, the blank record + the encoded form of every field (setText,
//           setNumber, setDate; set for the memo) + append per row, close; against
//           SQLite inserts of the same 30 columns through one prepared statement in one
//           transaction (create, commit and close included).
//   scan    Table::scan over every row decoding only ROADNAME, LENGTH and INDATE from the row's
//           bytes (text, number, julian; lengths summed as Decimal, non-empty dates counted);
//           against SELECT of the three columns stepped to the end.
//   read    random record numbers: Table::read + the same three fields; against
//           SELECT ... WHERE rowid=? through one prepared statement.
// memcpy over a buffer the size of the record area gives the ceiling the scan is held to.
//
// Rows come from BENCH_ROWS or the first argument (default 1,000,000), random reads from
// BENCH_READS or the second argument (default 200,000), and every workload runs BENCH_REPEAT
// times or as the third argument says (default 3), the engines taking turns, the best time
// counting. Every run is a child process of its own, and the most its resident set grew is
// its peak memory. Files live in a fresh folder under $TMPDIR (or /tmp) that is removed at the
// end. Both files are warm in the page cache when they are read back. SQLite runs at the
// durability of the table engine, which never syncs: synchronous=OFF, its other settings at
// their defaults (journal_mode=DELETE).
//
// The last lines are "vs-sqlite <workload> <ratio>" with the peak memory of each side, the
// ratio being SQLite's time divided by ours (above 1: we are faster).

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "xbase/decimal.h"
#include "xbase/error.h"
#include "xbase/table.h"
#include "xbase/value.h"

#include "roadmaster.h"

namespace {

using namespace bench;

// ---------------------------------------------------------------------------------------------
// Workloads. Each returns seconds; the checks catch an engine that does less than asked.

struct Totals {
  int64_t lengthCents = 0;
  uint64_t dates = 0, names = 0;
  bool operator==(const Totals&) const = default;
};

// What the ours and SQLite readers must find for rows `recnos` (all rows when empty).
Totals expected(const std::vector<Row>& rows, const std::vector<uint32_t>& recnos) {
  Totals t;
  auto add = [&](const Row& r) {
    t.lengthCents += r.length;
    t.dates += r.indate != 0;
    t.names += 1;
  };
  if (recnos.empty()) {
    for (const Row& r : rows) add(r);
  }
  for (uint32_t n : recnos) add(rows[n - 1]);
  return t;
}

// Adds one row's three fields to the totals: the same work for the scan and the random reads.
struct OurReader {
  const Table& t;
  Decimal length;
  Totals tot;
  void use(const char* row) {
    // Only the three fields, straight from the row's bytes.
    std::string_view name = t.text(row, ROADNAME);
    tot.names += name.find_first_not_of(' ') != std::string_view::npos;
    if (auto len = t.number(row, LENGTH)) length += *len;
    tot.dates += t.julian(row, INDATE) != 0;
  }
  Totals done() {
    tot.lengthCents = (length.round(2) * Decimal(100)).toInt64();
    return tot;
  }
};

double scanOurs(const std::string& path, Totals* out) {
  auto t = Table::open(path);
  auto t0 = Clock::now();
  OurReader rd{*t, Decimal(), {}};
  t->scan(1, t->recordCount(), [&](uint32_t, const char* row) {
    rd.use(row);
    return true;
  });
  double s = since(t0);
  *out = rd.done();
  return s;
}

double readOurs(const std::string& path, const std::vector<uint32_t>& recnos, Totals* out) {
  auto t = Table::open(path);
  auto t0 = Clock::now();
  OurReader rd{*t, Decimal(), {}};
  Table::Record rec;
  for (uint32_t n : recnos) {
    t->read(n, rec);
    rd.use(rec.bytes.data());
  }
  double s = since(t0);
  *out = rd.done();
  return s;
}

void useSqliteRow(sqlite3_stmt* s, Totals& tot) {
  const unsigned char* name = sqlite3_column_text(s, 0);
  int nameBytes = sqlite3_column_bytes(s, 0);
  tot.names += name && nameBytes > 0;
  tot.lengthCents += std::llround(sqlite3_column_double(s, 1) * 100);
  tot.dates += sqlite3_column_type(s, 2) != SQLITE_NULL;
}

double scanSqlite(const std::string& path, Totals* out) {
  Db db(path);
  auto t0 = Clock::now();
  Stmt q(db.db, "SELECT roadname, length, indate FROM rdmast");
  Totals tot;
  int rc;
  while ((rc = sqlite3_step(q.s)) == SQLITE_ROW) useSqliteRow(q.s, tot);
  check(db.db, rc, "scan");
  double s = since(t0);
  *out = tot;
  return s;
}

double readSqlite(const std::string& path, const std::vector<uint32_t>& recnos, Totals* out) {
  Db db(path);
  auto t0 = Clock::now();
  Stmt q(db.db, "SELECT roadname, length, indate FROM rdmast WHERE rowid=?");
  Totals tot;
  for (uint32_t n : recnos) {
    sqlite3_bind_int64(q.s, 1, n);
    int rc = sqlite3_step(q.s);
    if (rc == SQLITE_DONE) throw std::runtime_error("sqlite: no row " + std::to_string(n));
    check(db.db, rc, "read by rowid");
    useSqliteRow(q.s, tot);
    sqlite3_reset(q.s);
  }
  double s = since(t0);
  *out = tot;
  return s;
}


int run(int argc, char** argv, const std::string& dir) {
  const uint32_t nRows = countFrom("BENCH_ROWS", argc, argv, 1, 1000000);
  const uint32_t nReads = countFrom("BENCH_READS", argc, argv, 2, 200000);
  const uint32_t reps = countFrom("BENCH_REPEAT", argc, argv, 3, 3);
  Rng g{20240611};
  Pools pools = makePools(g);
  std::vector<Row> rows = makeRows(g, pools, nRows);
  std::vector<uint32_t> recnos(nReads);
  for (auto& n : recnos) n = 1 + g.below(nRows);

  const std::string dbf = dir + "/rdmast.dbf", db = dir + "/rdmast.sqlite";
  // Each workload runs `reps` times, the two engines taking turns; the best time counts.
  Best appOurs, appLite, scOurs, scLite, rdOurs, rdLite;
  double commit = 0;
  for (uint32_t i = 0; i < reps; ++i) {
    appOurs.add(inChild([&](Checks&) { return appendOurs(dbf, pools, rows); }));
    std::filesystem::remove(db);
    Run r = appLite.add(inChild([&](Checks& c) {
      double cm, secs = appendSqlite(db, pools, rows, &cm);
      c[0] = uint64_t(cm * 1e6);
      return secs;
    }));
    if (r.secs == appLite.secs) commit = double(r.checks[0]) / 1e6;
  }
  const std::string settings = sqliteSettings(db);
  uint16_t recLen;
  {
    auto t = Table::open(dbf);
    recLen = t->recordLength();
    if (t->recordCount() != nRows) throw std::runtime_error("table holds the wrong row count");
  }
  const size_t area = size_t(recLen) * nRows;
  const Totals wantScan = expected(rows, {}), wantRead = expected(rows, recnos);
  bool ok = true;
  // The totals travel back from the child in its checks.
  auto totals = [](const Checks& c) { return Totals{int64_t(c[0]), c[1], c[2]}; };
  auto send = [](const Totals& t, Checks& c) { c = {uint64_t(t.lengthCents), t.dates, t.names, 0}; };
  auto measured = [&](Best& best, const Totals& want, auto work) {
    Run r = best.add(inChild([&](Checks& c) {
      Totals got;
      double secs = work(&got);
      send(got, c);
      return secs;
    }));
    ok &= totals(r.checks) == want;
  };
  for (uint32_t i = 0; i < reps; ++i) {
    measured(scOurs, wantScan, [&](Totals* t) { return scanOurs(dbf, t); });
    measured(scLite, wantScan, [&](Totals* t) { return scanSqlite(db, t); });
  }
  for (uint32_t i = 0; i < reps; ++i) {
    measured(rdOurs, wantRead, [&](Totals* t) { return readOurs(dbf, recnos, t); });
    measured(rdLite, wantRead, [&](Totals* t) { return readSqlite(db, recnos, t); });
  }
  double mc = memcpySeconds(area);

  std::printf("rdmast: %u rows, 30 fields, record %u bytes, record area %.1f MB; %u random"
              " reads; best of %u runs each\n",
              nRows, unsigned(recLen), area / 1e6, nReads, reps);
  std::printf("files: dbf+fpt %.1f MB, sqlite %.1f MB (%s)\n",
              (fileSize(dbf) + fileSize(dir + "/rdmast.fpt")) / 1e6, fileSize(db) / 1e6,
              dir.c_str());
  std::printf("sqlite %s: %s (one transaction for the append)\n", sqlite3_libversion(),
              settings.c_str());
  conditionLines();
  line("append", "ours", appOurs.secs, nRows);
  line("append", "sqlite", appLite.secs, nRows);
  std::printf("        (sqlite's commit took %.3f s of that)\n", commit);
  line("scan", "ours", scOurs.secs, nRows);
  line("scan", "sqlite", scLite.secs, nRows);
  line("read", "ours", rdOurs.secs, nReads);
  line("read", "sqlite", rdLite.secs, nReads);
  double share = mc / scOurs.secs;
  std::printf("memcpy  %.1f MB best of 5: %.4f s, %.2f GB/s; scan %.2f GB/s = %.1f%% of memcpy\n",
              area / 1e6, mc, area / mc / 1e9, area / scOurs.secs / 1e9, share * 100);
  std::printf("results %s (length sum %.2f ft, %" PRIu64 " dated rows)\n",
              ok ? "agree" : "DIFFER", wantScan.lengthCents / 100.0, wantScan.dates);
  auto aim = [](const char* what, bool met) { std::printf("aim %-30s %s\n", what, met ? "met" : "MISSED"); };
  aim("append >= 2x sqlite rows/s", appLite.secs / appOurs.secs >= 2);
  aim("scan >= 2x sqlite rows/s", scLite.secs / scOurs.secs >= 2);
  aim("scan >= 1/4 memcpy bandwidth", share >= 0.25);
  ratioLine("append", appOurs, appLite);
  ratioLine("scan", scOurs, scLite);
  ratioLine("read", rdOurs, rdLite);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return withTempFolder("bench_table", run, argc, argv); }
