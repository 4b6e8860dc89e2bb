// The form's side of the lookup key: the editing guard, the text-box rule, the grid's column
// at the active display position, popfield1, the redraw; right click and the leave-field
// lookup.
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTest>

#include "formclasses/boundcontrols.h"
#include "formclasses/formtest.h"
#include "formclasses/gridl1.h"
#include "formclasses/qfform.h"
#include <QPushButton>
#include "lookups/lookupkey.h"

using formtest::num;
using formtest::text;

namespace {

// A small work order form: a text box, a combo box and the estimate grid, in the default data
// session.
class Form : public formclasses::QfForm {
 public:
  Form(const runtime::FormEnv& env, const lookups::Lookups& l, lookups::LookupKeyRules rules)
      : QfForm(env, "testform", QStringLiteral("TEST"), runtime::SessionMode::Caller), lookups_(l), rules_(rules) {
    openTables({{"project", "x\\project.dbf", ""}, {"wodetail", "x\\wodetail.dbf", ""}});
    box = bind(new formclasses::BoundTextBox("project.roadname", {}, this));
    box->setGeometry(10, 40, 200, 24);
    combo = bind(new formclasses::BoundComboBox("project.cond", {{QStringLiteral("Good"), "G"}}, this));
    combo->setGeometry(10, 70, 200, 24);
    grid = bind(new formclasses::Gridl1(this));
    grid->setGeometry(10, 100, 600, 200);
    makeButtons("project");
    buttons()->setGeometry(10, 320, 600, 30);
    finishDesign(QSize(640, 360));
  }
  bool keyPress(QKeyEvent* e) override {
    if (e->key() != Qt::Key_F5) return false;
    lookups::lookupKey(*this, lookups_, rules_, editing());
    return true;
  }
  formclasses::BoundTextBox* box;
  formclasses::BoundComboBox* combo;
  formclasses::Gridl1* grid;

 private:
  const lookups::Lookups& lookups_;
  lookups::LookupKeyRules rules_;
};

struct LookupKey : ::testing::Test {
  formtest::Site site;
  lookups::DispatcherDef dispatcher;
  lookups::Lookups set;
  std::vector<std::string> calls;
  void SetUp() override {
    site.table("project", {{{"recnum", num("1")}, {"roadname", text("ELM")}}});
    site.table("wodetail", {{{"recnum", num("1")}, {"emp1", text("AB")}}});
    // A dispatcher whose one case records the name and writes into the record.
    dispatcher.name = "testpop";
    dispatcher.cases = {lookups::stem(1, "", lookups::runs("record"))};
    set.addDispatcher(dispatcher);
    set.addAssigner("record", [this](const lookups::LookupContext& ctx, const std::string& f) {
      calls.push_back(f);
      ctx.data->get("project").replace("roadname", text("FROM LOOKUP"));
      ctx.data->select("wodetail");
    });
  }
  std::unique_ptr<Form> open(bool guard, bool textBoxOnly) {
    lookups::LookupKeyRules r;
    r.dispatcher = "testpop";
    r.ignoreWhileBrowsing = guard;
    r.textBoxOnly = textBoxOnly;
    auto f = std::make_unique<Form>(site.env(), set, r);
    formtest::showActive(f.get());
    return f;
  }
};

TEST_F(LookupKey, GuardTextBoxAndRedraw) {
  auto f = open(true, true);
  f->box->setFocus();
  QTest::keyClick(f->box, Qt::Key_F5);
  EXPECT_TRUE(calls.empty());  // not editing: nothing at all
  EXPECT_TRUE(site.notifier.shown.empty());
  QTest::mouseClick(f->buttons()->editButton(), Qt::LeftButton);
  f->box->setFocus();
  QTest::keyClicks(f->box, QStringLiteral("X"));
  QTest::keyClick(f->box, Qt::Key_F5);
  EXPECT_EQ(calls, std::vector<std::string>{"project.roadname"});
  EXPECT_EQ(site.session.text("popfield1"), "project.roadname");
  EXPECT_EQ(f->box->text(), QStringLiteral("FROM LOOKUP"));  // redrawn
  EXPECT_EQ(f->tables().selected()->alias(), "project");      // the caller's table again
  // A combo box is not a text box for this form.
  f->combo->setFocus();
  QTest::keyClick(f->combo, Qt::Key_F5);
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{"Place cursor in textbox first"});
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(LookupKey, OtherFormsTakeAnyBoundControlAndTheGridsColumn) {
  auto f = open(false, false);
  QTest::mouseClick(f->buttons()->editButton(), Qt::LeftButton);  // the combo box takes input
  f->combo->setFocus();
  QTest::keyClick(f->combo, Qt::Key_F5);
  f->grid->horizontalHeader()->moveSection(0, 2);  // the employee column to the third place
  f->grid->setFocus();
  f->grid->setCurrentIndex(f->grid->model().index(0, 0));
  QTest::keyClick(f->grid, Qt::Key_F5);
  // Double click in a cell is the lookup key too.
  QRect cell = f->grid->visualRect(f->grid->model().index(0, 0));
  QTest::mouseClick(f->grid->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(f->grid->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(calls, (std::vector<std::string>{"project.cond", "wodetail.emp1", "wodetail.emp1"}));
}

TEST_F(LookupKey, RightClickTypesTheLookupKey) {
  auto f = open(false, true);
  lookups::rightClickTypesLookupKey(f->box);
  QTest::mouseClick(f->box, Qt::RightButton);
  EXPECT_EQ(calls, std::vector<std::string>{"project.roadname"});
}

TEST_F(LookupKey, LeaveFieldLookupRunsOnAChangeToAValue) {
  auto f = open(false, false);
  int runs = 0, redraws = 0;
  lookups::lookupOnLeave(f->box, [&] { ++runs; }, [&] { ++redraws; });
  QTest::mouseClick(f->buttons()->editButton(), Qt::LeftButton);
  f->box->setFocus();
  QTest::keyClick(f->box, Qt::Key_Tab);  // left unchanged
  EXPECT_EQ(runs, 0);
  f->box->setFocus();
  f->box->selectAll();
  QTest::keyClicks(f->box, QStringLiteral("OAK"));
  QTest::keyClick(f->box, Qt::Key_Tab);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(f->tables().get("project").get("roadname").str().substr(0, 3), "OAK");  // stored first
  f->box->setFocus();
  f->box->selectAll();
  QTest::keyClick(f->box, Qt::Key_Delete);
  QTest::keyClick(f->box, Qt::Key_Tab);  // changed to blank
  EXPECT_EQ(runs, 1);
  EXPECT_GE(redraws, 2);
}

}  // namespace
