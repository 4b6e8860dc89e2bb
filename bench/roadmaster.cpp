// The road master rows shared by the benchmarks.
#include "roadmaster.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace bench {

namespace {

// Cuts the result at 95 characters. The arguments pass through C varargs, so their types must
// match the format.
std::string fmt(const char* f, auto... args) {
  char buf[96];
  std::snprintf(buf, sizeof buf, f, args...);
  return buf;
}

}  // namespace

double since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// ---------------------------------------------------------------------------------------------
// The table shape. ROADMAST as the road department keeps it; GPSFROM and GPSTO (the
// "lat,lon" of each end of the segment) are the two fields added to reach thirty.


std::vector<FieldDef> roadMasterFields() {
  // The order matters: kSqliteSchema lists the same thirty names in the same order, and the INSERT
  // names no columns, so values find their column by position alone. A change here needs the same
  // change there.
  return {
      FieldDef::N("recnum", 7),       FieldDef::C("route", 7),      FieldDef::C("roadname", 32),
      FieldDef::C("loccode", 15),     FieldDef::C("subdiv", 30),    FieldDef::C("snroute", 7),
      FieldDef::C("fromloc", 30),     FieldDef::C("toloc", 30),     FieldDef::C("twp", 3),
      FieldDef::C("roaddir", 2),      FieldDef::N("sec", 3),        FieldDef::C("distrct", 1),
      FieldDef::N("beglog", 8, 4),    FieldDef::N("endlog", 8, 4),  FieldDef::N("length", 10, 2),
      FieldDef::N("width", 10, 2),    FieldDef::C("type", 15),      FieldDef::C("class", 20),
      FieldDef::C("cond", 1),         FieldDef::C("surfmat", 1),    FieldDef::N("replacev", 12, 2),
      FieldDef::D("indate"),          FieldDef::D("inspdue"),       FieldDef::C("inspector", 5),
      FieldDef::N("pavecond", 5, 1),  FieldDef::N("adt", 6),        FieldDef::N("truckpct", 3),
      FieldDef::M("notes"),           FieldDef::C("gpsfrom", 30),   FieldDef::C("gpsto", 30),
  };
}

// A constant at namespace scope is private to its source file by default; this declaration gives
// it external linkage so that other files can refer to it.
extern const char* const kSqliteSchema;
const char* const kSqliteSchema =
    "CREATE TABLE rdmast (recnum INTEGER, route TEXT, roadname TEXT, loccode TEXT, subdiv TEXT,"
    " snroute TEXT, fromloc TEXT, toloc TEXT, twp TEXT, roaddir TEXT, sec INTEGER,"
    " distrct TEXT, beglog REAL, endlog REAL, length REAL, width REAL, type TEXT, class TEXT,"
    " cond TEXT, surfmat TEXT, replacev REAL, indate INTEGER, inspdue INTEGER, inspector TEXT,"
    " pavecond REAL, adt INTEGER, truckpct INTEGER, notes TEXT, gpsfrom TEXT, gpsto TEXT)";

// ---------------------------------------------------------------------------------------------
// Generated rows. Text comes from pools of plausible values (a row holds indexes into them),
// numbers are kept as scaled integers so that both engines get exactly the same figures.




