// Grids over cursors: rows read lazily, the lookup name of the column at the active display
// position, the estimate grid's lines and its after-refresh hook, and the history grid's rows of
// one section.
#include <QHeaderView>
#include <fstream>
#include <QMenu>
#include <QTest>

#include "formclasses/boundgrid.h"
#include "formclasses/gridl1.h"
#include "formclasses/roaddet.h"
#include "formtest.h"
#include "runtime/order.h"
#include "runtime/variables.h"
#include "xbase/pointer_guard.h"

using formtest::num;
using formtest::text;

namespace {

// Setting the source takes in one batch of the 100000 rows, so opening time does not grow with the
// table. Opening and refreshing both walk the caller's own cursor, and the test checks that it
// stands on record 42 again after each.
TEST(CursorModel, ABigTableOpensAfterOneBatch) {
  formtest::Site site;
  const data::TableDef* def = data::findTable("projtype");
  {
    auto t = xbase::Table::create(site.path("projtype"), def->fields);
    for (int i = 1; i <= 100000; ++i) {
      auto r = t->blankRecord();
      t->set(r, 0, text("T" + std::to_string(i)));
      // Record 5 is the one row hidden, so beyond it a model row is the record number less two:
      // record 6 is row 4 and record 3000 is row 2998.
      if (i == 5) t->setDeleted(r, true);
      t->append(r);
    }
    t->close();
  }
  auto data = site.session.newDataSession();
  xbase::Cursor& c = data->open(site.path("projtype"), "projtype");
  c.go(42);
  formclasses::CursorTableModel model;
  QElapsedTimer timer;
  timer.start();
  model.setSource(&c, {{"type", QStringLiteral("Type")}, {"descript", QStringLiteral("Description")}});
  EXPECT_LT(timer.elapsed(), 2000);
  EXPECT_EQ(model.rowCount(), formclasses::CursorTableModel::kBatch);
  EXPECT_TRUE(model.canFetchMore({}));
  EXPECT_EQ(model.data(model.index(4, 0)).toString(), QStringLiteral("T6"));  // the deleted row is hidden
  EXPECT_EQ(c.recno(), 42);
  // Asking for a row far down walks on to it, and no further than a batch beyond.
  int row = model.rowOf(3000);
  EXPECT_EQ(row, 2998);
  EXPECT_LT(model.rowCount(), 3000 + formclasses::CursorTableModel::kBatch);
  EXPECT_EQ(model.data(model.index(row, 0)).toString(), QStringLiteral("T3000"));
  // A pending change shows; the pointer stays.
  c.setBuffering(xbase::Buffering::OptimisticTable);
  c.go(3000);
  c.replace("type", text("CHANGED"));
  c.go(42);
  model.refreshRows();
  EXPECT_EQ(model.data(model.index(row, 0)).toString(), QStringLiteral("CHANGED"));
  EXPECT_EQ(c.recno(), 42);
}

// Rows the engine cannot read (their memo pointers run past the end of the memo file) stay in
// the grid, marked, and the rows after them are still shown.
TEST(CursorModel, UnreadableRowsStayInTheGridMarked) {
  formtest::Site site;
  const std::string path = site.dir.path() + "/notes.dbf";
  std::vector<uint64_t> damaged;  // the memo pointers of rows 2 and 6
  {
    auto t = xbase::Table::create(path, {xbase::FieldDef::C("name", 10), xbase::FieldDef::M("notes")});
    for (int i = 1; i <= 6; ++i) {
      auto r = t->blankRecord();
      t->set(r, 0, text("R" + std::to_string(i)));
      t->set(r, 1, text("note " + std::to_string(i)));
      if (i == 4) t->setDeleted(r, true);
      t->append(r);
    }
    // Record n starts at headerLength + (n - 1) * recordLength, so record 2 lies one record length
    // past the header and record 6 five. The positions are worked out before the table is closed
    // because they come from its header and field list.
    for (uint64_t row : {2, 6}) damaged.push_back(t->headerLength() + (row - 1) * t->recordLength() + t->field(1).offset);
    t->close();
  }
  {
    // Opening for both in and out keeps the bytes already there; out alone would empty the file.
    // Four bytes per damaged row are overwritten, so the names and the other notes stay readable.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    const char far[4] = {'\x00', '\x00', '\x7f', '\x00'};
    for (uint64_t at : damaged) {
      f.seekp(std::streamoff(at));
      f.write(far, 4);
    }
  }

  auto data = site.session.newDataSession();
  // Record 4 is deleted and gets no row at all, unlike the unreadable records 2 and 6, which keep
  // theirs.
  data->settings().deleted = true;
  xbase::Cursor& c = data->open(path, "notes");
  c.go(3);
  struct Case {
    const char* name;
    bool filterOnMemo;  // the walk itself trips over row 2
  } cases[] = {{"values unreadable", false}, {"filter unreadable", true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    if (k.filterOnMemo)
      c.setFilter([](const xbase::Cursor& r) { return !r.get("notes").str().empty(); });
    formclasses::CursorTableModel model;
    model.setSource(&c, {{"name", QStringLiteral("Name")}, {"notes", QStringLiteral("Notes")}});
    model.fetchAll();
    std::vector<std::string> shown;
    for (int row = 0; row < model.rowCount(); ++row)
      shown.push_back(model.data(model.index(row, 0)).toString().toStdString());
    // The name field of records 2 and 6 is undamaged, yet the message stands in its place: one
    // unreadable memo marks the whole row.
    EXPECT_EQ(shown, (std::vector<std::string>{"R1", "Record 2 cannot be read", "R3", "R5", "Record 6 cannot be read"}));
    EXPECT_FALSE(model.rowProblem(1).empty());
    EXPECT_EQ(model.data(model.index(1, 0), Qt::ToolTipRole).toString().toStdString(), model.rowProblem(1));
    EXPECT_TRUE(model.rowProblem(2).empty());
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("note 3"));
    // Records 1, 2 and 3 come before record 5, which makes it row 3; the deleted record 4 does not
    // count and itself gives -1.
    EXPECT_EQ(model.rowOf(5), 3);
    EXPECT_EQ(model.rowOf(6), 4);
    EXPECT_EQ(model.rowOf(4), -1);
    EXPECT_EQ(c.recno(), 3);
  }
}

struct GridSite : ::testing::Test {
  formtest::Site site;
  // The session is made from site, so site must be declared before it; members are destroyed in
  // reverse, which also ends the session before its site.
  std::unique_ptr<xbase::DataSession> data = site.session.newDataSession();
  formclasses::BindingScope scope;
  void SetUp() override {
    site.table("project", {{{"recnum", num("7")}}, {{"recnum", num("8")}}});
    site.table("wodetail", {{{"recnum", num("7")}, {"emp1", text("AB")}, {"emp1reg", num("1")}, {"emp1rate", num("1.0040")}},
                            {{"recnum", num("8")}, {"emp1", text("CD")}},
                            {{"recnum", num("7")}, {"emp1", text("EF")}, {"emp1reg", num("1")}, {"emp1rate", num("1.0040")}}});
    for (const char* t : {"project", "wodetail"}) data->open(site.path(t), t).setBuffering(xbase::Buffering::OptimisticTable);
    scope.data = data.get();
    scope.vars = &site.session.vars();
  }
};

// The project cursor's current row decides which lines are shown: on project 7 they are AB and EF.
// The hook must have run exactly once after attach and refresh together, with the session the grid
// is bound to.
TEST_F(GridSite, EstimateGridShowsTheHeadersLinesAndRunsItsHookOnRefresh) {
  formclasses::Gridl1 grid;
  std::vector<xbase::DataSession*> hooked;
  grid.setAfterRefresh([&](xbase::DataSession& d) { hooked.push_back(&d); });
  grid.attach(&scope);
  grid.refresh();
  ASSERT_EQ(grid.model().rowCount(), 2);
  EXPECT_EQ(grid.model().data(grid.model().index(1, 0)).toString(), QStringLiteral("EF"));
  EXPECT_EQ(hooked, std::vector<xbase::DataSession*>{data.get()});
  EXPECT_EQ(grid.gridColumns().size(), 13u);
  EXPECT_EQ(grid.gridColumns()[1].rules.inputMask, QStringLiteral("999999.99"));
  EXPECT_EQ(grid.shortcutMenu()->actions().size(), 4);
  int called = 0;
  grid.setGridPop2([&](int n) { called = n; });
  // Menu entries are counted from 0 but the callback gets a number counted from 1, so entry 2
  // reports 3.
  grid.shortcutMenu()->actions()[2]->trigger();
  EXPECT_EQ(called, 3);

  data->get("project").go(2);
  // Moving the project cursor does not itself tell the grid anything here; reload makes it read
  // the lines of project 8.
  grid.reload();
  ASSERT_EQ(grid.model().rowCount(), 1);
  EXPECT_EQ(grid.model().data(grid.model().index(0, 0)).toString(), QStringLiteral("CD"));
}

// Runs the same selection with wodetail ordered by recnum. Its outcome must match the unordered
// read, with an unsaved line added.
TEST_F(GridSite, InTheNumberOrderTheEstimateGridReadsOnlyTheHeadersLinesPendingOnesIncluded) {
  xbase::Cursor& lines = data->get("wodetail");
  ASSERT_TRUE(runtime::setOrder(lines, "recnum"));
  lines.appendBlank();  // a line added in the grid and not saved yet
  lines.replace("recnum", num("7"));
  lines.replace("emp1", text("GH"));
  lines.goTop();
  formclasses::Gridl1 grid;
  grid.attach(&scope);
  grid.refresh();
  std::vector<std::string> shown;
  for (int row = 0; row < grid.model().rowCount(); ++row)
    shown.push_back(grid.model().data(grid.model().index(row, 0)).toString().toStdString());
  EXPECT_EQ(shown, (std::vector<std::string>{"AB", "EF", "GH"}));
  // The model is complete without a call to fetchAll, so no row of this project is left to be
  // fetched.
  EXPECT_TRUE(grid.model().complete());

  data->get("project").go(2);
  grid.reload();
  ASSERT_EQ(grid.model().rowCount(), 1);
  EXPECT_EQ(grid.model().data(grid.model().index(0, 0)).toString(), QStringLiteral("CD"));
  // A header without lines shows none.
  data->get("project").replace("recnum", num("9"));
  grid.reload();
  EXPECT_EQ(grid.model().rowCount(), 0);
}

TEST_F(GridSite, LookupNameIsTheFieldOfTheColumnAtTheActiveDisplayPosition) {
  formclasses::Gridl1 grid;
  grid.attach(&scope);
  grid.refresh();
  grid.show();
  // The employee column dragged to the third place; the user stands in it.
  grid.horizontalHeader()->moveSection(0, 2);
  grid.setCurrentIndex(grid.model().index(0, 0));
  EXPECT_EQ(grid.activeColumn(), 2);
  EXPECT_EQ(grid.lookupName(), "wodetail.emp1");
  grid.setCurrentIndex(grid.model().index(0, 2));  // the rate column, now second
  EXPECT_EQ(grid.activeColumn(), 1);
  EXPECT_EQ(grid.lookupName(), "wodetail.emp1rate");
  // Choosing a row moves the record source onto it.
  grid.setCurrentIndex(grid.model().index(1, 0));
  // Grid row 1 is the second line of project 7, which is record 3, since record 2 belongs to
  // project 8.
  EXPECT_EQ(data->get("wodetail").recno(), 3);

  // Layouts come back as they were kept.
  auto layout = grid.columnLayout();
  formclasses::Gridl1 other;
  other.attach(&scope);
  other.refresh();
  // The layout is applied after attach and refresh, to a second grid that never had a column
  // dragged; its employee column must land in place 2 too.
  other.applyColumnLayout(layout);
  EXPECT_EQ(other.horizontalHeader()->visualIndex(0), 2);
}

// The current rdmast row has recnum 11, so the rdhist row with 12 stays out. The shortcut menu
// reports its entries from 1, as in the estimate grid: entry 1 gives 2.
TEST(HistoryGrid, RowsOfTheCurrentSectionAndItsShortcutMenu) {
  formtest::Site site;
  site.table("rdmast", {{{"recnum", num("11")}}});
  site.table("rdhist", {{{"recnum", num("11")}, {"accident", text("Deer")}}, {{"recnum", num("12")}}});
  auto data = site.session.newDataSession();
  for (const char* t : {"rdmast", "rdhist"}) data->open(site.path(t), t);
  formclasses::BindingScope scope{data.get(), &site.session.vars()};
  formclasses::RoadDet grid;
  grid.attach(&scope);
  grid.refresh();
  ASSERT_EQ(grid.model().rowCount(), 1);
  EXPECT_EQ(grid.model().data(grid.model().index(0, 2)).toString(), QStringLiteral("Deer"));
  EXPECT_EQ(grid.gridColumns().size(), 6u);
  int called = 0;
  grid.setGridPop([&](int n) { called = n; });
  ASSERT_EQ(grid.shortcutMenu()->actions().size(), 3);
  grid.shortcutMenu()->actions()[1]->trigger();
  EXPECT_EQ(called, 2);
}

}  // namespace
