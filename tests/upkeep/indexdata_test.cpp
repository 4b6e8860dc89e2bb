// Index Data Files: the run on a demo site, each repair on a small table, the road record
// renumbering, tables held open by another process, and the work-file sweep.
#include "common/peer.h"
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "data/catalog.h"
#include "shell/configuration.h"
#include "site.h"
#include "upkeep/indexdata.h"
#include "xbase/cdx_index.h"
#include "xbase/convert.h"
#include "xbase/table.h"
#include "xbase/test_util.h"

namespace fs = std::filesystem;
using runtime::RecordingNotifier;
using runtime::WaitKind;
using xbase::Table;
using xbase::Value;

namespace {

using Fields = std::map<std::string, std::string>;
struct Row {
  // Text for every field type; makeTable converts it. Fields left out keep their blank value,
  // which is what the repairs look for.
  Fields values;
  bool deleted = false;
};

// A folder whose data location data/ every folder variable names.
struct Folders {
  testutil::TempDir dir;
  RecordingNotifier n;
  runtime::Session s;
  Folders() : s(n, dir.path()) {
    fs::create_directories(dir / "data");
    s.setText("cfsysdrv", "");
    for (const char* v : {"cfi", "cfv", "cfz", "cfm", "cft"}) s.setText(v, "data\\");
  }
  std::string data(const std::string& file) const { return dir / ("data/" + file); }
};

// A catalogue table with the given rows, and its tags when `indexed`.
void makeTable(const std::string& path, const std::string& name, const std::vector<Row>& rows, bool indexed = false) {
  // A failed ASSERT leaves only this helper, not the test that called it. An unknown table or
  // field name therefore shows up first here and then again as missing rows or files in the
  // caller.
  const data::TableDef* def = data::findTable(name);
  ASSERT_NE(def, nullptr) << name;
  auto t = Table::create(path, def->fields);
  for (const Row& row : rows) {
    Table::Record r = t->blankRecord();
    for (const auto& [f, v] : row.values) {
      int i = t->fieldIndex(f);
      ASSERT_GE(i, 0) << name << "." << f;
      t->set(r, i, xbase::convertForField(Value::character(v), t->field(i)));
    }
    t->setDeleted(r, row.deleted);
    t->append(r);
  }
  if (indexed)
    for (const data::TagDef& g : def->tags) t->index().createTag({g.name, g.key, g.forExpr, g.descending});
  // Closed here because a table still open counts as in use for the run and would be skipped.
  t->close();
}

// A field's values, trailing blanks cut, of the rows not marked deleted (all rows with `all`).
std::vector<std::string> column(const std::string& path, const std::string& field, bool all = false) {
  auto t = Table::open(path, Table::Options{.readOnly = true});
  std::vector<std::string> out;
  int f = t->fieldIndex(field);
  for (uint32_t r = 1; r <= t->recordCount(); ++r) {
    Table::Record rec = t->read(r);
    if (!all && rec.deleted()) continue;
    std::string s = t->get(rec, f).toText();
    // An all-blank value gives npos, and npos + 1 wraps to 0, so the result is an empty string. A
    // value of A followed by blanks finds index 0 and keeps one character.
    out.push_back(s.substr(0, s.find_last_not_of(' ') + 1));
  }
  return out;
}

std::vector<std::string> waits(const RecordingNotifier& n) {
  std::vector<std::string> out;
  for (const auto& s : n.shown)
    if (s.kind == RecordingNotifier::Shown::Kind::Wait) out.push_back(s.text);
  return out;
}

using testpeer::Peer;

// Asks for the tags in catalogue order, the structural index flag (bit 0 of the table flags), an
// index that agrees with its rows, and no row still marked deleted. The table is opened afresh, so
// what is checked is what was written to disk.
void expectCatalogTags(const std::string& path, const data::TableDef& def) {
  auto t = Table::open(path);
  ASSERT_TRUE(t->tableFlags() & 0x01) << def.name;
  std::vector<xbase::TagInfo> tags = t->index().tags();
  ASSERT_EQ(tags.size(), def.tags.size()) << def.name;
  for (size_t i = 0; i < tags.size(); ++i) {
    // The index gives tag names in upper case, so the catalogue's spelling is raised before
    // comparing.
    EXPECT_EQ(tags[i].name, xbase::upperAscii(def.tags[i].name)) << def.name;
    EXPECT_EQ(tags[i].descending, def.tags[i].descending) << def.name << " " << tags[i].name;
  }
  EXPECT_EQ(t->index().verify(), std::vector<std::string>{}) << def.name;
  EXPECT_EQ(t->deletedCount(), 0u) << def.name;
}

TEST(IndexDataFiles, DemoSiteGetsEveryTagBackWithDeletedRowsPackedAway) {
  testutil::TempDir dir;
  const std::string root = dir / "site";
  site::make(root, site::Options{.demo = true});
  RecordingNotifier n;
  runtime::Session s(n, root);
  ASSERT_EQ(shell::restoreConfiguration(s), std::nullopt);
  const std::string data = s.dataFolder();

  uint32_t roads = 0;
  {
    auto t = Table::open(data + "rdmast.dbf");
    roads = t->recordCount();
    // With more than three rows, at least two remain after records 2 and 3 are packed away.
    ASSERT_GT(roads, 3u);
    t->markDeleted(2, true);
    t->markDeleted(3, true);
  }
  // An index deleted by hand with the table's flag still set, and one that is damaged.
  fs::remove(data + "town.cdx");
  // A kilobyte of one repeated character takes the place of the index, so the run cannot read tags
  // from it and has to take them from the catalogue.
  testutil::writeFile(data + "moptab.cdx", std::string(1024, '\x55'));

  upkeep::indexDataFiles(s);

  for (const data::TableDef* def : data::indexedTables()) {
    std::string path = runtime::Session::findFile(upkeep::catalogFolder(s, def->folderVar), def->name + ".dbf");
    ASSERT_FALSE(path.empty()) << def->name;
    expectCatalogTags(path, *def);
  }
  EXPECT_EQ(Table::open(data + "rdmast.dbf")->recordCount(), roads - 2);
  // The streamed front() is evaluated only when the check fails, so it is never called on an empty
  // list.
  EXPECT_TRUE(n.messages().empty()) << n.messages().front().text;

  // Progress: the title follows its "Indexing" text; the maintenance text only where rows
  // were packed.
  const std::vector<std::string> w = waits(n);
  // Gives the text shown right after the first match, or (none) when the text is absent or the
  // last one, so a missing text fails the comparison instead of reading past the end.
  auto after = [&](const std::string& text) {
    auto it = std::find(w.begin(), w.end(), text);
    return it == w.end() || it + 1 == w.end() ? std::string("(none)") : *(it + 1);
  };
  EXPECT_EQ(after("Indexing Road Master List -- Please Wait"), "Road Master List");
  EXPECT_EQ(after("Road Master List"), upkeep::kFileMaintenance);
  // Township had no deleted rows, so its title is followed directly by the next table's text with
  // no maintenance text between.
  EXPECT_EQ(after("Township List"), "Indexing Expenditure Account Master File -- Please Wait");
  EXPECT_EQ(after("Indexing Work Order Detail File  -- Please Wait"), "Work Order Detail File");
  EXPECT_EQ(w.front(), "Indexing Filter Definition File -- Please Wait");
  EXPECT_EQ(w.back(), upkeep::kIndexingCompleted);
  ASSERT_GE(n.shown.size(), 2u);
  EXPECT_EQ(n.shown[n.shown.size() - 2].kind, RecordingNotifier::Shown::Kind::ClearWait);
  for (const auto& sh : n.shown)
    if (sh.kind == RecordingNotifier::Shown::Kind::Wait) {
      // A run without trouble stops for no key, the closing text included.
      EXPECT_EQ(sh.waitKind, WaitKind::NoWait) << sh.text;
    }
}

TEST(IndexDataFiles, AnEmptyDataLocationShowsEveryProgressTextAndEnds) {
  Folders f;
  upkeep::indexDataFiles(f.s);
  std::vector<std::string> expected;
  // With no tables to open, titles and maintenance texts drop out and only the Indexing texts
  // remain. Tables with a short template show nothing at all when they are missing.
  for (const data::TableDef* def : data::indexedTables())
    if (!def->shortTemplate) expected.push_back(data::indexingText(*def));
  expected.push_back(upkeep::kIndexingCompleted);
  EXPECT_EQ(f.n.texts(), expected);
  EXPECT_NE(std::find(expected.begin(), expected.end(), "Indexing Voucher Custom Code Table File -- Please Wait"),
            expected.end());
}

TEST(IndexRepairs, BlankFieldsGetTheirDefaultsAndOthersStay) {
  struct Case {
    const char* table;
    // Where there are two rows, the first leaves the field blank and the second holds another
    // value, so a repair that overwrote everything would fail on the second.
    std::vector<Row> rows;
    const char* field;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"paytab", {{{{"code", "A"}}}, {{{"code", "B"}, {"regvac", "N"}}}}, "regvac", {"Y", "N"}},
      {"paytab", {{{{"code", "A"}}}, {{{"code", "B"}, {"otsic", "N"}}}}, "otsic", {"Y", "N"}},
      {"vehicle", {{{{"inv_no", "V1"}}}, {{{"inv_no", "V2"}, {"mc4tires", "SNOW"}}}}, "mc4tires", {"TIRES", "SNOW"}},
      {"vehicle", {{{{"inv_no", "V1"}}}}, "mc4cl", {"CLUTCH"}},
      {"vehicle", {{{{"inv_no", "V1"}}}}, "mc4oc", {"OILCHG"}},
      {"moptab", {{{{"opno", "1"}}}, {{{"opno", "2"}, {"roadcalc", "AREA"}}}}, "roadcalc", {"LENGTH", "AREA"}},
      {"raw", {{{{"tagnum", "T1"}}}, {{{"tagnum", "T2"}, {"acode", "N"}}}}, "acode", {"Y", "N"}},
      {"buexp", {{{{"code", "A1"}}}, {{{"code", "B2"}, {"acode", "N"}}}}, "acode", {"Y", "N"}},
  };
  for (const Case& c : cases) {
    Folders f;
    makeTable(f.data(std::string(c.table) + ".dbf"), c.table, c.rows, true);
    upkeep::indexTable(f.s, *data::findTable(c.table));
    EXPECT_EQ(column(f.data(std::string(c.table) + ".dbf"), c.field), c.after) << c.table << "." << c.field;
    EXPECT_TRUE(f.n.messages().empty()) << c.table;
  }
}

