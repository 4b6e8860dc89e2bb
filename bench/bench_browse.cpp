// The work order browse filter against SQLite: the filter the browse screen builds from its
// ranges, applied to project in its road name order and walked from the first row kept to the
// last, as the browse reads them.
//
//   ours    open project shared, set the order roadname, set the filter written from the
//           screen's conditions (the work code not below zero, a completion date range that
//           keeps about 1% of the work orders), go to the top and skip to the end, reading each
//           row's estimate number.
//   sqlite  SELECT recnum FROM project WHERE workcode >= 0 AND completed BETWEEN ? AND ?
//           ORDER BY roadname, loccode, stepped to the end (an index per tag, as ours has).
//
// Work orders come from BENCH_ROWS or the first argument (default 100,000), and every workload
// runs BENCH_REPEAT times or as the third argument says (default 3), the best time counting,
// each run a child process of its own. The results are checked (the same rows and the same sum
// of estimate numbers in both); the last line is "vs-sqlite browsefilter <ratio>", SQLite's
// time divided by ours (above 1: we are faster).
#include <sqlite3.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "catalog_rows.h"
#include "data/catalog.h"
#include "roadmaster.h"
#include "runtime/dfilter.h"
#include "runtime/notifier.h"
#include "runtime/order.h"
#include "runtime/session.h"
#include "workorders/brsproj.h"
#include "xbase/cursor.h"
#include "xbase/session.h"

namespace {

using namespace bench;

struct Kept {
  uint64_t rows = 0, sum = 0;
};

double filterOurs(const std::string& dbf, const std::vector<runtime::dfilter::Condition>& conditions, Kept& k) {
  xbase::Settings settings;
  settings.exact = false;
  xbase::DataSession data(settings);
  const Clock::time_point t0 = Clock::now();
  xbase::Cursor& c = data.open(dbf, "project");
  runtime::setOrder(c, "roadname");
  runtime::dfilter::apply(data, c, conditions);
  const int recnum = c.fieldIndex("recnum");
  for (c.goTop(); !c.eof(); c.skip(1)) {
    ++k.rows;
    k.sum += uint64_t(c.get(recnum).asDecimal().toInt64());
  }
  return since(t0);
}

double filterSqlite(const std::string& db, int32_t from, int32_t to, Kept& k) {
  const Clock::time_point t0 = Clock::now();
  Db d(db);
  Stmt q(d.db,
         "SELECT recnum FROM project WHERE workcode >= 0 AND completed BETWEEN ? AND ? ORDER BY roadname, loccode");
  sqlite3_bind_int(q.s, 1, from);
  sqlite3_bind_int(q.s, 2, to);
  while (sqlite3_step(q.s) == SQLITE_ROW) {
    ++k.rows;
    k.sum += uint64_t(sqlite3_column_int64(q.s, 0));
  }
  return since(t0);
}

int run(int argc, char** argv, const std::string& dir) {
  const uint32_t n = countFrom("BENCH_ROWS", argc, argv, 1, 100000);
  const uint32_t reps = countFrom("BENCH_REPEAT", argc, argv, 3, 3);
  const data::TableDef* def = data::findTable("project");
  CatalogRows rows(*def, 101);
  rows.setNumbers("recnum", [](uint32_t row) { return int64_t(row) + 1; });
  const std::string dbf = dir + "/project.dbf", db = dir + "/browse.sqlite";
  loadOurs(rows, dbf, n);
  loadSqlite(rows, db, n);

  // A completion date range that keeps about 1% of the work orders.
  std::vector<int32_t> dates;
  const int completed = rows.field("completed");
  for (uint32_t i = 0; i < n; ++i) dates.push_back(rows.value(i, completed).julian());
  std::sort(dates.begin(), dates.end());
  const int32_t from = dates[n / 2], to = dates[std::min<size_t>(n - 1, n / 2 + n / 100)];

  // The conditions exactly as the screen builds them from its boxes.
  runtime::RecordingNotifier notifier;
  runtime::Session session(notifier, dir);
  const lookups::Lookups lookups;
  const formclasses::BrowseScreenDef screen = workorders::projectBrowseDef(lookups);
  formclasses::declareBrowseVariables(session, screen);
  session.setDate("f9cdatel", from);
  session.setDate("t9cdatel", to);
  std::vector<runtime::dfilter::Condition> conditions;
  {
    auto t = xbase::Table::open(dbf);
    conditions = formclasses::browseConditions(screen, session, *t);
  }

  Best ours, lite;
  bool ok = true;
  Kept want{};
  for (uint32_t i = 0; i < reps; ++i) {
    Run a = ours.add(inChild([&](Checks& c) {
      Kept k;
      double s = filterOurs(dbf, conditions, k);
      c = {k.rows, k.sum, 0, 0};
      return s;
    }));
    Run b = lite.add(inChild([&](Checks& c) {
      Kept k;
      double s = filterSqlite(db, from, to, k);
      c = {k.rows, k.sum, 0, 0};
      return s;
    }));
    if (i == 0) want = {b.checks[0], b.checks[1]};
    if (a.checks[0] != b.checks[0] || a.checks[1] != b.checks[1]) ok = false;
  }

  std::printf("project: %u work orders, %zu tags; the filter keeps %" PRIu64 " (%.2f%%); best of %u runs each\n", n,
              def->tags.size(), want.rows, 100.0 * double(want.rows) / n, reps);
  std::printf("filter: %s\n", runtime::dfilter::filterText(conditions).c_str());
  conditionLines();
  line("browsefilter", "ours", ours.secs, n);
  line("browsefilter", "sqlite", lite.secs, n);
  std::printf("results %s\n", ok ? "agree" : "DIFFER");
  std::printf("aim browsefilter >= sqlite's speed   %s\n", lite.secs >= ours.secs ? "met" : "MISSED");
  ratioLine("browsefilter", ours, lite);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return withTempFolder("bench_browse", run, argc, argv); }
