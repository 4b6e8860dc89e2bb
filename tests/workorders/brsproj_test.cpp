// The work order browse and filter screen over a caller's project: the ranges and the order
// typed become the rows browsed, the filter stored in Dfilter is the one applied, the other
// buttons keep the caller's filter and order as they say, edits typed into the browse wait for
// the form's locked save, the browse keeps its layout, and the lookup key.
#include "workorders/brsproj.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "common/peer.h"
#include "formclasses/browsetest.h"
#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "locations/zuvlpop.h"
#include "runtime/order.h"
#include "runtime/text.h"
#include "runtime/updaterows.h"
#include "workorders/projectform.h"
#include "workorders/projectprint.h"
#include "xbase/test_util.h"

using browsetest::cellEditor;
using browsetest::shownRows;
using browsetest::whenBrowsing;
using browsetest::whenModal;
using formtest::num;
using formtest::text;
using xbase::Value;

namespace {

Value date(int y, int m, int d) { return Value::date(xbase::julianFromYmd(y, m, d)); }

struct Browse : ::testing::Test {
  formtest::Site site;
  lookups::Lookups lookupSet;
  testutil::TempDir layouts;
  xbase::Cursor* project = nullptr;
  std::unique_ptr<workorders::BrsProjForm> form;

  void SetUp() override {
    formclasses::BrowseWindow::setLayoutFile(QString::fromStdString(layouts.path() + "/layouts.ini"));
    lookupSet.addDispatcher(locations::moduleFormsDispatcher());
    struct W {
      const char *workord, *road, *route, *inspector;
      int recnum;
      const char* total;
      Value issued, completed;
      int workcode;
    };
    const W rows[] = {
        {"WO-1", "MAIN", "R1", "ABC", 1, "100", date(2024, 1, 10), Value::date(0), 1},
        {"WO-2", "MAIN STREET", "R2", "ZZZZZ", 2, "2500.5", date(2024, 3, 1), date(2024, 5, 1), 2},
        {"WO-3", "ELM", "R1", "", 3, "50", date(2024, 2, 1), Value::date(0), -1},
        {"WO-4", "", "", "", 4, "0", Value::date(0), date(2024, 6, 30), 0},
        {"WO-5", "O'NEIL [\"X\"]", "R3", "_BOB", 12, "1000", date(2024, 4, 15), Value::date(0), 5},
    };
    std::vector<formtest::Row> table;
    for (const W& w : rows)
      table.push_back({{"workord", text(w.workord)},
                       {"roadname", text(w.road)},
                       {"route", text(w.route)},
                       {"inspector", text(w.inspector)},
                       {"recnum", num(std::to_string(w.recnum))},
                       {"replacev", num(w.total)},
                       {"wodate", w.issued},
                       {"completed", w.completed},
                       {"workcode", num(std::to_string(w.workcode))}});
    site.table("project", table);
    auto d = xbase::Table::create(site.dir / "Dfilter.dbf", data::findTable("dfilter")->fields);
    d->index().createTag({"table1", "table1"});
    d->close();
    // The caller's comparisons as FoxPro starts them: a text equals any text it begins with.
    site.session.defaultData().settings().exact = false;
    project = &site.session.defaultData().open(site.path("project"), "project");
    project->setBuffering(xbase::Buffering::OptimisticTable);
  }
  void TearDown() override { formclasses::BrowseWindow::setLayoutFile({}); }

