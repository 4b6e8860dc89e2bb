// The road master form offscreen: a new section's number, its history rows and their order,
// Create Duplicate Record giving the copy its own number, Revert of the form's own edits only,
// the lookup keys and their guards, the truck percentage, the history grid's kept layout and
// the GPS buttons' modes.
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "common/peer.h"
#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "lookups/lookups.h"
#include "roads/poproad.h"
#include "roads/qfroad.h"
#include "roads/qfroaddef.h"
#include "runtime/text.h"
#include "xbase/memfile.h"

namespace {

using formtest::num;
using formtest::text;
using roads::QfRoad;
using xbase::Decimal;

constexpr int32_t kToday = 2460000;

struct QfRoadTest : ::testing::Test {
  formtest::Site site;
  lookups::Lookups lookupSet;
  std::vector<std::string> picked;  // "picker popfield" of every picker that ran
  std::unique_ptr<QfRoad> form;

  void SetUp() override {
    for (const auto* d : {&roads::roadMasterDispatcher(), &roads::roadMasterSecondDispatcher()})
      lookupSet.addDispatcher(*d);
    for (const char* p : {"getroute", "getemp", "getrm3cd", "getwork"})
      lookupSet.addPickerProgram(p, [this, p](const lookups::LookupContext& ctx, const std::string& field) {
        picked.push_back(std::string(p) + " " + field);
        const std::string alias = field.substr(0, field.find('.'));
        ctx.data->get(alias).replace(field.substr(field.find('.') + 1), text("PICKED"));
      });
    site.session.setDate("cfsysdate", kToday);
    site.table("rdrec", {{{"recnum", num("120")}}});
  }
  void TearDown() override { form.reset(); }

  QfRoad& open(const std::vector<formtest::Row>& sections, const std::vector<formtest::Row>& history = {}) {
    site.table("rdmast", sections);
    site.table("rdhist", history);
    form = std::make_unique<QfRoad>(site.env(), lookupSet);
    formtest::showActive(form.get());
    return *form;
  }
  template <class W = QLineEdit>
  W* box(const char* name) { return form->findChild<W*>(name); }
  xbase::Cursor& road() { return form->tables().get("rdmast"); }
  void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  // The history grid's rows as "date-text accident", in the order shown.
  std::vector<std::string> historyShown() {
    formclasses::CursorTableModel& m = form->historyGrid()->model();
    m.fetchAll();
    std::vector<std::string> out;
    for (int r = 0; r < m.rowCount(); ++r)
      out.push_back(runtime::rtrim(m.data(m.index(r, 2)).toString().toStdString()));
    return out;
  }
  void type(const char* name, const QString& what) {
    QLineEdit* e = box(name);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, what);
  }
};

formtest::Row section(const char* recnum, const char* route, const char* name = "MAIN ST") {
  return {{"recnum", num(recnum)}, {"route", text(route)}, {"roadname", text(name)}, {"notes", text("kept")}};
}
formtest::Row event(const char* recnum, int32_t date, const char* accident) {
  return {{"recnum", num(recnum)}, {"date", xbase::Value::date(date)}, {"accident", text(accident)}};
}