Pools makePools(Rng& g) {
  // All random pools draw from the one generator in sequence, so adding, removing or moving a draw
  // changes everything generated after it for the same seed.
  Pools p;
  const char* routePrefix[] = {"CR", "TR", "SR", "MR"};
  // Four digits after the prefix make seven characters, as in "CR 0042", the full width of the
  // route field. The junction texts below pick among these with a literal 3000, so the two counts
  // go together.
  for (int i = 0; i < 3000; ++i)
    p.routes.push_back(fmt("%s %04d", routePrefix[g.below(4)], g.range(1, 9999)));
  const char* stems[] = {"OAK",        "MAPLE",   "MILL",       "COUNTY LINE", "RIVER",
                         "CHURCH",     "SCHOOL",  "PLEASANT VALLEY", "HICKORY", "CEDAR",
                         "WILLOW",     "PINE",    "ELM",        "LAKE SHORE",  "HILLTOP",
                         "STONY CREEK", "BEAVER DAM", "FOX RUN", "DEER TRAIL", "PRAIRIE",
                         "WALNUT",     "CHERRY",  "ORCHARD",    "QUARRY",      "LONE TREE",
                         "TOWNLINE",   "RIDGE",   "SUNSET",     "MEADOW",      "BUCKEYE"};
  // 8 prefixes, 30 stems and 10 suffixes make 2400 names. The longest, such as "UPPER PLEASANT
  // VALLEY PIKE", has 26 characters and fits the 32 of roadname.
  const char* pre[] = {"", "OLD ", "N ", "S ", "E ", "W ", "UPPER ", "LOWER "};
  const char* suf[] = {"RD", "ST", "AVE", "LN", "DR", "CT", "TRL", "PIKE", "HWY", "BLVD"};
  for (const char* a : pre)
    for (const char* s : stems)
      for (const char* b : suf) p.names.push_back(std::string(a) + s + " " + b);
  // Gives codes such as T07N-R12E-S05, 13 characters in a field of 15. The index into the
  // two-letter literal picks the direction.
  for (int i = 0; i < 5000; ++i)
    p.loccodes.push_back(fmt("T%02d%c-R%02d%c-S%02d", g.range(1, 40), "NS"[g.below(2)],
                             g.range(1, 30), "EW"[g.below(2)], g.range(1, 36)));
  p.subdivs.push_back("");  // index 0: no subdivision (rural road)
  const char* sub1[] = {"MEADOW BROOK", "WILLOW CREEK", "FOX HOLLOW", "SUGAR MAPLE", "IRON GATE",
                        "GREEN ACRES", "PHEASANT RUN", "CARDINAL", "TIMBER RIDGE", "SPRING LAKE",
                        "HUNTERS GLEN", "STONEGATE", "PRAIRIE VIEW", "ASPEN", "BROOKSIDE"};
  const char* sub2[] = {" ESTATES", " HEIGHTS", " FARMS", " ADDITION", " SUBDIVISION", " WOODS"};
  // With the empty entry this makes 91 texts, few enough for the uint8_t index that a row holds.
  for (const char* a : sub1)
    for (const char* b : sub2) p.subdivs.push_back(std::string(a) + b);
  const char* fixedLoc[] = {"END OF PAVEMENT", "N TWP LINE", "S TWP LINE", "E COUNTY LINE",
                            "W COUNTY LINE", "DEAD END", "CUL-DE-SAC", "CITY LIMITS",
                            "RAILROAD CROSSING"};
  for (int i = 0; i < 5000; ++i) {
    // The four kinds of location are equally likely. The 9 in the first case is the number of
    // entries in fixedLoc.
    switch (g.below(4)) {
      case 0: p.locations.push_back(fixedLoc[g.below(9)]); break;
      case 1: p.locations.push_back(fmt("BRIDGE NO %04d", g.range(1, 4000))); break;
      case 2: p.locations.push_back("JCT " + p.routes[g.below(3000)]); break;
      // The location fields are 30 wide. "JCT " plus the longest name of 26 characters just fits,
      // so the cut would only act on longer names.
      default: p.locations.push_back(("JCT " + p.names[g.below(uint32_t(p.names.size()))]).substr(0, 30));
    }
  }
  p.twps = {"ADA", "BLM", "CAR", "DOV", "ELK", "FRK", "GRN", "HAR",
            "JEF", "LIN", "MAD", "MON", "PLS", "RCH", "UNI", "WAS"};
  p.dirs = {"N", "S", "E", "W", "NE", "NW", "SE", "SW"};
  p.districts = {"1", "2", "3", "4"};
  // A row stores one index for both this list and surfmats, so the two must keep the same length
  // and order.
  p.types = {"ASPHALT", "GRAVEL", "CHIP SEAL", "CONCRETE", "EARTH", "BRICK"};
  p.surfmats = {"A", "G", "C", "P", "E", "B"};  // goes with the type
  p.classes = {"LOCAL", "MINOR COLLECTOR", "MAJOR COLLECTOR", "MINOR ARTERIAL",
               "PRINCIPAL ARTERIAL"};
  p.conds = {"E", "G", "F", "P"};
  for (int i = 0; i < 40; ++i)
    p.inspectors.push_back(fmt("%c%c%c", int('A' + g.below(26)), int('A' + g.below(26)), int('A' + g.below(26))));
  p.notes = {"",  // index 0: no note
             "Culvert replaced after spring washout.",
             "Resident reports potholes near the school bus stop.",
             "Shoulder erosion on north side; schedule grading.",
             "Ditch cleaned and re-seeded.",
             "Load limit posted 10 ton during thaw.",
             "Crack seal done by contractor, warranty 2 years.",
             "Sight distance problem at the curve; brush cut requested.",
             "Drainage tile broken under the road at the west end."};
  // Latitudes run from 40 to just under 42 and longitudes from -88 to just under -86. With six
  // decimals a pair takes 20 characters, within the 30 of the field.
  for (int i = 0; i < 20000; ++i)
    p.gps.push_back(fmt("%.6f,%.6f", 40.0 + g.below(2000000) / 1e6, -88.0 + g.below(2000000) / 1e6));
  return p;
}


