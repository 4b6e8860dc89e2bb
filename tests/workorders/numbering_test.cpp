// Numbering a work order: the estimate number from prrec (never one the project table holds,
// never twice, also with two programs numbering at once), the work order number from lnumber,
// and the check that keeps an unnumbered header or line from being saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "common/race.h"
#include "formclasses/formtest.h"
#include "lookups/lookups.h"
#include "locations/zuvlpop.h"
#include "workorders/numberassign.h"
#include "workorders/numbering.h"

using formtest::num;
using formtest::text;
using xbase::Decimal;

namespace {

struct Numbering : ::testing::Test {
  formtest::Site site;
  xbase::DataSession& data = site.session.defaultData();

  void SetUp() override {
    site.table("prrec", {{{"recnum", num("41")}}});
    site.table("lnumber", {{{"lstwonum", text("0099")}}});
  }
  // The caller: project open, table-buffered, on a header just added (recnum 0), with another
  // table selected.
  xbase::Cursor& newHeader(const std::vector<formtest::Row>& rows = {}) {
    site.table("project", rows);
    site.table("wodetail");
    xbase::Cursor& project = data.open(site.path("project"), "project");
    project.setBuffering(xbase::Buffering::OptimisticTable);
    project.appendBlank();
    data.open(site.path("wodetail"), "wodetail");
    data.select("wodetail");
    return project;
  }
  std::string counter() { return site.field("prrec", 1, "recnum"); }
};

TEST_F(Numbering, EstimateNumberIsTakenOnceAndStaysTakenWhenTheHeaderIsReverted) {
  xbase::Cursor& project = newHeader();
  ASSERT_TRUE(workorders::getprec(site.session, data, "T"));
  EXPECT_EQ(project.get("recnum").asDecimal(), Decimal(41));
  EXPECT_EQ(data.selected(), &project);
  EXPECT_EQ(counter(), "42");  // written at once, outside the buffered changes
  project.tableRevert(true);
  project.appendBlank();
  ASSERT_TRUE(workorders::getprec(site.session, data, "T"));
  EXPECT_EQ(project.get("recnum").asDecimal(), Decimal(42));
  EXPECT_TRUE(site.notifier.shown.empty());
}

// A prrec restored from an old copy: every number the project table holds is passed over, a
// header marked deleted included, whether the table's recnum tag answers or every row is read
// (no index, or a damaged one).
TEST_F(Numbering, UsedNumbersArePassedOverWhenAnOldCounterIsCopiedBack) {
  enum class Index { Tag, None, Damaged };
  for (Index index : {Index::Tag, Index::None, Index::Damaged}) {
    SCOPED_TRACE(int(index));
    data.closeAll();
    site.table("prrec", {{{"recnum", num("3")}}});
    std::vector<formtest::Row> rows;
    for (const char* n : {"1", "2", "3", "4", "5", "7", "9"}) rows.push_back({{"recnum", num(n)}});
    site.table("project", rows);
    {
      auto t = xbase::Table::open(site.path("project"));
      t->markDeleted(6, true);  // the header numbered 7
    }
    const std::string cdx = site.data() + "/project.cdx";
    if (index == Index::None) std::filesystem::remove(cdx);
    if (index == Index::Damaged) testutil::writeFile(cdx, std::string(1024, 'x'));
    xbase::Cursor& project = data.open(site.path("project"), "project");
    project.setBuffering(xbase::Buffering::OptimisticTable);
    std::vector<std::string> taken;
    for (int i = 0; i < 3; ++i) {
      project.appendBlank();
      ASSERT_TRUE(workorders::getprec(site.session, data, "T"));
      taken.push_back(project.get("recnum").asDecimal().toString());
    }
    EXPECT_EQ(taken, (std::vector<std::string>{"6", "8", "10"}));
    EXPECT_EQ(counter(), "11");
    EXPECT_EQ(std::filesystem::exists(cdx), index != Index::None);
  }
}

// Two programs numbering new headers at the same moment, each committing its own: no estimate
// number is handed out twice and none is lost between them.
TEST_F(Numbering, TwoProcessesNumberingAtOnceNeverShareANumber) {
  site.table("project");
  constexpr int kEach = 60;
  auto numberHeaders = [&](runtime::Session& s) {
    xbase::DataSession own(s.settings());
    xbase::Cursor& project = own.open(site.path("project"), "project");
    for (int i = 0; i < kEach; ++i) {
      project.appendBlank();
      if (!workorders::getprec(s, own, "T")) return false;
    }
    return true;
  };
  const racetest::Outcome raced = racetest::raceWithChild(site.dir.path(), site.session, numberHeaders);
  ASSERT_TRUE(raced.ours);
  ASSERT_TRUE(raced.child);

  auto t = xbase::Table::open(site.path("project"));
  ASSERT_EQ(t->recordCount(), uint32_t(2 * kEach));
  std::set<std::string> numbers;
  for (uint32_t r = 1; r <= t->recordCount(); ++r) numbers.insert(t->get(r, t->fieldIndex("recnum")).toText());
  EXPECT_EQ(numbers.size(), size_t(2 * kEach));
  EXPECT_FALSE(numbers.count("0"));
  EXPECT_EQ(counter(), std::to_string(41 + 2 * kEach));
}

// Estimate number 0 marks a header not numbered yet, so it is never handed out; a counter spoilt
// by an overflow (asterisks) starts again at 1 too, passing over the numbers in use.
TEST_F(Numbering, ABlankZeroNegativeOrSpoiltCounterStartsAtOne) {
  for (const char* stored : {"", "0", "-5", "**********"}) {
    SCOPED_TRACE(stored);
    data.closeAll();
    site.table("prrec", {{{"recnum", num("7")}}});
    {
      auto t = xbase::Table::open(site.path("prrec"));
      xbase::Table::Record r = t->read(1);
      std::string bytes(stored);
      bytes.insert(0, 10 - bytes.size(), ' ');
      r.bytes.replace(1, 10, bytes);
      t->write(r);
    }
    xbase::Cursor& project = newHeader();
    ASSERT_TRUE(workorders::getprec(site.session, data, "T"));
    EXPECT_EQ(project.get("recnum").asDecimal(), Decimal(1));
    EXPECT_EQ(counter(), "2");
  }
}

TEST_F(Numbering, NothingIsTakenWithoutACurrentHeaderOrAFittingNumber) {
  xbase::Cursor& project = newHeader();
  project.tableRevert(true);
  project.goTop();  // no rows: at the end
  EXPECT_FALSE(workorders::getprec(site.session, data, "T"));
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{workorders::kNoCurrentHeader});
  EXPECT_EQ(counter(), "41");

