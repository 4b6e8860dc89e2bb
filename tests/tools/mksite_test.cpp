// Sites made by the built mksite tool: every table opens with the engine with the structure
// and tags of the catalogue, every tag walks in order over every record once, dbfdump and
// python3-dbfread read every table, the sample data hangs together, a second run changes no
// byte, and the refusals and failures leave nothing half made.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "data/catalog.h"
#include "runtime/notifier.h"
#include "runtime/session.h"
#include "shell/configuration.h"
#include "site.h"
#include "xbase/cdx_index.h"
#include "xbase/memfile.h"
#include "xbase/table.h"
#include "xbase/test_util.h"

namespace {

namespace fs = std::filesystem;
using testutil::TempDir;
using xbase::CdxCursor;
using xbase::CdxIndex;
using xbase::Decimal;
using xbase::Table;
using xbase::Value;

struct Ran {
  int status = -1;
  std::string out;  // standard output and error
};

Ran run(const std::string& cmd) {
  Ran r;
  FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::string tool(const std::string& name) { return std::string(ROADWORK_TOOLS_DIR) + "/" + name; }
std::string quoted(const std::string& s) { return "'" + s + "'"; }
Ran mksite(const std::string& args) { return run(tool("mksite") + " " + args); }

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Every file under `dir` with its bytes.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    out[fs::relative(e.path(), dir).string()] = e.is_regular_file() ? testutil::readFile(e.path()) : "<dir>";
  return out;
}

// A table opened read-only, its fields read by name.
class Reader {
 public:
  explicit Reader(const std::string& path) : t_(Table::open(path, Table::Options{false, true})) {}
  Table& table() { return *t_; }
  uint32_t count() const { return t_->recordCount(); }
  Value get(uint32_t rec, std::string_view f) const {
    int i = t_->fieldIndex(f);
    if (i < 0) throw std::runtime_error(t_->path() + " has no field " + std::string(f));
    return t_->get(rec, i);
  }
  std::string text(uint32_t rec, std::string_view f) const { return rtrim(get(rec, f).str()); }
  Decimal num(uint32_t rec, std::string_view f) const { return get(rec, f).asDecimal(); }

 private:
  std::unique_ptr<Table> t_;
};

// The table has the catalogue's fields; each catalogue tag is in its index with its key, and
// walks in key order over every record exactly once.
void checkTable(const std::string& path, const data::TableDef& def) {
  SCOPED_TRACE(path);
  Reader r(path);
  Table& t = r.table();
  ASSERT_EQ(t.fieldCount(), int(def.fields.size()));
  for (int i = 0; i < t.fieldCount(); ++i) {
    const xbase::FieldDef &f = t.field(i), &want = def.fields[size_t(i)];
    EXPECT_TRUE(want.isMemo() ? xbase::lowerAscii(f.name) == want.name && f.type == want.type : xbase::sameLayout(f, want))
        << want.name;
  }
  // The older layout, as System Update writes tables: memo pointers of 10 bytes.
  EXPECT_TRUE(t.version() == 0x03 || t.version() == 0xF5);
  int length = 1;
  for (const xbase::FieldDef& f : def.fields) length += f.isMemo() ? 10 : f.length;
  EXPECT_EQ(t.recordLength(), length);
  EXPECT_TRUE(t.warnings().empty());
  auto ix = CdxIndex::inspect(t);
  if (def.tags.empty()) {
    EXPECT_FALSE(ix->exists());
    return;
  }
  ASSERT_TRUE(ix->exists());
  EXPECT_TRUE(t.tableFlags() & 0x01);
  ASSERT_EQ(ix->tags().size(), def.tags.size());
  for (const data::TagDef& tag : def.tags) {
    SCOPED_TRACE(tag.name);
    xbase::TagInfo info = ix->tag(tag.name);
    EXPECT_EQ(info.keyExpr, tag.key);
    EXPECT_EQ(info.descending, tag.descending);
    CdxCursor c(*ix, tag.name);
    std::set<uint32_t> seen;
    std::string prevKey;
    uint32_t prevRec = 0;
    std::string key;
    for (bool ok = c.first(); ok; ok = c.next()) {
      ASSERT_TRUE(seen.insert(c.recno()).second) << "record " << c.recno() << " twice";
      Table::Record row = t.read(c.recno());
      ASSERT_TRUE(ix->keyOf(tag.name, row.bytes.data(), c.recno(), key));
      EXPECT_EQ(key, c.key()) << "record " << c.recno();
      if (prevRec) {
        bool forward = std::make_pair(prevKey, prevRec) < std::make_pair(key, c.recno());
        EXPECT_EQ(forward, !tag.descending) << "records " << prevRec << " and " << c.recno();
      }
      prevKey = key;
      prevRec = c.recno();
    }
    EXPECT_EQ(seen.size(), size_t(t.recordCount()));
  }
  EXPECT_TRUE(ix->verify().empty());
}

// JSON of every row of a table as the engine reads it, for the python readers' checker.
std::string jsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c >= 0x80) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