// Rows refer to the pools by index, so they are only meaningful together with the pools they were
// made from. The order of the draws is part of the result, as in makePools().
std::vector<Row> makeRows(Rng& g, const Pools& p, uint32_t n) {
  std::vector<Row> rows(n);
  const int32_t firstDay = xbase::julianFromYmd(1975, 1, 1), lastDay = xbase::julianFromYmd(2024, 12, 31);
  for (auto& r : rows) {
    r.route = g.below(uint32_t(p.routes.size()));
    r.roadname = g.below(uint32_t(p.names.size()));
    r.loccode = g.below(uint32_t(p.loccodes.size()));
    // Six rows in ten get the empty entry 0. The others draw from 1 to 90, so they cannot land on
    // it again.
    r.subdiv = g.below(10) < 6 ? 0 : uint8_t(1 + g.below(uint32_t(p.subdivs.size() - 1)));
    r.snroute = g.below(uint32_t(p.routes.size()));
    r.fromloc = g.below(uint32_t(p.locations.size()));
    r.toloc = g.below(uint32_t(p.locations.size()));
    r.gpsfrom = g.below(uint32_t(p.gps.size()));
    r.gpsto = g.below(uint32_t(p.gps.size()));
    r.twp = uint8_t(g.below(uint32_t(p.twps.size())));
    r.dir = uint8_t(g.below(uint32_t(p.dirs.size())));
    r.sec = uint8_t(g.range(1, 36));
    r.district = uint8_t(g.below(4));
    r.type = uint8_t(g.below(uint32_t(p.types.size())));
    r.cls = uint8_t(g.below(uint32_t(p.classes.size())));
    r.cond = uint8_t(g.below(4));
    r.inspector = uint8_t(g.below(uint32_t(p.inspectors.size())));
    r.note = g.below(50) == 0 ? uint8_t(1 + g.below(uint32_t(p.notes.size() - 1))) : 0;
    // Log positions are miles in ten-thousandths: 150000 is 15.0000 miles.
    r.beglog = g.range(0, 150000);
    r.endlog = r.beglog + g.range(100, 30000);
    // Adding 50 before dividing by 100 rounds to the nearest hundredth. A difference of 101 gives
    // (533280 + 50) / 100 = 5333, or 53.33 feet.
    r.length = ((r.endlog - r.beglog) * 5280 + 50) / 100;  // feet, to the hundredth
    // Also in hundredths of a foot: 24 becomes 2400 or 2450.
    r.width = int64_t(g.range(16, 36)) * 100 + (g.below(2) ? 50 : 0);
    // Hundredths times hundredths are ten-thousandths, so dividing by 100 leaves hundredths of a
    // square foot, and whole dollars per foot turn these into cents. 5333 by 2400 at $3 gives
    // 127992 * 3 = 383976, or $3839.76. The first product can pass 32 bits: 1584000 * 3650 is
    // about 5.8 billion.
    r.replacev = r.length * r.width / 100 * g.range(3, 9);  // $3-9 a square foot, in cents
    // Zero stands for an empty date and falls to one row in ten. The upper bound is exclusive, so
    // the last possible day is 30 December 2024.
    r.indate = g.below(10) == 0 ? 0 : firstDay + int32_t(g.below(uint32_t(lastDay - firstDay)));
    // Two to five years of 365 days, leap days ignored. An empty inspection date keeps the due
    // date empty too; adding to it would make a meaningless day number.
    r.inspdue = r.indate ? r.indate + 365 * g.range(2, 5) : 0;
    // Tenths: 1000 is 100.0, which just fills the five characters of the field.
    r.pavecond = g.range(0, 1000);
    r.adt = g.range(10, 25000);
    r.truckpct = g.range(0, 40);
  }
  return rows;
}

