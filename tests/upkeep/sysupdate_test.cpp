// System Update: migration of a table whose shipped layout differs, what is left alone, the
// counters it creates, and the confirmation key.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "data/catalog.h"
#include "shell/configuration.h"
#include "site.h"
#include "upkeep/indexdata.h"
#include "upkeep/sysupdate.h"
#include "xbase/cdx_index.h"
#include "xbase/convert.h"
#include "xbase/table.h"
#include "xbase/test_util.h"

namespace fs = std::filesystem;
using runtime::RecordingNotifier;
using runtime::WaitKind;
using xbase::FieldDef;
using xbase::Table;
using xbase::Value;

namespace {

using Fields = std::map<std::string, std::string>;

// Answers the confirmation in place of the keyboard; updateSystem takes the key as a function
// returning its code.
int yes() { return 'Y'; }

// The current folder with the data location data/, the update folder with its marker and the
// save folder.
struct Folders {
  testutil::TempDir dir;
  RecordingNotifier n;
  runtime::Session s;
  explicit Folders(bool saveFolder = true) : s(n, dir.path()) {
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "NEWTAVRI");
    if (saveFolder) fs::create_directories(dir / "OLDTAVRI");
    // Empty, since its presence is what counts: without it the update is reported as not present.
    testutil::writeFile(dir / "NEWTAVRI/RUNUPD.FXP", "");
    s.setText("cfsysdrv", "");
    for (const char* v : {"cfi", "cfv", "cfz", "cfm", "cft"}) s.setText(v, "data\\");
  }
  // live, shipped and saved give the same table's path in the three folders: in use, to be
  // installed, and set aside when it was replaced.
  std::string live(const std::string& t) const { return dir / ("data/" + t + ".dbf"); }
  std::string shipped(const std::string& t) const { return dir / ("NEWTAVRI/" + t + ".dbf"); }
  std::string saved(const std::string& t) const { return dir / ("OLDTAVRI/" + t + ".dbf"); }
};

// A copy, so a test can alter the layout. The table name must be in the catalogue, as the lookup
// is not checked.
std::vector<FieldDef> catalogFields(const std::string& table) { return data::findTable(table)->fields; }

void makeTable(const std::string& path, const std::vector<FieldDef>& fields, const std::vector<Fields>& rows,
               const std::vector<bool>& deleted = {}) {
  bool memo = std::any_of(fields.begin(), fields.end(), [](const FieldDef& f) { return f.isMemo(); });
  // The version byte follows the fields: 0xF5 is the FoxPro type with a memo file, 0x03 the plain
  // one.
  auto t = Table::create(path, fields, xbase::CreateOptions{.version = uint8_t(memo ? 0xF5 : 0x03)});
  for (size_t i = 0; i < rows.size(); ++i) {
    Table::Record r = t->blankRecord();
    for (const auto& [f, v] : rows[i]) t->set(r, t->fieldIndex(f), xbase::convertForField(Value::character(v), t->field(t->fieldIndex(f))));
    t->setDeleted(r, i < deleted.size() && deleted[i]);
    t->append(r);
  }
  t->close();
}

// Includes rows marked deleted. A field the table lacks gives (no field) for each row, which keeps
// it apart from a blank value.
std::vector<std::string> column(const std::string& path, const std::string& field) {
  auto t = Table::open(path, Table::Options{.readOnly = true});
  std::vector<std::string> out;
  int f = t->fieldIndex(field);
  for (uint32_t r = 1; r <= t->recordCount(); ++r) {
    std::string s = f < 0 ? "(no field)" : t->get(r, f).toText();
    out.push_back(s.substr(0, s.find_last_not_of(' ') + 1));
  }
  return out;
}

// Every file under `dir` with its bytes.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[e.path().string()] = testutil::readFile(e.path().string());
  return out;
}

// Swaps the definition in place, so the field order stays. The name has to be in lower case; if no
// field matches, the layout comes back unchanged and counts as the same.
std::vector<FieldDef> with(std::vector<FieldDef> fields, const std::string& name, const FieldDef& replacement) {
  for (FieldDef& f : fields)
    if (xbase::lowerAscii(f.name) == name) f = replacement;
  return fields;
}

