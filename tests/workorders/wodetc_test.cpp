// The global change of an estimate over the work order form's tables: the replace passes in
// their order, the rates of the To codes, the commit of the lines with what the form left
// pending, and lines another user holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formclasses/formtest.h"
#include "runtime/dataenv.h"
#include "runtime/order.h"
#include "runtime/text.h"
#include "workorders/wodetc.h"

using formtest::num;
using formtest::Row;
using formtest::text;
using xbase::Decimal;

namespace {

Row line(const char* recnum, const char* emp, const char* eq, const char* mat, const char* loc) {
  return {{"recnum", num(recnum)}, {"emp1", text(emp)},  {"emp1reg", num("2.00")}, {"emp1rate", num("1.0000")},
          {"eq1", text(eq)},       {"eq1hrs", num("1.00")}, {"eq1cost", num("1.0000")}, {"mat1", text(mat)},
          {"mat1loc", text(loc)},  {"mat1qty", num("1.000")}, {"mat1cost", num("1.0000")}, {"opno", text("R")},
          {"workcode", num("1.5")}};
}

struct GlobalChangeTest : ::testing::Test {
  formtest::Site site;
  xbase::DataSession data{site.session.settings()};

  void SetUp() override {
    site.table("project", {{{"recnum", num("7")}, {"workord", text("WO-7")}, {"allemptot", num("0")}}});
    site.table("wodetail", {
                               line("7", "", "", "GRAVEL", ""),           // 1
                               line("7", "AL", "OLD", "GRAVEL", "YARD1"),  // 2
                               line("7", "BOB", "TRUCK1", "", ""),         // 3: carries the To codes already
                               line("8", "", "OLD", "GRAVEL", ""),         // 4: another work order
                               line("7", "", "OLD", "SAND", ""),           // 5
                           });
    site.table("dwsfmast", {{{"initial01", text("BOB")}, {"rate01", num("21.5000")}}});
    site.table("mtable", {{{"cdtype", text("E")}, {"cd", text("TRUCK1")}, {"unit", num("40.0000")}}});
    site.table("vehicle", {{{"inv_no", text("TRUCK1")}, {"rental", num("30.0000")}}});
    site.table("raw", {{{"tagnum", text("GRAVEL")}, {"loc", text("YARD2")}, {"acost", num("3.250")},
                        {"units", text("TON")}}});
    site.table("moptab");
    for (const char* t : {"project", "wodetail", "dwsfmast", "mtable", "vehicle", "raw", "moptab"})
      data.open(site.path(t), t);
    runtime::initVars(data);
    ASSERT_TRUE(runtime::setOrder(data.get("wodetail"), "recnum"));
    data.select("project");
  }

