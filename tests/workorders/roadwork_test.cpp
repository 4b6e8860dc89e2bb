// The road-section grid offscreen: its layout file replayed column by column, the Edit Work
// Orders search on the next key, edits saved when any row is pending and at close, a deletion
// that meets another user's change, the lookup key by column, and the section popup's rows.
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <fstream>
#include <memory>

#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "formclasses/qfform.h"
#include "locations/zuvlpop.h"
#include "runtime/text.h"
#include "runtime/updaterows.h"
#include "workorders/roadwork.h"
#include "xbase/memfile.h"

namespace {

using formtest::num;
using formtest::text;
using runtime::Answer;
using workorders::RoadworkForm;

// Column numbers of the design, from 0.
constexpr int kRoute = 0, kInspected = 17, kInspector = 18, kAdt = 21;
constexpr int kTwp = 7;

// Stands in for the work order form: notes the hand-over and where project stood, and closes.
struct HandOver {
  std::string action;
  int64_t precno = 0;
  int64_t projectRow = 0;
  std::string projectOrder;
  int opened = 0;
};

class StandInProject : public QWidget, public runtime::FormActions {
 public:
  StandInProject(const runtime::FormEnv& env, HandOver& seen) : env_(env) {
    xbase::Cursor& p = env.caller->get("project");
    seen.action = env.session->text("paction");
    seen.precno = env.session->number("precno").toInt64();
    seen.projectRow = p.recno();
    seen.projectOrder = p.orderName();
    ++seen.opened;
    QTimer::singleShot(0, this, [this] { close(); });
  }
  xbase::DataSession* dataSession() override { return env_.caller; }
  bool saveForm() override { return true; }
  void revertForm() override {}

 private:
  runtime::FormEnv env_;
};

struct RoadworkTest : ::testing::Test {
  formtest::Site site;
  lookups::Lookups& lookupSet = site.session.registry().part<lookups::Lookups>();
  std::unique_ptr<RoadworkForm> form;
  HandOver seen;

  void SetUp() override {
    lookupSet.addDispatcher(locations::moduleFormsDispatcher());
    for (const char* t : {"moptab", "dwsfmast", "mtable", "raw", "vehicle", "town", "wodetail"}) site.table(t);
  }
  void TearDown() override { form.reset(); }