TEST(IndexRepairs, BlankRowsAreRemoved) {
  Folders f;
  // Vehicles without a number are deleted and packed away in the same run.
  makeTable(f.data("vehicle.dbf"), "vehicle", {{{{"inv_no", "V1"}}}, {{{"dept", "X"}}}, {{{"inv_no", "V3"}}}});
  upkeep::indexTable(f.s, *data::findTable("vehicle"));
  // Asking for all rows shows that the blank one is physically gone, not merely marked.
  EXPECT_EQ(column(f.data("vehicle.dbf"), "inv_no", true), (std::vector<std::string>{"V1", "V3"}));

  // Inventory rows without item and location are hidden by one run and gone after the next.
  makeTable(f.data("raw.dbf"), "raw", {{{{"tagnum", "T1"}}}, {{{"desc", "LOOSE"}}}});
  upkeep::indexTable(f.s, *data::findTable("raw"));
  // Both rows are still in the file after the first run; the next check, which skips deleted rows,
  // shows that the second is marked.
  EXPECT_EQ(column(f.data("raw.dbf"), "desc", true).size(), 2u);
  EXPECT_EQ(column(f.data("raw.dbf"), "tagnum"), (std::vector<std::string>{"T1"}));
  // The mark comes too late for the packing of its own run, so it takes another run to remove the
  // row.
  upkeep::indexTable(f.s, *data::findTable("raw"));
  EXPECT_EQ(column(f.data("raw.dbf"), "tagnum", true), (std::vector<std::string>{"T1"}));
}

