// The structural index (.cdx) against SQLite indexes on the road master table.
//
// The rows of bench_table are loaded into both engines (untimed), then each workload is timed
// on both in the same run:
//   tagbuild-char  INDEX ON roadname+loccode TAG NAMELOC on the loaded table (exclusive open,
//                  createTag, close); against CREATE INDEX ON rdmast(roadname, loccode)
//                  (open, build, commit, close).
//   tagbuild-num   the same for INDEX ON adt TAG ADT; against CREATE INDEX ON rdmast(adt).
//   seek           random exact seeks for the NAMELOC keys of existing rows, in random order:
//                  the table open shared (as the program opens it), one CdxCursor seek for the
//                  whole key, then the found row read and its RECNUM decoded; against
//                  SELECT recnum ... WHERE roadname=? AND loccode=? LIMIT 1, prepared once.
//   append-indexed new rows added with the three tags NAMELOC, ADT and RECNUM kept, the way the
//                  program's forms add a row: the table open shared in a data session under
//                  table buffering, appendBlank, a replace of every field, and one
//                  tableUpdate of all the rows; against inserts through a prepared statement in one
//                  transaction into the SQLite table with the three indexes. Table::append on
//                  a shared handle (no session) is timed too and printed as a note.
//
// Rows come from BENCH_ROWS or the first argument (default 1,000,000), seeks from BENCH_SEEKS
// or the second argument (default 100,000), appended rows from BENCH_APPENDS (default 100,000,
// at most a tenth of the rows), and every workload runs BENCH_REPEAT times or as the third
// argument says (default 3), the engines taking turns and the best time counting. Each append
// run starts from a fresh copy of the loaded, indexed files. Files live in a fresh folder under
// $TMPDIR (or /tmp), warm in the page cache, and are removed at the end. Every run is a child
// process of its own, and the most its resident set grew is its peak memory. SQLite runs at the
// durability of the table engine, which never syncs: synchronous=OFF, its other settings at
// their defaults (journal_mode=DELETE).
//
// The results are checked: every seek must find the first row holding its key in both engines,
// and after the appends both hold the same rows and ADT sum and every tag walks its rows in
// the expected order. The last lines are "vs-sqlite <workload> <ratio>" with the peak memory of
// each side, SQLite's time divided by ours (above 1: we are faster); the exit status is 1 when
// the engines disagree.

#include <sqlite3.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "xbase/cdx_index.h"
#include "xbase/cursor.h"
#include "xbase/session.h"
#include "xbase/table.h"

#include "roadmaster.h"

