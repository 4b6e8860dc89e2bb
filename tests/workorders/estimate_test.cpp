// The estimate and overhead pages of the work order form offscreen: the figures the worksheet
// shows and the header stores, showing a work order changing nothing, the grid's popup and keys,
// the line editor's hand-over, re-pricing with current costs and the grid's layout file.
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>

#include "workorders/projectsite.h"
#include "formclasses/gridl1.h"
#include "formclasses/layoutcheck.h"
#include "locations/zuvlpop.h"
#include "lookups/lookups.h"
#include "runtime/registry.h"
#include "runtime/text.h"
#include "workorders/estimate.h"
#include "workorders/projectform.h"
#include "workorders/projectprint.h"
#include "xbase/decimal.h"
#include "xbase/memfile.h"

namespace {

using formtest::num;
using formtest::Row;
using formtest::text;
using workorders::ProjectForm;
using xbase::Decimal;

using EstimateForm = workorderstest::ProjectSite;
using workorderstest::dec;
using workorderstest::line;

// What the worksheet shows for a work order, and what its header holds once it is saved.
TEST_F(EstimateForm, WorksheetFiguresAndTheStoredTotals) {
  struct Case {
    const char* what;
    std::vector<Row> lines;
    std::vector<uint32_t> deletedOnDisk;
    const char *fb, *loh, *moh, *typed;
    const char *labour, *equipment, *material, *benefits, *labourOverhead, *labourTotal, *materialTotal, *estimate;
  };
  const Case cases[] = {
      {"worked example",
       {line("5", "100", "10"), line("5", "0", "0", "30", "10"), line("5", "0", "0", "0", "0", "100", "2"),
        line("9", "7", "7")},
       {}, "0.25", "0.10", "0.05", "0", "1000.00", "300.00", "200.00", "250.00", "125.00", "1375.00", "210.00",
       "1885.00"},
      {"benefits rounded half away from zero", {line("5", "1.00", "0.5000")}, {}, "0.25", "0", "0", "0", "0.50",
       "0.00", "0.00", "0.13", "0.00", "0.63", "0.00", "0.63"},
      {"two tiny materials rounded once over the sum",
       {line("5", "0", "0", "0", "0", "1.000", "0.0050"), line("5", "0", "0", "0", "0", "1.000", "0.0050")}, {}, "0",
       "0", "0", "0", "0.00", "0.00", "0.01", "0.00", "0.00", "0.00", "0.01", "0.01"},
      {"typed total estimate without lines", {}, {}, "0.25", "0.10", "0.05", "5000.00", "0.00", "0.00", "0.00", "0.00",
       "0.00", "0.00", "0.00", "5000.00"},
      {"deleted line not counted", {line("5", "1", "100"), line("5", "1", "10")}, {1}, "0", "0", "0", "0", "10.00",
       "0.00", "0.00", "0.00", "0.00", "10.00", "0.00", "10.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form.reset();
    site.table("project", {{{"recnum", num("5")}, {"pctfb", num(c.fb)}, {"pctloh", num(c.loh)},
                            {"pctmoh", num(c.moh)}, {"replacev", num(c.typed)}}});
    site.table("wodetail", c.lines);
    for (uint32_t r : c.deletedOnDisk) site.other("wodetail")->markDeleted(r, true);
    ProjectForm& f = reopen();
    f.qfframe1->setCurrentIndex(2);
    const std::pair<const char*, const char*> figures[] = {
        {"basewage", c.labour},        {"benefits", c.benefits},   {"laboh", c.labourOverhead},
        {"labtot", c.labourTotal},     {"basemat", c.material},    {"mattot", c.materialTotal},
        {"eqtot", c.equipment},        {"replacev3", c.estimate},  {"replacev", c.estimate},
        {"allemptot2", c.labour}};
    for (const auto& [name, value] : figures)
      EXPECT_EQ(shown(name), QString::fromLatin1(value)) << name;
    const Decimal sum = dec(c.labour) + dec(c.equipment) + dec(c.material);
    EXPECT_EQ(shown("total"), QString::fromStdString(sum.toFixed(2)));
    // Only shown: nothing is pending, nothing changes on disk.
    EXPECT_FALSE(project().hasPending());
    editAndSave();
    EXPECT_FALSE(f.editing());
    EXPECT_EQ(stored("project", 1, "replacev"), dec(c.estimate));
    EXPECT_EQ(stored("project", 1, "allemptot"), dec(c.labour));
    EXPECT_EQ(stored("project", 1, "alleqptot"), dec(c.equipment));
    EXPECT_EQ(stored("project", 1, "allmattot"), dec(c.material));
  }
}

TEST_F(EstimateForm, LeavingAFractionShowsItsEffectAtOnce) {
  ProjectForm& f = open({{{"recnum", num("5")}, {"pctfb", num("0.25")}, {"pctloh", num("0.10")}, {"pctmoh", num("0.05")}}},
                        {line("5", "100", "10", "30", "10", "100", "2")});
  f.qfframe1->setCurrentIndex(2);
  QTest::mouseClick(f.buttons()->editButton(), Qt::LeftButton);
  auto* loh = f.findChild<QLineEdit*>("pctloh");
  ASSERT_NE(loh, nullptr);
  loh->setFocus();
  loh->selectAll();
  QTest::keyClicks(loh, QStringLiteral(".2"));
  QTest::keyClick(loh, Qt::Key_Tab);
  EXPECT_EQ(shown("laboh"), QStringLiteral("250.00"));
  EXPECT_EQ(shown("replacev3"), QStringLiteral("2010.00"));
  EXPECT_EQ(project().get("replacev").asDecimal(), dec("2010"));
}

// Paging through work orders whose stored totals are out of date writes nothing into them;
// saving another one writes that one alone.
TEST_F(EstimateForm, ShowingWorkOrdersChangesNothingOnDisk) {
  std::vector<Row> headers, lines;
  for (int i = 1; i <= 4; ++i) {
    const std::string n = std::to_string(i);
    headers.push_back({{"recnum", num(n)}, {"pdesc", text("WO " + n)}, {"pctfb", num("0.25")}});
    lines.push_back(line(n.c_str(), "10", "10"));
  }
  ProjectForm& f = open(headers, lines);
  for (const char* move : {"NEXT", "NEXT", "END", "TOP", "NEXT"}) {
    ASSERT_TRUE(f.buttons()->Navigate(move));
    EXPECT_EQ(shown("replacev"), QStringLiteral("125.00")) << move;
    EXPECT_EQ(f.headrec, project().recno());
    EXPECT_FALSE(project().hasPending()) << move;
  }
  ASSERT_EQ(project().recno(), 2);
  QTest::mouseClick(f.buttons()->editButton(), Qt::LeftButton);
  QTest::mouseClick(f.buttons()->addButton(), Qt::LeftButton);
  for (uint32_t r = 1; r <= 4; ++r)
    EXPECT_EQ(stored("project", r, "replacev"), r == 2 ? dec("125") : Decimal()) << r;
}

// The grid's popup: a line added with the header's work code, a copy without its comments, a
// delete after its question; each saved at once with whatever else is pending.
TEST_F(EstimateForm, GridPopupAddsDuplicatesAndDeletesLinesAndSavesAtOnce) {
  ProjectForm& f = open({{{"recnum", num("5")}, {"opno", text("ABC")}, {"workcode", num("12.5")}}},
                        {{{"recnum", num("5")}, {"emp1", text("AB")}, {"emp1reg", num("2")}, {"emp1rate", num("3")},
                          {"comments", text("note")}}});
  f.qfframe1->setCurrentIndex(1);
  QStringList bars;
  for (QAction* a : grid().shortcutMenu()->actions()) bars << a->text();
  EXPECT_EQ(bars.size(), 4);

  f.gridpop2(3);  // duplicate the current line
  ASSERT_EQ(site.other("wodetail")->recordCount(), 2u);
  EXPECT_EQ(runtime::rtrim(site.field("wodetail", 2, "emp1")), "AB");
  EXPECT_EQ(stored("wodetail", 2, "emp1rate"), Decimal(3));
  EXPECT_EQ(site.field("wodetail", 2, "comments"), "");
  EXPECT_EQ(stored("project", 1, "allemptot"), Decimal(12));  // the totals went with the lines
  EXPECT_EQ(f.newrec, 2);

  f.gridpop2(1);  // add
  ASSERT_EQ(site.other("wodetail")->recordCount(), 3u);
  EXPECT_EQ(stored("wodetail", 3, "recnum"), Decimal(5));
  EXPECT_EQ(site.field("wodetail", 3, "opno"), "ABC");
  EXPECT_EQ(stored("wodetail", 3, "workcode"), dec("12.5"));
  EXPECT_EQ(grid().model().rowCount(), 3);

  // No to the question deletes nothing but still saves what is pending.
  project().replace("pdesc", text("PENDING"));
  site.notifier.answers = {runtime::Answer::No};
  lines().go(1);
  f.gridpop2(2);
  const auto asked = site.notifier.messages();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().text, "Are you sure you want to delete this record?");
  EXPECT_EQ(asked.back().title, "Delete Warning");
  EXPECT_EQ(runtime::rtrim(site.field("project", 1, "pdesc")), "PENDING");
  EXPECT_FALSE(site.other("wodetail")->read(1).deleted());
  site.notifier.answers = {runtime::Answer::Yes};
  lines().go(1);
  f.gridpop2(2);
  EXPECT_TRUE(site.other("wodetail")->read(1).deleted());
  EXPECT_EQ(grid().model().rowCount(), 2);
  EXPECT_EQ(stored("project", 1, "allemptot"), Decimal(6));
}

// Down Arrow on the last line opens the popup; a double click is the lookup key on its column.
TEST_F(EstimateForm, DownArrowOnTheLastLineOpensThePopupAndDoubleClickLooksUp) {
  ProjectForm& f = open({{{"recnum", num("5")}}}, {line("5", "1", "1"), line("5", "2", "2")});
  f.qfframe1->setCurrentIndex(1);
  formclasses::Gridl1& g = grid();
  g.setFocus();
  g.setCurrentIndex(g.model().index(0, 0));
  QTest::keyClick(&g, Qt::Key_Down);
  EXPECT_FALSE(g.shortcutMenu()->isVisible());
  EXPECT_EQ(lines().recno(), 2);
  QTest::keyClick(&g, Qt::Key_Down);
  EXPECT_TRUE(g.shortcutMenu()->isVisible());
  g.shortcutMenu()->hide();

  // While viewing the lookup key is ignored; while editing the unit column has no picker.
  auto doubleClickUnit = [&] {
    const QModelIndex unit = g.model().index(1, 12);
    g.setFocus();
    g.setCurrentIndex(unit);
    g.scrollTo(unit);
    const QPoint cell = g.visualRect(unit).center();
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
  };
  doubleClickUnit();
  EXPECT_TRUE(site.notifier.shown.empty());
  QTest::mouseClick(f.buttons()->editButton(), Qt::LeftButton);
  f.qfframe1->setCurrentIndex(1);
  doubleClickUnit();
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{"Popup selection is not available for this field"});
}