// ---------------------------------------------------------------------------------------------
// SQLite helpers

void check(sqlite3* db, int rc, const char* what) {
  // SQLITE_ROW and SQLITE_DONE are the normal answers of sqlite3_step. The message is that of the
  // connection's latest call, so check() has to come before any other call on it.
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    throw std::runtime_error(std::string("sqlite: ") + what + ": " + sqlite3_errmsg(db));
}



// Dividing by an exact power of ten gives the double nearest to the decimal figure, which
// multiplying by 0.0001 would not always do. The table covers 0 to 4 decimals.
double scaled(int64_t m, int decimals) {
  static const double p[] = {1, 10, 100, 1000, 10000};
  return double(m) / p[decimals];
}

// Builds the key of the NAMELOC tag, roadname+loccode, at full field width. Padding the name to 32
// makes the code start at a fixed offset, and the whole key is 47 characters.
std::string nameLocKey(const Pools& p, const Row& r) {
  std::string k = p.names[r.roadname];
  k.resize(32, ' ');
  k += p.loccodes[r.loccode];
  k.resize(32 + 15, ' ');
  return k;
}

// The time covers creating the table and closing it as well as the appends.
double appendOurs(const std::string& path, const Pools& p, const std::vector<Row>& rows) {
  auto t0 = Clock::now();
  auto t = Table::create(path, roadMasterFields());
  uint32_t recnum = 0;
  const std::string blank = t->blankRecord().bytes;
  Table::Record rec;
  for (const Row& r : rows) {
    // Rows are built from the values' encoded form, as a bulk load would.
    struct {
      // forEachEncoded() is handed this object and passes it the row's fields, so the names and
      // parameters here have to suit its calls.
      Table& t;
      Table::Record& rec;
      void text(int f, const std::string& s) { t.setText(rec, f, s); }
      void memo(int f, const std::string& s) { t.set(rec, f, Value::character(s)); }
      void number(int f, const Decimal& d) { t.setNumber(rec, f, d); }
      void date(int f, int32_t jd) { t.setDate(rec, f, jd); }
    } enc{*t, rec};
    // The record is reused from row to row; copying the blank image over it clears the previous
    // row's values.
    rec.bytes = blank;
    // Record numbers start at 1, as in appendSqlite(), so the same row has the same recnum in both
    // engines.
    forEachEncoded(p, r, ++recnum, enc);
    t->append(rec);
  }
  t->close();
  return since(t0);
}

std::string insertSql() {
  std::string sql = "INSERT INTO rdmast VALUES (?";
  for (int i = 1; i < kFieldCount; ++i) sql += ",?";
  return sql + ")";
}