TEST(SystemUpdate, AShippedTableWithOneFieldMoreMigratesWithItsRowsKept) {
  testutil::TempDir dir;
  const std::string root = dir / "site";
  site::make(root, site::Options{.demo = true});
  RecordingNotifier n;
  runtime::Session s(n, root);
  ASSERT_EQ(shell::restoreConfiguration(s), std::nullopt);
  const std::string live = s.dataFolder() + "rdmast.dbf";

  std::vector<FieldDef> fields = catalogFields("rdmast");
  fields.push_back(FieldDef::C("surveyed", 8));
  // Shipped with no rows: what the migrated table holds can only have come from the live one.
  makeTable(root + "/NEWTAVRI/rdmast.dbf", fields, {});
  std::vector<std::string> names, notes;
  {
    auto t = Table::open(live);
    t->replace(2, t->fieldIndex("notes"), Value::character("memo text kept"));
    t->markDeleted(1, true);
    // Starts at 2 because record 1 is marked deleted and does not come across. Old record 2 thus
    // becomes new record 1 and is compared with names[0].
    for (uint32_t r = 2; r <= t->recordCount(); ++r) {
      names.push_back(t->get(r, t->fieldIndex("roadname")).str());
      notes.push_back(t->get(r, t->fieldIndex("notes")).str());
    }
  }
  const std::string town = testutil::readFile(s.dataFolder() + "town.dbf");
  const std::string oldIndex = testutil::readFile(xbase::findCompanion(live, ".cdx"));
  ASSERT_FALSE(oldIndex.empty());

  upkeep::updateSystem(s, yes);

  auto t = Table::open(live);
  ASSERT_EQ(t->fieldCount(), int(fields.size()));
  EXPECT_EQ(t->version(), 0xF5);
  // The old index file stays, detached: the flag is clear and the table does not open it.
  EXPECT_EQ(t->tableFlags() & 0x01, 0);
  EXPECT_EQ(testutil::readFile(xbase::findCompanion(live, ".cdx")), oldIndex);
  EXPECT_TRUE(t->index().tags().empty());
  EXPECT_TRUE(t->warnings().empty());
  ASSERT_EQ(t->recordCount(), names.size());
  for (uint32_t r = 1; r <= t->recordCount(); ++r) {
    EXPECT_EQ(t->get(r, t->fieldIndex("roadname")).str(), names[r - 1]);
    EXPECT_EQ(t->get(r, t->fieldIndex("notes")).str(), notes[r - 1]);
    // The added field is blank in the rows carried over, eight blanks for its width of 8.
    EXPECT_EQ(t->get(r, t->fieldIndex("surveyed")).str(), std::string(8, ' '));
  }
  // column counts deleted rows too, so equal sizes mean the copy in the save folder is without the
  // deleted row as well.
  EXPECT_EQ(column(root + "/OLDTAVRI/rdmast.dbf", "roadname").size(), names.size());
  EXPECT_EQ(testutil::readFile(s.dataFolder() + "town.dbf"), town);  // same layout: untouched

  // The progress titles in their order, then the closing text.
  std::vector<std::string> texts = n.texts();
  // Takes every text containing File with a blank before it, which picks out the titles and also
  // the closing text, hence the last expected item.
  std::vector<std::string> titles;
  for (const std::string& x : texts)
    if (x.find(" File") != std::string::npos) titles.push_back(x);
  EXPECT_EQ(titles, (std::vector<std::string>{"Road Master File", "Employee File", "Work Code File", "Township File",
                                              "Pay Types File", "Inventory Locations Table File",
                                              "Road Class Table File", "Road Type Table File",
                                              upkeep::kUpdateCompleted}));
  EXPECT_EQ(n.shown.back().waitKind, WaitKind::UntilKey);
  EXPECT_TRUE(n.messages().empty());

  // Index Data Files then builds the new table's tags.
  t.reset();
  // The table was let go just before, as a table still open would be skipped as in use. The tags
  // missing after the migration then come from the catalogue.
  upkeep::indexDataFiles(s);
  auto again = Table::open(live);
  EXPECT_EQ(again->index().tags().size(), data::findTable("rdmast")->tags.size());
  EXPECT_EQ(again->index().verify(), std::vector<std::string>{});
}