  void standInForProject() {
    site.session.registry().addForm("project", runtime::FormShow::Child, [this](const runtime::FormEnv& env) {
      return new StandInProject(env, seen);
    });
  }
  RoadworkForm& open(const std::vector<formtest::Row>& sections, const std::vector<formtest::Row>& headers = {}) {
    form.reset();
    site.table("rdmast", sections);
    site.table("project", headers);
    return reopen();
  }
  RoadworkForm& reopen() {
    form.reset();
    form = std::make_unique<RoadworkForm>(site.env(), lookupSet);
    formtest::showActive(form.get());
    return *form;
  }
  // The focus goes to another window and comes back.
  void leaveAndReturn() {
    QWidget other;
    formtest::showActive(&other);
    other.hide();
    formtest::showActive(form.get());
  }
  xbase::Cursor& road() { return form->tables().get("rdmast"); }
  QHeaderView* header() { return form->Grid1->horizontalHeader(); }
  // Types into the cell of `row` under design column `column`, and leaves it with Enter.
  void typeCell(int row, int column, const QString& what) {
    RoadGrid* g = form->Grid1;
    g->setFocus();
    g->setCurrentIndex(g->model().index(row, column));
    g->edit(g->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, what);
    QTest::keyClick(editor, Qt::Key_Return);
  }
  using RoadGrid = workorders::RoadGrid;
};

formtest::Row section(const char* road, const char* route, const char* twp, const char* loc = "") {
  return {{"roadname", text(road)}, {"route", text(route)}, {"twp", text(twp)}, {"loccode", text(loc)}};
}

TEST_F(RoadworkTest, LayoutIsReplayedColumnByColumnAndKeepsOnlyTheFirstEighteen) {
  RoadworkForm& f = open({section("MAIN", "R1", "T01")});
  EXPECT_EQ(f.windowTitle(), QStringLiteral("ROADWORK"));
  EXPECT_FALSE(f.tables().settings().safety);
  const int designedInspector = header()->sectionSize(kInspector);
  // ADT to the second place, Route and Inspector widened.
  header()->moveSection(header()->visualIndex(kAdt), 1);
  header()->resizeSection(kRoute, 123);
  header()->resizeSection(kInspector, 211);
  leaveAndReturn();
  // While the form is open ADT stays where it was put, through every loss and return of the focus.
  EXPECT_EQ(header()->visualIndex(kAdt), 1);
  EXPECT_EQ(header()->sectionSize(kInspector), 211);
  EXPECT_TRUE(f.tables().settings().safety);  // asks before overwriting a file from the first loss on
  xbase::MemFile stored = xbase::MemFile::load(site.dir.path() + "/ZUVLG1.MEM");
  EXPECT_EQ(stored.size(), 36u);
  EXPECT_EQ(stored.find("LGRID1O2")->value.asDecimal(), xbase::Decimal(3));
  EXPECT_EQ(stored.find("LGRID1W1")->value.asDecimal(), xbase::Decimal(123));
  EXPECT_EQ(stored.find("LGRID1O19"), nullptr);

  // Opened again, the eighteen stored places are set one after another over the designed order:
  // ADT is back at its designed place, and Inspector, moved along, now stands before Inspected.
  reopen();
  EXPECT_EQ(header()->visualIndex(kAdt), kAdt);
  EXPECT_EQ(header()->visualIndex(kInspector), 17);
  EXPECT_EQ(header()->visualIndex(kInspected), 18);
  EXPECT_EQ(header()->visualIndex(kRoute), 0);
  EXPECT_EQ(header()->sectionSize(kRoute), 123);
  EXPECT_EQ(header()->sectionSize(kInspector), designedInspector);
}

TEST_F(RoadworkTest, DamagedLayoutFileKeepsTheDesignAndIsWrittenAnew) {
  std::ofstream(site.dir.path() + "/zuvlg1.mem") << "not a variable file";
  RoadworkForm& f = open({section("MAIN", "R1", "T01")});
  for (int i = 0; i < int(workorders::roadColumns().size()); ++i) EXPECT_EQ(header()->visualIndex(i), i);
  ASSERT_FALSE(site.notifier.texts().empty());
  EXPECT_NE(site.notifier.texts().front().find("ZUVLG1.MEM cannot be read"), std::string::npos);
  f.close();
  EXPECT_EQ(xbase::MemFile::load(site.dir.path() + "/zuvlg1.mem").size(), 36u);
}

// The search takes the next key in road name, route and township; a header of another road
// opens nothing, and neither do headers whose keys sort before the section's.
TEST_F(RoadworkTest, EditWorkOrdersOpensTheNextHeaderOfTheSameRoad) {
  standInForProject();
  const std::vector<formtest::Row> headers = {
      {{"recnum", num("1")}, {"roadname", text("MAIN")}, {"route", text("R2")}, {"twp", text("T01")}},
      {{"recnum", num("2")}, {"roadname", text("OAK")}, {"route", text("R1")}, {"twp", text("T01")}},
      {{"recnum", num("3")}, {"roadname", text("MAIN")}, {"route", text("R5")}, {"twp", text("T01")}},
      {{"recnum", num("4")}},  // started from the menu's form: no road
  };
  struct Case {
    formtest::Row section;
    int64_t opens;  // the header row opened; 0: the notice
  } cases[] = {
      {section("MAIN", "R2", "T01"), 1},
      {section("MAIN", "R3", "T01"), 3},  // another route of the same road
      {section("MAIN", "R2", "T02"), 3},  // another township
      {section("MAIN", "R9", "T01"), 0},  // the road's headers all sort before it
      {section("ZED", "R1", "T01"), 0},   // past the last header
      {section("", "", ""), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.opens) + " " + c.section.at("roadname").str() +
                 c.section.at("route").str() + c.section.at("twp").str());
    seen = {};
    site.notifier.clear();
    RoadworkForm& f = open({c.section}, headers);
    f.gridpop2(5);
    if (c.opens) {
      EXPECT_EQ(seen.opened, 1);
      EXPECT_EQ(seen.action, "Edit");
      EXPECT_EQ(seen.precno, c.opens);
      EXPECT_EQ(seen.projectRow, c.opens);
      EXPECT_EQ(xbase::lowerAscii(seen.projectOrder), "rr");
      EXPECT_FALSE(site.notifier.sawText(workorders::kNoWorkOrders));
    } else {
      EXPECT_EQ(seen.opened, 0);
      ASSERT_FALSE(site.notifier.shown.empty());
      EXPECT_EQ(site.notifier.shown.front().text, workorders::kNoWorkOrders);
      EXPECT_EQ(site.notifier.shown.front().waitKind, runtime::WaitKind::UntilKey);
    }
    EXPECT_FALSE(f.tables().settings().nearSeek);
    EXPECT_TRUE(f.tables().settings().exact);
    EXPECT_EQ(f.tables().selected(), &road());
  }
}