TEST(IndexRepairs, ExpenditureAccountPurgeKeepsTheFirstOfEachCodeAndNamesTheRepeats) {
  Folders f;
  makeTable(f.data("buexp.dbf"), "buexp",
            {{{{"code", "A1"}, {"desc", "first"}}}, {{{"code", "B2"}}}, {{{"code", "A1"}, {"desc", "later"}}},
             {{{"desc", "blank"}}}, {{{"code", "B2"}}}, {{{"code", "C3"}}}});
  upkeep::indexTable(f.s, *data::findTable("buexp"));
  // Rows 3 and 5 repeat A1 and B2, and row 4 has no code, which leaves rows 1, 2 and 6.
  EXPECT_EQ(column(f.data("buexp.dbf"), "code", true), (std::vector<std::string>{"A1", "B2", "C3"}));
  EXPECT_EQ(column(f.data("buexp.dbf"), "desc", true), (std::vector<std::string>{"first", "", ""}));
  std::vector<RecordingNotifier::Shown> untilKey;
  for (const auto& s : f.n.shown)
    if (s.kind == RecordingNotifier::Shown::Kind::Wait && s.waitKind == WaitKind::UntilKey) untilKey.push_back(s);
  ASSERT_EQ(untilKey.size(), 1u);
  EXPECT_EQ(untilKey[0].text, "Please run Recalculate procedure - Duplicate record found");

  // A blank code alone goes without a word.
  Folders g;
  makeTable(g.data("buexp.dbf"), "buexp", {{{{"code", "A1"}}}, {{{"desc", "blank"}}}});
  upkeep::indexTable(g.s, *data::findTable("buexp"));
  EXPECT_EQ(column(g.data("buexp.dbf"), "code", true), (std::vector<std::string>{"A1"}));
  for (const auto& s : g.n.shown) EXPECT_NE(s.waitKind, WaitKind::UntilKey) << s.text;
}

