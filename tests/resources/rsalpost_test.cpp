// The worksheet material posting: one table of scenarios over a site with an item stocked at
// LOC1 (100 on hand) and a worksheet line of 5 of it, each a run of edits, saves, postings and
// reversals of the line, then the stock of the item, the live issue rows and the messages shown.
// Among them another user holding the inventory row, and another process posting against the
// same item between this session's opening of the tables and its posting.
#include <cstdlib>
#include <fstream>
#include <functional>

#include "common/formsite.h"
#include "common/peer.h"
#include "resources/rsalpost.h"
#include "runtime/text.h"

using formtest::num;
using formtest::text;

namespace {

// Dates are held as Julian day numbers; dtosFromJulian turns kMar1 back into the 20260301 the
// expected issues use.
const int32_t kMar1 = xbase::julianFromYmd(2026, 3, 1);
const int32_t kMar2 = xbase::julianFromYmd(2026, 3, 2);

struct Issue {
  std::string qty, date, project;  // as rsal holds them: "5", "20260301", "DWS-WO123"
  friend bool operator==(const Issue&, const Issue&) = default;
};
// Lets GoogleTest print an issue readably when a comparison fails, for example 5@20260301
// DWS-WO123.
std::ostream& operator<<(std::ostream& o, const Issue& i) { return o << i.qty << "@" << i.date << " " << i.project; }

struct Posting : ::testing::Test {
  formtest::Site site;
  // A reference into site, so site must stay declared before it: members are initialised in order
  // of declaration.
  xbase::DataSession& data = site.session.defaultData();

  void SetUp() override {
    // The same item stands at two locations, so a posting that matched on the item number alone
    // could take the stock from the wrong row.
    site.table("raw", {{{"tagnum", text("A1")}, {"loc", text("LOC1")}, {"qtyhand", num("100")}, {"sellqty", num("0")}, {"acode", text("Y")}},
                       {{"tagnum", text("A1")}, {"loc", text("LOC2")}, {"qtyhand", num("7")}, {"sellqty", num("0")},
                        {"acode", text("Y")}}});
    site.table("rsal");
    site.table("rm3head", {{{"recnum", num("1")}, {"comments", text("PATCHING")}, {"account", text("AC-9")}}});
    site.table("rm3det", {{{"recnum", num("1")}, {"mat1", text("A1")}, {"mat1loc", text("LOC1")},
                           {"mat1qty", num("5")}, {"mat1cost", num("2.5")}, {"date", xbase::Value::date(kMar1)},
                           {"project", text("WO123")}, {"emp1", text("E1")}, {"eq1", text("T9")}}});
    open(data);
  }
  // Takes the session as a parameter so that the peer process can open the same tables in one of
  // its own. Only the worksheet line is table buffered: its edits stay in the session until save,
  // while postings work from the edited line.
  void open(xbase::DataSession& d) {
    for (const char* t : {"rm3head", "rsal", "raw"}) d.open(site.path(t), t);
    d.open(site.path("rm3det"), "rm3det").setBuffering(xbase::Buffering::OptimisticTable);
    d.get("rm3det").goTop();
    d.get("rm3head").goTop();
  }
  xbase::Cursor& line() { return data.get("rm3det"); }
  void edit(const char* field, const xbase::Value& v) { line().replace(field, v); }
  // A failed ASSERT leaves only this helper; the test is marked failed but its next statements
  // still run.
  void save() { ASSERT_TRUE(line().tableUpdate(true, false).ok); }
  void post() { resources::addrsal(site.session, data); }
  void reverse() { resources::delrsal(site.session, data); }

