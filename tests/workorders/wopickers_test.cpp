// The type and priority pickers, opened through zuvlpop as the work order forms open them: the
// caller's pointer, order and filter stay; the choice joins the caller's buffered row or goes
// into the range variable; Esc writes nothing.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "formclasses/cursormodel.h"
#include "runtime/datapath.h"
#include "formclasses/formtest.h"
#include "runtime/text.h"
#include "lookups/lookups.h"
#include "lookups/pickerdialog.h"
#include "locations/zuvlpop.h"
#include "workorders/wopickers.h"
#include "xbase/session_expr.h"

using formtest::num;
using formtest::text;

namespace {

// Opens the pickers from a caller that has something to lose: a buffered and filtered work order
// on its second row, with another table selected. A dispatch names the target, the dialog yields a
// row, and that row's code goes into the field or session variable. Most tests set runDialog
// before dispatching, to act as the user without a modal loop; one calls applyChoice directly, and
// the last leaves runDialog alone to go through the real modal window.
struct Pickers : ::testing::Test {
  formtest::Site site;
  lookups::Lookups lookupSet;
  xbase::DataSession& data = site.session.defaultData();
  QWidget caller;
  // Members are initialised in the order they are declared, so the reference data must be bound
  // before its address is taken here.
  lookups::LookupContext ctx{&site.session, &data, &caller, "Test Caption"};
  std::vector<QString> titles;

  void SetUp() override {
    // BRIDGE is written last but sorts first, so list order and record order differ: row 0 of the
    // list is record 3.
    site.table("projtype", {{{"type", text("ROAD")}, {"descript", text("Road work")}},
                            {{"type", text("ROAD")}, {"descript", text("Road work again")}},
                            {{"type", text("BRIDGE")}, {"descript", text("Bridge work")}}});
    site.table("projprio", {{{"priority", num("1")}, {"descript", text("Urgent")}},
                            {{"priority", num("5")}, {"descript", text("Later")}}});
    // OLD and 9 occur in neither code table, so a value that was picked cannot be mistaken for the
    // one already there.
    site.table("project", {{{"recnum", num("1")}, {"projtype", text("OLD")}, {"priority", num("9")}},
                           {{"recnum", num("2")}, {"projtype", text("OLD")}, {"priority", num("9")}},
                           {{"recnum", num("3")}, {"projtype", text("OLD")}, {"priority", num("9")}}});
    // The caller: the work order header open, buffered, filtered, on its second row, and a
    // table of its own selected.
    xbase::Cursor& project = data.open(site.path("project"), "project");
    // With table buffering a choice stays in the cursor until it is committed, which lets a test
    // compare the pending value with the one on disk.
    project.setBuffering(xbase::Buffering::OptimisticTable);
    xbase::setFilterText(data, project, "recnum > 1");
    // Record 2 passes the filter recnum > 1 and is not the first record, so a pointer that was
    // moved and not put back would show.
    project.go(2);
    data.open(site.path("projprio"), "projprio");
    data.select("projprio");
    lookupSet.addDispatcher(locations::moduleFormsDispatcher());
    lookupSet.addPicker(workorders::workOrderTypePicker());
    lookupSet.addPicker(workorders::workOrderPriorityPicker());
  }
  // The user double-clicks row `row` of the list (or presses Esc for -1).
  void userChooses(int row) {
    // The row is captured by value because the lambda runs later, during dispatch, when this call
    // has already returned.
    lookupSet.runDialog = [this, row](lookups::PickerDialog& d) {
      formtest::showActive(&d);
      titles.push_back(d.windowTitle());
      titles.push_back(d.titleLabel()->text());
      QTableView* list = d.list();
      if (row < 0) {
        QTest::keyClick(list, Qt::Key_Escape);
        return 0;
      }
      // visualRect answers in viewport coordinates, so the clicks go to the viewport and not to
      // the list itself. The row counts from 0 in the order shown.
      QRect cell = list->visualRect(d.model().index(row, 0));
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
      QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
      return 0;
    };
  }
  xbase::Cursor& project() { return data.get("project"); }
};

TEST_F(Pickers, TypeIntoTheWorkOrderLeavesTheCallerAsItWas) {
  userChooses(0);  // by type: BRIDGE first
  lookupSet.dispatch("zuvlpop", "project.projtype", ctx);
  // One dialog adds two entries, its window title and then its heading, so this also proves that
  // the picker opened once.
  EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("Select Work Order Type"), QStringLiteral("Select Work Order Type")}));
  // The field is ten characters wide, so the six letters of BRIDGE are followed by four blanks.
  EXPECT_EQ(project().get("projtype").str(), "BRIDGE    ");
  EXPECT_EQ(runtime::rtrim(site.field("project", 2, "projtype")), "OLD");  // pending in the caller's buffer
  EXPECT_EQ(project().recno(), 2);
  EXPECT_EQ(project().filterText(), "recnum > 1");
  EXPECT_EQ(data.selected()->alias(), "projprio");
  EXPECT_FALSE(data.used("projtype2"));
  EXPECT_TRUE(site.notifier.shown.empty());
}