// A stand-in for the line editor: it checks what it is handed, changes the line and says
// whether its change stands.
class LineEditorStandIn : public QDialog, public runtime::FormActions {
 public:
  LineEditorStandIn(const runtime::FormEnv& env, bool keep, std::string* seen) : env_(env) {
    QTimer::singleShot(0, this, [this, keep, seen] {
      xbase::Cursor* l = env_.caller ? env_.caller->find("wodetail") : nullptr;
      *seen = l ? runtime::rtrim(l->get("emp1").str()) : "<no caller>";
      if (l) l->replace("emp1reg", num("9"));
      env_.session->setLogical("keepedit", keep);
      accept();
    });
  }
  xbase::DataSession* dataSession() override { return env_.caller; }
  bool saveForm() override { return true; }
  void revertForm() override {}

 private:
  runtime::FormEnv env_;
};

TEST_F(EstimateForm, EditOpensTheLineEditorOverTheFormsTablesAndKeepsOrDropsItsChange) {
  ProjectForm& f = open({{{"recnum", num("5")}}}, {line("5", "1", "1"), line("5", "2", "2")});
  {
    xbase::Cursor& l = lines();
    l.go(2);
    l.replace("emp1", text("EE"));  // typed in the grid, pending
  }
  // Without a line editor nothing happens.
  f.gridpop2(4);
  EXPECT_TRUE(site.notifier.shown.empty());
  EXPECT_TRUE(lines().hasPending());

  bool keep = false;
  std::string seen;
  site.session.registry().addForm("wodeta", runtime::FormShow::Modal, [&](const runtime::FormEnv& env) {
    return new LineEditorStandIn(env, keep, &seen);
  });
  f.gridpop2(4);  // dropped: every pending change of the lines goes
  EXPECT_EQ(seen, "EE");
  EXPECT_FALSE(lines().hasPending());
  EXPECT_EQ(stored("wodetail", 2, "emp1reg"), Decimal(2));
  EXPECT_EQ(lines().recno(), 2);

  keep = true;
  f.gridpop2(4);  // kept: saved with the header's new totals
  EXPECT_EQ(stored("wodetail", 2, "emp1reg"), Decimal(9));
  EXPECT_EQ(stored("project", 1, "allemptot"), Decimal(19));
  EXPECT_EQ(lines().recno(), 2);
}