std::string expectedRows(const std::string& path) {
  Reader r(path);
  Table& t = r.table();
  std::string json = "{\"file\":" + jsonString(path) + ",\"readers\":[\"dbfread\"],\"rows\":[";
  for (uint32_t rec = 1; rec <= t.recordCount(); ++rec) {
    json += std::string(rec > 1 ? "," : "") + "{\"deleted\":false,\"values\":{";
    for (int i = 0; i < t.fieldCount(); ++i) {
      const xbase::FieldDef& f = t.field(i);
      Value v = t.get(rec, i);
      std::string text = f.type == 'C' ? rtrim(v.toText()) : v.toText();
      bool none = f.type != 'C' && f.type != 'M' && (v.isBlank() || text.empty());
      json += (i ? "," : "") + jsonString(xbase::lowerAscii(f.name)) + ":[" + jsonString(std::string(1, f.type)) +
              "," + (none ? "null" : jsonString(text)) + "]";
    }
    json += "}}";
  }
  return json + "]}";
}

TEST(Mksite, NewSiteHoldsEveryTableWithItsTagsCountersAndUpdateFolder) {
  TempDir d;
  const std::string dir = d / "site";
  Ran r = mksite(quoted(dir));
  ASSERT_EQ(r.status, 0) << r.out;

  // control.mem: the folder variables lead to data/ from the site folder, the rest defaults.
  xbase::MemFile mem = xbase::MemFile::load(dir + "/control.mem");
  for (const char* v : {"cfb", "cfc", "cfs", "cfg", "cfi", "cfbu", "cff", "cft", "cfm", "cfv", "cfz", "cfsysdir",
                        "cfsysdrv", "cfbakdrv", "cfprndev"})
    ASSERT_NE(mem.find(v), nullptr) << v;
  std::string location = mem.find("cfsysdrv")->value.str() + mem.find("cfi")->value.str();
  std::replace(location.begin(), location.end(), '\\', '/');
  EXPECT_TRUE(fs::is_directory(dir + "/" + location)) << location;
  EXPECT_EQ(fs::canonical(dir + "/" + location), fs::canonical(dir + "/data"));
  for (const char* v : {"cfv", "cfz", "cfm", "cft"}) EXPECT_EQ(mem.find(v)->value.str(), mem.find("cfi")->value.str());
  EXPECT_EQ(mem.find("cfinvloc")->value.str(), std::string(10, ' '));
  EXPECT_EQ(mem.find("cfmatp")->value.str(), "   ");
  EXPECT_EQ(mem.find("cfpctfb")->value.asDecimal(), Decimal(0));
  EXPECT_EQ(mem.find("cfsysdate")->value.type(), Value::Type::Date);
  EXPECT_FALSE(fs::exists(dir + "/nopic.fxp"));

  for (const data::TableDef* t : site::siteTables()) {
    std::string path = dir + "/" + site::siteFile(*t);
    checkTable(path, *t);
    Reader rows(path);
    if (t->name == "prrec" || t->name == "rdrec") {
      ASSERT_EQ(rows.count(), 1u);
      EXPECT_EQ(rows.num(1, "recnum"), Decimal(1));
    } else if (t->counter || !t->startRows.empty()) {
      ASSERT_EQ(rows.count(), 1u) << t->name;  // lnumber and the sibling counters: one blank row
      for (const xbase::FieldDef& f : t->fields) EXPECT_EQ(rows.text(1, f.name), "") << t->name;
    } else if (t->name == "filestat") {
      EXPECT_GT(rows.count(), 90u);
      EXPECT_EQ(rows.text(1, "roadwork"), "Y");
    } else {
      EXPECT_EQ(rows.count(), 0u) << t->name;
    }
  }
  for (const data::TableDef& t : data::catalog())
    if (t.origin == data::Origin::Companion || t.origin == data::Origin::Work) {
      EXPECT_TRUE(xbase::findFileNoCase(dir + "/" + site::siteFile(t)).empty()) << t.name;
    }

  // The update folder: its marker and every shipped table in the older layout, without index,
  // with the live table's record length, so that System Update finds nothing to migrate.
  EXPECT_TRUE(fs::exists(dir + "/NEWTAVRI/" + site::kUpdateMarker));
  EXPECT_TRUE(fs::is_directory(dir + "/OLDTAVRI"));
  for (const data::TableDef* t : site::shippedTables()) {
    SCOPED_TRACE(t->name);
    Reader shipped(dir + "/" + site::shippedFile(*t));
    Reader live(dir + "/" + site::siteFile(*t));
    EXPECT_TRUE(shipped.table().version() == 0x03 || shipped.table().version() == 0xF5);
    EXPECT_FALSE(shipped.table().tableFlags() & 0x01);
    EXPECT_FALSE(CdxIndex::inspect(shipped.table())->exists());
    EXPECT_EQ(shipped.table().recordLength(), live.table().recordLength());
    EXPECT_EQ(shipped.count(), t->name == "lnumber" ? 0u : live.count());
  }

  // dbfdump reads every table.
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.path().extension() != ".dbf") continue;
    Reader t(e.path());
    Ran dump = run(tool("dbfdump") + " " + quoted(e.path()));
    EXPECT_EQ(dump.status, 0) << e.path() << dump.out;
    EXPECT_EQ(size_t(std::count(dump.out.begin(), dump.out.end(), '\n')), t.count() + 1u) << e.path();
  }
}