TEST(IndexRepairs, ContractorRowIsAddedOnce) {
  Folders f;
  makeTable(f.data("rm3det.dbf"), "rm3det", {{{{"recnum", "12"}, {"vendnam", "ACME"}}}});
  // The second pass has to find the row added by the first and leave it; otherwise 9999999999
  // would appear twice.
  for (int run = 0; run < 2; ++run) {
    upkeep::indexTable(f.s, *data::findTable("rm3det"));
    EXPECT_EQ(column(f.data("rm3det.dbf"), "recnum", true), (std::vector<std::string>{"12", "9999999999"})) << run;
    EXPECT_EQ(column(f.data("rm3det.dbf"), "vendnam", true), (std::vector<std::string>{"ACME", "CONTRACTOR COSTS"}));
  }
}

TEST(IndexRepairs, EstimateNumberTagOrdersLikeTheNumber) {
  Folders f;
  makeTable(f.data("project.dbf"), "project", {{{{"recnum", "100"}}}, {{{"recnum", "9"}}}, {{{"recnum", "10"}}}});
  upkeep::indexTable(f.s, *data::findTable("project"));
  auto t = Table::open(f.data("project.dbf"));
  // As numbers, 9, 10, 100 are records 2, 3, 1. Compared as plain text they would come as 10, 100,
  // 9, which is records 3, 1, 2.
  EXPECT_EQ(t->index().recordsInOrder("recnum"), (std::vector<uint32_t>{2, 3, 1}));
}

