// Data-session work against SQLite on the road master table with three indexes.
//
// The rows of bench_table are loaded into both engines with the tags NAMELOC (roadname+loccode),
// ADT and RECNUM / the SQLite indexes on the same columns (untimed). Every table is opened
// shared, as the program opens it. Each workload is timed on both in the same run:
//   filter    SET FILTER TO UPPER(roadname) = "OAK RD" .AND. adt > 500 on a work area in record
//             order, goTop and skip to EOF counting the rows; against SELECT count(*) with the
//             same WHERE, written +adt>500 so that SQLite scans the table as we do (left to
//             itself it searches the ADT index for adt>500, which holds 98% of the rows, and
//             compares a scan with random lookups). The plan is printed with the figure. OAK RD
//             is one of the name pool's names. EXACT is on, the session default.
//   ordered   SET ORDER TO NAMELOC, goTop and skip to EOF reading RECNUM and ADT of every row;
//             against SELECT recnum, adt ... ORDER BY roadname, loccode, which walks the index
//             (the query plan is printed).
//   counter   a one-row counter table: lock the record, read it from disk, add one, write it,
//             unlock, N times; against BEGIN IMMEDIATE; UPDATE counter SET n=n+1; COMMIT.
//   commit50  table buffering: go to 50 random rows, replace ADT (a tagged field), tableUpdate;
//             against BEGIN; 50 UPDATE rdmast SET adt=? WHERE rowid=?; COMMIT.
//
// Rows come from BENCH_ROWS or the first argument (default 1,000,000), counter increments from
// BENCH_INCREMENTS or the second argument (default 10,000: each SQLite increment is a commit
// with its journal), and every workload runs BENCH_REPEAT times or as the third argument says
// (default 3; commit50 commits ten times in each run), the engines taking turns and the best time
// counting. Every run is a child process of its own, and the most its resident set grew is
// its peak memory. Files live in a fresh folder under $TMPDIR (or /tmp), warm in the page
// cache, and are removed at the end. SQLite runs at the durability of the table engine, which
// never syncs: synchronous=OFF, its other settings at their defaults (journal_mode=DELETE).
// memcpy over a buffer the size of the record area gives the ceiling the filtered scan is
// held to.
//
// The results are checked against the generated rows: the filter's count, the walk's order and
// ADT sum, the counter's final value, and after the commits the ADT sum in both engines and the
// order of the ADT tag. The last lines are "vs-sqlite <workload> <ratio>" with the peak memory
// of each side, SQLite's time divided by ours (above 1: we are faster); the exit status is 1
// when the engines disagree.

#include <sqlite3.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "xbase/cdx_index.h"
#include "xbase/cursor.h"
#include "xbase/session.h"
#include "xbase/session_expr.h"
#include "xbase/table.h"
#include "xbase/tag_order.h"

#include "roadmaster.h"

