// The record button set, driven through the work order type form offscreen: add, edit, save,
// revert, delete, navigate, another user's change and another user's lock; and the form's
// lookup key.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "formclasses/browsewindow.h"

#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "locations/zuvlpop.h"
#include "runtime/text.h"
#include "workorders/projprio.h"
#include "workorders/projtype.h"
#include "workorders/wopickers.h"

using formtest::num;
using formtest::text;

namespace {

// Three rows stand behind each test, BRIDGE, DITCH and ROAD as records 1 to 3, so a row added by a
// test becomes record 4. The form is declared last and so is destroyed before the site and lookups
// it was built from.
struct TypeForm : ::testing::Test {
  formtest::Site site;
  lookups::Lookups lookupSet;
  std::unique_ptr<workorders::ProjTypeForm> form;

  void SetUp() override {
    // Added in code order, so that the tag order and the record order agree.
    site.table("projtype", {{{"type", text("BRIDGE")}, {"descript", text("Bridge work")}},
                            {{"type", text("DITCH")}, {"descript", text("Ditching")}},
                            {{"type", text("ROAD")}, {"descript", text("Road work")}}});
    lookupSet.addDispatcher(locations::moduleFormsDispatcher());
    lookupSet.addPicker(workorders::workOrderTypePicker());
    open();
  }
  void open() {
    form = std::make_unique<workorders::ProjTypeForm>(site.env(), lookupSet);
    formtest::showActive(form.get());
  }
  formclasses::RecordButtonSet& set() { return *form->buttons(); }
  QLineEdit* type() { return form->findChild<QLineEdit*>("type"); }
  QLineEdit* descript() { return form->findChild<QLineEdit*>("descript"); }
  // The form's own cursor, which carries its pending edits; onDisk() is the view without them.
  xbase::Cursor& cursor() { return form->tables().get("projtype"); }
  void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  // Selecting everything first makes the keys replace the old text instead of adding to it. The
  // box is not left afterwards, so a test that looks at the cursor before saving has to press Tab
  // itself.
  void typeInto(QLineEdit* e, const QString& t) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, t);
  }
  // Reads the stored record, not the form's buffer, and trims the padding of the fixed-width field
  // so that plain strings compare equal. Record numbers start at 1.
  std::string onDisk(uint32_t r, const char* f = "descript") { return runtime::rtrim(site.field("projtype", r, f)); }
  // The key goes to whichever widget has the focus, as a real key press would, and to the form
  // itself when none has it.
  void lookupKey() { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), Qt::Key_F5); }
};

TEST_F(TypeForm, OpensOnTheFirstRowBrowsing) {
  EXPECT_EQ(form->windowTitle(), QStringLiteral("PROJTYPE"));
  EXPECT_EQ(form->Label1->text(), QStringLiteral("Work Order Project Type Table File"));
  EXPECT_EQ(form->fieldLabel(0)->text(), QStringLiteral("TYPE:"));
  EXPECT_EQ(form->fieldLabel(1)->text(), QStringLiteral("Description:"));
  EXPECT_EQ(type()->text(), QStringLiteral("BRIDGE"));
  EXPECT_EQ(type()->maxLength(), 10);
  EXPECT_EQ(descript()->maxLength(), 60);
  EXPECT_TRUE(type()->isReadOnly());
  EXPECT_EQ(set().addButton()->text(), QStringLiteral("Add"));
  EXPECT_EQ(set().editButton()->text(), QStringLiteral("Edit"));
  EXPECT_TRUE(set().browseButton()->isEnabled());
  // Later tests rest on this mode: edits stay pending until Save, and no lock is taken when
  // editing starts, so another user's change or lock comes to light only at Save.
  EXPECT_EQ(cursor().buffering(), xbase::Buffering::OptimisticTable);
}