TEST(SystemUpdate, ATableIsMigratedWhenAnyFieldDiffers) {
  const std::vector<FieldDef> town = catalogFields("town");
  struct Case {
    const char* what;
    std::vector<FieldDef> shipped;
    bool migrated;
  };
  // The renamed field keeps its width, so the record length is unchanged and only a comparison
  // field by field finds it. Name, width, decimals and type each count.
  const Case cases[] = {
      {"same fields", town, false},
      {"a field renamed, same width", with(town, "fax", FieldDef::C("email", 12)), true},
      {"a field wider", with(town, "fax", FieldDef::C("fax", 20)), true},
      {"other decimals", with(town, "balance", FieldDef::N("balance", 12, 3)), true},
      {"another type", with(town, "mcode", FieldDef::L("mcode")), true},
  };
  for (const Case& c : cases) {
    Folders f;
    makeTable(f.live("town"), town, {{{"unit", "001"}, {"fax", "555-1234"}, {"balance", "12.50"}}});
    makeTable(f.shipped("town"), c.shipped, {});
    const std::string before = testutil::readFile(f.live("town"));
    upkeep::updateSystem(f.s, yes);
    // The save folder gets a copy exactly when the table was replaced.
    EXPECT_EQ(fs::exists(f.saved("town")), c.migrated) << c.what;
    EXPECT_EQ(testutil::readFile(f.live("town")) != before, c.migrated) << c.what;
    EXPECT_EQ(column(f.live("town"), "unit"), std::vector<std::string>{"001"}) << c.what;
    EXPECT_TRUE(f.n.sawText(upkeep::kUpdateCompleted)) << c.what;
  }
}

TEST(SystemUpdate, ValuesThatDoNotFitTheNewLayoutAreListed) {
  Folders f;
  const std::vector<FieldDef> town = catalogFields("town");
  makeTable(f.live("town"), town,
            {{{"unit", "001"}, {"tname", "NORTH FORK TOWNSHIP"}, {"balance", "1234567.89"}},
             {{"unit", "002"}, {"tname", "EAST"}, {"balance", "12.5"}}});
  // Ten characters cut NORTH FORK TOWNSHIP to NORTH FORK. Six places with two decimals cannot take
  // 1234567.89, which needs ten, while 12.5 fits as 12.50.
  makeTable(f.shipped("town"), with(with(town, "tname", FieldDef::C("tname", 10)), "balance", FieldDef::N("balance", 6, 2)), {});
  upkeep::updateSystem(f.s, yes);

  EXPECT_EQ(column(f.live("town"), "tname"), (std::vector<std::string>{"NORTH FORK", "EAST"}));
  // A number that does not fit is left blank rather than cut, as cut digits would read as a
  // different amount.
  EXPECT_EQ(column(f.live("town"), "balance"), (std::vector<std::string>{"", "12.5"}));
  EXPECT_EQ(column(f.saved("town"), "tname"), (std::vector<std::string>{"NORTH FORK TOWNSHIP", "EAST"}));
  ASSERT_EQ(f.n.messages().size(), 1u);
  const std::string text = f.n.messages()[0].text;
  EXPECT_NE(text.find("record 1, TNAME: \"NORTH FORK TOWNSHIP\""), std::string::npos) << text;
  EXPECT_NE(text.find("record 1, BALANCE: \"1234567.89\""), std::string::npos) << text;
  EXPECT_EQ(text.find("record 2"), std::string::npos) << text;
  // Lost values are reported but do not keep the update from completing.
  EXPECT_TRUE(f.n.sawText(upkeep::kUpdateCompleted));
}