  // Reads through a second opening of the table, as another user would, so it sees what reached
  // the file. A row is matched on item and location together, and "none" means that there is no
  // such row.
  std::string stock(const std::string& item, const std::string& loc, const char* field) {
    auto t = site.other("raw");
    for (uint32_t r = 1; r <= t->recordCount(); ++r)
      if (runtime::rtrim(t->get(r, t->fieldIndex("tagnum")).str()) == item &&
          runtime::rtrim(t->get(r, t->fieldIndex("loc")).str()) == loc)
        return t->get(r, t->fieldIndex(field)).toText();
    return "none";
  }
  std::vector<Issue> issues() {
    std::vector<Issue> out;
    auto t = site.other("rsal");
    for (uint32_t r = 1; r <= t->recordCount(); ++r) {
      // A reversed posting leaves a deleted record behind, so only live ones count. The order is
      // that of the records, which the scenario with two issues relies on.
      if (t->read(r).deleted()) continue;
      out.push_back({t->get(r, t->fieldIndex("rcvqty")).toText(),
                     xbase::dtosFromJulian(t->get(r, t->fieldIndex("rcvdate")).julian()),
                     runtime::rtrim(t->get(r, t->fieldIndex("project")).str())});
    }
    return out;
  }
};

struct Scenario {
  const char* name;
  std::function<void(Posting&)> run;
  std::string item, loc;      // the stock row read back
  std::string qtyhand, sellqty;
  std::vector<Issue> rsal;
  std::vector<std::string> shown;  // the messages, in order
};
// Without this GoogleTest would dump the parameter's bytes; the name is needed because the tests
// themselves are called only case0, case1 and so on.
void PrintTo(const Scenario& s, std::ostream* o) { *o << s.name; }

// What the unedited line posts: its project WO123 gains the prefix DWS-.
const Issue five{"5", "20260301", "DWS-WO123"};

struct PostingScenario : Posting, ::testing::WithParamInterface<Scenario> {};

TEST_P(PostingScenario, KeepsStockAndIssuesConsistent) {
  const Scenario& c = GetParam();
  c.run(*this);
  EXPECT_EQ(stock(c.item, c.loc, "qtyhand"), c.qtyhand);
  EXPECT_EQ(stock(c.item, c.loc, "sellqty"), c.sellqty);
  EXPECT_EQ(issues(), c.rsal);
  std::vector<std::string> shown;
  // Only entries of kind Message are compared; anything else the notifier recorded is passed over.
  for (const auto& s : site.notifier.shown)
    if (s.kind == runtime::RecordingNotifier::Shown::Kind::Message) shown.push_back(s.text);
  EXPECT_EQ(shown, c.shown);
}

// Each entry gives the steps, the stock row to read, its qtyhand and sellqty, the live issues and
// the messages. A plain post takes 5 from 100, leaving 95 on hand and 5 sold. Tests are named by
// index because the scenario names contain spaces and punctuation, which GoogleTest does not allow
// in test names.
INSTANTIATE_TEST_SUITE_P(, PostingScenario, ::testing::ValuesIn(std::vector<Scenario>{
      {"post", [](Posting& p) { p.post(); }, "A1", "LOC1", "95", "5", {five}, {}},
      {"post twice: the second replaces the first",
       [](Posting& p) {
         // If the second post did not reverse the first, 90 would be left and two issues listed.
         p.post();
         p.post();
       },
       "A1", "LOC1", "95", "5", {five}, {}},
      {"re-post after a quantity change reverses the 5 posted",
       [](Posting& p) {
         // The 5 goes back before the 8 is taken: 95 + 5 - 8 = 92. Reversing by the edited
         // quantity would give 95 + 8 - 8 = 95.
         p.post();
         p.edit("mat1qty", num("8"));
         p.post();
       },
       "A1", "LOC1", "92", "8", {{"8", "20260301", "DWS-WO123"}}, {}},
      {"re-post after moving the line to another location",
       [](Posting& p) {
         // An Issue holds no location, so the expected row looks the same as before the move; LOC1
         // back at 100 shows that the old posting was returned there.
         p.post();
         p.edit("mat1loc", text("LOC2"));
         p.post();
         p.save();
       },
       "A1", "LOC1", "100", "0", {five}, {}},
      {"reverse after a date change finds the posting by the values posted",
       [](Posting& p) {
         // A search by the new date would miss the issue of 1 March and leave the stock at 95.
         p.post();
         p.edit("date", xbase::Value::date(kMar2));
         p.reverse();
       },
       "A1", "LOC1", "100", "0", {}, {}},
      {"blank item and zero quantity post nothing",
       [](Posting& p) {
         // Each post meets one condition alone: first an item with no quantity, then a quantity
         // with no item.
         p.edit("mat1qty", num("0"));
         p.post();
         p.edit("mat1qty", num("5"));
         p.edit("mat1", text(""));
         p.post();
       },
       "A1", "LOC1", "100", "0", {}, {}},
      {"another work order's issue of the same values is not reversed",
       [](Posting& p) {
         // Only the project differs from what the line would post. Matching without it would
         // delete this row and raise the stock to 105.
         p.data.get("rsal").appendBlank();
         p.data.get("rsal").gather({{"tagnum", text("A1")}, {"loc", text("LOC1")}, {"rcvqty", num("5")},
                                    {"rcvdate", xbase::Value::date(kMar1)}, {"project", text("DWS-WO999")}});
         p.reverse();
       },
       "A1", "LOC1", "100", "0", {{"5", "20260301", "DWS-WO999"}}, {}},
      {"an item not stocked at the location is reported",
       [](Posting& p) {
         // The issue is still written although there is no stock row to reduce; the message is
         // what tells the user.
         p.edit("mat1", text("B9"));
         p.post();
       },
       "B9", "LOC1", "none", "none", {{"5", "20260301", "DWS-WO123"}},
       {resources::notStockedText("B9", "LOC1")}},
      {"with addmatm.fxp the missing row is added",
       [](Posting& p) {
         // The temporary stream closes the file at the end of the statement, before the post. The
         // added row starts from nothing, hence -5 on hand and 5 sold.
         std::ofstream(p.site.data() + "/addmatm.fxp") << "x";
         p.edit("mat1", text("B9"));
         p.post();
       },
       "B9", "LOC1", "-5", "5", {{"5", "20260301", "DWS-WO123"}}, {}},
      {"an inventory row another user holds: nothing posted",
       [](Posting& p) {
         // The lock lasts as long as other does, so it must stay in scope until post returns. No
         // issue row may appear either, or issues and stock would disagree.
         auto other = p.site.other("raw");
         ASSERT_TRUE(other->lockRecord(1));
         p.post();
       },
       "A1", "LOC1", "100", "0", {}, {resources::inUseText("A1", "LOC1")}},
      {"a re-post whose old row is held changes nothing",
       [](Posting& p) {
         p.post();
         p.save();
         p.edit("mat1qty", num("8"));
         auto other = p.site.other("rsal");
         // Here the held record is the old issue, not the stock row. As it cannot be reversed, the
         // 8 must not be posted: stock stays at 95 and not 92.
         ASSERT_TRUE(other->lockRecord(1));
         p.post();
       },
       "A1", "LOC1", "95", "5", {five}, {resources::inUseText("A1", "LOC1")}},
      {"another process posts against the item after the tables were opened",
       [](Posting& p) {
         // This session opened its tables in SetUp, before the peer posts 3. Its own post must
         // start from the current 97, giving 92; starting from the 100 it opened with would give
         // 95 and lose the peer's issue from the stock.
         testpeer::Peer peer([&p] {
           auto d = std::make_unique<xbase::DataSession>();
           p.open(*d);
           d->get("rm3det").replace("mat1qty", num("3"));
           resources::addrsal(p.site.session, *d);
           return d;
         });
         ASSERT_TRUE(peer.ok());
         p.post();
       },
       "A1", "LOC1", "92", "8", {{"3", "20260301", "DWS-WO123"}, five}, {}},
}), [](const ::testing::TestParamInfo<Scenario>& i) { return "case" + std::to_string(i.index); });

TEST_F(Posting, IssueRowCarriesTheLineAndHeader) {
  post();
  EXPECT_EQ(stock("A1", "LOC1", "lastqty"), "5");
  // toText writes a date with hyphens, unlike the dtos form used in Issue.
  EXPECT_EQ(stock("A1", "LOC1", "selldate"), "2026-03-01");
  // comments and code come from the header row, code from its account field; vnum, empid and cost
  // come from the line's eq1, emp1 and mat1cost.
  EXPECT_EQ(runtime::rtrim(site.field("rsal", 1, "comments")), "PATCHING");
  EXPECT_EQ(runtime::rtrim(site.field("rsal", 1, "code")), "AC-9");
  EXPECT_EQ(runtime::rtrim(site.field("rsal", 1, "vnum")), "T9");
  EXPECT_EQ(runtime::rtrim(site.field("rsal", 1, "empid")), "E1");
  EXPECT_EQ(site.field("rsal", 1, "cost"), "2.5");
  // The longest work order number fits behind the prefix.
  edit("project", text(std::string(16, '9')));
  save();
  data.get("raw").goTop();
  post();
  EXPECT_EQ(runtime::rtrim(site.field("rsal", 2, "project")), "DWS-" + std::string(16, '9'));
  // Posting must leave the worksheet line as the selected table.
  EXPECT_EQ(data.selected(), &line());
}

}  // namespace