namespace {

using namespace bench;
using xbase::CdxCursor;

// ---------------------------------------------------------------------------------------------
// Seeks

struct Probe {
  const Row* row;
  std::string key;  // the NAMELOC key, blank-padded
};

// The RECNUM sum the seeks must find: each key's first row (lowest record number).
uint64_t expectedSeekSum(const Pools& p, const std::vector<Row>& rows, const std::vector<Probe>& probes) {
  std::unordered_map<std::string, uint32_t> first;
  for (const Probe& q : probes) first.emplace(q.key, UINT32_MAX);
  for (uint32_t i = 0; i < rows.size(); ++i) {
    auto it = first.find(nameLocKey(p, rows[i]));
    if (it != first.end() && it->second == UINT32_MAX) it->second = i + 1;
  }
  uint64_t sum = 0;
  for (const Probe& q : probes) sum += first.at(q.key);
  return sum;
}

double seekOurs(const std::string& dbf, const std::vector<Probe>& probes, uint64_t* sum) {
  auto t = Table::open(dbf);
  CdxCursor c(t->index(), kIndexes[kNameLoc].tag.name);
  Table::Record rec;
  uint64_t s = 0;
  auto t0 = Clock::now();
  for (const Probe& q : probes) {
    if (!c.seek(Value::character(q.key), true)) throw std::runtime_error("seek: key not found: " + q.key);
    t->read(c.recno(), rec);
    s += uint64_t(t->get(rec, RECNUM).decimal().toInt64());
  }
  double secs = since(t0);
  *sum = s;
  return secs;
}

double seekSqlite(const std::string& db, const Pools& p, const std::vector<Probe>& probes, uint64_t* sum) {
  Db d(db);
  auto t0 = Clock::now();
  Stmt q(d.db, "SELECT recnum FROM rdmast WHERE roadname=? AND loccode=? LIMIT 1");
  uint64_t s = 0;
  for (const Probe& pr : probes) {
    const std::string& name = p.names[pr.row->roadname];
    const std::string& loc = p.loccodes[pr.row->loccode];
    sqlite3_bind_text(q.s, 1, name.data(), int(name.size()), SQLITE_STATIC);
    sqlite3_bind_text(q.s, 2, loc.data(), int(loc.size()), SQLITE_STATIC);
    int rc = sqlite3_step(q.s);
    if (rc != SQLITE_ROW) throw std::runtime_error("sqlite: key not found: " + name + "/" + loc);
    s += uint64_t(sqlite3_column_int64(q.s, 0));
    sqlite3_reset(q.s);
  }
  double secs = since(t0);
  *sum = s;
  return secs;
}

// ---------------------------------------------------------------------------------------------
// Indexed appends

double appendIndexedOurs(const std::string& dbf, const Pools& p, const std::vector<Row>& rows,
                         uint32_t firstRecnum) {
  auto t0 = Clock::now();
  xbase::DataSession s;
  xbase::Cursor& c = s.open(dbf);
  c.setBuffering(xbase::Buffering::OptimisticTable);
  uint32_t recnum = firstRecnum;
  for (const Row& r : rows) {
    c.appendBlank();
    forEachValue(p, r, recnum++, [&](int field, const Value& v) { c.replace(field, v); });
  }
  // One commit of every buffered row, as SQLite's one transaction.
  xbase::CommitResult res = c.tableUpdate(true, false);
  if (!res.ok) throw std::runtime_error("tableUpdate: " + res.failures.front().message);
  s.closeAll();
  return since(t0);
}

// The same rows through Table::append on a shared handle, without a session: the part of the
// above that is the table and its tags.
double appendTableOurs(const std::string& dbf, const Pools& p, const std::vector<Row>& rows,
                       uint32_t firstRecnum) {
  auto t0 = Clock::now();
  auto t = Table::open(dbf);
  uint32_t recnum = firstRecnum;
  for (const Row& r : rows) {
    Table::Record rec = t->blankRecord();
    forEachValue(p, r, recnum++, [&](int field, const Value& v) { t->set(rec, field, v); });
    t->append(rec);
  }
  t->close();
  return since(t0);
}

double appendIndexedSqlite(const std::string& db, const Pools& p, const std::vector<Row>& rows,
                           uint32_t firstRecnum) {
  auto t0 = Clock::now();
  Db d(db);
  d.exec("BEGIN");
  {
    Stmt ins(d.db, insertSql().c_str());
    int64_t recnum = firstRecnum;
    for (const Row& r : rows) {
      bindRow(ins.s, p, r, recnum++);
      check(d.db, sqlite3_step(ins.s), "insert");
      sqlite3_reset(ins.s);
    }
  }
  d.exec("COMMIT");
  return since(t0);
}

// After the appends: the row count and ADT sum in both engines, and each tag's walk.
bool checkAppended(const std::string& dbf, const std::string& db, const Pools& p,
                   const std::vector<Row>& all) {
  const uint32_t n = uint32_t(all.size());
  int64_t adt = 0;
  for (const Row& r : all) adt += r.adt;
  bool ok = true;
  auto t = Table::open(dbf, Table::Options{true, false});
  int64_t ourAdt = 0;
  t->scan(1, t->recordCount(), [&](uint32_t, const char* row) {
    ourAdt += t->get(row, ADT).decimal().toInt64();
    return true;
  });
  ok &= t->recordCount() == n && ourAdt == adt;
  std::vector<std::string> keys(n);
  for (uint32_t i = 0; i < n; ++i) keys[i] = nameLocKey(p, all[i]);
  const uint64_t want[3] = {
      expectedOrder(n, [&](uint32_t r) { return std::string_view(keys[r - 1]); }),
      expectedOrder(n, [&](uint32_t r) { return all[r - 1].adt; }),
      expectedOrder(n, [](uint32_t r) { return r; }),
  };
  for (int i = 0; i < 3; ++i) {
    uint32_t entries;
    if (tagOrderHash(t->index(), kIndexes[i].tag.name, &entries) != want[i] || entries != n) {
      std::printf("tag %s: %u entries, not in the expected order\n", kIndexes[i].tag.name.c_str(), entries);
      ok = false;
    }
  }
  Db d(db);
  Stmt q(d.db, "SELECT count(*), sum(adt) FROM rdmast");
  check(d.db, sqlite3_step(q.s), "count");
  ok &= sqlite3_column_int64(q.s, 0) == n && sqlite3_column_int64(q.s, 1) == adt;
  return ok;
}

// ---------------------------------------------------------------------------------------------

int run(int argc, char** argv, const std::string& dir) {
  const uint32_t nRows = countFrom("BENCH_ROWS", argc, argv, 1, 1000000);
  const uint32_t nSeeks = countFrom("BENCH_SEEKS", argc, argv, 2, 100000);
  const uint32_t reps = countFrom("BENCH_REPEAT", argc, argv, 3, 3);
  const uint32_t nAppends = countFrom("BENCH_APPENDS", 0, nullptr, 0, std::max(1u, std::min(100000u, nRows / 10)));
  Rng g{20240611};
  Pools pools = makePools(g);
  std::vector<Row> rows = makeRows(g, pools, nRows);
  std::vector<Row> extra = makeRows(g, pools, nAppends);
  std::vector<Probe> probes(nSeeks);
  for (Probe& q : probes) {
    q.row = &rows[g.below(nRows)];
    q.key = nameLocKey(pools, *q.row);
  }

  const std::string dbf = dir + "/rdmast.dbf", db = dir + "/rdmast.sqlite";
  const std::string workDbf = dir + "/work.dbf", workDb = dir + "/work.sqlite";
  auto timed = [](auto work) { return inChild([&](Checks&) { return work(); }); };
  Best loadOurs, loadLite;
  loadOurs.add(timed([&] { return appendOurs(dbf, pools, rows); }));
  loadLite.add(timed([&] {
    double commit;
    return appendSqlite(db, pools, rows, &commit);
  }));
  const std::string settings = sqliteSettings(db);

  // Tag builds: each run starts without tags / indexes.
  Best tbCharOurs, tbNumOurs, tbCharLite, tbNumLite;
  for (uint32_t i = 0; i < reps; ++i) {
    dropTagsOurs(dbf);
    tbCharOurs.add(timed([&] { return tagOurs(dbf, kIndexes[kNameLoc]); }));
    tbNumOurs.add(timed([&] { return tagOurs(dbf, kIndexes[kAdt]); }));
    dropIndexesSqlite(db);
    tbCharLite.add(timed([&] { return indexSqlite(db, kIndexes[kNameLoc]); }));
    tbNumLite.add(timed([&] { return indexSqlite(db, kIndexes[kAdt]); }));
  }
  Best recnumOurs, recnumLite;
  recnumOurs.add(timed([&] { return tagOurs(dbf, kIndexes[kRecnum]); }));
  recnumLite.add(timed([&] { return indexSqlite(db, kIndexes[kRecnum]); }));

  // Seeks.
  const uint64_t wantSeek = expectedSeekSum(pools, rows, probes);
  bool ok = true;
  Best skOurs, skLite;
  for (uint32_t i = 0; i < reps; ++i) {
    ok &= skOurs.add(inChild([&](Checks& c) { return seekOurs(dbf, probes, &c[0]); })).checks[0] == wantSeek;
    ok &= skLite.add(inChild([&](Checks& c) { return seekSqlite(db, pools, probes, &c[0]); })).checks[0] ==
          wantSeek;
  }
  if (!ok) std::printf("seek: the engines found different rows\n");

  // Indexed appends, each run on fresh copies of the indexed files.
  Best apOurs, apLite, apTable;
  for (uint32_t i = 0; i < reps; ++i) {
    Table::copyFiles(dbf, workDbf);
    apTable.add(timed([&] { return appendTableOurs(workDbf, pools, extra, nRows + 1); }));
    Table::copyFiles(dbf, workDbf);
    apOurs.add(timed([&] { return appendIndexedOurs(workDbf, pools, extra, nRows + 1); }));
    std::filesystem::copy_file(db, workDb, std::filesystem::copy_options::overwrite_existing);
    apLite.add(timed([&] { return appendIndexedSqlite(workDb, pools, extra, nRows + 1); }));
  }
  std::vector<Row> all = rows;
  all.insert(all.end(), extra.begin(), extra.end());
  if (!checkAppended(workDbf, workDb, pools, all)) {
    std::printf("append-indexed: the tables differ after the appends\n");
    ok = false;
  }

  uint16_t recLen = Table::open(dbf)->recordLength();
  std::printf("rdmast: %u rows, 30 fields, record %u bytes; %u seeks, %u indexed appends; best of"
              " %u runs each\n",
              nRows, unsigned(recLen), nSeeks, nAppends, reps);
  std::printf("files: dbf+fpt %.1f MB + cdx %.1f MB, sqlite %.1f MB with its indexes (%s)\n",
              (fileSize(dbf) + fileSize(dir + "/rdmast.fpt")) / 1e6, fileSize(dir + "/rdmast.cdx") / 1e6,
              fileSize(db) / 1e6, dir.c_str());
  std::printf("sqlite %s: %s\n", sqlite3_libversion(), settings.c_str());
  conditionLines();
  line("load", "ours", loadOurs.secs, nRows);
  line("load", "sqlite", loadLite.secs, nRows);
  line("tagbuild-char", "ours", tbCharOurs.secs, nRows);
  line("tagbuild-char", "sqlite", tbCharLite.secs, nRows);
  line("tagbuild-num", "ours", tbNumOurs.secs, nRows);
  line("tagbuild-num", "sqlite", tbNumLite.secs, nRows);
  std::printf("        (RECNUM, one run: ours %.3f s %.1f MB, sqlite %.3f s %.1f MB)\n", recnumOurs.secs,
              recnumOurs.peakMb, recnumLite.secs, recnumLite.peakMb);
  line("seek", "ours", skOurs.secs, nSeeks);
  line("seek", "sqlite", skLite.secs, nSeeks);
  line("append-indexed", "ours", apOurs.secs, nAppends);
  line("append-indexed", "sqlite", apLite.secs, nAppends);
  std::printf("        (ours: one tableUpdate of every row; Table::append on a shared handle alone: %.3f s,"
              " %.1f us/row, peak memory %.1f MB)\n", apTable.secs, apTable.secs * 1e6 / nAppends, apTable.peakMb);
  std::printf("results %s (seek RECNUM sum %" PRIu64 ")\n", ok ? "agree" : "DIFFER", wantSeek);
  const struct {
    const char* name;
    const Best &ours, &sqlite;
  } ratios[] = {{"tagbuild-char", tbCharOurs, tbCharLite},
                {"tagbuild-num", tbNumOurs, tbNumLite},
                {"seek", skOurs, skLite},
                {"append-indexed", apOurs, apLite}};
  for (const auto& r : ratios)
    std::printf("aim %-14s >= 1.5x sqlite   %s\n", r.name, r.sqlite.secs / r.ours.secs >= 1.5 ? "met" : "MISSED");
  for (const auto& r : ratios) ratioLine(r.name, r.ours, r.sqlite);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return withTempFolder("bench_index", run, argc, argv); }