TEST_F(QfRoadTest, NewSectionIsNumberedAtOnceAndItsHistoryFiledUnderIt) {
  QfRoad& f = open({section("7", "R7")});
  EXPECT_EQ(f.windowTitle(), QString::fromUtf8(roads::kRoadCaption));
  EXPECT_EQ(f.qfframe1->tabText(0), QStringLiteral("Road Section"));
  EXPECT_EQ(f.qfframe1->tabText(1), QStringLiteral("History"));
  EXPECT_EQ(f.qfframe1->tabText(2), QStringLiteral("GPS"));
  click(f.buttons()->addButton());
  EXPECT_TRUE(f.editing());
  EXPECT_EQ(box("recnum")->text().trimmed(), QStringLiteral("120"));
  EXPECT_EQ(site.field("rdrec", 1, "recnum"), "121");
  EXPECT_EQ(QApplication::focusWidget(), box("route"));
  QTest::keyClicks(box("route"), QStringLiteral("R9"));
  f.gridpop(1);  // commits the history row and the section with it
  EXPECT_EQ(site.field("rdhist", 1, "recnum"), "120");
  auto hist = site.other("rdhist");
  EXPECT_EQ(hist->get(1, hist->fieldIndex("date")).julian(), kToday);
  EXPECT_EQ(site.field("rdmast", 2, "recnum"), "120");
  EXPECT_EQ(runtime::rtrim(site.field("rdmast", 2, "route")), "R9");
  EXPECT_EQ(historyShown().size(), 1u);

  // A second new section, reverted: gone, and its number stays used.
  click(f.buttons()->addButton());  // Save
  click(f.buttons()->addButton());  // Add
  EXPECT_EQ(box("recnum")->text().trimmed(), QStringLiteral("121"));
  click(f.buttons()->editButton());  // Revert
  EXPECT_FALSE(f.editing());
  EXPECT_EQ(site.other("rdmast")->recordCount(), 2u);
  EXPECT_EQ(site.field("rdrec", 1, "recnum"), "122");
}

// A section the counter could not number keeps 0 and takes no history until it has a number.
TEST_F(QfRoadTest, SectionWithoutNumberKeepsNoHistory) {
  QfRoad& f = open({section("0", "R0")}, {event("0", kToday, "STRAY")});
  EXPECT_TRUE(historyShown().empty());  // rows filed under 0 belong to no section
  f.gridpop(1);
  EXPECT_TRUE(site.notifier.sawText(roads::kNoNumberForHistory));
  EXPECT_EQ(site.other("rdhist")->recordCount(), 1u);
  click(f.buttons()->editButton());  // Edit numbers it
  EXPECT_EQ(road().get("recnum").asDecimal(), Decimal(120));
  f.gridpop(1);
  EXPECT_EQ(site.field("rdhist", 2, "recnum"), "120");
  EXPECT_EQ(historyShown(), std::vector<std::string>({""}));
}

TEST_F(QfRoadTest, HistoryRowsInTheOrderAddedAndTheGridActions) {
  // Equal keys in the recnum tag: the rows of one section come in record order, not by date.
  QfRoad& f = open({section("57", "R57")},
                   {event("57", kToday, "SECOND"), event("12", kToday, "OTHER"), event("57", kToday - 300, "FIRST"),
                    event("57", kToday - 10, "THIRD")});
  f.qfframe1->setCurrentIndex(1);
  EXPECT_EQ(historyShown(), std::vector<std::string>({"SECOND", "FIRST", "THIRD"}));
  EXPECT_EQ(f.historyGrid()->shortcutMenu()->actions().size(), 3);

  // Duplicate the row the grid is on.
  formclasses::RoadDet* g = f.historyGrid();
  g->setFocus();
  g->setCurrentIndex(g->model().index(1, 2));
  f.gridpop(3);
  EXPECT_EQ(historyShown(), std::vector<std::string>({"SECOND", "FIRST", "THIRD", "FIRST"}));
  EXPECT_EQ(site.field("rdhist", 5, "recnum"), "57");

  // Remove: No keeps the row, but an unsaved edit of the section is committed all the same.
  click(f.buttons()->editButton());
  f.qfframe1->setCurrentIndex(0);
  type("roadname", QStringLiteral("ELM"));
  f.qfframe1->setCurrentIndex(1);
  g->setCurrentIndex(g->model().index(0, 2));
  site.notifier.answers = {runtime::Answer::No};
  f.gridpop(2);
  const auto q = site.notifier.messages().back();
  EXPECT_EQ(q.text, roads::kDeleteQuestion);
  EXPECT_EQ(q.title, roads::kDeleteTitle);
  EXPECT_EQ(q.buttons, runtime::Buttons::YesNo);
  EXPECT_EQ(q.icon, runtime::Icon::Question);
  EXPECT_EQ(historyShown().size(), 4u);
  EXPECT_EQ(runtime::rtrim(site.field("rdmast", 1, "roadname")), "ELM");
  site.notifier.answers = {runtime::Answer::Yes};
  g->setCurrentIndex(g->model().index(0, 2));
  f.gridpop(2);
  EXPECT_EQ(historyShown(), std::vector<std::string>({"FIRST", "THIRD", "FIRST"}));
}