// The text pools must stay unchanged until the row has been stepped: SQLITE_STATIC makes SQLite
// keep the pointers instead of copying.
void bindRow(sqlite3_stmt* s, const Pools& p, const Row& r, int64_t recnum) {
  // The column constants count from 0 and SQLite's parameters from 1, hence the + 1 in each
  // helper.
  auto txt = [s](int col, const std::string& v) {
    sqlite3_bind_text(s, col + 1, v.data(), int(v.size()), SQLITE_STATIC);
  };
  auto i64 = [s](int col, int64_t v) { sqlite3_bind_int64(s, col + 1, v); };
  auto dbl = [s](int col, int64_t m, int d) { sqlite3_bind_double(s, col + 1, scaled(m, d)); };
  auto date = [s](int col, int32_t jd) {
    if (jd) sqlite3_bind_int64(s, col + 1, jd);
    else sqlite3_bind_null(s, col + 1);
  };
  i64(RECNUM, recnum);
  txt(ROUTE, p.routes[r.route]);
  txt(ROADNAME, p.names[r.roadname]);
  txt(LOCCODE, p.loccodes[r.loccode]);
  txt(SUBDIV, p.subdivs[r.subdiv]);
  txt(SNROUTE, p.routes[r.snroute]);
  txt(FROMLOC, p.locations[r.fromloc]);
  txt(TOLOC, p.locations[r.toloc]);
  txt(TWP, p.twps[r.twp]);
  txt(ROADDIR, p.dirs[r.dir]);
  i64(SEC, r.sec);
  txt(DISTRCT, p.districts[r.district]);
  dbl(BEGLOG, r.beglog, 4);
  dbl(ENDLOG, r.endlog, 4);
  dbl(LENGTH, r.length, 2);
  dbl(WIDTH, r.width, 2);
  txt(TYPE, p.types[r.type]);
  txt(CLASS, p.classes[r.cls]);
  txt(COND, p.conds[r.cond]);
  txt(SURFMAT, p.surfmats[r.type]);
  dbl(REPLACEV, r.replacev, 2);
  date(INDATE, r.indate);
  date(INSPDUE, r.inspdue);
  txt(INSPECTOR, p.inspectors[r.inspector]);
  dbl(PAVECOND, r.pavecond, 1);
  i64(ADT, r.adt);
  i64(TRUCKPCT, r.truckpct);
  // Row without a note gets NULL, while a row without a subdivision gets an empty string. The NULL
  // has to be bound explicitly, or the note of an earlier row would remain in the statement.
  if (r.note) txt(NOTES, p.notes[r.note]);
  else sqlite3_bind_null(s, NOTES + 1);
  txt(GPSFROM, p.gps[r.gpsfrom]);
  txt(GPSTO, p.gps[r.gpsto]);
}

// The synchronous and cache_size settings belong to a connection, not to the file, so what is
// reported is what a freshly opened Db has.
std::string sqliteSettings(const std::string& path) {
  Db db(path);
  const char* syncNames[] = {"off", "normal", "full", "extra"};
  std::string sync = db.pragma("synchronous");
  if (sync.size() == 1 && sync[0] >= '0' && sync[0] <= '3') sync = syncNames[sync[0] - '0'];
  return "journal_mode=" + db.pragma("journal_mode") + " synchronous=" + sync +
         " cache_size=" + db.pragma("cache_size") + " page_size=" + db.pragma("page_size");
}

// The commit time is reported separately through the pointer, which must not be null, and is also
// part of the returned total.
double appendSqlite(const std::string& path, const Pools& p, const std::vector<Row>& rows,
                    double* commit) {
  auto t0 = Clock::now();
  Db db(path);
  db.exec(kSqliteSchema);
  db.exec("BEGIN");
  {
    // The inner block ends the statement's life before the commit is timed.
    Stmt ins(db.db, insertSql().c_str());
    int64_t recnum = 0;
    for (const Row& r : rows) {
      bindRow(ins.s, p, r, ++recnum);
      check(db.db, sqlite3_step(ins.s), "insert");
      sqlite3_reset(ins.s);
    }
  }
  auto c0 = Clock::now();
  db.exec("COMMIT");
  *commit = since(c0);
  return since(t0);
}

// ---------------------------------------------------------------------------------------------
// Indexes

const IndexDef kIndexes[3] = {
    {{"NAMELOC", "roadname+loccode", "", false, false, false}, "rd_nameloc",
     "CREATE INDEX rd_nameloc ON rdmast(roadname, loccode)"},
    {{"ADT", "adt", "", false, false, false}, "rd_adt", "CREATE INDEX rd_adt ON rdmast(adt)"},
    {{"RECNUM", "recnum", "", false, false, false}, "rd_recnum",
     "CREATE INDEX rd_recnum ON rdmast(recnum)"},
};

// Opening and closing the table count towards the time, so work done at close is included.
double tagOurs(const std::string& dbf, const IndexDef& ix) {
  auto t0 = Clock::now();
  auto t = Table::open(dbf, Table::Options{true, false});
  t->index().createTag(ix.tag);
  t->close();
  return since(t0);
}