  // The last number project.recnum can hold has been handed out.
  site.notifier.clear();
  data.closeAll();
  site.table("prrec", {{{"recnum", num("9999999999")}}});
  xbase::Cursor& again = newHeader();
  EXPECT_FALSE(workorders::getprec(site.session, data, "T"));
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{runtime::counterFullText("estimate number", 10)});
  EXPECT_EQ(again.get("recnum").asDecimal(), Decimal(0));
  EXPECT_EQ(counter(), "9999999999");
}

// The lookup key in the work order number field, through the dispatcher as the forms pass it on.
TEST_F(Numbering, EachLookupKeyPressTakesTheNextWorkOrderNumber) {
  xbase::Cursor& project = newHeader();
  lookups::Lookups set;
  set.addDispatcher(locations::moduleFormsDispatcher());
  workorders::addNumberAssigners(set);
  const lookups::LookupContext ctx{&site.session, &data, nullptr, "T"};
  set.dispatch("zuvlpop", "project.workord", ctx);
  EXPECT_EQ(project.get("workord").str(), "0100            ");
  set.dispatch("zuvlpop", "project.workord", ctx);
  EXPECT_EQ(project.get("workord").str(), "0101            ");
  EXPECT_EQ(site.session.text("workwo"), "0101");
  EXPECT_EQ(site.field("lnumber", 1, "lstwonum"), "0101            ");
  EXPECT_EQ(xbase::Table::open(site.path("project"))->recordCount(), 0u);  // in the buffered row only
  EXPECT_TRUE(site.notifier.shown.empty());
}

TEST_F(Numbering, ACounterThatGivesNoNumberLeavesTheTypedNumber) {
  struct Case {
    const char* stored;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"", {}},  // a new site's blank counter: the user first sets it in System Variables
      {"0000", {}},
      {"9999999999999999", {runtime::counterFullText("work order number", 16)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    data.closeAll();
    site.notifier.clear();
    site.table("lnumber", {{{"lstwonum", text(c.stored)}}});
    xbase::Cursor& project = newHeader();
    project.replace("workord", text("TYPED"));
    EXPECT_FALSE(workorders::wonumasl(site.session, data, "T"));
    EXPECT_EQ(project.get("workord").str(), "TYPED           ");
    EXPECT_EQ(site.notifier.texts(), c.messages);
    std::string stored = c.stored;
    stored.resize(16, ' ');
    EXPECT_EQ(site.field("lnumber", 1, "lstwonum"), stored);
  }
}

TEST_F(Numbering, AnUnnumberedHeaderOrLineIsFoundBeforeTheSave) {
  xbase::Cursor& project = newHeader({{{"recnum", num("5")}}});
  xbase::Cursor& lines = data.get("wodetail");
  lines.setBuffering(xbase::Buffering::OptimisticTable);
  // The header just added has no number yet; the saved one is edited and current.
  project.go(1);
  project.replace("pdesc", text("edited"));
  EXPECT_EQ(workorders::unnumberedRowProblem(project, workorders::kUnnumberedHeader),
            workorders::kUnnumberedHeader);
  EXPECT_EQ(project.recno(), 1);
  project.go(-1);
  ASSERT_TRUE(workorders::getprec(site.session, data, "T"));
  EXPECT_EQ(workorders::unnumberedRowProblem(project, workorders::kUnnumberedHeader), "");

  // A line left with recnum 0 by a duplication is found; once deleted it no longer matters.
  lines.appendBlank();
  lines.replace("emp1", text("AB"));
  EXPECT_EQ(workorders::unnumberedRowProblem(lines, workorders::kUnnumberedLine), workorders::kUnnumberedLine);
  lines.deleteRow();
  EXPECT_EQ(workorders::unnumberedRowProblem(lines, workorders::kUnnumberedLine), "");

  // Under row buffering only the current row can be pending.
  lines.tableRevert(true);
  lines.setBuffering(xbase::Buffering::OptimisticRow);
  lines.appendBlank();
  EXPECT_EQ(workorders::unnumberedRowProblem(lines, workorders::kUnnumberedLine), workorders::kUnnumberedLine);
}

}  // namespace
