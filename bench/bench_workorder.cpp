// Work orders and their estimate lines against SQLite, in the catalogue's structures.
//
// `project` (work order headers, every catalogue tag) holds one row per work order, numbered
// 1..W in record order; `wodetail` (estimate lines, every catalogue tag) holds ten lines per
// work order, the work orders' lines written together and the work orders in random order, as
// they are entered over time. SQLite gets the same columns, rows and an index per tag
// (untimed). Each workload is timed on both in the same run:
//   join     a report's pass over the lines: wodetail in record order with a relation to project
//            by its RECNUM tag (SET RELATION TO STR(recnum, 10, 0) INTO project), reading each
//            line's RECNUM and EQ1HRS and its work order's RECNUM, PRIORITY and WORKORD; both tables
//            opened shared, as the program opens them, and, printed beside it, exclusively; the
//            pass runs as one batch of reads (SessionBatch), as a report's run does.
//            Against SELECT of the same columns FROM wodetail CROSS JOIN project ON the work
//            order number (the plan, printed, scans the lines and searches the project index
//            for each: the same work).
//   saverow  a form's save of a new estimate line, one row a commit: appendBlank, a replace of
//            every field and tableUpdate on wodetail open shared under row buffering; against
//            an INSERT of the row in a transaction of its own through a prepared statement.
//   open     the work order form (the menu's) opened on one work order with its estimate page
//            shown, for a work order near the start, the middle and the end of the tables
//            (workorder_form.h); aim: under 50 ms whatever the size.
//   saveline in that form, Edit, one line's hours changed and Save, BENCH_LINESAVES times
//            (default 20).
//   wocalc   Recalculate Work Order Totals over every header, against one UPDATE of every
//            header from the grouped sums of its lines in SQLite.
//
// Lines come from BENCH_ROWS or the first argument (default 1,000,000; a tenth as many work
// orders), saves from BENCH_SAVES or the second argument (default 10,000), and every workload
// runs BENCH_REPEAT times or as the third argument says (default 3), the engines taking turns
// and the best time counting. Every run is a child process of its own, and the most its
// resident set grew is its peak memory. Files live in a fresh folder under $TMPDIR (or /tmp),
// warm in the page cache, and are removed at the end. SQLite runs at the durability of the
// table engine, which never syncs: synchronous=OFF, its other settings at their defaults.
//
// The results are checked: every line must meet its own work order, with the same sums in both
// engines, and after the saves both hold the same lines and the line tags every row. The last
// lines are "vs-sqlite <workload> <ratio>" with the peak memory of each side, SQLite's time
// divided by ours (above 1: we are faster); the exit status is 1 when the engines disagree.

#include <sqlite3.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalog_rows.h"
#include "workorder_form.h"
#include "data/catalog.h"
#include "roadmaster.h"
#include "xbase/cdx_index.h"
#include "xbase/cursor.h"
#include "xbase/session.h"
#include "xbase/session_expr.h"
#include "xbase/table.h"
#include "xbase/tag_order.h"