TEST_F(QfRoadTest, DuplicateTakesANewNumberAndLeavesTheHistoryWithTheSection) {
  QfRoad& f = open({section("57", "R57")}, {event("57", kToday, "ONLY")});
  ASSERT_EQ(f.sectionPopup()->actions().size(), 1);
  EXPECT_EQ(f.sectionPopup()->actions()[0]->text(), QString::fromUtf8(roads::kDuplicateEntry));
  f.sectionPopup()->actions()[0]->trigger();  // while viewing: the copy is saved and edited
  EXPECT_TRUE(f.editing());
  auto t = site.other("rdmast");
  ASSERT_EQ(t->recordCount(), 2u);
  EXPECT_EQ(site.field("rdmast", 2, "recnum"), "120");
  EXPECT_EQ(site.field("rdmast", 2, "route"), site.field("rdmast", 1, "route"));
  EXPECT_EQ(site.field("rdmast", 2, "notes"), "kept");
  EXPECT_EQ(site.field("rdrec", 1, "recnum"), "121");
  EXPECT_EQ(box("recnum")->text().trimmed(), QStringLiteral("120"));
  EXPECT_TRUE(historyShown().empty());
  click(f.buttons()->editButton());  // Revert: nothing pending, back on the copy
  click(f.buttons()->topButton());
  EXPECT_EQ(historyShown(), std::vector<std::string>({"ONLY"}));

  // While editing: the edit and the copy are both saved, and the form views the row edited.
  click(f.buttons()->editButton());
  type("route", QStringLiteral("R58"));
  f.sectionPopup()->actions()[0]->trigger();
  EXPECT_FALSE(f.editing());
  EXPECT_EQ(site.other("rdmast")->recordCount(), 3u);
  EXPECT_EQ(runtime::rtrim(site.field("rdmast", 1, "route")), "R58");
  EXPECT_EQ(runtime::rtrim(site.field("rdmast", 3, "route")), "R58");
  EXPECT_EQ(site.field("rdmast", 3, "recnum"), "121");
  EXPECT_EQ(road().recno(), 1);

  // A right click on the page outside its controls offers the entry; on the GPS page nothing.
  QContextMenuEvent onPage(QContextMenuEvent::Mouse, QPoint(2, 2), f.page(1)->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(f.page(1), &onPage);
  EXPECT_TRUE(f.sectionPopup()->isVisible());
  f.sectionPopup()->hide();
  f.qfframe1->setCurrentIndex(2);
  QContextMenuEvent onGps(QContextMenuEvent::Mouse, QPoint(2, 2), f.page(3)->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(f.page(3), &onGps);
  EXPECT_FALSE(f.sectionPopup()->isVisible());
}

// A duplicate whose save cannot lock the edited section loses nothing: the edit and the copy
// stay pending and the form stays editing, for another Save or a Revert.
TEST_F(QfRoadTest, DuplicateThatCannotBeSavedKeepsEverythingPending) {
  QfRoad& f = open({section("57", "R57")});
  click(f.buttons()->editButton());
  type("route", QStringLiteral("R58"));
  {
    testpeer::Peer holder([&] {
      auto t = site.other("rdmast");
      if (!t->lockRecord(1)) throw std::runtime_error("lock");
      return t;
    });
    ASSERT_TRUE(holder.ok());
    f.sectionPopup()->actions()[0]->trigger();
    EXPECT_TRUE(f.editing());
    EXPECT_FALSE(site.notifier.shown.empty());  // the save said why
    EXPECT_EQ(site.other("rdmast")->recordCount(), 1u);
  }
  click(f.buttons()->addButton());  // Save, now that the section is free
  EXPECT_FALSE(f.editing());
  ASSERT_EQ(site.other("rdmast")->recordCount(), 2u);
  EXPECT_EQ(runtime::rtrim(site.field("rdmast", 1, "route")), "R58");
  EXPECT_EQ(site.field("rdmast", 2, "recnum"), "120");
}

// Each form keeps its own data session: Revert in one leaves another form's edits pending.
TEST_F(QfRoadTest, RevertTouchesOnlyThisFormsEdits) {
  QfRoad& a = open({section("1", "A"), section("2", "B")});
  QfRoad b(site.env(), lookupSet);
  formtest::showActive(&b);
  click(b.buttons()->nextButton());
  click(b.buttons()->editButton());
  auto* bRoute = b.findChild<QLineEdit*>("route");
  bRoute->setFocus();
  bRoute->selectAll();
  QTest::keyClicks(bRoute, QStringLiteral("BB"));
  formtest::showActive(&a);
  click(a.buttons()->editButton());
  type("route", QStringLiteral("AA"));
  click(a.buttons()->editButton());  // Revert
  EXPECT_EQ(box("route")->text(), QStringLiteral("A"));
  formtest::showActive(&b);
  click(b.buttons()->addButton());  // Save
  EXPECT_FALSE(b.editing());
  EXPECT_EQ(runtime::rtrim(site.field("rdmast", 2, "route")), "BB");
  EXPECT_EQ(runtime::rtrim(site.field("rdmast", 1, "route")), "A");
}

TEST_F(QfRoadTest, LookupKeysAndTheirGuards) {
  QfRoad& f = open({section("57", "R57")}, {event("57", kToday, "ONLY")});
  // Viewing: nothing at all.
  box("route")->setFocus();
  QTest::keyClick(box("route"), Qt::Key_F5);
  EXPECT_TRUE(picked.empty());
  EXPECT_TRUE(site.notifier.shown.empty());

  click(f.buttons()->editButton());
  QTest::mouseClick(box("route"), Qt::RightButton);  // a right click types the lookup key
  box("class")->setFocus();
  QTest::keyClick(box("class"), Qt::Key_F6);  // F11: the project code
  EXPECT_EQ(picked, std::vector<std::string>({"getroute rdmast.route", "getrm3cd rdmast.class"}));
  EXPECT_EQ(box("class")->text().trimmed(), QStringLiteral("PICKED"));
  box("route")->setFocus();
  QTest::keyClick(box("route"), Qt::Key_F6);
  EXPECT_EQ(site.notifier.texts().back(), lookups::kNotAvailable);
  auto* notes = box<QPlainTextEdit>("notes");
  notes->setFocus();
  QTest::keyClick(notes, Qt::Key_F5);
  EXPECT_EQ(site.notifier.texts().back(), lookups::kPlaceCursor);

  // In the history grid: the column's field, whichever place the column was moved to.
  f.qfframe1->setCurrentIndex(1);
  formclasses::RoadDet* g = f.historyGrid();
  g->horizontalHeader()->moveSection(3, 0);  // inspector first
  g->setFocus();
  g->setCurrentIndex(g->model().index(0, 3));
  QTest::keyClick(g, Qt::Key_F5);
  g->setCurrentIndex(g->model().index(0, 4));
  QTest::keyClick(g, Qt::Key_F5);
  EXPECT_EQ(picked.back(), "getwork rdhist.project");
  EXPECT_EQ(picked.at(picked.size() - 2), "getemp rdhist.inspector");
  const size_t before = site.notifier.shown.size();
  QTest::keyClick(g, Qt::Key_F6);
  ASSERT_EQ(site.notifier.shown.size(), before + 1);
  EXPECT_EQ(site.notifier.texts().back(), lookups::kNotAvailable);
}

TEST_F(QfRoadTest, TruckPercentageAtMostHundred) {
  QfRoad& f = open({section("57", "R57")});
  click(f.buttons()->editButton());
  for (const char* typed : {"101", "100"}) {
    SCOPED_TRACE(typed);
    site.notifier.clear();
    type("truckpct", QString::fromLatin1(typed));
    QTest::keyClick(box("truckpct"), Qt::Key_Tab);
    QApplication::processEvents();
    const bool refused = std::string(typed) == "101";
    EXPECT_EQ(site.notifier.sawText(roads::kTruckPercent), refused);
    EXPECT_EQ(QApplication::focusWidget() == box("truckpct"), refused);
  }
  click(f.buttons()->addButton());
  EXPECT_EQ(site.field("rdmast", 1, "truckpct"), "100");
}

TEST_F(QfRoadTest, HistoryLayoutKeptInRoadGrid) {
  QfRoad& f = open({section("57", "R57")});
  const std::string mem = site.session.inCurrentFolder(roads::kLayoutFile);
  f.qfframe1->setCurrentIndex(1);
  QHeaderView* h = f.historyGrid()->horizontalHeader();
  EXPECT_EQ(h->visualIndex(2), 2);  // designed
  h->moveSection(2, 0);
  h->resizeSection(5, 333);
  f.qfframe1->setCurrentIndex(0);  // leaving the page writes the file
  const xbase::MemFile file = xbase::MemFile::load(mem);
  ASSERT_NE(file.find("rdgridO3"), nullptr);
  EXPECT_EQ(file.find("rdgridO3")->value.asDecimal(), Decimal(1));
  EXPECT_EQ(file.find("rdgridW6")->value.asDecimal(), Decimal(333));
  EXPECT_EQ(file.size(), 12u);
  form.reset();
  form = std::make_unique<QfRoad>(site.env(), lookupSet);
  form->qfframe1->setCurrentIndex(1);
  EXPECT_EQ(form->historyGrid()->horizontalHeader()->visualIndex(2), 0);
  EXPECT_EQ(form->historyGrid()->horizontalHeader()->sectionSize(5), 333);

  // A damaged file: said once, the designed layout, and a good file written on leaving.
  form.reset();
  testutil::writeFile(mem, "not a memory variable file");
  form = std::make_unique<QfRoad>(site.env(), lookupSet);
  site.notifier.clear();
  form->qfframe1->setCurrentIndex(1);
  ASSERT_EQ(site.notifier.texts().size(), 1u);
  EXPECT_EQ(site.notifier.texts()[0].rfind("ROADGRID.MEM cannot be read; the designed column layout is used.", 0), 0u);
  EXPECT_EQ(form->historyGrid()->horizontalHeader()->visualIndex(2), 2);
  form->qfframe1->setCurrentIndex(0);
  EXPECT_EQ(xbase::MemFile::load(mem).find("rdgridO3")->value.asDecimal(), Decimal(3));
}

TEST_F(QfRoadTest, GpsButtonsOnlyWhileEditingAndWindowShowsWhole) {
  QfRoad& f = open({section("57", "R57")});
  const char* captions[] = {"Retrieve GPS FROM Location", "Retrieve GPS TO Location", "Retrieve FROM Location",
                            "Retrieve TO Location"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f.gpsButton(i)->text(), QString::fromUtf8(captions[i]));
    EXPECT_FALSE(f.gpsButton(i)->isEnabled());
  }
  click(f.buttons()->editButton());
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(f.gpsButton(i)->isEnabled());
  click(f.buttons()->editButton());
  EXPECT_FALSE(f.gpsButton(0)->isEnabled());
  form.reset();
  for (int pageIndex = 0; pageIndex < 3; ++pageIndex)
    layoutcheck::expectWhole("qfroad-page" + std::to_string(pageIndex + 1), [&] {
      auto w = std::make_unique<QfRoad>(site.env(), lookupSet);
      w->qfframe1->setCurrentIndex(pageIndex);
      return w;
    });
}

}  // namespace