// The sample's rows refer to one another, are priced from the masters, and leave every
// counter next to the numbers in use.
void checkSampleCoherence(const std::string& dir) {
  auto open = [&](const char* name) { return Reader(dir + "/data/" + name + ".dbf"); };
  auto column = [](const Reader& r, const char* f) {
    std::set<std::string> out;
    for (uint32_t i = 1; i <= r.count(); ++i) out.insert(r.text(i, f));
    return out;
  };
  Reader rd = open("rdmast"), hist = open("rdhist"), pj = open("project"), wd = open("wodetail");
  Reader emp = open("dwsfmast"), mt = open("mtable"), veh = open("vehicle"), raw = open("raw");
  std::set<std::string> towns = column(open("town"), "unit"), types = column(open("rdtype"), "type"),
                        classes = column(open("rdclass"), "class"), staff = column(emp, "initial01");
  EXPECT_GE(towns.size(), 3u);
  EXPECT_EQ(column(raw, "loc"), column(open("rinvloc"), "loc"));
  EXPECT_EQ(column(raw, "loc").size(), 2u);
  for (const char* t : {"sign", "culvert", "guard", "vehicle", "rm3crew", "projtype", "projprio", "moptab"})
    EXPECT_GT(open(t).count(), 2u) << t;

  // Road sections: unique numbers and codes, every code known; the counter follows them.
  std::map<std::string, uint32_t> byLoccode;
  std::set<int64_t> recnums;
  for (uint32_t i = 1; i <= rd.count(); ++i) {
    EXPECT_TRUE(recnums.insert(rd.num(i, "recnum").toInt64()).second);
    EXPECT_TRUE(byLoccode.emplace(rd.text(i, "loccode"), i).second);
    EXPECT_TRUE(towns.count(rd.text(i, "twp")) && types.count(rd.text(i, "type")) && classes.count(rd.text(i, "class")) &&
                staff.count(rd.text(i, "inspector")))
        << "road section " << i;
    EXPECT_EQ(rd.num(i, "length"), (rd.num(i, "endlog") - rd.num(i, "beglog")).round(2));
  }
  EXPECT_EQ(open("rdrec").num(1, "recnum"), Decimal(*recnums.rbegin() + 1));

  // Work orders: on a known section, their totals from their lines, the lines priced from the
  // employee rates, cost table, vehicles and inventory.
  std::set<std::string> workorders;
  int64_t lastWo = 0, lastRecnum = 0;
  std::map<int64_t, uint32_t> headers;
  for (uint32_t i = 1; i <= pj.count(); ++i) {
    SCOPED_TRACE("work order " + pj.text(i, "workord"));
    EXPECT_TRUE(headers.emplace(pj.num(i, "recnum").toInt64(), i).second);
    workorders.insert(pj.text(i, "workord"));
    lastWo = std::max<int64_t>(lastWo, std::stoll(pj.text(i, "workord")));
    lastRecnum = std::max(lastRecnum, pj.num(i, "recnum").toInt64());
    auto sec = byLoccode.find(pj.text(i, "loccode"));
    ASSERT_NE(sec, byLoccode.end());
    for (const char* f : {"route", "roadname", "twp", "type", "class"}) EXPECT_EQ(pj.text(i, f), rd.text(sec->second, f)) << f;
    for (const char* f : {"beglog", "endlog", "length"}) EXPECT_EQ(pj.num(i, f), rd.num(sec->second, f)) << f;
  }
  EXPECT_EQ(open("prrec").num(1, "recnum"), Decimal(lastRecnum + 1));
  EXPECT_EQ(open("lnumber").text(1, "lstwonum"), std::to_string(lastWo));

  auto find = [](const Reader& r, const char* f, const std::string& v, const char* f2 = nullptr, const std::string& v2 = "") {
    for (uint32_t i = 1; i <= r.count(); ++i)
      if (r.text(i, f) == v && (!f2 || r.text(i, f2) == v2)) return i;
    return 0u;
  };
  std::map<int64_t, std::array<Decimal, 3>> sums;
  for (uint32_t i = 1; i <= wd.count(); ++i) {
    SCOPED_TRACE("estimate line " + std::to_string(i));
    int64_t recnum = wd.num(i, "recnum").toInt64();
    ASSERT_TRUE(headers.count(recnum));
    auto& s = sums[recnum];
    s[0] += wd.num(i, "emp1reg") * wd.num(i, "emp1rate");
    s[1] += wd.num(i, "eq1hrs") * wd.num(i, "eq1cost");
    s[2] += wd.num(i, "mat1qty") * wd.num(i, "mat1cost");
    if (std::string e = wd.text(i, "emp1"); !e.empty()) {
      uint32_t at = find(emp, "initial01", e);
      ASSERT_NE(at, 0u);
      EXPECT_EQ(wd.num(i, "emp1rate"), emp.num(at, "rate01"));
    }
    if (std::string q = wd.text(i, "eq1"); !q.empty()) {
      uint32_t cost = find(mt, "cdtype", "E", "cd", q), vehicle = find(veh, "inv_no", q);
      ASSERT_TRUE(cost || vehicle);
      EXPECT_EQ(wd.num(i, "eq1cost"), cost ? mt.num(cost, "unit") : veh.num(vehicle, "rental"));
    }
    if (std::string m = wd.text(i, "mat1"); !m.empty()) {
      uint32_t cost = find(mt, "cdtype", "M", "cd", m), item = find(raw, "tagnum", m, "loc", wd.text(i, "mat1loc"));
      ASSERT_TRUE(cost || item);
      EXPECT_EQ(wd.num(i, "mat1cost"), cost ? mt.num(cost, "unit") : raw.num(item, "acost"));
      EXPECT_EQ(wd.text(i, "unittype"), cost ? mt.text(cost, "unittype") : raw.text(item, "units"));
    }
  }
  for (const auto& [recnum, at] : headers) {
    SCOPED_TRACE("estimate " + std::to_string(recnum));
    const auto& s = sums[recnum];
    Decimal e = s[0].round(2), q = s[1].round(2), m = s[2].round(2);
    EXPECT_EQ(pj.num(at, "allemptot"), e);
    EXPECT_EQ(pj.num(at, "alleqptot"), q);
    EXPECT_EQ(pj.num(at, "allmattot"), m);
    Decimal benefitted = e + (e * pj.num(at, "pctfb")).round(2);
    Decimal total = benefitted + (benefitted * pj.num(at, "pctloh")).round(2) + m + (m * pj.num(at, "pctmoh")).round(2) + q;
    EXPECT_EQ(pj.num(at, "replacev"), total);
  }
  for (uint32_t i = 1; i <= hist.count(); ++i) {
    EXPECT_TRUE(recnums.count(hist.num(i, "recnum").toInt64()));
    if (std::string w = hist.text(i, "project"); !w.empty()) {
      EXPECT_TRUE(workorders.count(w)) << w;
    }
  }

  // Structures and their counters.
  auto highest = [&](const Reader& r, const char* f) {
    int64_t top = 0;
    for (uint32_t i = 1; i <= r.count(); ++i) top = std::max<int64_t>(top, std::stoll(r.text(i, f)));
    return top;
  };
  Reader culv = open("culvert"), guard = open("guard"), sign = open("sign"), signnum = open("signnum");
  EXPECT_EQ(std::stoll(open("culvnum").text(1, "lastculv")), highest(culv, "culv_no"));
  EXPECT_EQ(std::stoll(open("gardnum").text(1, "lastgard")), highest(guard, "guard_no"));
  EXPECT_EQ(std::stoll(signnum.text(1, "lastsign")), highest(sign, "sign_no"));
  std::string next = signnum.get(1, "nextnum").str();
  EXPECT_EQ(next.size(), 20u);
  EXPECT_EQ(std::stoll(next), highest(sign, "sign_id") + 1);
  std::set<std::string> culverts = column(culv, "culv_no"), guards = column(guard, "guard_no"), signs;
  for (uint32_t i = 1; i <= sign.count(); ++i) signs.insert(sign.get(i, "sign_id").str());
  for (uint32_t i = 1; i <= pj.count(); ++i) {
    // Blank, or a structure of the site.
    for (const char* f : {"culv_no", "bridge"}) EXPECT_TRUE(pj.text(i, f).empty() || culverts.count(pj.text(i, f)));
    EXPECT_TRUE(pj.text(i, "guard_no").empty() || guards.count(pj.text(i, "guard_no")));
    EXPECT_TRUE(pj.text(i, "sign_no").empty() || signs.count(pj.get(i, "sign_no").str()));
  }
}