// An edit left behind on another row is saved by the next popup action, and the close asks
// about one still pending.
TEST_F(RoadworkTest, PendingEditsAreSavedByTheNextActionAndAtClose) {
  RoadworkForm& f = open({section("ELM", "R1", "T01"), section("OAK", "R2", "T01")});
  typeCell(0, kRoute, QStringLiteral("R7"));
  QTest::keyClick(f.Grid1, Qt::Key_Down);
  EXPECT_EQ(road().recno(), 2);
  EXPECT_EQ(runtime::rtrim(site.field("rdmast", 1, "route")), "R1");  // still only in the buffer
  f.gridpop2(5);                                                      // no work orders: the notice, then the save
  EXPECT_EQ(runtime::rtrim(site.field("rdmast", 1, "route")), "R7");
  EXPECT_EQ(road().recno(), 2);

  struct Case {
    Answer answer;
    const char* onDisk;
    bool stillOpen;
  } cases[] = {{Answer::Cancel, "R2", true}, {Answer::No, "R2", false}, {Answer::Yes, "R8", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.onDisk);
    if (!form) reopen();
    typeCell(1, kRoute, QStringLiteral("R8"));
    QTest::keyClick(form->Grid1, Qt::Key_Up);
    site.notifier.clear();
    site.notifier.answers = {c.answer};
    const bool closed = form->close();
    EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{formclasses::kSaveChangesQuestion});
    EXPECT_EQ(closed, !c.stillOpen);
    EXPECT_EQ(runtime::rtrim(site.field("rdmast", 2, "route")), c.onDisk);
    if (c.stillOpen) {
      EXPECT_TRUE(form->tables().get("rdmast").hasPending());
      form->revertForm();
    }
    form.reset();
  }
}

// The deletion is compared with the disk like any other change: another user's edit of the row
// raises the overwrite question, and No keeps the row with that user's edit.
TEST_F(RoadworkTest, DeleteOverAnotherUsersChangeAsks) {
  struct Case {
    Answer overwrite;
    bool deleted;
  } cases[] = {{Answer::No, false}, {Answer::Yes, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deleted);
    RoadworkForm& f = open({section("ELM", "R1", "T01"), section("OAK", "R2", "T01")});
    {
      auto other = site.other("rdmast");
      ASSERT_TRUE(other->lockRecord(1));
      other->replace(1, other->fieldIndex("fromloc"), text("CHANGED"));
      other->unlockRecord(1);
    }
    site.notifier.clear();
    site.notifier.answers = {Answer::Yes, c.overwrite};
    f.gridpop2(3);
    const std::vector<runtime::RecordingNotifier::Shown> asked = site.notifier.messages();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, workorders::kDeleteQuestion);
    EXPECT_EQ(asked[0].title, workorders::kDeleteTitle);
    EXPECT_EQ(asked[0].buttons, runtime::Buttons::YesNo);
    EXPECT_EQ(asked[0].icon, runtime::Icon::Question);
    EXPECT_EQ(asked[1].text, runtime::kOverwriteQuestion);
    auto t = site.other("rdmast");
    EXPECT_EQ(t->read(1).deleted(), c.deleted);
    EXPECT_EQ(f.Grid1->model().rowCount(), c.deleted ? 1 : 2);
    if (!c.deleted) {
      EXPECT_EQ(runtime::rtrim(site.field("rdmast", 1, "fromloc")), "CHANGED");
    }
    EXPECT_FALSE(road().hasPending());
  }
}