  workorders::GlobalChange defaults() {
    workorders::GlobalChange c;
    c.bopno = c.eopno = "R  ";
    c.bworkcode = c.eworkcode = *Decimal::parse("1.5");
    c.bemp1 = c.eemp1 = std::string(5, ' ');
    c.beq1 = c.eeq1 = std::string(12, ' ');
    c.bmat1 = c.emat1 = std::string(18, ' ');
    c.bmat1loc = c.emat1loc = std::string(10, ' ');
    return c;
  }
  std::string onDisk(uint32_t recno, const char* field) { return site.field("wodetail", recno, field); }
};

TEST_F(GlobalChangeTest, BlankFromBoundsFillTheBlankLinesOfThisEstimateAndTheToCodesTakeTheirRates) {
  // A line edit the form left pending is saved with the change.
  xbase::Cursor& lines = data.get("wodetail");
  ASSERT_TRUE(lines.go(5));
  lines.replace("emp1reg", num("4.00"));

  workorders::GlobalChange c = defaults();
  c.eemp1 = "BOB  ";
  c.eeq1 = "TRUCK1";
  c.bmat1 = c.emat1 = "GRAVEL";
  c.emat1loc = "YARD2";
  workorders::GlobalChangeResult r = workorders::changeWorksheet(data, c);
  ASSERT_TRUE(r.committed) << r.failure;
  EXPECT_EQ(r.changed, 3);

  struct Want {
    uint32_t recno;
    const char *emp, *rate, *eq, *eqCost, *loc;
  };
  const Want want[] = {
      {1, "BOB", "21.5", "TRUCK1", "40", "YARD2"},  // blank employee, equipment and location filled
      {2, "AL", "1", "OLD", "1", "YARD1"},          // codes that were not blank stay
      {3, "BOB", "21.5", "TRUCK1", "40", ""},       // already the To codes: rates refreshed; no material
      {4, "", "1", "OLD", "1", ""},                 // another work order is not touched
      {5, "BOB", "21.5", "OLD", "1", ""},           // SAND is not the To material: location stays
  };
  for (const Want& w : want) {
    SCOPED_TRACE(w.recno);
    EXPECT_EQ(onDisk(w.recno, "emp1"), std::string(w.emp) + std::string(5 - std::string(w.emp).size(), ' '));
    EXPECT_EQ(onDisk(w.recno, "emp1rate"), w.rate);
    EXPECT_EQ(runtime::rtrim(onDisk(w.recno, "eq1")), w.eq);
    EXPECT_EQ(onDisk(w.recno, "eq1cost"), w.eqCost);
    EXPECT_EQ(runtime::rtrim(onDisk(w.recno, "mat1loc")), w.loc);
  }
  EXPECT_EQ(onDisk(5, "emp1reg"), "4");
  // The material did not change, so its cost is not fetched again.
  EXPECT_EQ(onDisk(1, "mat1cost"), "1");
  // The header's labour is re-summed from the lines (2 x 21.5 + 2 x 1 + 2 x 21.5 + 4 x 21.5) and
  // stays pending for the work order form.
  EXPECT_EQ(data.get("project").get("allemptot").asDecimal(), *Decimal::parse("174.00"));
  EXPECT_EQ(site.field("project", 1, "allemptot"), "0");
  EXPECT_EQ(workorders::globalChangeNotice(r), "Global change made: 3 estimate lines changed, 0 in use by another user.");
}

TEST_F(GlobalChangeTest, TheDefaultsChangeNoLineButStillSaveWhatTheFormLeftPending) {
  xbase::Cursor& lines = data.get("wodetail");
  ASSERT_TRUE(lines.go(2));
  lines.replace("emp1reg", num("8.00"));
  workorders::GlobalChangeResult r = workorders::changeWorksheet(data, defaults());
  ASSERT_TRUE(r.committed) << r.failure;
  EXPECT_EQ(r.changed, 0);
  EXPECT_EQ(onDisk(2, "emp1reg"), "8");
  EXPECT_FALSE(lines.hasPending());
}

TEST_F(GlobalChangeTest, ALineAnotherUserHoldsIsLeftCountedAndNamedWhileTheOthersChange) {
  auto other = site.other("wodetail");
  ASSERT_TRUE(other->lockRecord(5));
  workorders::GlobalChange c = defaults();
  c.eemp1 = "BOB  ";
  workorders::GlobalChangeResult r = workorders::changeWorksheet(data, c);
  ASSERT_TRUE(r.committed) << r.failure;
  EXPECT_EQ(r.changed, 2);
  EXPECT_EQ(r.inUse, std::vector<int64_t>{5});
  EXPECT_EQ(runtime::rtrim(onDisk(1, "emp1")), "BOB");
  EXPECT_EQ(runtime::rtrim(onDisk(5, "emp1")), "");
  EXPECT_EQ(workorders::globalChangeNotice(r),
            "Global change made: 2 estimate lines changed, 1 in use by another user. Left as they were: line "
            "record 5.");
}

TEST_F(GlobalChangeTest, AFailedCommitIsReportedAndEverythingStaysPending) {
  // Another user saved line 2 after the form read it: the pending edit of that line conflicts.
  xbase::Cursor& lines = data.get("wodetail");
  ASSERT_TRUE(lines.go(2));
  lines.replace("emp1reg", num("8.00"));
  auto other = site.other("wodetail");
  other->replace(2, other->fieldIndex("eq1hrs"), num("9.00"));
  other->close();

  workorders::GlobalChange c = defaults();
  c.eemp1 = "BOB  ";
  workorders::GlobalChangeResult r = workorders::changeWorksheet(data, c);
  EXPECT_FALSE(r.committed);
  EXPECT_TRUE(lines.hasPending());
  EXPECT_EQ(runtime::rtrim(onDisk(1, "emp1")), "");
  const std::string notice = workorders::globalChangeNotice(r);
  EXPECT_EQ(notice.rfind("The global change could not be saved: ", 0), 0u) << notice;
  EXPECT_NE(notice.find("record 2 was changed by another user"), std::string::npos) << notice;
}

}  // namespace