// Two buttons serve four actions: while a row is being edited, Add acts as Save and Edit acts as
// Revert. The same addButton() click therefore means different things depending on EditMode.
TEST_F(TypeForm, AddSaveEditRevert) {
  click(set().addButton());
  EXPECT_TRUE(set().EditMode && set().AddMode);
  EXPECT_EQ(set().addButton()->text(), QStringLiteral("Save"));
  EXPECT_EQ(set().editButton()->text(), QStringLiteral("Revert"));
  EXPECT_FALSE(set().browseButton()->isEnabled());
  EXPECT_EQ(QApplication::focusWidget(), type());  // positioncursor
  EXPECT_TRUE(type()->text().isEmpty());
  typeInto(type(), QStringLiteral("CULVERT"));
  typeInto(descript(), QStringLiteral("Culvert work"));
  click(set().addButton());  // Save
  EXPECT_FALSE(set().EditMode || set().AddMode);
  // The new row is appended after the three from SetUp, hence record 4.
  EXPECT_EQ(onDisk(4, "type"), "CULVERT");
  EXPECT_EQ(onDisk(4), "Culvert work");
  EXPECT_EQ(type()->text(), QStringLiteral("CULVERT"));
  EXPECT_TRUE(site.notifier.shown.empty());

  click(set().editButton());
  EXPECT_EQ(QApplication::focusWidget(), type());
  // Edit notes the record it started on, here the row just added.
  EXPECT_EQ(set().OldRec, 4);
  typeInto(descript(), QStringLiteral("Changed my mind"));
  // Tab leaves the box, so the typed text has reached the cursor before the pending check.
  QTest::keyClick(descript(), Qt::Key_Tab);
  EXPECT_TRUE(cursor().hasPending());
  click(set().editButton());  // Revert
  EXPECT_FALSE(set().EditMode);
  EXPECT_EQ(descript()->text(), QStringLiteral("Culvert work"));
  EXPECT_FALSE(cursor().hasPending());
  EXPECT_EQ(onDisk(4), "Culvert work");

  // Save with nothing changed writes nothing and ends editing.
  click(set().editButton());
  click(set().addButton());
  EXPECT_FALSE(set().EditMode);
  EXPECT_TRUE(site.notifier.shown.empty());
}

// A reverted Add leaves no row behind: the count stays at 3 and the pointer returns to record 2,
// where Next had put it before Add.
TEST_F(TypeForm, RevertAfterAddReturnsToTheRowBeforeOrTheFirstRow) {
  click(set().nextButton());
  click(set().addButton());
  typeInto(type(), QStringLiteral("NEW"));
  click(set().editButton());  // Revert
  EXPECT_EQ(cursor().recCount(), 3u);
  EXPECT_EQ(cursor().recno(), 2);
  EXPECT_EQ(type()->text(), QStringLiteral("DITCH"));
  // Standing past the last row, Add and Revert land on the first row.
  click(set().endButton());
  set().Navigate("NEXT");
  // Next is disabled on the last row, so Navigate was called directly to step past it. The cursor
  // is now at no row at all, unlike after End, which stops on the last row.
  EXPECT_TRUE(cursor().eof());
  EXPECT_TRUE(set().EndFile);
  click(set().addButton());
  click(set().editButton());
  // There was no current row to go back to, so Revert falls back to the first one.
  EXPECT_EQ(cursor().recno(), 1);
  EXPECT_EQ(type()->text(), QStringLiteral("BRIDGE"));
}

TEST_F(TypeForm, Navigation) {
  click(set().topButton());
  // TopFile and EndFile follow the position and decide which buttons work: at the top Previous is
  // disabled, at the end Next is, and in between both flags are false.
  EXPECT_TRUE(set().TopFile);
  EXPECT_FALSE(set().prevButton()->isEnabled());
  click(set().nextButton());
  EXPECT_EQ(type()->text(), QStringLiteral("DITCH"));
  EXPECT_FALSE(set().TopFile || set().EndFile);
  click(set().endButton());
  EXPECT_EQ(type()->text(), QStringLiteral("ROAD"));
  EXPECT_TRUE(set().EndFile);
  EXPECT_FALSE(set().nextButton()->isEnabled());
  click(set().prevButton());
  EXPECT_EQ(type()->text(), QStringLiteral("DITCH"));
  click(set().prevButton());
  click(set().prevButton());  // before the first row: stays on it, at the beginning
  EXPECT_EQ(type()->text(), QStringLiteral("BRIDGE"));
  EXPECT_TRUE(set().TopFile);
  // The moves are for browsing only.
  click(set().editButton());
  EXPECT_FALSE(set().nextButton()->isEnabled());
  EXPECT_FALSE(set().deleteButton()->isEnabled());
}

// Walks the table down to nothing. Deleting BRIDGE moves to DITCH, deleting ROAD from the end
// moves back to DITCH, and deleting DITCH leaves no row to show. An answer is supplied before each
// click, because the question is asked during the click.
TEST_F(TypeForm, Delete) {
  site.notifier.answers = {runtime::Answer::No};
  click(set().deleteButton());
  ASSERT_EQ(site.notifier.texts(), std::vector<std::string>{"Do you want to delete this record?"});
  EXPECT_EQ(site.notifier.shown[0].icon, runtime::Icon::Question);
  EXPECT_EQ(site.notifier.shown[0].buttons, runtime::Buttons::YesNo);
  EXPECT_EQ(cursor().count(), 3u);

  site.notifier.answers = {runtime::Answer::Yes};
  click(set().deleteButton());  // the first row: the pointer goes to the next
  EXPECT_EQ(type()->text(), QStringLiteral("DITCH"));
  auto t = site.other("projtype");
  // Deleting marks the record and does not remove it, so record 1 can still be read with its flag
  // set.
  EXPECT_TRUE(t->read(1).deleted());
  click(set().endButton());
  site.notifier.answers = {runtime::Answer::Yes};
  click(set().deleteButton());  // the last row: the pointer goes to the new last row
  EXPECT_EQ(type()->text(), QStringLiteral("DITCH"));
  site.notifier.answers = {runtime::Answer::Yes};
  click(set().deleteButton());  // the only row: nothing is shown
  // With no row left the cursor stands at end of file and the boxes are cleared, so the deleted
  // row's text does not linger.
  EXPECT_TRUE(cursor().eof());
  EXPECT_TRUE(type()->text().isEmpty());
}