TEST(SystemUpdate, ATableThatCannotBeReplacedSafelyIsNamedAndLeftAsItWas) {
  // First pass: the save folder exists and town is open. Second pass: nothing is open but there is
  // no save folder. One flag drives both, so each pass has a single cause.
  for (bool inUse : {true, false}) {
    Folders f(/*saveFolder=*/inUse);
    const std::vector<FieldDef> town = catalogFields("town"), rdclass = catalogFields("rdclass");
    makeTable(f.live("town"), town, {{{"unit", "001"}}});
    std::vector<FieldDef> more = town;
    more.push_back(FieldDef::C("email", 40));
    makeTable(f.shipped("town"), more, {});
    makeTable(f.live("rdclass"), rdclass, {{{"class", "A"}}});
    makeTable(f.shipped("rdclass"), with(rdclass, "desc", FieldDef::C("desc", 80)), {});
    const std::string before = testutil::readFile(f.live("town"));

    std::unique_ptr<Table> other;
    if (inUse) other = Table::open(f.live("town"));  // another window has it open
    upkeep::updateSystem(f.s, yes);
    other.reset();

    EXPECT_EQ(testutil::readFile(f.live("town")), before) << inUse;
    EXPECT_FALSE(fs::exists(f.saved("town")));
    ASSERT_EQ(f.n.messages().size(), 1u) << inUse;
    const std::string text = f.n.messages()[0].text;
    EXPECT_NE(text.find("town: "), std::string::npos) << text;
    EXPECT_NE(text.find(inUse ? "in use" : "OLDTAVRI"), std::string::npos) << text;
    EXPECT_FALSE(f.n.sawText(upkeep::kUpdateCompleted));
    // Without the save folder no table is migrated; a table in use stops only itself.
    EXPECT_EQ(Table::open(f.live("rdclass"))->field(1).length, inUse ? 80 : 60) << inUse;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(f.dir / "data")) left.push_back(e.path().filename().string());
    for (const std::string& name : left) EXPECT_NE(name[0], '_') << name;  // no work table stays behind
  }
}

TEST(SystemUpdate, MissingCountersAreCreatedAndOnlyZeroAndRepeatedSectionsRenumbered) {
  Folders f;
  // The highest number in use is 7 and the shipped counter says 1, so numbering starts at 8: the
  // zero in row 1 gets 8, the second 5 gets 9, and the counter is left at 10. The last row is a
  // zero too but is marked deleted and stays.
  makeTable(f.live("rdmast"), catalogFields("rdmast"),
            {{{"recnum", "0"}}, {{"recnum", "5"}}, {{"recnum", "5"}}, {{"recnum", "7"}}, {{"recnum", "0"}}},
            {false, false, false, false, true});
  makeTable(f.live("rdhist"), catalogFields("rdhist"), {{{"recnum", "5"}}});
  // Shipped only: there is no live counter yet, so the update has to bring it in with its row.
  for (const char* t : {"rdrec", "prrec"}) makeTable(f.shipped(t), catalogFields(t), {{{"recnum", "1"}}});
  // Has no rows, yet the live table ends with one blank row, which the update appends.
  makeTable(f.shipped("lnumber"), catalogFields("lnumber"), {});
  makeTable(f.shipped("rdmast"), catalogFields("rdmast"), {});
  makeTable(f.shipped("rdhist"), catalogFields("rdhist"), {});

  upkeep::updateSystem(f.s, yes);
  // Unique numbers stay, so history rows stay with their sections; the counter first passes
  // every number in use. The section marked deleted is left out.
  EXPECT_EQ(column(f.live("rdmast"), "recnum"), (std::vector<std::string>{"8", "5", "9", "7", "0"}));
  EXPECT_EQ(column(f.live("rdrec"), "recnum"), std::vector<std::string>{"10"});
  EXPECT_EQ(column(f.live("prrec"), "recnum"), std::vector<std::string>{"1"});
  EXPECT_EQ(column(f.live("lnumber"), "lstwonum"), std::vector<std::string>{""});
  EXPECT_TRUE(f.n.sawText(upkeep::kUpdateCompleted));

  // With the counters present, a second update numbers nothing and appends nothing.
  upkeep::updateSystem(f.s, yes);
  EXPECT_EQ(column(f.live("rdmast"), "recnum"), (std::vector<std::string>{"8", "5", "9", "7", "0"}));
  EXPECT_EQ(column(f.live("rdrec"), "recnum"), std::vector<std::string>{"10"});
  // Still one row, so the blank one is not appended again.
  EXPECT_EQ(column(f.live("lnumber"), "lstwonum").size(), 1u);
}