TEST(Mksite, SampleSiteIsValidCoherentAndReadByDbfread) {
  TempDir d;
  const std::string dir = d / "demo";
  Ran r = mksite("--demo " + quoted(dir));
  ASSERT_EQ(r.status, 0) << r.out;
  for (const data::TableDef* t : site::siteTables()) checkTable(dir + "/" + site::siteFile(*t), *t);
  Reader rd(dir + "/data/rdmast.dbf"), pj(dir + "/data/project.dbf"), wd(dir + "/data/wodetail.dbf");
  EXPECT_GE(rd.count(), 200u);  // a few hundred road sections
  EXPECT_LT(rd.count(), 1000u);
  EXPECT_GE(pj.count(), 24u);  // a few dozen work orders, about five lines each
  EXPECT_LT(pj.count(), 100u);
  EXPECT_GE(wd.count(), 4 * pj.count());
  EXPECT_LE(wd.count(), 6 * pj.count());
  checkSampleCoherence(dir);

  xbase::MemFile mem = xbase::MemFile::load(dir + "/control.mem");
  EXPECT_NE(rtrim(mem.find("cfcompany")->value.str()), "");
  EXPECT_EQ(mem.find("cfmatp")->value.str(), "Cost Table File");
  EXPECT_EQ(mem.find("cfpctloh")->value.asDecimal(), pj.num(1, "pctloh"));

  if (std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-dbfread is not installed";
  std::string json;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().extension() == ".dbf") json += (json.empty() ? "[" : ",") + expectedRows(e.path());
  testutil::writeFile(d / "expected.json", json + "]");
  Ran check = run(std::string("/usr/bin/python3 ") + ROADWORK_SOURCE_DIR + "/tests/xbase/crosscheck.py " + quoted(d / "expected.json"));
  EXPECT_EQ(check.status, 0) << check.out;
}