TEST(RoadRenumbering, OnlyZeroAndRepeatedNumbersGetNewOnesAboveEveryNumberInUse) {
  struct Case {
    std::vector<std::string> numbers;
    // The number the counter hands out next. It is first raised past the highest number in the
    // road table and its history: with 3 in the counter and 7 the highest, numbering starts at 8,
    // gives 8 and 9, and leaves 10. A counter already ahead, such as 100, is used as it is.
    std::string counter;
    // Numbers in use by history rows count too: 50 there moves the start to 51 although the road
    // numbers end at 3.
    std::vector<std::string> history;
    // The first row with a number keeps it. In 0, 4, 4 with the counter at 10, row 1 gets 10, row
    // 2 keeps 4 and row 3 gets 11.
    std::vector<std::string> after;
    std::string counterAfter;
  };
  const Case cases[] = {
      {{"0", "0", "5", "5", "7"}, "100", {}, {"100", "101", "5", "102", "7"}, "103"},
      {{"0", "4", "4"}, "10", {}, {"10", "4", "11"}, "12"},
      {{"0", "5", "5", "7"}, "3", {}, {"8", "5", "9", "7"}, "10"},   // the counter behind the numbers
      {{"0", "3", "3"}, "1", {"50"}, {"51", "3", "52"}, "53"},         // a history row's number
      {{"7", "5", "3"}, "1", {}, {"7", "5", "3"}, "1"},                // nothing to mend
  };
  for (const Case& c : cases) {
    Folders f;
    std::vector<Row> rows;
    for (const std::string& num : c.numbers) rows.push_back({{{"recnum", num}}});
    makeTable(f.data("rdmast.dbf"), "rdmast", rows, true);
    makeTable(f.data("rdrec.dbf"), "rdrec", {{{{"recnum", c.counter}}}});
    std::vector<Row> hist;
    for (const std::string& num : c.history) hist.push_back({{{"recnum", num}}});
    makeTable(f.data("rdhist.dbf"), "rdhist", hist);
    // Kept for the case with nothing to mend, where the counter's file has to come out byte for
    // byte as it was.
    const std::string counterBytes = testutil::readFile(f.data("rdrec.dbf"));

    upkeep::indexTable(f.s, *data::findTable("rdmast"));
    EXPECT_EQ(column(f.data("rdmast.dbf"), "recnum"), c.after) << c.numbers.size() << " " << c.counter;
    EXPECT_EQ(column(f.data("rdrec.dbf"), "recnum"), std::vector<std::string>{c.counterAfter});
    if (c.after == c.numbers) {
      EXPECT_EQ(testutil::readFile(f.data("rdrec.dbf")), counterBytes);
    }
    // The table had its tags before the run, so changed numbers must also have reached the index.
    EXPECT_EQ(Table::open(f.data("rdmast.dbf"))->index().verify(), std::vector<std::string>{});
    EXPECT_TRUE(f.n.messages().empty());
  }
}