namespace {

using namespace bench;
using xbase::Cursor;
using xbase::DataSession;

const data::TableDef& catalogTable(const char* name) {
  const data::TableDef* t = data::findTable(name);
  if (!t) throw std::runtime_error(std::string("the catalogue has no table ") + name);
  return *t;
}

// ---------------------------------------------------------------------------------------------
// Join

// What a pass over the joined rows adds up; the same in both engines.
// Besides the rows, the strays (lines that met another work order, or none), PRIORITY summed,
// and the hours of the lines (EQ1HRS in hundredths) and the first letters of WORKORD summed
// together, so that each side reads a row of both tables.
struct Joined {
  uint64_t rows = 0, strays = 0, priorities = 0, more = 0;
  bool operator==(const Joined&) const = default;
  Checks checks() const { return {rows, strays, priorities, more}; }
  static Joined of(const Checks& c) { return {c[0], c[1], c[2], c[3]}; }
};

uint64_t hundredths(double v) { return uint64_t(std::llround(v * 100)); }

double joinOurs(const std::string& dir, bool exclusive, Joined* out) {
  DataSession s;
  Cursor& lines = s.open(dir + "/wodetail.dbf", "wodetail", exclusive);
  Cursor& orders = s.open(dir + "/project.dbf", "project", exclusive);
  const int lineNo = lines.fieldIndex("recnum"), hours = lines.fieldIndex("eq1hrs"),
            orderNo = orders.fieldIndex("recnum"), priority = orders.fieldIndex("priority"),
            workord = orders.fieldIndex("workord");
  auto t0 = Clock::now();
  xbase::setOrder(orders, "recnum");
  xbase::setRelationText(s, lines, orders, "STR(recnum, 10, 0)");
  Joined j;
  xbase::SessionBatch batch(s);  // a report's pass: one index lock per span, not per move
  for (lines.goTop(); !lines.eof(); lines.skip(1)) {
    ++j.rows;
    j.strays += orders.eof() || lines.get(lineNo).decimal() != orders.get(orderNo).decimal();
    j.priorities += uint64_t(orders.get(priority).decimal().toInt64());
    const Value w = orders.get(workord);
    j.more += w.str().empty() ? 0 : static_cast<unsigned char>(w.str()[0]);
    j.more += uint64_t((lines.get(hours).decimal() * xbase::Decimal(100)).toInt64());
  }
  double secs = since(t0);
  *out = j;
  return secs;
}

const char* const kJoinSql =
    "SELECT d.recnum, p.recnum, p.priority, p.workord, d.eq1hrs FROM wodetail d CROSS JOIN project p"
    " ON p.recnum = d.recnum";

double joinSqlite(const std::string& dir, Joined* out) {
  Db d(dir + "/workorders.sqlite");
  auto t0 = Clock::now();
  Stmt q(d.db, kJoinSql);
  Joined j;
  int rc;
  while ((rc = sqlite3_step(q.s)) == SQLITE_ROW) {
    ++j.rows;
    j.strays += sqlite3_column_int64(q.s, 0) != sqlite3_column_int64(q.s, 1);
    j.priorities += uint64_t(sqlite3_column_int64(q.s, 2));
    const unsigned char* w = sqlite3_column_text(q.s, 3);
    j.more += w ? w[0] : 0;
    j.more += hundredths(sqlite3_column_double(q.s, 4));
  }
  check(d.db, rc, "join");
  double secs = since(t0);
  *out = j;
  return secs;
}

// What the join must find: line i belongs to work order orderOf(i).
Joined expectedJoin(const CatalogRows& orders, const CatalogRows& lines, uint32_t nLines, const std::function<uint32_t(uint32_t)>& orderOf) {
  const int priority = orders.field("priority"), workord = orders.field("workord"),
            hours = lines.field("eq1hrs");
  Joined j;
  for (uint32_t i = 0; i < nLines; ++i) {
    const uint32_t row = orderOf(i) - 1;
    ++j.rows;
    j.priorities += uint64_t(orders.value(row, priority).decimal().toInt64());
    const std::string w = orders.value(row, workord).str();
    j.more += w.empty() ? 0 : static_cast<unsigned char>(w[0]);
    j.more += uint64_t((lines.value(i, hours).decimal() * xbase::Decimal(100)).toInt64());
  }
  return j;
}

// ---------------------------------------------------------------------------------------------
// One-row saves

double saveOurs(const std::string& dir, const CatalogRows& lines, uint32_t first, uint32_t n) {
  DataSession s;
  Cursor& c = s.open(dir + "/wodetail.dbf", "wodetail");
  c.setBuffering(xbase::Buffering::OptimisticRow);
  const int fields = c.table().fieldCount();
  auto t0 = Clock::now();
  for (uint32_t i = first; i < first + n; ++i) {
    c.appendBlank();
    for (int f = 0; f < fields; ++f) {
      Value v = lines.value(i, f);
      if (v.type() != Value::Type::Null) c.replace(f, v);
    }
    xbase::CommitResult r = c.tableUpdate(false, false);
    if (!r.ok) throw std::runtime_error("saverow: " + r.failures.front().message);
  }
  return since(t0);
}

double saveSqlite(const std::string& dir, const CatalogRows& lines, uint32_t first, uint32_t n) {
  Db d(dir + "/workorders.sqlite");
  Stmt ins(d.db, lines.insertSql().c_str());
  auto t0 = Clock::now();
  for (uint32_t i = first; i < first + n; ++i) {
    lines.bind(ins.s, i);
    check(d.db, sqlite3_step(ins.s), "insert");  // autocommit: one transaction per row
    sqlite3_reset(ins.s);
  }
  return since(t0);
}

// After the saves: the line count and the sum of their work order numbers in both engines, and
// every line tag holding every row.
bool checkSaved(const std::string& dir, const CatalogRows& lines, uint32_t n) {
  const int recnum = lines.field("recnum");
  int64_t want = 0;
  for (uint32_t i = 0; i < n; ++i) want += lines.value(i, recnum).decimal().toInt64();
  auto t = Table::open(dir + "/wodetail.dbf");
  int64_t ours = 0;
  t->scan(1, t->recordCount(), [&](uint32_t, const char* row) {
    ours += t->get(row, recnum).decimal().toInt64();
    return true;
  });
  bool ok = t->recordCount() == n && ours == want;
  for (const data::TagDef& tag : lines.def().tags) {
    uint32_t entries = 0;
    tagOrderHash(t->index(), tag.name, &entries);
    if (entries != n) {
      std::printf("saverow: tag %s holds %u of %u rows\n", tag.name.c_str(), entries, n);
      ok = false;
    }
  }
  Db d(dir + "/workorders.sqlite");
  Stmt q(d.db, "SELECT count(*), sum(recnum) FROM wodetail");
  check(d.db, sqlite3_step(q.s), "count");
  return ok && sqlite3_column_int64(q.s, 0) == int64_t(n) && sqlite3_column_int64(q.s, 1) == want;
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

int run(int argc, char** argv, const std::string& dir) {
  const uint32_t nLines = countFrom("BENCH_ROWS", argc, argv, 1, 1000000);
  const uint32_t nSaves = countFrom("BENCH_SAVES", argc, argv, 2, 10000);
  const uint32_t reps = countFrom("BENCH_REPEAT", argc, argv, 3, 3);
  const uint32_t nOrders = std::max(1u, nLines / 10);

  // Work orders in a random order, ten lines each (the last takes what is left over).
  std::vector<uint32_t> orderAt(nOrders);
  std::iota(orderAt.begin(), orderAt.end(), 1u);
  Rng g{20240611};
  for (uint32_t i = nOrders; i > 1; --i) std::swap(orderAt[i - 1], orderAt[g.below(i)]);
  auto orderOf = [&](uint32_t line) {
    // Saved lines (beyond the loaded ones) go to work orders spread over all of them.
    if (line >= nLines) return 1 + uint32_t((uint64_t(line) * 2654435761u) % nOrders);
    return orderAt[std::min(line / 10, nOrders - 1)];
  };
  CatalogRows orders(catalogTable("project"), 101), lines(catalogTable("wodetail"), 202);
  orders.setNumbers("recnum", [](uint32_t row) { return int64_t(row) + 1; });
  lines.setNumbers("recnum", [&](uint32_t row) { return int64_t(orderOf(row)); });
  // Hours, quantities and rates of a road crew's day, so that a work order's total fits its
  // header's fields as real estimates do.
  lines.setNumbers("emp1reg", [](uint32_t row) { return int64_t(1 + row % 8); });
  lines.setNumbers("emp1rate", [](uint32_t row) { return int64_t(15 + row % 30); });
  lines.setNumbers("eq1hrs", [](uint32_t row) { return int64_t(row % 6); });
  lines.setNumbers("eq1cost", [](uint32_t row) { return int64_t(20 + row % 40); });
  lines.setNumbers("mat1qty", [](uint32_t row) { return int64_t(row % 10); });
  lines.setNumbers("mat1cost", [](uint32_t row) { return int64_t(1 + row % 20); });

  const std::string db = dir + "/workorders.sqlite";
  loadOurs(orders, dir + "/project.dbf", nOrders);
  loadOurs(lines, dir + "/wodetail.dbf", nLines);
  loadSqlite(orders, db, nOrders);
  loadSqlite(lines, db, nLines);
  const std::string settings = sqliteSettings(db), plan = queryPlan(db, kJoinSql);

  // Joins.
  const Joined want = expectedJoin(orders, lines, nLines, orderOf);
  bool ok = true;
  Best shared, exclusive, lite;
  auto joined = [&](Best& best, auto work) {
    Run r = best.add(inChild([&](Checks& c) {
      Joined j;
      double secs = work(&j);
      c = j.checks();
      return secs;
    }));
    if (!(Joined::of(r.checks) == want)) ok = false;
  };
  for (uint32_t i = 0; i < reps; ++i) {
    joined(shared, [&](Joined* j) { return joinOurs(dir, false, j); });
    joined(exclusive, [&](Joined* j) { return joinOurs(dir, true, j); });
    joined(lite, [&](Joined* j) { return joinSqlite(dir, j); });
  }
  if (!ok) std::printf("join: the engines met different work orders\n");

  // One-row saves: each run adds its own lines, the same to both.
  Best svOurs, svLite;
  for (uint32_t i = 0; i < reps; ++i) {
    const uint32_t first = nLines + i * nSaves;
    svOurs.add(inChild([&](Checks&) { return saveOurs(dir, lines, first, nSaves); }));
    svLite.add(inChild([&](Checks&) { return saveSqlite(dir, lines, first, nSaves); }));
  }
  if (!checkSaved(dir, lines, nLines + reps * nSaves)) {
    std::printf("saverow: the tables differ after the saves\n");
    ok = false;
  }

  // The recalculation first, while both engines hold the same lines; then the form.
  Best calcOurs, calcLite;
  Checks calcMine{}, calcTheirs{};
  for (uint32_t i = 0; i < reps; ++i) {
    calcMine = calcOurs.add(inChild([&](Checks& c) { return recalcOurs(dir, &c[0], &c[1]); })).checks;
    calcTheirs = calcLite.add(inChild([&](Checks& c) { return recalcSqlite(db, &c[0], &c[1]); })).checks;
  }
  const bool calcAgree = calcMine[0] == calcTheirs[0] && calcMine[1] == nOrders;
  makeFormTables(dir);
  const uint32_t nLineSaves = countFrom("BENCH_LINESAVES", 0, argv, 99, 20);
  const int64_t probes[] = {1, int64_t(nOrders / 2) + 1, int64_t(nOrders)};
  Best opened[3], lineSaves;
  uint64_t shown[3] = {0, 0, 0};
  for (uint32_t i = 0; i < reps; ++i)
    for (int p = 0; p < 3; ++p)
      shown[p] = opened[p].add(inChild([&](Checks& c) {
        double secs = openWorkOrderOurs(dir, probes[p], &c[0]);
        return secs;
      })).checks[0];
  uint64_t savedHours = 0;
  for (uint32_t i = 0; i < reps; ++i)
    savedHours = lineSaves.add(inChild([&](Checks& c) { return saveLineOurs(dir, probes[1], nLineSaves, &c[0]); }))
                     .checks[0];

  std::printf("project: %u work orders, %zu fields, %zu tags; wodetail: %u lines, %zu fields, %zu"
              " tags; %u saves; best of %u runs each\n",
              nOrders, orders.def().fields.size(), orders.def().tags.size(), nLines,
              lines.def().fields.size(), lines.def().tags.size(), nSaves, reps);
  std::printf("files: project %.1f MB + cdx %.1f MB, wodetail %.1f MB + cdx %.1f MB, sqlite %.1f MB (%s)\n",
              fileSize(dir + "/project.dbf") / 1e6, fileSize(dir + "/project.cdx") / 1e6,
              fileSize(dir + "/wodetail.dbf") / 1e6, fileSize(dir + "/wodetail.cdx") / 1e6,
              fileSize(db) / 1e6, dir.c_str());
  std::printf("sqlite %s: %s\n", sqlite3_libversion(), settings.c_str());
  conditionLines();
  std::printf("sqlite plan for the join: %s\n", plan.c_str());
  line("join", "ours", shared.secs, nLines);
  line("join", "sqlite", lite.secs, nLines);
  std::printf("        (ours opened exclusively: %.3f s, %.3f us/row, peak memory %.1f MB; shared"
              " takes %.2fx the exclusive time)\n",
              exclusive.secs, exclusive.secs * 1e6 / nLines, exclusive.peakMb, shared.secs / exclusive.secs);
  line("saverow", "ours", svOurs.secs, nSaves);
  line("saverow", "sqlite", svLite.secs, nSaves);
  std::printf("results %s (%" PRIu64 " lines joined, priorities %" PRIu64 ")\n", ok ? "agree" : "DIFFER",
              want.rows, want.priorities);
  std::printf("aim join shared <= 1.5x exclusive   %s\n", shared.secs <= 1.5 * exclusive.secs ? "met" : "MISSED");
  std::printf("aim join    >= sqlite's speed   %s\n", lite.secs >= shared.secs ? "met" : "MISSED");
  std::printf("aim saverow >= sqlite's speed   %s\n", svLite.secs >= svOurs.secs ? "met" : "MISSED");
  for (int p = 0; p < 3; ++p)
    std::printf("open     work order %-8" PRId64 " %8.1f ms   (%" PRIu64 " lines shown, peak memory %.1f MB)\n",
                probes[p], opened[p].secs * 1e3, shown[p], opened[p].peakMb);
  line("saveline", "ours", lineSaves.secs, nLineSaves);
  std::printf("        (last hours saved %.2f)\n", savedHours / 100.0);
  line("wocalc", "ours", calcOurs.secs, nOrders);
  line("wocalc", "sqlite", calcLite.secs, nOrders);
  std::printf("wocalc totals %s: ours %" PRIu64 " cents over %" PRIu64 " headers, sqlite %" PRIu64
              " cents over %" PRIu64 " headers\n",
              calcAgree ? "agree" : "DIFFER", calcMine[0], calcMine[1], calcTheirs[0], calcTheirs[1]);
  double slowest = 0;
  for (const Best& b : opened) slowest = std::max(slowest, b.secs);
  std::printf("aim open    < 50 ms             %s\n", slowest < 0.05 ? "met" : "MISSED");
  std::printf("aim wocalc  >= sqlite's speed   %s\n", calcLite.secs >= calcOurs.secs ? "met" : "MISSED");
  ratioLine("join", shared, lite);
  ratioLine("saverow", svOurs, svLite);
  ratioLine("wocalc", calcOurs, calcLite);
  return ok && calcAgree ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return withTempFolder("bench_workorder", run, argc, argv); }