TEST(Mksite, SampleIsTheSameOnEveryRunAndScalesForBenchmarks) {
  TempDir d;
  ASSERT_EQ(mksite("--demo " + quoted(d / "a")).status, 0);
  ASSERT_EQ(mksite("--demo " + quoted(d / "b")).status, 0);
  EXPECT_TRUE(snapshot(d / "a") == snapshot(d / "b"));

  Ran r = mksite("--rows 3000 " + quoted(d / "big"));
  ASSERT_EQ(r.status, 0) << r.out;
  Reader rd(d / "big/data/rdmast.dbf"), pj(d / "big/data/project.dbf"), wd(d / "big/data/wodetail.dbf");
  EXPECT_EQ(rd.count(), 3000u);
  EXPECT_EQ(pj.count(), 3000u);
  EXPECT_GE(wd.count(), 4 * 3000u);
  EXPECT_LE(wd.count(), 6 * 3000u);
  for (const char* t : {"rdmast", "rdhist", "project", "wodetail"})
    checkTable(d / ("big/data/" + std::string(t) + ".dbf"), *data::findTable(t));
  checkSampleCoherence(d / "big");

  for (const char* bad : {"--rows 0", "--rows x", "--rows 10000000", "--bogus"})
    EXPECT_EQ(mksite(std::string(bad) + " " + quoted(d / "never")).status, 2) << bad;
  EXPECT_FALSE(fs::exists(d / "never"));
}