namespace {

// The command-line entry on the data folder: post, re-post with the quantity edited (the edit is
// saved with the line), then a reversal; and a line that is not there.
TEST_F(Posting, TheToolPostsAndReversesOnAFolder) {
  // This session's cursors are closed before the tool, a process of its own, opens the same files.
  data.closeAll();
  auto run = [this](const std::string& args) {
    // The program's path is a macro that the build has to define. Its error output is dropped, so
    // only the exit status tells success from failure.
    return std::system((std::string(ROADWORK_RSALPOST) + " " + site.data() + " " + args + " 2>/dev/null").c_str());
  };
  EXPECT_EQ(run("post 1"), 0);
  EXPECT_EQ(run("post 1 mat1qty=8"), 0);
  EXPECT_EQ(stock("A1", "LOC1", "qtyhand"), "92");
  EXPECT_EQ(issues(), (std::vector<Issue>{{"8", "20260301", "DWS-WO123"}}));
  // Only the first character is compared, so the number of decimals shown does not matter.
  EXPECT_EQ(site.field("rm3det", 1, "mat1qty").substr(0, 1), "8");
  EXPECT_EQ(run("reverse 1"), 0);
  EXPECT_EQ(stock("A1", "LOC1", "qtyhand"), "100");
  EXPECT_TRUE(issues().empty());
  // The table holds a single line, so 7 finds none and the tool must report failure by its exit
  // status.
  EXPECT_NE(run("post 7"), 0);
}

}  // namespace