// The conflict is found at Save, by comparing with what is stored by then. No drops this user's
// typing and shows the other's row; Yes writes only the fields this user changed.
TEST_F(TypeForm, AnotherUsersChangeAsksBeforeOverwriting) {
  click(set().editButton());
  typeInto(descript(), QStringLiteral("Mine"));
  auto other = site.other("projtype");
  // The second opening writes straight to the table while the form still holds the row as it read
  // it, which is what makes Save ask.
  other->replace(1, other->fieldIndex("descript"), text("Theirs"));
  site.notifier.answers = {runtime::Answer::No};
  click(set().addButton());
  EXPECT_EQ(site.notifier.texts(),
            std::vector<std::string>{"Data has been changed by another user. Overwrite changes with your edits?"});
  EXPECT_FALSE(set().EditMode);
  EXPECT_EQ(descript()->text(), QStringLiteral("Theirs"));
  EXPECT_EQ(onDisk(1), "Theirs");

  site.notifier.clear();
  click(set().editButton());
  typeInto(descript(), QStringLiteral("Mine"));
  // This time the other user changes a different field from the one edited here. The question
  // still comes, since any change to the row counts, but the two edits do not collide.
  other->replace(1, other->fieldIndex("type"), text("BRIDGES"));
  site.notifier.answers = {runtime::Answer::Yes};
  click(set().addButton());
  EXPECT_EQ(site.notifier.texts().size(), 1u);
  EXPECT_EQ(onDisk(1), "Mine");
  EXPECT_EQ(onDisk(1, "type"), "BRIDGES");  // the field this user left alone keeps the other's value
}

// A failed save must not end editing or clear the boxes. The pending text stays, so the same Save
// succeeds once the lock is gone, without retyping.
TEST_F(TypeForm, ALockedRowKeepsTheTypingAndTheEditing) {
  auto other = site.other("projtype");
  // The lock is held through a separate opening of the table, so it stands against the form as
  // another user's would. Edit still works under it; only Save fails.
  ASSERT_TRUE(other->lockRecord(1));
  click(set().editButton());
  typeInto(descript(), QStringLiteral("Typed while locked"));
  click(set().addButton());
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{"Failed to update table: Record in use by another user"});
  EXPECT_TRUE(set().EditMode);
  EXPECT_EQ(set().addButton()->text(), QStringLiteral("Save"));
  EXPECT_EQ(descript()->text(), QStringLiteral("Typed while locked"));
  EXPECT_EQ(onDisk(1), "Bridge work");
  other->unlockAll();
  click(set().addButton());
  EXPECT_FALSE(set().EditMode);
  EXPECT_EQ(onDisk(1), "Typed while locked");
}

// The set's own Browse: a list of the rows; Enter leaves the pointer on the chosen one, Esc keeps
// the row that was current.
TEST_F(TypeForm, BrowsePicksARowOrKeepsTheCurrentOne) {
  // The browse window is modal, so the click that opens it does not return until it closes. The
  // action is therefore scheduled beforehand, on a timer that fires inside the window's own event
  // loop.
  auto whenOpen = [](std::function<void(formclasses::BrowseWindow*)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
      if (auto* w = dynamic_cast<formclasses::BrowseWindow*>(QApplication::activeModalWidget())) {
        // Stopped before acting, so that events handled during the action cannot run it a second
        // time. The timer is still delivering its signal here, so it is deleted later rather than
        // at once.
        poll->stop();
        poll->deleteLater();
        act(w);
      }
    });
    poll->start(10);
  };
  whenOpen([](formclasses::BrowseWindow* w) {
    // The list opens on the form's current row, BRIDGE, at index 0.
    EXPECT_EQ(w->list()->currentIndex().row(), 0);
    w->list()->setCurrentIndex(w->list()->model()->index(2, 0));
    QTest::keyClick(w->list(), Qt::Key_Return);
  });
  click(set().browseButton());
  EXPECT_EQ(type()->text(), QStringLiteral("ROAD"));
  whenOpen([](formclasses::BrowseWindow* w) {
    // The selection moves to BRIDGE before Esc, so staying on ROAD proves that the move was
    // discarded and not merely that nothing was chosen.
    w->list()->setCurrentIndex(w->list()->model()->index(0, 0));
    QTest::keyClick(w->list(), Qt::Key_Escape);
  });
  click(set().browseButton());
  EXPECT_EQ(type()->text(), QStringLiteral("ROAD"));
  EXPECT_EQ(cursor().recno(), 3);
}