TEST_F(Pickers, RepeatedCodesShowTwiceAndEitherWritesTheCode) {
  lookupSet.runDialog = [](lookups::PickerDialog& d) {
    EXPECT_EQ(d.model().rowCount(), 3);
    EXPECT_EQ(d.list()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Type"));
    EXPECT_EQ(d.list()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Description"));
    EXPECT_EQ(d.model().data(d.model().index(0, 0)).toString(), QStringLiteral("BRIDGE"));
    EXPECT_EQ(d.model().data(d.model().index(2, 1)).toString(), QStringLiteral("Road work again"));
    // Row 2 is the second ROAD. Both rows hold the same code, so the field does not tell which of
    // them was taken.
    d.list()->setCurrentIndex(d.model().index(2, 0));
    QTest::keyClick(d.list(), Qt::Key_Return);
    return 0;
  };
  lookupSet.dispatch("zuvlpop", "project.projtype", ctx);
  EXPECT_EQ(project().get("projtype").str(), "ROAD      ");
}

TEST_F(Pickers, EscWritesNothing) {
  userChooses(-1);
  lookupSet.dispatch("zuvlpop", "project.priority", ctx);
  EXPECT_EQ(project().get("priority").asDecimal(), xbase::Decimal(9));
  // An unchanged value is not enough: cancelling must also leave the caller nothing to save.
  EXPECT_FALSE(project().hasPending());
}

TEST_F(Pickers, PriorityReplacesTheOneTheWorkOrderHad) {
  userChooses(1);
  lookupSet.dispatch("zuvlpop", "project.priority", ctx);
  EXPECT_EQ(project().get("priority").asDecimal(), xbase::Decimal(5));
}

TEST_F(Pickers, StemsStoreIntoTheirVariable) {
  site.session.setText("bwotype", std::string(10, ' '));
  site.session.setNumber("ewoprio", 0);
  lookups::PickerDef type = workorders::workOrderTypePicker(), prio = workorders::workOrderPriorityPicker();
  // Stands in for the dialog by opening the picker's table under its own alias and going to a
  // record number, not a list row. Record 3 of the types is BRIDGE and record 2 of the priorities
  // is 5.
  auto chosen = [&](const lookups::PickerDef& def, uint32_t recno) -> xbase::Cursor& {
    xbase::Cursor& v = data.open(runtime::tableFile(site.session, def.table), def.alias);
    v.go(recno);
    return v;
  };
  lookups::applyChoice(type, chosen(type, 3), "bwotype", ctx);
  EXPECT_EQ(site.session.text("bwotype"), "BRIDGE    ");
  lookups::applyChoice(prio, chosen(prio, 2), "ewoprio", ctx);
  EXPECT_EQ(site.session.number("ewoprio"), xbase::Decimal(5));
  EXPECT_FALSE(project().hasPending());
  // Something after the stem: not a range bound, so the name is taken as a field, which it is not.
  site.session.setText("bwotypes", "x");
  // Record 1 holds ROAD, so the x that remains shows that the longer name was not matched by its
  // beginning.
  lookups::applyChoice(type, chosen(type, 1), "bwotypes", ctx);
  EXPECT_EQ(site.session.text("bwotypes"), "x");
}

TEST_F(Pickers, TheModalWindowClosesOnEsc) {
  // Has to be queued before dispatch, which blocks until the window closes; the timer then fires
  // inside the window's own event loop.
  QTimer::singleShot(0, [] {
    QTimer* poll = new QTimer;
    // The window may not be active on the first tick, so this looks again every 10 ms until it is.
    QObject::connect(poll, &QTimer::timeout, [poll] {
      if (QWidget* w = QApplication::activeModalWidget()) {
        QTest::keyClick(w, Qt::Key_Escape);
        // The timer is still running its own slot here, so it is deleted later, and stopped so
        // that no second Esc is sent.
        poll->deleteLater();
        poll->stop();
      }
    });
    poll->start(10);
  });
  lookupSet.dispatch("zuvlpop", "project.projtype", ctx);
  EXPECT_EQ(project().get("projtype").str(), "OLD       ");
}

}  // namespace