  void open() {
    form = std::make_unique<workorders::BrsProjForm>(site.env(&site.session.defaultData()), lookupSet);
    formtest::showActive(form.get());
  }
  QLineEdit* box(const std::string& name) { return form->findChild<QLineEdit*>(QString::fromStdString(name)); }
  void type(const std::string& name, const QString& t) {
    QLineEdit* b = box(name);
    ASSERT_NE(b, nullptr) << name;
    b->setFocus();
    QApplication::processEvents();
    b->selectAll();
    if (t.isEmpty())
      QTest::keyClick(b, Qt::Key_Delete);
    else
      QTest::keyClicks(b, t);
  }
  // The rows the browse shows after `button`, the browse then left with `leave`.
  std::vector<int64_t> browseAfter(QPushButton* button, Qt::Key leave = Qt::Key_Escape) {
    std::vector<int64_t> rows;
    whenBrowsing([&rows, leave](formclasses::BrowseWindow* w) {
      rows = shownRows(w);
      QTest::keyClick(w->list(), leave);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    return rows;
  }
  // The Dfilter row of the project: filter1 and order1.
  std::pair<std::string, std::string> stored() {
    auto d = xbase::Table::open(site.dir / "Dfilter.dbf");
    if (d->recordCount() == 0) return {"(no row)", ""};
    return {runtime::rtrim(d->get(1, d->fieldIndex("filter1")).str()),
            runtime::rtrim(d->get(1, d->fieldIndex("order1")).str())};
  }
};

TEST_F(Browse, ShowsItsTextsAndLaysOutWhole) {
  open();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Project File Browse"));
  EXPECT_EQ(form->Label1->text(), QStringLiteral("Browse Form Selection Screen"));
  EXPECT_EQ(form->rpt_srt4->currentText(), QStringLiteral("Road Name"));
  EXPECT_EQ(form->rpt_srt4->count(), 8);
  form.reset();
  EXPECT_FALSE(site.session.vars().has("f9projectl"));  // released at every close
  layoutcheck::expectWhole("brsproj", [&] {
    return std::make_unique<workorders::BrsProjForm>(site.env(&site.session.defaultData()), lookupSet);
  });
}

// Each case types some bounds (and a sort entry) and names the rows the browse shows, in order.
// The work code below zero (row 3) is never shown.
TEST_F(Browse, RangesAndOrderGiveTheRowsBrowsed) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, QString>> typed;
    QString sort;
    std::vector<int64_t> rows;
  } cases[] = {
      {"every field at its default: road name order", {}, {}, {4, 1, 2, 5}},
      {"From and To MAIN leave out MAIN STREET", {{"f9rdnamel", "MAIN"}, {"t9rdnamel", "MAIN"}}, {}, {1}},
      {"a To road name cleared to blank keeps the blank ones", {{"t9rdnamel", ""}}, {}, {4}},
      {"a From completion date keeps out those without one", {{"f9cdatel", "05/01/2024"}}, {}, {4, 2}},
      {"a To completion date alone keeps them in", {{"t9cdatel", "05/31/2024"}}, {}, {1, 2, 5}},
      {"ten Z letters in the inspector's To are a bound", {{"t9foremanl", "ZZZZZZZZZZ"}}, {}, {4, 1, 2}},
      {"estimate numbers compare as numbers", {{"f9estnuml", "2"}, {"t9estnuml", "12"}}, {}, {4, 2, 5}},
      {"total estimates compare as amounts", {{"f9replacevl", "100"}, {"t9replacevl", "1000"}}, {}, {1, 5}},
      {"work order numbers, bounds inclusive", {{"f9projectl", "wo-2"}, {"t9projectl", "WO-4"}}, {}, {4, 2}},
      {"issue dates, a blank one earliest", {{"t9datel", "02/15/2024"}}, {}, {4, 1}},
      {"a bound with quotes and brackets", {{"f9rdnamel", "O'NEIL [\"X\"]"}, {"t9rdnamel", "O'NEIL [\"X\"]"}}, {}, {5}},
      {"the estimate number order", {}, QStringLiteral("Estimate Number"), {1, 2, 4, 5}},
  };
  for (const Case& c : cases) {
    project->clearFilter();
    open();
    for (const auto& [name, t] : c.typed) type(name, t);
    if (!c.sort.isEmpty()) {
      form->rpt_srt4->setCurrentText(c.sort);
      emit form->rpt_srt4->activated(form->rpt_srt4->currentIndex());
    }
    EXPECT_EQ(browseAfter(form->cmdcont), c.rows) << c.what;
    EXPECT_FALSE(form->isVisible()) << c.what;
    // What Dfilter holds is the filter the browse ran on, and it reads back in the narrow form.
    auto [filter, order] = stored();
    EXPECT_EQ(filter, project->filterText()) << c.what;
    EXPECT_EQ(order, project->orderName()) << c.what;
    EXPECT_TRUE(runtime::dfilter::parse(filter, project->table(), "project").has_value()) << c.what << ": " << filter;
  }
}

// The stored text of a bound that holds every kind of quote gives back that bound, unchanged.
TEST_F(Browse, AQuotedBoundRoundTripsThroughDfilter) {
  open();
  type("t9rdnamel", "O'NEIL [\"X\"]");
  browseAfter(form->cmdcont);
  auto back = runtime::dfilter::parse(stored().first, project->table(), "project");
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), 2u);
  std::string bound = "O'NEIL [\"X\"]";
  bound.resize(32, ' ');
  EXPECT_EQ((*back)[1].field, "roadname");
  EXPECT_EQ((*back)[1].op, runtime::dfilter::Op::Le);
  EXPECT_EQ((*back)[1].value.str(), bound);
}