namespace {

using namespace bench;
using xbase::Cursor;
using xbase::DataSession;

const char* const kFilter = "UPPER(roadname) = \"OAK RD\" .AND. adt > 500";
// The unary + keeps SQLite from using the ADT index: both engines scan.
const char* const kWhere = "upper(roadname)='OAK RD' AND +adt>500";
const char* const kFilterName = "OAK RD";

int64_t number(const Value& v) { return v.decimal().toInt64(); }

// ---------------------------------------------------------------------------------------------
// Filtered scan

double filterOurs(const std::string& dbf, uint64_t* count) {
  DataSession s;
  Cursor& c = s.open(dbf);
  xbase::setFilterText(s, c, kFilter);
  auto t0 = Clock::now();
  uint64_t n = 0;
  for (c.goTop(); !c.eof(); c.skip(1)) ++n;
  double secs = since(t0);
  *count = n;
  return secs;
}

std::string filterSql() { return std::string("SELECT count(*) FROM rdmast WHERE ") + kWhere; }

double filterSqlite(const std::string& db, uint64_t* count) {
  Db d(db);
  auto t0 = Clock::now();
  Stmt q(d.db, filterSql().c_str());
  check(d.db, sqlite3_step(q.s), "count");
  *count = uint64_t(sqlite3_column_int64(q.s, 0));
  return since(t0);
}


// ---------------------------------------------------------------------------------------------
// Ordered walk

struct Walk {
  uint64_t order = 0, rows = 0;
  int64_t adt = 0;
  bool operator==(const Walk&) const = default;
};

double orderedOurs(const std::string& dbf, Walk* out) {
  DataSession s;
  Cursor& c = s.open(dbf);
  auto t0 = Clock::now();
  xbase::setOrder(c, kIndexes[kNameLoc].tag.name);
  Walk w;
  for (c.goTop(); !c.eof(); c.skip(1)) {
    w.order = orderStep(w.order, uint32_t(number(c.get(RECNUM))));
    w.adt += number(c.get(ADT));
    ++w.rows;
  }
  double secs = since(t0);
  *out = w;
  return secs;
}

const char* const kOrderedSql = "SELECT recnum, adt FROM rdmast ORDER BY roadname, loccode";

double orderedSqlite(const std::string& db, Walk* out) {
  Db d(db);
  auto t0 = Clock::now();
  Stmt q(d.db, kOrderedSql);
  Walk w;
  int rc;
  while ((rc = sqlite3_step(q.s)) == SQLITE_ROW) {
    w.order = orderStep(w.order, uint32_t(sqlite3_column_int64(q.s, 0)));
    w.adt += sqlite3_column_int64(q.s, 1);
    ++w.rows;
  }
  check(d.db, rc, "ordered walk");
  double secs = since(t0);
  *out = w;
  return secs;
}

std::string queryPlan(const std::string& db, const char* sql) {
  Db d(db);
  Stmt q(d.db, (std::string("EXPLAIN QUERY PLAN ") + sql).c_str());
  std::string plan;
  while (sqlite3_step(q.s) == SQLITE_ROW) {
    if (!plan.empty()) plan += "; ";
    plan += reinterpret_cast<const char*>(sqlite3_column_text(q.s, 3));
  }
  return plan;
}

// ---------------------------------------------------------------------------------------------
// Locked counter

void makeCounters(const std::string& dbf, const std::string& db) {
  auto t = Table::create(dbf, {xbase::FieldDef::N("n", 10)});
  Table::Record r = t->blankRecord();
  t->set(r, 0, Value::number(Decimal(0)));
  t->append(r);
  t->close();
  Db d(db);
  d.exec("CREATE TABLE counter (n INTEGER)");
  d.exec("INSERT INTO counter VALUES (0)");
}

double counterOurs(const std::string& dbf, uint32_t n, int64_t* last) {
  auto t = Table::open(dbf);
  Table::Record r;
  auto t0 = Clock::now();
  for (uint32_t i = 0; i < n; ++i) {
    if (!t->lockRecord(1)) throw std::runtime_error("counter: record lock refused");
    t->read(1, r);
    t->set(r, 0, Value::number(Decimal(number(t->get(r, 0)) + 1)));
    t->write(r);
    t->unlockRecord(1);
  }
  double secs = since(t0);
  *last = number(t->get(1, 0));
  return secs;
}

double counterSqlite(const std::string& db, uint32_t n, int64_t* last) {
  Db d(db);
  auto t0 = Clock::now();
  Stmt begin(d.db, "BEGIN IMMEDIATE"), up(d.db, "UPDATE counter SET n=n+1"), commit(d.db, "COMMIT");
  for (uint32_t i = 0; i < n; ++i) {
    for (sqlite3_stmt* s : {begin.s, up.s, commit.s}) {
      check(d.db, sqlite3_step(s), "counter");
      sqlite3_reset(s);
    }
  }
  double secs = since(t0);
  Stmt q(d.db, "SELECT n FROM counter");
  check(d.db, sqlite3_step(q.s), "counter");
  *last = sqlite3_column_int64(q.s, 0);
  return secs;
}

// ---------------------------------------------------------------------------------------------
// Buffered commit of 50 rows

struct Change {
  uint32_t recno;
  int32_t adt;
};

double commitOurs(Cursor& c, const std::vector<Change>& changes) {
  auto t0 = Clock::now();
  for (const Change& ch : changes) {
    if (!c.go(ch.recno)) throw std::runtime_error("commit50: no record " + std::to_string(ch.recno));
    c.replace(ADT, Value::number(Decimal(ch.adt)));
  }
  xbase::CommitResult r = c.tableUpdate(true, false);
  if (!r.ok) throw std::runtime_error("tableUpdate: " + r.failures.front().message);
  return since(t0);
}

double commitSqlite(Db& d, sqlite3_stmt* up, const std::vector<Change>& changes) {
  auto t0 = Clock::now();
  d.exec("BEGIN");
  for (const Change& ch : changes) {
    sqlite3_bind_int64(up, 1, ch.adt);
    sqlite3_bind_int64(up, 2, ch.recno);
    check(d.db, sqlite3_step(up), "update");
    sqlite3_reset(up);
  }
  d.exec("COMMIT");
  return since(t0);
}

// After the commits: the ADT sum in both engines and the ADT tag's order.
bool checkCommitted(const std::string& dbf, const std::string& db, const std::vector<int32_t>& adt) {
  int64_t want = 0;
  for (int32_t a : adt) want += a;
  auto t = Table::open(dbf);
  int64_t ours = 0;
  t->scan(1, t->recordCount(), [&](uint32_t, const char* row) {
    ours += number(t->get(row, ADT));
    return true;
  });
  uint32_t entries;
  uint64_t h = tagOrderHash(t->index(), kIndexes[kAdt].tag.name, &entries);
  bool ok = ours == want && entries == adt.size() &&
            h == expectedOrder(uint32_t(adt.size()), [&](uint32_t r) { return adt[r - 1]; });
  Db d(db);
  Stmt q(d.db, "SELECT sum(adt) FROM rdmast");
  check(d.db, sqlite3_step(q.s), "sum");
  return ok && sqlite3_column_int64(q.s, 0) == want;
}

// ---------------------------------------------------------------------------------------------

int run(int argc, char** argv, const std::string& dir) {
  const uint32_t nRows = countFrom("BENCH_ROWS", argc, argv, 1, 1000000);
  const uint32_t nIncrements = countFrom("BENCH_INCREMENTS", argc, argv, 2, 10000);
  const uint32_t reps = countFrom("BENCH_REPEAT", argc, argv, 3, 3);
  const uint32_t commitRuns = reps * 10, changedRows = std::min(50u, nRows);
  Rng g{20240611};
  Pools pools = makePools(g);
  std::vector<Row> rows = makeRows(g, pools, nRows);

  const std::string dbf = dir + "/rdmast.dbf", db = dir + "/rdmast.sqlite";
  double commit;
  appendOurs(dbf, pools, rows);
  appendSqlite(db, pools, rows, &commit);
  for (const IndexDef& ix : kIndexes) {
    tagOurs(dbf, ix);
    indexSqlite(db, ix);
  }
  const std::string settings = sqliteSettings(db);
  bool ok = true;

  // Filtered scan.
  uint64_t wantCount = 0;
  for (const Row& r : rows) wantCount += pools.names[r.roadname] == kFilterName && r.adt > 500;
  Best flOurs, flLite;
  for (uint32_t i = 0; i < reps; ++i) {
    ok &= flOurs.add(inChild([&](Checks& c) { return filterOurs(dbf, &c[0]); })).checks[0] == wantCount;
    ok &= flLite.add(inChild([&](Checks& c) { return filterSqlite(db, &c[0]); })).checks[0] == wantCount;
  }
  const std::string filterPlan = queryPlan(db, filterSql().c_str());
  const uint16_t recLen = Table::open(dbf)->recordLength();
  const size_t area = size_t(recLen) * nRows;
  const double mc = memcpySeconds(area);

  // Ordered walk.
  Walk want;
  {
    std::vector<std::string> keys(nRows);
    for (uint32_t i = 0; i < nRows; ++i) keys[i] = nameLocKey(pools, rows[i]);
    want.order = expectedOrder(nRows, [&](uint32_t r) { return std::string_view(keys[r - 1]); });
    for (const Row& r : rows) want.adt += r.adt;
    want.rows = nRows;
  }
  auto walked = [&](Best& best, auto work) {
    Run r = best.add(inChild([&](Checks& c) {
      Walk w;
      double secs = work(&w);
      c = {w.order, w.rows, uint64_t(w.adt), 0};
      return secs;
    }));
    ok &= Walk{r.checks[0], r.checks[1], int64_t(r.checks[2])} == want;
  };
  Best orOurs, orLite;
  for (uint32_t i = 0; i < reps; ++i) {
    walked(orOurs, [&](Walk* w) { return orderedOurs(dbf, w); });
    walked(orLite, [&](Walk* w) { return orderedSqlite(db, w); });
  }
  const std::string plan = queryPlan(db, kOrderedSql);

  // Locked counter; the counts run on from one run to the next.
  const std::string counterDbf = dir + "/counter.dbf", counterDb = dir + "/counter.sqlite";
  makeCounters(counterDbf, counterDb);
  Best ctOurs, ctLite;
  for (uint32_t i = 0; i < reps; ++i) {
    const uint64_t last = uint64_t(i + 1) * nIncrements;
    auto counted = [&](Best& best, auto work) {
      ok &= best.add(inChild([&](Checks& c) {
                   int64_t n;
                   double secs = work(&n);
                   c[0] = uint64_t(n);
                   return secs;
                 })).checks[0] == last;
    };
    counted(ctOurs, [&](int64_t* n) { return counterOurs(counterDbf, nIncrements, n); });
    counted(ctLite, [&](int64_t* n) { return counterSqlite(counterDb, nIncrements, n); });
  }
  std::string counterMode = Db(counterDb).pragma("journal_mode");

  // Buffered commits of 50 rows: new ADT values for distinct random rows. Each run is a child
  // that opens the session (the connection) once and commits ten times; its best commit counts.
  std::vector<int32_t> adt(nRows);
  for (uint32_t i = 0; i < nRows; ++i) adt[i] = rows[i].adt;
  std::vector<std::vector<Change>> batches(commitRuns);
  for (auto& changes : batches) {
    while (changes.size() < changedRows) {
      Change ch{1 + g.below(nRows), g.range(10, 25000)};
      if (std::none_of(changes.begin(), changes.end(), [&](const Change& x) { return x.recno == ch.recno; }))
        changes.push_back(ch);
    }
    for (const Change& ch : changes) adt[ch.recno - 1] = ch.adt;
  }
  Best cmOurs, cmLite;
  for (uint32_t i = 0; i < reps; ++i) {
    const auto first = batches.begin() + i * 10, last = first + 10;
    cmOurs.add(inChild([&](Checks&) {
      DataSession s;
      Cursor& c = s.open(dbf);
      c.setBuffering(xbase::Buffering::OptimisticTable);
      double best = 1e30;
      for (auto b = first; b != last; ++b) best = std::min(best, commitOurs(c, *b));
      return best;
    }));
    cmLite.add(inChild([&](Checks&) {
      Db d(db);
      Stmt up(d.db, "UPDATE rdmast SET adt=? WHERE rowid=?");
      double best = 1e30;
      for (auto b = first; b != last; ++b) best = std::min(best, commitSqlite(d, up.s, *b));
      return best;
    }));
  }
  if (!checkCommitted(dbf, db, adt)) {
    std::printf("commit50: the tables differ after the commits\n");
    ok = false;
  }

  std::printf("rdmast: %u rows, 30 fields, record %u bytes, record area %.1f MB; tags NAMELOC,"
              " ADT, RECNUM; best of %u runs (commit50: %u)\n",
              nRows, unsigned(recLen), area / 1e6, reps, commitRuns);
  std::printf("sqlite %s: %s (counter journal_mode=%s)\n", sqlite3_libversion(), settings.c_str(),
              counterMode.c_str());
  conditionLines();
  std::printf("sqlite plan for the filter: %s\n", filterPlan.c_str());
  std::printf("sqlite plan for the ordered walk: %s\n", plan.c_str());
  line("filter", "ours", flOurs.secs, nRows);
  line("filter", "sqlite", flLite.secs, nRows);
  std::printf("        (%" PRIu64 " rows pass %s; both scan every row)\n", wantCount, kFilter);
  double share = mc / flOurs.secs;
  std::printf("memcpy  %.1f MB best of 5: %.4f s, %.2f GB/s; filter %.2f GB/s = %.1f%% of memcpy\n",
              area / 1e6, mc, area / mc / 1e9, area / flOurs.secs / 1e9, share * 100);
  line("ordered", "ours", orOurs.secs, nRows);
  line("ordered", "sqlite", orLite.secs, nRows);
  line("counter", "ours", ctOurs.secs, nIncrements);
  line("counter", "sqlite", ctLite.secs, nIncrements);
  line("commit50", "ours", cmOurs.secs, changedRows);
  line("commit50", "sqlite", cmLite.secs, changedRows);
  std::printf("results %s (filter count %" PRIu64 ", ADT sum %" PRId64 ")\n", ok ? "agree" : "DIFFER",
              wantCount, want.adt);
  const struct {
    const char* name;
    const Best &ours, &sqlite;
  } ratios[] = {{"filter", flOurs, flLite},
                {"ordered", orOurs, orLite},
                {"counter", ctOurs, ctLite},
                {"commit50", cmOurs, cmLite}};
  for (const auto& r : ratios)
    std::printf("aim %-9s >= sqlite's speed   %s\n", r.name, r.sqlite.secs >= r.ours.secs ? "met" : "MISSED");
  std::printf("aim filter    >= 1/10 memcpy bandwidth %s\n", share >= 0.1 ? "met" : "MISSED");
  for (const auto& r : ratios) ratioLine(r.name, r.ours, r.sqlite);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return withTempFolder("bench_session", run, argc, argv); }