TEST_F(RoadworkTest, AddAndDuplicateCommitAtOnceAndDeleteAnsweredNoKeepsTheRow) {
  formtest::Row source = section("ELM", "R1", "T01", "SEC1");
  source["recnum"] = num("17");
  source["notes"] = text("culvert washed out");
  RoadworkForm& f = open({source});
  // A right click on a cell opens the popup; its second bar duplicates.
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), f.Grid1->viewport()->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(f.Grid1->viewport(), &click);
  ASSERT_TRUE(f.popup()->isVisible());
  QAction* duplicate = f.popup()->actions().at(1);
  EXPECT_EQ(duplicate->text(), QStringLiteral("Duplicate Road Section"));
  f.popup()->hide();
  duplicate->trigger();
  auto t = site.other("rdmast");
  ASSERT_EQ(t->recordCount(), 2u);
  for (const char* field : {"recnum", "roadname", "route", "twp", "loccode", "notes"})
    EXPECT_EQ(site.field("rdmast", 2, field), site.field("rdmast", 1, field)) << field;
  EXPECT_EQ(road().recno(), 2);

  f.gridpop2(1);
  t = site.other("rdmast");
  ASSERT_EQ(t->recordCount(), 3u);
  EXPECT_TRUE(t->get(3, t->fieldIndex("recnum")).asDecimal().isZero());
  EXPECT_EQ(runtime::alltrim(site.field("rdmast", 3, "roadname")), "");
  EXPECT_EQ(road().recno(), 3);
  // The blank section sorts first by road name, and the grid shows it as its current row.
  EXPECT_EQ(f.Grid1->model().recnoAt(f.Grid1->currentIndex().row()), 3);

  site.notifier.answers = {Answer::No};
  f.gridpop2(3);
  EXPECT_EQ(site.other("rdmast")->recordCount(), 3u);
  EXPECT_FALSE(site.other("rdmast")->read(3).deleted());
  EXPECT_EQ(f.Grid1->model().rowCount(), 3);
}

// The lookup key takes the column shown at the active place, wherever the user moved it.
TEST_F(RoadworkTest, LookupKeyByColumn) {
  std::vector<std::string> opened;
  for (const char* picker : {"gettwp", "getemp"})
    lookupSet.addPickerProgram(picker, [&opened, picker](const lookups::LookupContext&, const std::string& field) {
      opened.push_back(std::string(picker) + " " + field);
    });
  RoadworkForm& f = open({section("ELM", "R1", "T01")});
  header()->moveSection(header()->visualIndex(kTwp), 0);
  struct Case {
    int column;
    const char* outcome;
  } cases[] = {{kTwp, "gettwp rdmast.twp"}, {kInspector, "getemp rdmast.inspector"}, {kRoute, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    opened.clear();
    site.notifier.clear();
    f.Grid1->setFocus();
    f.Grid1->setCurrentIndex(f.Grid1->model().index(0, c.column));
    QTest::keyClick(f.Grid1, Qt::Key_F5);
    if (*c.outcome) {
      EXPECT_EQ(opened, std::vector<std::string>{c.outcome});
    } else {
      EXPECT_TRUE(opened.empty());
      EXPECT_TRUE(site.notifier.sawText("Popup selection is not available for this field"));
    }
  }
}

TEST_F(RoadworkTest, SortButtonsOrderTheGridAndGoToTheFirstRow) {
  RoadworkForm& f =
      open({section("OAK", "R1", "T01", "S3"), section("ELM", "R3", "T01", "S1"), section("PINE", "R2", "T01", "S2")});
  struct Case {
    QPushButton* button;
    std::vector<int64_t> rows;
  } cases[] = {{f.sortRoute, {1, 3, 2}}, {f.sortSection, {2, 3, 1}}, {f.sortRoadName, {2, 1, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button->text().toStdString());
    f.Grid1->setCurrentIndex(f.Grid1->model().index(2, 0));
    QTest::mouseClick(c.button, Qt::LeftButton);
    std::vector<int64_t> rows;
    for (int r = 0; r < f.Grid1->model().rowCount(); ++r) rows.push_back(f.Grid1->model().recnoAt(r));
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(road().recno(), c.rows.front());
  }
}

}  // namespace