// Previous Filter keeps the filter and order on the caller's table (none at first: the caller's
// order, whole); Clear Filter drops the filter and keeps the order; Exit browses nothing and still
// records the filter and order in force.
TEST_F(Browse, TheOtherButtonsKeepWhatTheCallerHas) {
  runtime::setOrder(*project, "workord");
  open();
  EXPECT_EQ(browseAfter(form->Command1), (std::vector<int64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(stored(), (std::pair<std::string, std::string>{"", "WORKORD"}));

  open();
  type("f9estnuml", "4");
  form->rpt_srt4->setCurrentText(QStringLiteral("Route"));
  emit form->rpt_srt4->activated(form->rpt_srt4->currentIndex());
  EXPECT_EQ(browseAfter(form->cmdcont), (std::vector<int64_t>{4, 5}));
  open();
  EXPECT_EQ(browseAfter(form->Command1), (std::vector<int64_t>{4, 5}));
  const std::string filter = project->filterText();
  open();
  QTest::mouseClick(form->cmdexit, Qt::LeftButton);
  EXPECT_EQ(stored(), (std::pair<std::string, std::string>{filter, "ROUTE"}));

  open();
  EXPECT_EQ(browseAfter(form->Command2), (std::vector<int64_t>{4, 1, 3, 2, 5}));
  EXPECT_EQ(project->orderName(), "ROUTE");
  EXPECT_EQ(stored(), (std::pair<std::string, std::string>{"", "ROUTE"}));
  EXPECT_TRUE(site.notifier.shown.empty());
}

// Typed into the browse, a change waits in the caller's buffer; the save locks and compares it
// like any edit of the form, so another user's lock keeps it pending and unwritten. The estimate
// number and the notes shown are read-only.
TEST_F(Browse, AnEditInTheBrowseWaitsForTheLockedSave) {
  open();
  whenBrowsing([](formclasses::BrowseWindow* w) {
    auto* m = w->model();
    ASSERT_EQ(m->recnoAt(1), 1);
    EXPECT_FALSE(m->flags(m->index(1, 24)) & Qt::ItemIsEditable);  // Estimate #
    EXPECT_FALSE(m->flags(m->index(1, 26)) & Qt::ItemIsEditable);  // Notes Displayed
    w->list()->setCurrentIndex(m->index(1, 5));                    // Route
    QTest::keyClicks(w->list(), "R");
    QTest::keyClicks(cellEditor(w), "9");
    QTest::keyClick(cellEditor(w), Qt::Key_Return);
    QApplication::processEvents();  // the delegate commits a cell on Return through a queued call
    QTest::keyClick(w->list(), Qt::Key_Escape);
  });
  QTest::mouseClick(form->cmdcont, Qt::LeftButton);
  EXPECT_EQ(form->browseLeftWithEsc(), true);
  EXPECT_EQ(project->recno(), 1);
  EXPECT_EQ(runtime::rtrim(project->get("route").str()), "R9");
  EXPECT_EQ(runtime::rtrim(site.field("project", 1, "route")), "R1");

  const std::string path = site.path("project");
  {
    testpeer::Peer other([path] {
      auto t = xbase::Table::open(path);
      if (!t->lockRecord(1)) throw std::runtime_error("lock");
      return t;
    });
    ASSERT_TRUE(other.ok());
    EXPECT_FALSE(runtime::updateRows(site.session.defaultData(), site.notifier, "Test Caption"));
    EXPECT_FALSE(site.notifier.messages().empty());
    EXPECT_TRUE(project->hasPending());
    EXPECT_EQ(runtime::rtrim(site.field("project", 1, "route")), "R1");
  }
  EXPECT_TRUE(runtime::updateRows(site.session.defaultData(), site.notifier, "Test Caption"));
  EXPECT_EQ(runtime::rtrim(site.field("project", 1, "route")), "R9");
}

// A value the field cannot take is told, and nothing is changed.
TEST_F(Browse, AWrongValueTypedInTheBrowseIsTold) {
  open();
  whenBrowsing([](formclasses::BrowseWindow* w) {
    auto* m = w->model();
    w->list()->setCurrentIndex(m->index(1, 1));  // Work Order Date
    QTest::keyClicks(w->list(), "1");
    QTest::keyClicks(cellEditor(w), "3/45/2024");
    QTest::keyClick(cellEditor(w), Qt::Key_Return);
    QApplication::processEvents();  // the delegate commits a cell on Return through a queued call
    QTest::keyClick(w->list(), Qt::Key_Escape);
  });
  QTest::mouseClick(form->cmdcont, Qt::LeftButton);
  EXPECT_FALSE(project->hasPending());
  ASSERT_EQ(site.notifier.messages().size(), 1u);
  EXPECT_EQ(site.notifier.messages()[0].text,
            "\"13/45/2024\" is not a value for Work Order Date; the cell keeps what it held.");
}

// A date that is no date is told, naming its range, and nothing is browsed.
TEST_F(Browse, AWrongBoundIsToldAndNothingIsBrowsed) {
  open();
  type("t9datel", "13/45/2024");
  QTest::mouseClick(form->cmdcont, Qt::LeftButton);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(site.notifier.texts(),
            std::vector<std::string>{"\"13/45/2024\" is not a valid value for Date Issued (To); nothing was browsed."});
  EXPECT_FALSE(project->hasFilter());
}

// The column widths and order the user left come back at the next browse, whichever button.
TEST_F(Browse, TheBrowseKeepsItsLayoutForTheUser) {
  open();
  whenBrowsing([](formclasses::BrowseWindow* w) {
    QHeaderView* h = w->list()->horizontalHeader();
    h->resizeSection(0, 211);
    h->moveSection(6, 0);  // Road Name first
    QTest::keyClick(w->list(), Qt::Key_Escape);
  });
  QTest::mouseClick(form->cmdcont, Qt::LeftButton);
  open();
  int width = 0, first = -1;
  whenBrowsing([&](formclasses::BrowseWindow* w) {
    QHeaderView* h = w->list()->horizontalHeader();
    width = h->sectionSize(0);
    first = h->logicalIndex(0);
    QTest::keyClick(w->list(), Qt::Key_Escape);
  });
  QTest::mouseClick(form->Command2, Qt::LeftButton);
  EXPECT_EQ(width, 211);
  EXPECT_EQ(first, 6);
}

// F10 in the work order number's From box opens the work order picker and shows what it chose;
// fields without a picker get the dispatcher's message.
TEST_F(Browse, LookupKeyOnTheRanges) {
  std::vector<std::string> asked;
  lookupSet.addPickerProgram("getwork", [&](const lookups::LookupContext& ctx, const std::string& popfield) {
    asked.push_back(popfield);
    ctx.session->setText(popfield, "WO-5");
  });
  open();
  box("f9projectl")->setFocus();
  QTest::keyClick(box("f9projectl"), Qt::Key_F5);
  EXPECT_EQ(asked, std::vector<std::string>{"f9projectl"});
  EXPECT_EQ(box("f9projectl")->text().trimmed(), QStringLiteral("WO-5"));
  for (const char* name : {"f9rdnamel", "t9routel", "f9locl", "t9foremanl", "f9replacevl", "t9cdatel"}) {
    site.notifier.clear();
    box(name)->setFocus();
    QTest::keyClick(box(name), Qt::Key_F5);
    EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{"Popup selection is not available for this field"})
        << name;
  }
}

// The work order form's Browse opens the screen over its own project: the header the browse
// was left on is shown, Esc goes back to the one shown before, and a filter that keeps nothing
// starts a new header with the filter removed.
TEST(BrowseFromTheForm, TheFormShowsTheHeaderTheBrowseLeft) {
  formtest::Site site;
  lookups::Lookups lookupSet;
  lookupSet.addDispatcher(locations::moduleFormsDispatcher());
  report::LayoutRegistry layouts;
  testutil::TempDir layoutDir;
  formclasses::BrowseWindow::setLayoutFile(QString::fromStdString(layoutDir.path() + "/layouts.ini"));
  site.table("prrec", {{{"recnum", num("41")}}});
  site.table("lnumber", {{{"lstwonum", text("0099")}}});
  for (const char* t : {"moptab", "rdmast", "dwsfmast", "mtable", "raw", "vehicle", "town", "wodetail"}) site.table(t);
  site.table("project", {{{"workord", text("WO-1")}, {"recnum", num("1")}, {"roadname", text("C ROAD")}},
                         {{"workord", text("WO-2")}, {"recnum", num("2")}, {"roadname", text("A ROAD")}},
                         {{"workord", text("WO-3")}, {"recnum", num("3")}, {"roadname", text("B ROAD")}}});
  workorders::ProjectForm form(site.env(), workorders::ProjectMode::Project2, lookupSet, layouts);
  formtest::showActive(&form);
  xbase::Cursor& project = *form.tables().find("project");
  auto browse = [&](const QString& toWorkOrder, std::function<void(formclasses::BrowseWindow*)> inBrowse) {
    whenModal<workorders::BrsProjForm>([toWorkOrder, inBrowse](workorders::BrsProjForm* screen) {
      if (!toWorkOrder.isEmpty()) {
        auto* to = screen->findChild<QLineEdit*>("t9projectl");
        to->setFocus();
        to->selectAll();
        QTest::keyClicks(to, toWorkOrder);
      }
      whenBrowsing(inBrowse);
      QTest::mouseClick(screen->cmdcont, Qt::LeftButton);
    });
    QTest::mouseClick(form.buttons()->browseButton(), Qt::LeftButton);
  };
  // Road name order: WO-2, WO-3, WO-1; Enter on the second row.
  browse({}, [](formclasses::BrowseWindow* w) {
    w->list()->setCurrentIndex(w->model()->index(1, 0));
    QTest::keyClick(w->list(), Qt::Key_Return);
  });
  EXPECT_EQ(project.recno(), 3);
  EXPECT_EQ(form.headrec, 3);
  EXPECT_FALSE(form.buttons()->EditMode);
  EXPECT_EQ(form.findChild<QLineEdit*>("workord")->text().trimmed(), QStringLiteral("WO-3"));

  browse({}, [](formclasses::BrowseWindow* w) {
    w->list()->setCurrentIndex(w->model()->index(0, 0));
    QTest::keyClick(w->list(), Qt::Key_Escape);
  });
  EXPECT_EQ(project.recno(), 3);

  browse(QStringLiteral("WO-0"), [](formclasses::BrowseWindow* w) {
    EXPECT_EQ(w->model()->rowCount(), 0);
    w->close();  // the close box
  });
  EXPECT_FALSE(project.hasFilter());
  EXPECT_TRUE(form.buttons()->AddMode);
  EXPECT_TRUE(site.notifier.messages().empty());
  formclasses::BrowseWindow::setLayoutFile({});
}

}  // namespace