TEST(Mksite, RunningOnASiteChangesNothing) {
  TempDir d;
  for (const char* args : {"", "--demo "}) {
    const std::string dir = d / (std::string("s") + (args[0] ? "demo" : "plain"));
    ASSERT_EQ(mksite(args + quoted(dir)).status, 0);
    auto before = snapshot(dir);
    for (const char* again : {"", "--demo ", "--rows 50 "}) {
      Ran r = mksite(again + quoted(dir));
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_NE(r.out.find("nothing was changed"), std::string::npos) << r.out;
      EXPECT_TRUE(snapshot(dir) == before) << args << "then " << again;
    }
  }
}

TEST(Mksite, RefusesWhatIsNotASiteAndRemovesAHalfMadeOne) {
  TempDir d;
  // A folder with other files in it, and a file, are refused and left alone.
  fs::create_directory(d / "busy");
  testutil::writeFile(d / "busy/letter.txt", "keep me");
  testutil::writeFile(d / "plain.txt", "a file");
  for (const std::string& target : {d / "busy", d / "plain.txt", d / "plain.txt/sub"}) {
    Ran r = mksite(quoted(target));
    EXPECT_EQ(r.status, 1) << target;
    EXPECT_NE(r.out.find(target.substr(0, target.rfind("/sub") == std::string::npos ? target.size() : target.rfind("/sub"))),
              std::string::npos)
        << r.out;
  }
  EXPECT_EQ(snapshot(d / "busy").size(), 1u);
  EXPECT_EQ(testutil::readFile(d / "plain.txt"), "a file");

  // An empty folder is made into a site.
  fs::create_directory(d / "empty");
  EXPECT_EQ(mksite(quoted(d / "empty")).status, 0);
  EXPECT_TRUE(site::isSite(d / "empty"));

  // A write that fails part way (here a file size limit, as a full disk) names the file and
  // leaves nothing behind: folders made by the run are gone, a given folder is empty again.
  fs::create_directory(d / "given");
  for (const std::string& target : {d / "new/deeper", d / "given"}) {
    Ran r = run("ulimit -f 64 && " + tool("mksite") + " --demo " + quoted(target));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(target + "/"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("removed"), std::string::npos) << r.out;
  }
  EXPECT_FALSE(fs::exists(d / "new"));
  EXPECT_TRUE(fs::is_empty(d / "given"));
}