TEST(RoadRenumbering, NoNumberIsHandedOutWithoutAdvancingTheCounter) {
  // The counter's row held by another user: after two seconds the user is told.
  {
    Folders f;
    makeTable(f.data("rdmast.dbf"), "rdmast", {{{{"recnum", "0"}}}, {{{"recnum", "4"}}}}, true);
    makeTable(f.data("rdrec.dbf"), "rdrec", {{{{"recnum", "20"}}}});
    auto other = Table::open(f.data("rdrec.dbf"));
    // The lock is held through a second opening of the table and lasts until the block ends, so
    // the counter cannot be advanced during the run.
    ASSERT_TRUE(other->lockRecord(1));
    upkeep::indexTable(f.s, *data::findTable("rdmast"));
    // The zero stays: taking 20 without moving the counter on would let the same number be handed
    // out again.
    EXPECT_EQ(column(f.data("rdmast.dbf"), "recnum"), (std::vector<std::string>{"0", "4"}));
    EXPECT_EQ(column(f.data("rdrec.dbf"), "recnum"), std::vector<std::string>{"20"});
    ASSERT_EQ(f.n.messages().size(), 1u);
  }
  // A counter that could not advance past the next number, and no counter at all.
  for (bool withCounter : {true, false}) {
    Folders f;
    makeTable(f.data("rdmast.dbf"), "rdmast", {{{{"recnum", "0"}}}}, true);
    // One more than 9999999 needs an eighth digit. The second pass makes no counter table at all;
    // both end with the zero in place and one message.
    if (withCounter) makeTable(f.data("rdrec.dbf"), "rdrec", {{{{"recnum", "9999999"}}}});
    upkeep::indexTable(f.s, *data::findTable("rdmast"));
    EXPECT_EQ(column(f.data("rdmast.dbf"), "recnum"), std::vector<std::string>{"0"});
    EXPECT_EQ(f.n.messages().size(), 1u);
  }
}

TEST(IndexDataFiles, ATableOpenInAnotherProcessIsLeftAsItWas) {
  struct Case {
    const char* table;
    std::string inUse;
    WaitKind kind;
    std::string title;
  };
  const Case cases[] = {
      {"town", "Township List in Use-Can Not Index", WaitKind::NoWait, "Township List"},
      {"vehicle", "Vehicle Master File in Use-Can Not Index ", WaitKind::UntilKey, "Vehicle Master File"},
      {"dfilter", "Filter Definition File in Use-Can Not Index", WaitKind::NoWait, "Filter Definition File"},
  };
  for (const Case& c : cases) {
    Folders f;
    const data::TableDef& def = *data::findTable(c.table);
    // A table with no folder variable lives in the program folder itself, and its name there
    // starts with a capital.
    const std::string path = def.folderVar.empty() ? f.dir / "Dfilter.dbf" : f.data(std::string(c.table) + ".dbf");
    // One row marked deleted and one live: a run that got at the table would pack the first away
    // and change the bytes compared below.
    makeTable(path, c.table, {{{}, true}, {{}}}, true);
    // The table after it in the run is indexed all the same.
    makeTable(f.data("rdclass.dbf"), "rdclass", {{{}, true}, {{}}});
    const std::string dbf = testutil::readFile(path), cdx = testutil::readFile(xbase::findCompanion(path, ".cdx"));

    Peer peer([&] { return Table::open(path); });
    ASSERT_TRUE(peer.ok());
    upkeep::indexDataFiles(f.s);
    EXPECT_EQ(testutil::readFile(path), dbf) << c.table;
    EXPECT_EQ(testutil::readFile(xbase::findCompanion(path, ".cdx")), cdx) << c.table;
    bool shown = false;
    for (const auto& s : f.n.shown)
      if (s.text == c.inUse) shown = s.waitKind == c.kind;
    EXPECT_TRUE(shown) << c.table;
    // Which text gives away that indexing went ahead depends on the table: for one with a short
    // template it is the Indexing text, for the others the title that follows it.
    EXPECT_FALSE(f.n.sawText(def.shortTemplate ? data::indexingText(def) : def.title)) << c.table;
    expectCatalogTags(f.data("rdclass.dbf"), *data::findTable("rdclass"));
    // The run does not end on success: a notice that waits names the table left as it was.
    EXPECT_FALSE(f.n.sawText(upkeep::kIndexingCompleted)) << c.table;
    ASSERT_FALSE(f.n.shown.empty());
    EXPECT_EQ(f.n.shown.back().waitKind, WaitKind::UntilKey) << c.table;
    EXPECT_EQ(f.n.shown.back().text, "Indexing not completed.\nIn use, left as they were: " + c.title +
                                         ".\nClose them and run Index Data Files again.");
  }

  // Three tables held by the user's own forms: each is named once, in the run's order.
  Folders f;
  std::vector<std::unique_ptr<Table>> held;
  for (const char* name : {"town", "rdclass", "projtype"}) {
    makeTable(f.data(std::string(name) + ".dbf"), name, {{{}}});
    held.push_back(Table::open(f.data(std::string(name) + ".dbf")));
  }
  upkeep::indexDataFiles(f.s);
  EXPECT_EQ(f.n.shown.back().text,
            "Indexing not completed.\nIn use, left as they were: Township List, Work Order Type List, "
            "Road Class Table File.\nClose them and run Index Data Files again.");
}

