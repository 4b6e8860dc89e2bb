// The header totals of a work order: its lines' products summed exactly and rounded once, as
// the estimate grid keeps them on every refresh.
#include "formclasses/formtest.h"
#include "formclasses/gridl1.h"
#include "workorders/totals.h"

using formtest::num;
using formtest::text;

namespace {

// Calls the totals functions directly, without a grid: first the sums alone, then their writing
// into the header row, then a pending line, then a header that needs no change.
TEST(HeaderTotals, RoundedOnceOverTheSum) {
  formtest::Site site;
  // The first header starts with a wrong 99, so an update is visible. The second already holds 25,
  // which is right for its single line of 5 x 5.
  site.table("project", {{{"recnum", num("7")}, {"allemptot", num("99")}}, {{"recnum", num("8")}, {"allemptot", num("25")}}});
  site.table("wodetail", {
                             {{"recnum", num("7")}, {"emp1reg", num("1.00")}, {"emp1rate", num("1.0040")}},
                             {{"recnum", num("8")}, {"emp1reg", num("5")}, {"emp1rate", num("5")}},
                             {{"recnum", num("7")}, {"emp1reg", num("1.00")}, {"emp1rate", num("1.0040")},
                              {"eq1hrs", num("2.5")}, {"eq1cost", num("10.0050")},
                              {"mat1qty", num("3.333")}, {"mat1cost", num("1.5000")}},
                         });
  auto data = site.session.newDataSession();
  xbase::Cursor& header = data->open(site.path("project"), "project");
  xbase::Cursor& lines = data->open(site.path("wodetail"), "wodetail");
  // With table buffering a change stays pending when the pointer moves, and the field states
  // checked below can be read before anything is saved.
  header.setBuffering(xbase::Buffering::OptimisticTable);
  lines.setBuffering(xbase::Buffering::OptimisticTable);
  // Parks the pointer on the line of work order 8, between the two lines of 7. The sum must find
  // lines on both sides of it, leave out this line's 25, and come back here.
  lines.go(2);
  workorders::LineTotals t = workorders::lineTotals(lines, xbase::Decimal(7));
  EXPECT_EQ(t.labour.toString(false), "2.01");  // 2.008, not 1.00 + 1.00
  EXPECT_EQ(t.equipment.toFixed(2), "25.01");    // 25.0125
  EXPECT_EQ(t.material.toFixed(2), "5.00");      // 4.9995
  EXPECT_EQ(lines.recno(), 2);                   // the walk puts the pointer back

  // The header's current row, still the first, decides which lines are summed.
  workorders::updateHeaderTotals(header, lines);
  EXPECT_EQ(header.get("allemptot").asDecimal(), *xbase::Decimal::parse("2.01"));
  EXPECT_EQ(header.get("alleqptot").asDecimal(), *xbase::Decimal::parse("25.01"));
  // A pending line counts as the grid shows it.
  lines.go(1);
  // Left pending: 2.00 x 1.0040 + 1.00 x 1.0040 = 3.012. A sum taken from the stored rows would
  // give 2.01 again.
  lines.replace("emp1reg", num("2.00"));
  workorders::updateHeaderTotals(header, lines);
  EXPECT_EQ(header.get("allemptot").asDecimal(), *xbase::Decimal::parse("3.01"));  // 3.012
  // A header whose totals already hold gets no change at all.
  header.go(2);
  workorders::updateHeaderTotals(header, lines);
  // Comparing the value would not tell a skipped write from 25 written over 25; the field state
  // does. A needless write would leave the header pending although nobody edited it.
  EXPECT_EQ(header.fieldState(header.fieldIndex("allemptot")), xbase::FieldState::Unchanged);
}

// The same sums, now started by the grid's refresh instead of a direct call. Neither header has a
// labour total at first, so both values must come from the refresh.
TEST(HeaderTotals, TheEstimateGridKeepsThemOnEveryRefresh) {
  formtest::Site site;
  site.table("project", {{{"recnum", num("7")}}, {{"recnum", num("8")}}});
  site.table("wodetail", {{{"recnum", num("7")}, {"emp1", text("AB")}, {"emp1reg", num("1")}, {"emp1rate", num("1.0040")}},
                          {{"recnum", num("8")}, {"emp1", text("CD")}, {"emp1reg", num("5")}, {"emp1rate", num("5")}},
                          {{"recnum", num("7")}, {"emp1", text("EF")}, {"emp1reg", num("1")}, {"emp1rate", num("1.0040")}}});
  auto data = site.session.newDataSession();
  for (const char* t : {"project", "wodetail"}) data->open(site.path(t), t).setBuffering(xbase::Buffering::OptimisticTable);
  // Takes plain pointers to the data session and the variables. The grid is declared last and so
  // destroyed first, while both still exist.
  formclasses::BindingScope scope;
  scope.data = data.get();
  scope.vars = &site.session.vars();
  formclasses::Gridl1 grid;
  workorders::keepHeaderTotals(grid);
  grid.attach(&scope);
  grid.refresh();
  EXPECT_EQ(data->get("project").get("allemptot").asDecimal(), *xbase::Decimal::parse("2.01"));
  // The test refreshes again after moving the header, and the total then follows the new current
  // row: 5 x 5 = 25 from the one line of work order 8.
  data->get("project").go(2);
  grid.refresh();
  EXPECT_EQ(data->get("project").get("allemptot").asDecimal(), xbase::Decimal(25));
}

}  // namespace