// The code is not treated as a unique key: ROAD already exists as record 3, and a second one is
// stored as record 4 without a message.
TEST_F(TypeForm, TwoTypesWithTheSameCodeCanBeSaved) {
  click(set().addButton());
  typeInto(type(), QStringLiteral("ROAD"));
  click(set().addButton());
  EXPECT_EQ(onDisk(4, "type"), "ROAD");
  EXPECT_TRUE(site.notifier.shown.empty());
}

TEST_F(TypeForm, LookupKey) {
  // Browsing: nothing at all.
  type()->setFocus();
  lookupKey();
  EXPECT_TRUE(site.notifier.shown.empty());
  // Editing, in a text box: the field's name goes to zuvlpop, which has no case for it.
  click(set().editButton());
  // Edit has put the focus in the type box, so the key is sent from there.
  lookupKey();
  ASSERT_EQ(site.notifier.texts(), std::vector<std::string>{"Popup selection is not available for this field"});
  EXPECT_EQ(site.notifier.shown[0].waitKind, runtime::WaitKind::UntilKey);
  // The field's name is handed over through the session variable popfield1, as table and field
  // joined by a dot.
  EXPECT_EQ(site.session.text("popfield1"), "projtype.type");
  // Not in a text box.
  site.notifier.clear();
  set().addButton()->setFocus();
  // The focus must really have left the text box, or the next key would test the previous case
  // again.
  ASSERT_EQ(QApplication::focusWidget(), set().addButton());
  QTest::keyClick(set().addButton(), Qt::Key_F5);
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{"Place cursor in textbox first"});
}

// Same button set over a numeric key field, where the box itself limits what can be typed.
TEST(PriorityForm, FieldsAndNumbers) {
  formtest::Site site;
  site.table("projprio", {{{"priority", num("3")}, {"descript", text("Soon")}}});
  lookups::Lookups none;
  workorders::ProjPrioForm form(site.env(), none);
  formtest::showActive(&form);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("PROJPRIO"));
  EXPECT_EQ(form.Label1->text(), QStringLiteral("Work Order Project Priority Table File"));
  EXPECT_EQ(form.fieldLabel(0)->text(), QStringLiteral("PRIORITY:"));
  auto* prio = form.findChild<QLineEdit*>("priority");
  EXPECT_EQ(prio->text(), QStringLiteral("3"));
  QTest::mouseClick(form.buttons()->editButton(), Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), prio);
  prio->selectAll();
  // The 4 is dropped because the box is full after 123, and the x because it is not a digit.
  QTest::keyClicks(prio, QStringLiteral("1234x"));  // three digits at most
  EXPECT_EQ(prio->text(), QStringLiteral("123"));
  QTest::mouseClick(form.buttons()->addButton(), Qt::LeftButton);
  auto t = site.other("projprio");
  EXPECT_EQ(t->get(1, t->fieldIndex("priority")).asDecimal(), xbase::Decimal(123));
  // Priority 0 is a code like any other.
  QTest::mouseClick(form.buttons()->addButton(), Qt::LeftButton);
  // The save above ended editing, so the click before this one was Add and this one is Save, with
  // nothing typed in between.
  QTest::mouseClick(form.buttons()->addButton(), Qt::LeftButton);
  // This opening of the table predates the second row, so its record count is read again before
  // record 2 is.
  EXPECT_EQ(t->refreshCount(), 2u);
  // The priority left blank is stored as 0 and accepted.
  EXPECT_EQ(t->get(2, t->fieldIndex("priority")).asDecimal(), xbase::Decimal(0));
}

TEST_F(TypeForm, TypeAndPriorityFormsOpenWithEveryFieldAndButtonWhole) {
  // The fixture's form is closed first, since the layout check builds its own forms from the
  // functions passed to it.
  form.reset();
  // SetUp creates only projtype, so the priority form needs its table made here.
  site.table("projprio", {{{"priority", num("1")}, {"descript", text("At once")}}});
  layoutcheck::expectWhole("projtype", [&] { return std::make_unique<workorders::ProjTypeForm>(site.env(), lookupSet); });
  layoutcheck::expectWhole("projprio", [&] { return std::make_unique<workorders::ProjPrioForm>(site.env(), lookupSet); });
}

}  // namespace