TEST(IndexDataFiles, WorkFileSweepRemovesOnlyFreeWorkTables) {
  Folders f;
  auto make = [&](const std::string& name, std::vector<xbase::FieldDef> fields) {
    Table::create(f.data(name), fields)->close();
  };
  {
    // A work table with memo and index, to see that its companions go with it.
    auto t = Table::create(f.data("_A1B2C3.DBF"), {xbase::FieldDef::C("a", 4), xbase::FieldDef::M("m")});
    t->index().createTag({"a", "a"});
  }
  make("1234.DBF", {xbase::FieldDef::C("a", 4)});
  // Names that start with a letter stay, even with an underscore or digit further on; a leading
  // underscore or digit marks a work table.
  make("SIGN.DBF", {xbase::FieldDef::C("a", 4)});
  make("A_1.DBF", {xbase::FieldDef::C("a", 4)});
  make("_busy.dbf", {xbase::FieldDef::C("a", 4)});
  testutil::writeFile(f.data("9lost.idx"), "x");
  testutil::writeFile(f.dir / "KEYS.FKY", "x");
  testutil::writeFile(f.dir / "other.fky", "x");
  testutil::writeFile(f.dir / "keep.txt", "x");

  Peer report([&] { return Table::open(f.data("_busy.dbf")); });
  ASSERT_TRUE(report.ok());
  upkeep::deleteWorkTables(f.s);

  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(f.dir / "data")) left.insert(e.path().filename().string());
  // _busy.dbf has a work table's name and stays only because it is open elsewhere.
  EXPECT_EQ(left, (std::set<std::string>{"SIGN.DBF", "A_1.DBF", "_busy.dbf", "9lost.idx"}));
  std::set<std::string> program;
  // Looks at files only, since data is a folder here. Both .fky files are gone whatever the case
  // of their names.
  for (const auto& e : fs::directory_iterator(f.dir.path()))
    if (e.is_regular_file()) program.insert(e.path().filename().string());
  EXPECT_EQ(program, std::set<std::string>{"keep.txt"});
}

TEST(IndexDataFiles, RemCdxClearsOnlyTheIndexFlag) {
  Folders f;
  testutil::writeFile(f.data("gone.cdx"), "x");
  EXPECT_EQ(upkeep::dropStructuralIndex(f.data("gone.dbf"), f.data("")), -1);
  EXPECT_TRUE(fs::exists(f.data("gone.cdx")));

  makeTable(f.data("town.dbf"), "town", {{{{"unit", "1"}}}}, true);
  {
    xbase::File file(f.data("town.dbf"), xbase::File::Mode::ReadWrite);
    // Byte 28 of the header holds the table flags. Starting from 0x07, clearing bit 0 alone gives
    // 0x06, so a call that zeroed the whole byte would be caught.
    uint8_t flags = 0x07;
    file.writeAt(28, &flags, 1);
  }
  EXPECT_EQ(upkeep::dropStructuralIndex(f.data("TOWN.DBF"), f.data("")), 0);
  EXPECT_FALSE(fs::exists(f.data("town.cdx")));
  EXPECT_EQ(uint8_t(testutil::readFile(f.data("town.dbf"))[28]), 0x06);
}

}  // namespace
