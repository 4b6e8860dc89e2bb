// The total rule of a work order: line sums rounded once, the total estimate from the header's
// own fractions, stored only while the lines are priced, and every value fitted to the field the
// table's header gives it.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "formclasses/formtest.h"
#include "workorders/wototals.h"
#include "xbase/error.h"
#include "xbase/tag_order.h"

using formtest::num;
using workorders::Row;
using xbase::Decimal;

namespace {

Decimal dec(const char* s) { return *Decimal::parse(s); }

struct Line {
  const char *hours = "0", *rate = "0", *eqHours = "0", *eqRate = "0", *qty = "0", *cost = "0";
};

Row lineRow(const Line& l) {
  return {{"emp1reg", num(l.hours)}, {"emp1rate", num(l.rate)}, {"eq1hrs", num(l.eqHours)},
          {"eq1cost", num(l.eqRate)}, {"mat1qty", num(l.qty)},  {"mat1cost", num(l.cost)}};
}

TEST(TotalRule, SumsRoundOnceAndTheEstimateFollowsTheOrderedSteps) {
  struct Case {
    const char* what;
    std::vector<Line> lines;
    const char *fb, *loh, *moh;
    const char *labour, *equipment, *material;
    std::optional<const char*> replacev;  // nullopt: the stored value stands
  };
  const Case cases[] = {
      {"worked figures", {{"40.00", "25.0000", "10.00", "30.0000", "100.000", "2.0000"}},
       "0.25", "0.10", "0.05", "1000.00", "300.00", "200.00", "1885.00"},
      {"a half a double rounds down", {{"1.00", "1.0050"}}, "0", "0", "0", "1.01", "0", "0", "1.01"},
      {"labour rounded over the sum, not per line", {{"1.00", "1.0040"}, {"1.00", "1.0040"}},
       "0", "0", "0", "2.01", "0", "0", "2.01"},
      {"material rounded over the sum, not per line",
       {{.qty = "1.000", .cost = "0.0050"}, {.qty = "1.000", .cost = "0.0050"}},
       "0", "0", "0", "0", "0", "0.01", "0.01"},
      {"benefits of a half cent", {{"0.50", "1.0000"}}, "0.25", "0", "0", "0.50", "0", "0", "0.63"},
      // 2.01 x 0.5 = 1.005 exactly; a double holds 1.00499... and would give 1.00.
      {"benefits on a double's half", {{"2.01", "1.0000"}}, "0.5", "0", "0", "2.01", "0", "0", "3.02"},
      {"overhead on a double's half", {{.qty = "8.345", .cost = "1.0000"}}, "0", "0", "0", "0", "0",
       "8.35", "8.35"},
      {"equipment carries no overhead", {{.eqHours = "2.00", .eqRate = "10.0000"}}, "0.5", "0.5", "0.5",
       "0", "20.00", "0", "20.00"},
      {"no lines", {}, "0.25", "0.10", "0.05", "0", "0", "0", std::nullopt},
      {"priced lines summing to zero", {{"1.00", "10.0000"}, {.qty = "-1.000", .cost = "10.0000"}},
       "0.25", "0.10", "0.05", "10.00", "0", "-10.00", std::nullopt},
      {"a negative half goes away from zero", {{"-1.00", "0.0050"}}, "0", "0", "0", "-0.01", "0", "0",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Row> lines;
    for (const Line& l : c.lines) lines.push_back(lineRow(l));
    Row header{{"pctfb", num(c.fb)}, {"pctloh", num(c.loh)}, {"pctmoh", num(c.moh)}, {"replacev", num("5000.00")}};
    workorders::HeaderTotals t = workorders::headerTotals(header, lines);
    EXPECT_EQ(t.lines.labour, dec(c.labour));
    EXPECT_EQ(t.lines.equipment, dec(c.equipment));
    EXPECT_EQ(t.lines.material, dec(c.material));
    ASSERT_EQ(t.replacev.has_value(), c.replacev.has_value());
    if (c.replacev) {
      EXPECT_EQ(*t.replacev, dec(*c.replacev));
    }
  }
}

TEST(TotalRule, OverheadStepsOfTheWorkedFigures) {
  workorders::Overhead o = workorders::overheadOf({dec("1000.00"), dec("300.00"), dec("200.00")},
                                                  {dec("0.25"), dec("0.10"), dec("0.05")});
  EXPECT_EQ(o.benefits, dec("250.00"));
  EXPECT_EQ(o.benefittedWages, dec("1250.00"));
  EXPECT_EQ(o.labourOverhead, dec("125.00"));
  EXPECT_EQ(o.labourTotal, dec("1375.00"));
  EXPECT_EQ(o.materialOverhead, dec("10.00"));
  EXPECT_EQ(o.materialTotal, dec("210.00"));
  EXPECT_EQ(o.equipmentTotal, dec("300.00"));
  EXPECT_EQ(o.totalEstimate, dec("1885.00"));
  // The labour overhead is taken on the benefitted wages, rounded after the benefits.
  o = workorders::overheadOf({dec("0.50"), {}, {}}, {dec("0.25"), dec("0.5"), {}});
  EXPECT_EQ(o.labourOverhead, dec("0.32"));  // round(0.63 x 0.5 = 0.315)
}

struct StoredTotals : ::testing::Test {
  formtest::Site site;
  xbase::DataSession& data = site.session.defaultData();

  void SetUp() override {
    site.table("project", {{{"recnum", num("7")}, {"replacev", num("5000.00")}, {"pctfb", num("0.25")},
                            {"pctloh", num("0.10")}, {"pctmoh", num("0.05")}}});
    site.table("wodetail", {{{"recnum", num("7")}, {"emp1reg", num("40.00")}, {"emp1rate", num("25.0000")}},
                            {{"recnum", num("8")}, {"emp1reg", num("1.00")}, {"emp1rate", num("99.0000")}},
                            {{"recnum", num("7")}, {"mat1qty", num("100.000")}, {"mat1cost", num("2.0000")}},
                            {{"recnum", num("7")}, {"eq1hrs", num("1.00")}, {"eq1cost", num("500.0000")}}});
  }
  xbase::Cursor& open(const char* name) {
    xbase::Cursor& c = data.open(site.path(name), name);
    c.setBuffering(xbase::Buffering::OptimisticTable);
    return c;
  }
};

// Over the tables as a form holds them: another header's line and a line marked deleted do not
// count, a pending line does; the totals join the header's pending row.
TEST_F(StoredTotals, LinesOfTheHeaderAsTheFormHoldsThemGoIntoItsRow) {
  xbase::Cursor& project = open("project");
  xbase::Cursor& lines = open("wodetail");
  xbase::setOrder(lines, "recnum");
  lines.go(4);
  lines.deleteRow();
  lines.appendBlank();
  lines.replace("recnum", num("7"));
  lines.replace("eq1hrs", num("10.00"));
  lines.replace("eq1cost", num("30.0000"));
  lines.go(2);

  project.goTop();
  workorders::HeaderTotals t = workorders::headerTotals(project.scatter(false), workorders::linesOf(lines, dec("7")));
  EXPECT_EQ(lines.recno(), 2);  // the pointer stays
  workorders::storeTotals(project, t);
  EXPECT_EQ(project.get("allemptot").asDecimal(), dec("1000.00"));
  EXPECT_EQ(project.get("alleqptot").asDecimal(), dec("300.00"));
  EXPECT_EQ(project.get("allmattot").asDecimal(), dec("200.00"));
  EXPECT_EQ(project.get("replacev").asDecimal(), dec("1885.00"));
  EXPECT_EQ(site.field("project", 1, "replacev"), "5000");  // pending until saved
}

TEST_F(StoredTotals, AValueTooWideForItsFieldIsRefusedAndNothingIsWritten) {
  xbase::Cursor& project = open("project");
  project.goTop();
  workorders::HeaderTotals t;
  t.lines = {dec("12.00"), dec("0"), dec("12345678.90")};
  t.replacev = dec("12345690.90");
  try {
    workorders::storeTotals(project, t);
    ADD_FAILURE() << "stored";
  } catch (const xbase::error& e) {
    EXPECT_EQ(e.code(), xbase::errc::value);
    EXPECT_EQ(std::string(e.what()),
              "The material total 12345678.9 does not fit the field allmattot (N 10,2) of the work order.");
  }
  EXPECT_FALSE(project.hasPending());
}

// The fractions take the decimals the table's own header gives them: five in this system's
// layout, four in a table laid out with narrower fields.
TEST_F(StoredTotals, ConfiguredFractionsTakeTheDecimalsOfTheTablesFields) {
  const workorders::Fractions configured{dec("0.123456"), dec("0.1"), dec("0.99999")};
  auto ours = xbase::Table::open(site.path("project"));
  workorders::Fractions f = workorders::storedFractions(*ours, configured);
  EXPECT_EQ(f.benefits, dec("0.12346"));
  EXPECT_EQ(f.materialOverhead, dec("0.99999"));

  auto narrow = xbase::Table::create(site.data() + "/narrow.dbf",
                                     {xbase::FieldDef::N("PCTFB", 6, 4), xbase::FieldDef::N("PCTLOH", 6, 4),
                                      xbase::FieldDef::N("PCTMOH", 6, 4)});
  f = workorders::storedFractions(*narrow, configured);
  EXPECT_EQ(f.benefits, dec("0.1235"));
  EXPECT_EQ(f.materialOverhead, dec("1.0000"));
  EXPECT_THROW(workorders::storedFractions(*narrow, {dec("10"), {}, {}}), xbase::error);
}

}  // namespace