// Re-pricing from the master tables: the cost table before the vehicles and the inventory, the
// inventory at the line's own location, or the item's first location when it has none.
TEST_F(EstimateForm, UpdatedCostsFollowThePricingRules) {
  site.table("dwsfmast", {{{"initial01", text("AB")}, {"rate01", num("21.5")}}});
  site.table("mtable", {{{"cdtype", text("E")}, {"cd", text("TRUCK")}, {"unit", num("40")}},
                        {{"cdtype", text("M")}, {"cd", text("GRAVEL")}, {"unit", num("12.25")}, {"unittype", text("TON")}}});
  site.table("vehicle", {{{"inv_no", text("TRUCK")}, {"rental", num("99")}}, {{"inv_no", text("V7")}, {"rental", num("33")}}});
  site.table("raw", {{{"tagnum", text("SALT")}, {"loc", text("EAST")}, {"acost", num("5")}, {"units", text("LB")}},
                     {{"tagnum", text("SALT")}, {"loc", text("YARD")}, {"acost", num("7")}, {"units", text("BAG")}},
                     {{"tagnum", text("SAND")}, {"loc", text("NORTH")}, {"acost", num("3")}, {"units", text("CY")}},
                     {{"tagnum", text("SAND")}, {"loc", text("BARN")}, {"acost", num("4")}, {"units", text("YD")}}});
  ProjectForm& f = open(
      {{{"recnum", num("5")}}},
      {{{"recnum", num("5")}, {"emp1", text("AB")}, {"eq1", text("TRUCK")}, {"mat1", text("GRAVEL")}},
       {{"recnum", num("5")}, {"emp1", text("ZZ")}, {"emp1rate", num("8")}, {"eq1", text("V7")}, {"mat1", text("SALT")},
        {"mat1loc", text("YARD")}},
       {{"recnum", num("5")}, {"mat1", text("SAND")}, {"mat1cost", num("1")}}});
  f.qfframe1->setCurrentIndex(1);
  QPushButton* update = f.findChild<QPushButton*>("cmdUpdCosts");
  ASSERT_NE(update, nullptr);
  EXPECT_EQ(update->text(), QStringLiteral("&Update Estimate Detail With Current Costs"));
  EXPECT_FALSE(update->isEnabled());  // viewing
  QTest::mouseClick(f.buttons()->editButton(), Qt::LeftButton);
  f.qfframe1->setCurrentIndex(1);
  site.notifier.answers = {runtime::Answer::No};
  QTest::mouseClick(update, Qt::LeftButton);
  EXPECT_TRUE(site.notifier.sawText("Do you want to retrieve updated costs?"));
  EXPECT_FALSE(lines().hasPending());
  EXPECT_TRUE(f.editing());

  site.notifier.answers = {runtime::Answer::Yes};
  QTest::mouseClick(update, Qt::LeftButton);
  EXPECT_FALSE(f.editing());                  // saved
  struct Expect {
    uint32_t line;
    const char* field;
    const char* value;
  } expects[] = {
      {1, "emp1rate", "21.5"}, {1, "eq1cost", "40"},  {1, "mat1cost", "12.25"}, {1, "unittype", "TON"},
      {2, "emp1rate", "8"},    {2, "eq1cost", "33"},  {2, "mat1cost", "7"},     {2, "unittype", "BAG"},
      {2, "mat1loc", "YARD"},  {3, "mat1cost", "4"},  {3, "mat1loc", "BARN"},   {3, "unittype", "YD"},
  };
  for (const Expect& e : expects) {
    if (std::isalpha(static_cast<unsigned char>(e.value[0])))
      EXPECT_EQ(runtime::rtrim(site.field("wodetail", e.line, e.field)), e.value) << e.line << " " << e.field;
    else
      EXPECT_EQ(stored("wodetail", e.line, e.field), dec(e.value)) << e.line << " " << e.field;
  }
  EXPECT_EQ(project().recno(), 1);
}