TEST(Mksite, TheProgramsStartUpFindsTheDataLocationOfASite) {
  TempDir d;
  for (const char* args : {"", "--demo "}) {
    const std::string dir = d / (std::string("s") + (args[0] ? "demo" : "plain"));
    ASSERT_EQ(mksite(args + quoted(dir)).status, 0);
    runtime::RecordingNotifier notifier;
    runtime::Session session(notifier, dir);
    EXPECT_EQ(shell::restoreConfiguration(session), std::nullopt) << args;
    EXPECT_EQ(fs::canonical(session.dataFolder()), fs::canonical(dir + "/data")) << args;
    EXPECT_EQ(fs::canonical(session.programFolder()), fs::canonical(dir)) << args;
    EXPECT_FALSE(runtime::Session::findFile(session.dataFolder(), "rdmast.dbf").empty());
  }
}

// run.sh without a display says so at once, before it installs or builds anything; so does a
// site folder that does not exist.
TEST(RunScript, TellsWhatStopsTheStartBeforeBuilding) {
  TempDir d;
  fs::create_directories(d / "copy/scripts");
  fs::copy_file(std::string(ROADWORK_SOURCE_DIR) + "/run.sh", d / "copy/run.sh");
  fs::copy_file(std::string(ROADWORK_SOURCE_DIR) + "/scripts/deps.sh", d / "copy/scripts/deps.sh");
  // A cmake and a dpkg that only note that they were run.
  fs::create_directories(d / "bin");
  for (const char* stub : {"cmake", "dpkg"}) {
    const std::string path = d / (std::string("bin/") + stub);
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "#!/bin/sh\necho %s >> %s\nexit 0\n", stub, quoted(d / "ran").c_str());
    std::fclose(f);
    fs::permissions(path, fs::perms::owner_all);
  }
  const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH=" + quoted(d / "bin") + ":/usr/bin:/bin ";
  Ran noDisplay = run(env + "bash " + quoted(d / "copy/run.sh"));
  EXPECT_EQ(noDisplay.status, 1);
  EXPECT_NE(noDisplay.out.find("run.sh: no display to show the program on"), std::string::npos) << noDisplay.out;
  EXPECT_FALSE(fs::exists(d / "ran"));

  Ran noFolder = run("env QT_QPA_PLATFORM=offscreen PATH=" + quoted(d / "bin") + ":/usr/bin:/bin bash " +
                     quoted(d / "copy/run.sh") + " " + quoted(d / "nowhere"));
  EXPECT_EQ(noFolder.status, 1);
  EXPECT_NE(noFolder.out.find("is not a folder"), std::string::npos) << noFolder.out;
  EXPECT_FALSE(fs::exists(d / "ran"));
}

}  // namespace