TEST(SystemUpdate, SiteSettingsSurviveAndTheListingIsReplaced) {
  Folders f;
  // Live settings meet a shipped table with one blank row; COM3 has to survive.
  makeTable(f.live("gpsdeflt"), catalogFields("gpsdeflt"), {{{"portno", "COM3"}, {"baudrate", "4800"}}});
  makeTable(f.shipped("gpsdeflt"), catalogFields("gpsdeflt"), std::vector<Fields>{Fields{}});
  makeTable(f.live("filestat"), catalogFields("filestat"), {{{"tablename", "local"}}});
  // Here the shipped rows win: local disappears and the two shipped names take its place.
  makeTable(f.shipped("filestat"), catalogFields("filestat"), {{{"tablename", "rdmast"}}, {{"tablename", "town"}}});
  makeTable(f.live("xlsfile"), catalogFields("xlsfile"), {{{"filename", "/home/x.dbf"}}});
  // The shipped blank row must not overwrite the stored file name, whatever layout comes with it.
  makeTable(f.shipped("xlsfile"), {FieldDef::C("filename", 100)}, std::vector<Fields>{Fields{}});
  testutil::writeFile(f.dir / "NEWTAVRI/fxpcopy.exe", "marker");

  upkeep::updateSystem(f.s, yes);
  EXPECT_EQ(column(f.live("gpsdeflt"), "portno"), std::vector<std::string>{"COM3"});
  EXPECT_EQ(column(f.live("filestat"), "tablename"), (std::vector<std::string>{"rdmast", "town"}));
  EXPECT_EQ(column(f.live("xlsfile"), "filename"), std::vector<std::string>{"/home/x.dbf"});
  EXPECT_EQ(testutil::readFile(f.dir / "data/fxpcopy.exe"), "marker");
}

TEST(SystemUpdate, AnythingButYChangesNothing) {
  // Only Y confirms, in either case; 0 and a blank count as no like any other key.
  for (int key : {int('n'), int('N'), 0, int(' '), int('x')}) {
    Folders f;
    makeTable(f.live("town"), catalogFields("town"), {{{"unit", "001"}}});
    // The extra field makes a migration due, so an update that ran in spite of the key would
    // change the snapshot.
    std::vector<FieldDef> more = catalogFields("town");
    more.push_back(FieldDef::C("email", 40));
    makeTable(f.shipped("town"), more, {});
    const auto before = snapshot(f.dir.path());
    upkeep::updateSystem(f.s, [key] { return key; });
    EXPECT_EQ(snapshot(f.dir.path()), before) << key;
    EXPECT_EQ(f.n.texts(), std::vector<std::string>{upkeep::kUpdateConfirm}) << key;
  }
  // Lower case y confirms as well.
  Folders f;
  // Nothing is shipped but the marker, so the update has no table to replace and still completes.
  makeTable(f.live("town"), catalogFields("town"), {});
  upkeep::updateSystem(f.s, [] { return int('y'); });
  EXPECT_TRUE(f.n.sawText(upkeep::kUpdateCompleted));
}

TEST(SystemUpdate, WithoutTheMarkerTheUpdateFolderIsNotPresent) {
  Folders f;
  fs::remove(f.dir / "NEWTAVRI/RUNUPD.FXP");
  bool asked = false;
  // The comma expression records the call and then gives Y, so the update would go ahead if it
  // ever asked.
  upkeep::updateSystem(f.s, [&] { return asked = true, int('Y'); });
  EXPECT_FALSE(asked);
  ASSERT_EQ(f.n.shown.size(), 1u);
  EXPECT_EQ(f.n.shown[0].text, upkeep::kUpdateNotPresent);
  EXPECT_EQ(f.n.shown[0].waitKind, WaitKind::UntilKey);
}

}  // namespace
