// The recalculation of every work order's line totals, over the tables as another user also
// holds them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formclasses/formtest.h"
#include "runtime/order.h"
#include "workorders/wocalc.h"
#include "xbase/cdx_index.h"
#include "xbase/session.h"
#include "xbase/table.h"

using formtest::num;
using formtest::Row;
using formtest::text;

namespace {

// Runs the recalculation against four work orders whose stored totals all start at 999.99, so a
// header that was not written is easy to tell from one that was. The fixture builds both tables
// anew for each test, and the row helpers supply lines that find their header by recnum. Each test
// then changes one circumstance, such as a deleted line, a locked header, an added tag or a table
// that cannot be opened, calls wocalc and reads the stored fields back.
Row header(const char* recnum, const char* workord, const char* replacev = "0") {
  return {{"recnum", num(recnum)}, {"workord", text(workord)}, {"allemptot", num("999.99")},
          {"alleqptot", num("999.99")}, {"allmattot", num("999.99")}, {"replacev", num(replacev)}};
}

// Labour is hours times rate and material is quantity times cost. The zero defaults let a labour
// line add nothing to material. No equipment field is set, so a recalculated alleqptot is 0.
Row line(const char* recnum, const char* hours, const char* rate, const char* qty = "0", const char* cost = "0") {
  return {{"recnum", num(recnum)}, {"emp1reg", num(hours)}, {"emp1rate", num(rate)},
          {"mat1qty", num(qty)}, {"mat1cost", num(cost)}};
}

// allemptot, alleqptot, allmattot and replacev as stored.
using Totals = std::vector<std::string>;

// Takes the record number, which equals recnum here because the headers are written in order 1 to
// 4. Numbers come back without trailing zeros, so 20.00 reads as 20.
Totals totalsOf(formtest::Site& site, uint32_t recno) {
  return {site.field("project", recno, "allemptot"), site.field("project", recno, "alleqptot"),
          site.field("project", recno, "allmattot"), site.field("project", recno, "replacev")};
}

struct Recalc : ::testing::Test {
  formtest::Site site;
  void SetUp() override {
    site.table("project", {header("1", "WO-1", "123.45"), header("2", "WO-2"), header("3", "WO-3"),
                           header("4", "WO-4")});
    // Lines out of header order; header 1 has a deleted line, header 4 none at all.
    site.table("wodetail", {line("3", "2.00", "10.0000"), line("1", "1.00", "0.5000"),
                            line("1", "0", "0", "1.000", "0.0050"), line("3", "0", "0", "2.000", "1.5000"),
                            line("1", "0", "0", "1.000", "0.0050"), line("1", "100.00", "1.0000"),
                            line("2", "3.00", "1.0000")});
    auto lines = site.other("wodetail");
    // Record 6 is header 1's line of 100.00 hours at 1.0000, large enough to show at once if a
    // deleted line were summed.
    lines->markDeleted(6, true);
    lines->close();
  }
};

TEST_F(Recalc, EveryHeaderTakesItsOwnSumsRoundedOnceAndTheNoticeIsTheSystemsOnACleanRun) {
  workorders::wocalc(site.session);
  // The two material lines are 0.0050 each and sum to 0.01. Rounding each line to cents before
  // adding could not give that: it would yield 0.02 or 0.
  EXPECT_EQ(totalsOf(site, 1), (Totals{"0.5", "0", "0.01", "123.45"}));  // replacev untouched
  EXPECT_EQ(totalsOf(site, 2), (Totals{"3", "0", "0", "0"}));
  EXPECT_EQ(totalsOf(site, 3), (Totals{"20", "0", "3", "0"}));
  EXPECT_EQ(totalsOf(site, 4), (Totals{"0", "0", "0", "0"}));
  ASSERT_FALSE(site.notifier.texts().empty());
  EXPECT_EQ(site.notifier.texts().back(), "Work Order Totals have been recalculated");
  EXPECT_EQ(site.notifier.shown.back().waitKind, runtime::WaitKind::UntilKey);

  // Recalling the deleted line brings it back into its header's totals.
  auto lines = site.other("wodetail");
  lines->markDeleted(6, false);
  lines->close();
  workorders::wocalc(site.session);
  // The sum starts afresh on each run: 0.50 + 100.00. Adding to the stored 0.5 would give 101.
  EXPECT_EQ(totalsOf(site, 1)[0], "100.5");
}

TEST_F(Recalc, AHeaderHeldByAnotherUserIsSkippedAndCountedWhileTheOthersAreRight) {
  auto other = site.other("project");
  // The lock lasts as long as this second handle stays open, so it covers the whole run.
  ASSERT_TRUE(other->lockRecord(2));
  workorders::wocalc(site.session);
  EXPECT_EQ(totalsOf(site, 2), (Totals{"999.99", "999.99", "999.99", "0"}));
  EXPECT_EQ(totalsOf(site, 1), (Totals{"0.5", "0", "0.01", "123.45"}));
  EXPECT_EQ(totalsOf(site, 3), (Totals{"20", "0", "3", "0"}));
  ASSERT_FALSE(site.notifier.texts().empty());
  EXPECT_EQ(site.notifier.texts().back(),
            "Work Order Totals have been recalculated for 3 work orders; 1 work order was in use by another user "
            "and left as it was.");
}

TEST_F(Recalc, ATagThatNamesATotalIsKeptRightAndTheOtherTagsStillFindEveryHeader) {
  {
    auto t = site.other("project");
    // The key is built from a field that the run rewrites, so each new total must also move its
    // header within this tag.
    t->index().createTag({"emptot", "STR(allemptot, 10, 2)", "", false, false, false});
    t->close();
  }
  workorders::wocalc(site.session);
  xbase::DataSession d(site.session.settings());
  xbase::Cursor& c = d.open(site.path("project"), "project");
  ASSERT_TRUE(runtime::setOrder(c, "emptot"));
  // STR pads to ten characters, so the sought key needs five blanks before 20.00. Header 3 is the
  // one with 2.00 x 10.0000.
  ASSERT_TRUE(c.seek(xbase::Value::character("     20.00")));
  EXPECT_EQ(c.recno(), 3);
  EXPECT_FALSE(c.seek(xbase::Value::character("    999.99")));
  ASSERT_TRUE(runtime::setOrder(c, "recnum"));
  for (int n = 1; n <= 4; ++n) EXPECT_TRUE(c.seek(xbase::Value::character("         " + std::to_string(n)))) << n;
}

TEST_F(Recalc, ATableThatCannotBeOpenedStopsTheRunWithAMessageNamingIt) {
  {
    // The exclusive hold ends with this block, which frees wodetail for the second half of the
    // test.
    auto held = xbase::Table::open(site.path("wodetail"), xbase::Table::Options{.exclusive = true});
    workorders::wocalc(site.session);
  }
  EXPECT_EQ(totalsOf(site, 1)[0], "999.99");
  ASSERT_EQ(site.notifier.messages().size(), 1u);
  EXPECT_EQ(site.notifier.messages()[0].text,
            "The table wodetail.dbf is in use by another user; the Work Order Totals were not recalculated.");

  // Without this the first run's message would still be counted below.
  site.notifier.clear();
  std::filesystem::remove(site.path("project"));
  workorders::wocalc(site.session);
  ASSERT_EQ(site.notifier.messages().size(), 1u);
  EXPECT_NE(site.notifier.messages()[0].text.find("project.dbf is not in the data folder"), std::string::npos);
}

}  // namespace
