// The road master rows shared by the benchmarks: the 30-field table shape (the road master
// as the road department keeps it, with GPSFROM and GPSTO, the "lat,lon" of each end, added to
// reach thirty), deterministic generated rows, and the bulk loads into the table engine and
// into SQLite, so that every benchmark compares the engines on the same data.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "xbase/cdx_index.h"
#include "xbase/decimal.h"
#include "xbase/field.h"
#include "xbase/table.h"
#include "xbase/value.h"

#include "measure.h"

namespace bench {

using xbase::Decimal;
using xbase::FieldDef;
using xbase::Table;
using xbase::Value;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0);

enum Field {
  RECNUM, ROUTE, ROADNAME, LOCCODE, SUBDIV, SNROUTE, FROMLOC, TOLOC, TWP, ROADDIR,
  SEC, DISTRCT, BEGLOG, ENDLOG, LENGTH, WIDTH, TYPE, CLASS, COND, SURFMAT,
  REPLACEV, INDATE, INSPDUE, INSPECTOR, PAVECOND, ADT, TRUCKPCT, NOTES, GPSFROM, GPSTO,
  kFieldCount
};

std::vector<FieldDef> roadMasterFields();
extern const char* const kSqliteSchema;

// Text comes from pools of plausible values (a row holds indexes into them); numbers are kept
// as scaled integers so that both engines get exactly the same figures.
struct Rng {
  uint64_t s;
  uint64_t next() {  // splitmix64
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint32_t below(uint32_t n) { return uint32_t(((next() >> 32) * n) >> 32); }
  int range(int lo, int hi) { return lo + int(below(uint32_t(hi - lo + 1))); }
};

struct Pools {
  std::vector<std::string> routes, names, loccodes, subdivs, locations, twps, dirs, districts,
      types, surfmats, classes, conds, inspectors, notes, gps;
};

Pools makePools(Rng& g);

struct Row {
  uint32_t route, roadname, loccode, snroute, fromloc, toloc, gpsfrom, gpsto;
  uint8_t subdiv, twp, dir, sec, district, type, cls, cond, inspector, note;
  int32_t indate, inspdue;  // Julian days, 0 = empty
  int64_t beglog, endlog;   // ten-thousandths of a mile
  int64_t length, width, replacev;  // hundredths (feet, feet, dollars)
  int32_t pavecond;         // tenths
  int32_t adt, truckpct;
};

std::vector<Row> makeRows(Rng& g, const Pools& p, uint32_t n);

// The values of one row, handed to fn(field, value) in field order; NOTES only when the row has
// a note (a blank record has no memo). `recnum` is the row's RECNUM.
// The same values in their encoded form: e.text(field, string), e.number(field, Decimal),
// e.date(field, julian), e.memo(field, string).
template <class Enc>
void forEachEncoded(const Pools& p, const Row& r, uint32_t recnum, Enc&& e) {
  auto num = [&](int field, int64_t m, int scale) { e.number(field, Decimal::fromParts(m, scale)); };
  num(RECNUM, recnum, 0);
  e.text(ROUTE, p.routes[r.route]);
  e.text(ROADNAME, p.names[r.roadname]);
  e.text(LOCCODE, p.loccodes[r.loccode]);
  e.text(SUBDIV, p.subdivs[r.subdiv]);
  e.text(SNROUTE, p.routes[r.snroute]);
  e.text(FROMLOC, p.locations[r.fromloc]);
  e.text(TOLOC, p.locations[r.toloc]);
  e.text(TWP, p.twps[r.twp]);
  e.text(ROADDIR, p.dirs[r.dir]);
  num(SEC, r.sec, 0);
  e.text(DISTRCT, p.districts[r.district]);
  num(BEGLOG, r.beglog, 4);
  num(ENDLOG, r.endlog, 4);
  num(LENGTH, r.length, 2);
  num(WIDTH, r.width, 2);
  e.text(TYPE, p.types[r.type]);
  e.text(CLASS, p.classes[r.cls]);
  e.text(COND, p.conds[r.cond]);
  e.text(SURFMAT, p.surfmats[r.type]);
  num(REPLACEV, r.replacev, 2);
  e.date(INDATE, r.indate);
  e.date(INSPDUE, r.inspdue);
  e.text(INSPECTOR, p.inspectors[r.inspector]);
  num(PAVECOND, r.pavecond, 1);
  num(ADT, r.adt, 0);
  num(TRUCKPCT, r.truckpct, 0);
  if (r.note) e.memo(NOTES, p.notes[r.note]);
  e.text(GPSFROM, p.gps[r.gpsfrom]);
  e.text(GPSTO, p.gps[r.gpsto]);
}

// The values of one row as Values, handed to fn(field, value) in field order; NOTES only when
// the row has a note (a blank record has no memo). `recnum` is the row's RECNUM.
template <class Fn>
void forEachValue(const Pools& p, const Row& r, uint32_t recnum, Fn&& fn) {
  struct {
    Fn& fn;
    void text(int f, const std::string& s) { fn(f, Value::character(s)); }
    void memo(int f, const std::string& s) { fn(f, Value::character(s)); }
    void number(int f, const Decimal& d) { fn(f, Value::number(d)); }
    void date(int f, int32_t jd) { fn(f, Value::date(jd)); }
  } e{fn};
  forEachEncoded(p, r, recnum, e);
}

// The key a row has in the NAMELOC tag (roadname+loccode): both fields blank-padded.
std::string nameLocKey(const Pools& p, const Row& r);

// SQLite helpers.
void check(sqlite3* db, int rc, const char* what);
struct Db {
  sqlite3* db = nullptr;
  explicit Db(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
      throw std::runtime_error("sqlite: cannot open " + path);
    exec("PRAGMA synchronous=OFF");  // the durability of the table engine, which never syncs
  }
  ~Db() { sqlite3_close(db); }
  void exec(const char* sql) { check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql); }
  std::string pragma(const char* name) {
    std::string sql = std::string("PRAGMA ") + name, out;
    sqlite3_stmt* s = nullptr;
    check(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), name);
    if (sqlite3_step(s) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return out;
  }
};

struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt(sqlite3* db, const char* sql) { check(db, sqlite3_prepare_v2(db, sql, -1, &s, nullptr), sql); }
  ~Stmt() { sqlite3_finalize(s); }
};

double scaled(int64_t m, int decimals);

// INSERT INTO rdmast VALUES (?, ... ?) and the binding of one row to it.
std::string insertSql();
void bindRow(sqlite3_stmt* s, const Pools& p, const Row& r, int64_t recnum);

// The bulk loads: one exclusive open appending every row; one transaction of inserts through a
// prepared statement. Both return seconds.
double appendOurs(const std::string& path, const Pools& p, const std::vector<Row>& rows);
double appendSqlite(const std::string& path, const Pools& p, const std::vector<Row>& rows,
                    double* commit);
// "journal_mode=delete synchronous=off cache_size=-2000 page_size=4096" of a connection to `path`.
std::string sqliteSettings(const std::string& path);

// The three indexes the indexed workloads keep: a tag of the structural index and the SQLite
// index on the same columns. NAMELOC (roadname+loccode), ADT and RECNUM.
struct IndexDef {
  xbase::TagSpec tag;
  const char* sqliteName;
  const char* sqliteCreate;
};
extern const IndexDef kIndexes[3];
enum { kNameLoc, kAdt, kRecnum };
// Builds one tag on the closed table (exclusive open, createTag, close) / one SQLite index
// (CREATE INDEX, committed, close). Both return seconds.
double tagOurs(const std::string& dbf, const IndexDef& ix);
double indexSqlite(const std::string& db, const IndexDef& ix);
// Drops every tag (the .cdx goes) / every index of kIndexes.
void dropTagsOurs(const std::string& dbf);
void dropIndexesSqlite(const std::string& db);

// Orders: an order-sensitive hash of record numbers as a walk meets them, and the hash a walk
// by key(recno), ties in record order, must give over records 1..n.
inline uint64_t orderStep(uint64_t h, uint32_t recno) { return h * 1000003u + recno; }
template <class Key>
uint64_t expectedOrder(uint32_t n, Key key) {
  std::vector<uint32_t> order(n);
  std::iota(order.begin(), order.end(), 1u);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
  uint64_t h = 0;
  for (uint32_t r : order) h = orderStep(h, r);
  return h;
}
// Walks a tag from first to last: the hash of its record numbers; *entries gets their count.
uint64_t tagOrderHash(xbase::CdxIndex& index, const std::string& tag, uint32_t* entries);

// A count from the environment variable or the argument at `arg`, else `fallback`.
uint32_t countFrom(const char* env, int argc, char** argv, int arg, uint32_t fallback);
void line(const char* workload, const char* who, double secs, double rows);
uint64_t fileSize(const std::string& p);
// The best of five memcpy runs over `bytes`: the ceiling a scan of that many bytes is held to.
double memcpySeconds(size_t bytes);
// Runs `body` with a fresh folder under $TMPDIR that is removed afterwards; the exit status.
int withTempFolder(const char* program, int (*body)(int, char**, const std::string&), int argc, char** argv);

}  // namespace bench