double indexSqlite(const std::string& db, const IndexDef& ix) {
  auto t0 = Clock::now();
  Db d(db);
  // No transaction is open here, so the statement commits by itself and the time includes that
  // commit.
  d.exec(ix.sqliteCreate);
  return since(t0);
}

// Walks the tag from its first entry to its last and folds the record numbers into one value in
// that order, so two indexes can be compared without storing either sequence. An empty tag gives 0
// for both hash and count.
uint64_t tagOrderHash(xbase::CdxIndex& index, const std::string& tag, uint32_t* entries) {
  xbase::CdxCursor c(index, tag);
  uint64_t h = 0;
  uint32_t n = 0;
  for (bool more = c.first(); more; more = c.next(), ++n) h = orderStep(h, c.recno());
  *entries = n;
  return h;
}

void dropTagsOurs(const std::string& dbf) {
  auto t = Table::open(dbf, Table::Options{true, false});
  // A table without an index is left as it is.
  if (t->index().exists()) t->index().deleteAllTags();
}

void dropIndexesSqlite(const std::string& db) {
  Db d(db);
  // IF EXISTS lets this run whether or not the indexes have been made.
  for (const IndexDef& ix : kIndexes) d.exec(("DROP INDEX IF EXISTS " + std::string(ix.sqliteName)).c_str());
}

// The environment is consulted only when the argument is absent. An argument given as an empty
// string selects the fallback, not the variable.
uint32_t countFrom(const char* env, int argc, char** argv, int arg, uint32_t fallback) {
  const char* s = arg < argc ? argv[arg] : std::getenv(env);
  if (!s || !*s) return fallback;
  char* end = nullptr;
  unsigned long v = std::strtoul(s, &end, 10);
  // The whole text must be a number, so "12k" is refused, as are zero and anything above 100
  // million. A figure too large for strtoul comes back as its maximum and is refused too. The
  // limit also lets the result fit in 32 bits.
  if (*end || v == 0 || v > 100000000ul)
    throw std::runtime_error(std::string("bad count '") + s + "' (" + env + ")");
  return uint32_t(v);
}

void line(const char* workload, const char* who, double secs, double rows) {
  std::printf("%-7s %-7s %9.3f s %13.0f rows/s %9.3f us/row\n", workload, who, secs, rows / secs,
              secs * 1e6 / rows);
}

// A missing or unreadable file counts as 0 bytes; the error_code form reports failure without
// throwing.
uint64_t fileSize(const std::string& p) {
  std::error_code ec;
  auto n = std::filesystem::file_size(p, ec);
  return ec ? 0 : n;
}

int withTempFolder(const char* program, int (*body)(int, char**, const std::string&), int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/roadwork-bench-XXXXXX";
  // mkdtemp replaces the six X characters in place, so from here on the pattern is the name of the
  // new folder. An empty TMPDIR counts as unset.
  if (!::mkdtemp(pattern.data())) {
    std::perror(pattern.c_str());
    return 2;
  }
  int rc;
  try {
    // An exception from the body becomes exit code 2 here instead of leaving the function, so the
    // folder is still removed.
    rc = body(argc, argv, pattern);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program, e.what());
    rc = 2;
  }
  std::error_code ec;
  // A failed removal is ignored and does not change the body's result.
  std::filesystem::remove_all(pattern, ec);
  return rc;
}

// Needs at least 5 bytes, because the loop touches the first and last five positions.
double memcpySeconds(size_t bytes) {
  std::unique_ptr<char[]> a(new char[bytes]), b(new char[bytes]);
  // Writing both buffers first brings their pages into memory, so the first copy is not charged
  // for page faults.
  std::memset(a.get(), 'x', bytes);
  std::memset(b.get(), 'y', bytes);
  double best = 1e30;
  for (int i = 0; i < 5; ++i) {
    auto t0 = Clock::now();
    std::memcpy(b.get(), a.get(), bytes);
    // The shortest of five copies is kept, since interruptions can only lengthen a run.
    best = std::min(best, since(t0));
    a[i] = b[bytes - 1 - i];  // keeps the copies observable
  }
  return best;
}

}  // namespace bench