// The column layout goes to ZUVLG2.MEM when page 2 is left and comes back when it is shown.
TEST_F(EstimateForm, ColumnLayoutIsKeptInItsFile) {
  ProjectForm& f = open({{{"recnum", num("5")}}});
  const std::string file = site.session.inCurrentFolder(workorders::kEstimateLayoutFile);
  f.qfframe1->setCurrentIndex(1);
  QHeaderView* h = grid().horizontalHeader();
  h->moveSection(h->visualIndex(0), 12);  // the employee column to the end
  h->resizeSection(1, 77);
  f.qfframe1->setCurrentIndex(0);
  const xbase::MemFile saved = xbase::MemFile::load(file);
  EXPECT_EQ(saved.size(), 26u);
  ASSERT_NE(saved.find("lgridl1O1"), nullptr);
  EXPECT_EQ(saved.find("lgridl1O1")->value.asDecimal(), Decimal(13));
  EXPECT_EQ(saved.find("lgridl1W2")->value.asDecimal(), Decimal(77));
  EXPECT_TRUE(f.tables().settings().safety);

  for (const std::string& n : site.session.vars().names())
    if (n.rfind("lgridl1", 0) == 0) site.session.vars().remove(n);
  ProjectForm& again = reopen();
  again.qfframe1->setCurrentIndex(1);
  EXPECT_EQ(grid().horizontalHeader()->visualIndex(0), 12);
  EXPECT_EQ(grid().horizontalHeader()->sectionSize(1), 77);
  // Closing the form on page 2 leaves the file as it was.
  grid().horizontalHeader()->moveSection(12, 0);
  form.reset();
  EXPECT_EQ(xbase::MemFile::load(file).find("lgridl1O1")->value.asDecimal(), Decimal(13));
}

TEST_F(EstimateForm, EstimateAndOverheadPagesShowWhole) {
  open({{{"recnum", num("5")}}}, {line("5", "1", "1")});
  form.reset();
  for (int page : {1, 2})
    layoutcheck::expectWhole("project2 page " + std::to_string(page + 1), [this, page] {
      auto f = std::make_unique<ProjectForm>(site.env(), workorders::ProjectMode::Project2, lookupSet, layouts);
      f->qfframe1->setCurrentIndex(page);
      return f;
    });
}

}  // namespace
