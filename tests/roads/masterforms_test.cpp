// The township, work code, cost table, employee rates and crew forms, driven as the user drives
// them: their dispatchers, the equipment code rule, the employee identifier and time checks,
// the work code form's saved order and filter, the crew lookup while viewing, the browse
// hand-off, and windows that show every field whole.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "locations/install.h"
#include "lookups/context.h"
#include "roads/dwsfmast.h"
#include "roads/install.h"
#include "roads/mtable.h"
#include "roads/qfmoptab.h"
#include "roads/qftown.h"
#include "roads/rm3crew.h"
#include "runtime/text.h"

using formtest::num;
using formtest::text;
using lookups::Outcome;

namespace {

const std::string kNotAvailable = lookups::kNotAvailable;

// The fixture behind the form tests. The lookups reference is bound from the site's registry when
// the fixture is constructed, before SetUp runs the two installs, so it must name the same object
// they fill. Members initialise in declaration order, which is why site has to stay declared ahead
// of lookups.
struct MasterForms : ::testing::Test {
  formtest::Site site;
  lookups::Lookups& lookups = site.session.registry().part<lookups::Lookups>();
  void SetUp() override {
    locations::install(site.session.registry());
    roads::install(site.session.registry());
  }
  // Types into the field's box after selecting what it holds, and leaves it with Tab.
  static void retype(QLineEdit* box, const QString& s) {
    // On its page, as the user reaches it.
    for (QWidget* w = box; w; w = w->parentWidget())
      if (auto* pages = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
        pages->setCurrentWidget(w);
    // The loop looks two parents up because a QTabWidget keeps its pages inside an internal
    // stacked widget, so a page's grandparent is the tab widget. The page must come forward first:
    // a box on a hidden page would not get the cursor, and the keystrokes below would not test
    // what a user can do.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, s);
    QTest::keyClick(box, Qt::Key_Tab);
    QApplication::processEvents();  // a refused value takes the cursor back
  }
  static void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  // Holds what has been said since the notifier was last cleared, so a test comparing the whole
  // vector also proves that the earlier steps stayed silent.
  std::vector<std::string> texts() const { return site.notifier.texts(); }
};

// Resolves names straight through each dispatcher with no form open. Two distinctions matter:
// names are matched by case (unitb3 finds gettwp, Unitb3 finds nothing), and moptab.custom2 must
// not be taken for moptab.custom.
TEST(RoadDispatchers, NamesAndTheirPickers) {
  struct Case {
    const lookups::DispatcherDef* d;
    const char* name;
    Outcome outcome;
  };
  const Outcome na{Outcome::Kind::Notice, kNotAvailable};
  const auto picker = [](const char* p) { return Outcome{Outcome::Kind::Picker, p}; };
  const auto* town = &roads::townDispatcher();
  const auto* townr = &roads::townCustomerDispatcher();
  const auto* mop2 = &roads::workCodeSecondDispatcher();
  const Case cases[] = {
      {town, "town.city", picker("getcity")},   {town, "town.unit", na},           {town, "unitb3", picker("gettwp")},
      {town, "xunite", picker("gettwp")},       {town, "Unitb3", na},              {town, "town.state", na},
      {townr, "unitb", picker("gettwpr")},      {townr, "atnam", picker("gettwprn")}, {townr, "town.city", na},
      {mop2, "moptab.custom2", picker("getvcls")}, {mop2, "moptab.custom", picker("getvcat")},
      {mop2, "moptab.paytype", na},
  };
  formtest::Site site;
  // A bare site is enough here, without the module installs, because resolving yields the name of
  // a picker and does not run it.
  for (const Case& c : cases)
    EXPECT_EQ(lookups::resolve(*c.d, c.name, site.session), c.outcome) << c.d->name << " " << c.name;
}

TEST_F(MasterForms, TownshipHeldInCapitalsAndOnlyCityHasAPicker) {
  site.table("town", {{{"unit", text("ABC")}, {"tname", text("Abbott")}}});
  roads::TownForm form(site.env(), lookups);
  formtest::showActive(&form);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("TOWN"));
  EXPECT_EQ(form.Label1->text(), QStringLiteral("Township Master File"));
  QTest::keyClick(form.box("unit"), Qt::Key_F5);  // viewing: nothing
  EXPECT_TRUE(texts().empty());
  // The same button starts Add while viewing and saves while editing, so the second click on it
  // further down commits the new row.
  click(form.buttons()->addButton());
  EXPECT_EQ(QApplication::focusWidget(), form.box("unit"));
  QTest::keyClicks(form.box("unit"), QStringLiteral("abc"));  // the same as row 1: not refused
  QTest::keyClick(form.box("unit"), Qt::Key_F5);
  QTest::keyClicks(form.box("phone"), QStringLiteral("555-123-4567"));
  form.box("city")->setFocus();
  QTest::keyClick(form.box("city"), Qt::Key_F5);  // the city picker, over a mail table this site lacks
  click(form.buttons()->addButton());
  // Two messages from three F5 presses: the one made while viewing adds nothing, the one on unit
  // has no picker, and the one on city does reach its picker, which then reports the table it
  // lacks.
  EXPECT_EQ(texts(), (std::vector<std::string>{kNotAvailable, "Mail Routes File not found"}));
  EXPECT_EQ(site.field("town", 2, "unit"), "ABC");
  EXPECT_EQ(site.field("town", 2, "phone"), "555-123-4567");
}

// Leaving the product code of an equipment row cuts it to ten characters after the message;
// leading blanks are not counted, and material codes keep all eighteen.
TEST_F(MasterForms, EquipmentCodesOfTenCharacters) {
  struct Case {
    const char* type;
    QString typed;
    std::string stored;
    bool message;
  };
  // The limit is counted from the first nonblank character. EXCAVATOR-12 has twelve and loses its
  // last two; the second code is also twelve long, but two are leading blanks, so its ten count as
  // within the limit and it is stored whole. The material code is exactly eighteen characters, the
  // longest that type may hold.
  const Case cases[] = {
      {"Equipment", QStringLiteral("EXCAVATOR-12"), "EXCAVATOR-", true},
      {"Equipment", QStringLiteral("  EXCAVATOR-"), "  EXCAVATOR-", false},
      {"Equipment", QStringLiteral("TRUCK 7"), "TRUCK 7", false},
      {"Material", QStringLiteral("GRAVEL 21AA MIXED1"), "GRAVEL 21AA MIXED1", false},
  };
  site.table("mtable");
  // Were the marker honoured here, TRUCK 7 would gain leading blanks and fail the comparisons
  // below, since rtrim strips the right side alone.
  testutil::writeFile(site.data() + "/rightk.fxp", "");  // no effect on this form
  roads::CostTableForm form(site.env(), lookups);
  formtest::showActive(&form);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("MTABLE"));
  // Each case saves one new row, so this counter, raised before the read, is the record number of
  // the row just added.
  uint32_t row = 0;
  for (const Case& c : cases) {
    // Cleared per case, otherwise the message from the first case would still be found when the
    // later ones are checked.
    site.notifier.clear();
    click(form.buttons()->addButton());
    auto* type = qobject_cast<QComboBox*>(form.control("cdtype"));
    ASSERT_EQ(QApplication::focusWidget(), type);
    // Picks the type by keyboard, as a user would. The bound of three ends the loop if the wanted
    // type is not in the list; the case then fails on its results instead of hanging.
    for (int i = 0; i < 3 && type->currentText() != QLatin1String(c.type); ++i) QTest::keyClick(type, Qt::Key_Down);
    QTest::keyClick(type, Qt::Key_Tab);
    QLineEdit* code = form.box("cd");
    ASSERT_EQ(QApplication::focusWidget(), code);
    QTest::keyClicks(code, c.typed);
    QTest::keyClick(code, Qt::Key_Tab);
    // A refused value would get the cursor back through a queued event, so the queue is run before
    // the focus is read. Without this the next check could pass too early.
    QApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), code) << c.stored;  // the entry goes on
    // Checked in the box before Save and in the table after it, so the cut is shown to happen on
    // leaving the field and not during the save.
    EXPECT_EQ(runtime::rtrim(code->text().toStdString()), c.stored);
    click(form.buttons()->addButton());
    EXPECT_EQ(runtime::rtrim(site.field("mtable", ++row, "cd")), c.stored);
    EXPECT_EQ(site.notifier.sawText(roads::kEquipmentTooLong), c.message) << c.stored;
  }
}

// F5 is ignored while viewing. Once editing, it answers on any control: lease has no picker and
// gets the notice, while vendorno reaches one.
TEST_F(MasterForms, CostTableLookupOnAnyControlOnlyWhileEditing) {
  site.table("mtable", {{{"cdtype", text("E")}, {"cd", text("T1")}}});
  roads::CostTableForm form(site.env(), lookups);
  formtest::showActive(&form);
  QWidget* lease = form.control("lease");
  QTest::keyClick(form.box("cd"), Qt::Key_F5);
  EXPECT_TRUE(texts().empty());
  click(form.buttons()->editButton());
  lease->setFocus();
  QTest::keyClick(lease, Qt::Key_F5);
  form.box("vendorno")->setFocus();
  QTest::keyClick(form.box("vendorno"), Qt::Key_F5);
  EXPECT_EQ(texts(), (std::vector<std::string>{kNotAvailable, "Vendor File not found"}));
  // The session variable keeps the table-qualified name of the field the last lookup was asked
  // for.
  EXPECT_EQ(site.session.text("popfield1"), "mtable.vendorno");
}

// Adds three employees whose record numbers, 1 to 3, the tests rely on. The base SetUp runs first
// so the modules are installed before any table or form is made.
struct EmployeeForm : MasterForms {
  void SetUp() override {
    MasterForms::SetUp();
    site.table("dwsfmast", {{{"initial01", text("AAA")}, {"name01", text("Able")}, {"inactive", text("Y")}},
                            {{"initial01", text("BBB")}, {"name01", text("Baker")}},
                            {{"initial01", text("CCC")}, {"name01", text("Cole")}}});
  }
};

// The identifier is refused when another row holds it, even a row the browse screen's filter
// hides; the row then holds a placeholder, the box what was typed, and the cursor stays.
TEST_F(EmployeeForm, IdentifierHeldElsewhereIsRefusedWhateverTheFilter) {
  roads::EmployeeRatesForm form(site.env(), lookups);
  formtest::showActive(&form);
  xbase::Cursor& c = form.tables().get("dwsfmast");
  // Set on the form's own cursor, so row 1 disappears from the form and goTop lands on record 2.
  // AAA still exists in the table, and the identifier check has to find it there.
  c.setFilter([](const xbase::Cursor& r) { return runtime::rtrim(r.get("initial01").str()) != "AAA"; }, "initial01 <> 'AAA'");
  c.goTop();
  ASSERT_EQ(c.recno(), 2);
  click(form.buttons()->editButton());
  QLineEdit* id = form.box("initial01");
  ASSERT_EQ(QApplication::focusWidget(), id);
  QTest::keyClick(id, Qt::Key_Tab);  // its own identifier passes
  EXPECT_TRUE(texts().empty());
  // Typed in small letters, held as AAA, and so equal to the hidden row's identifier.
  retype(id, QStringLiteral("aaa"));
  EXPECT_EQ(texts(), std::vector<std::string>{roads::kEmployeeIdExists});
  EXPECT_EQ(QApplication::focusWidget(), id);
  EXPECT_EQ(id->text(), QStringLiteral("AAA"));
  // The pending row must not carry a duplicate, so it gets a value as wide as the field, five
  // characters starting with an underscore, while the box goes on showing AAA.
  const std::string held = c.get("initial01").str();
  EXPECT_EQ(held.size(), 5u);
  EXPECT_EQ(held[0], '_');
  // Looking for a duplicate must leave the form's record pointer where it was.
  EXPECT_EQ(c.recno(), 2);
  QTest::keyClick(id, Qt::Key_Tab);  // left unchanged: refused again
  QApplication::processEvents();
  EXPECT_EQ(texts().size(), 2u);
  click(form.buttons()->addButton());  // Save waits for another identifier
  EXPECT_TRUE(form.editing());
  // Read from the table, which still has the old identifier: neither the refused value nor the
  // placeholder was written.
  EXPECT_EQ(site.field("dwsfmast", 2, "initial01"), "BBB  ");
  retype(id, QStringLiteral("DDD"));
  EXPECT_NE(QApplication::focusWidget(), id);
  click(form.buttons()->addButton());
  EXPECT_EQ(site.field("dwsfmast", 2, "initial01"), "DDD  ");
}

TEST_F(EmployeeForm, ADuplicateKeepsTheIdentifierUntilANewOneIsTyped) {
  roads::EmployeeRatesForm form(site.env(), lookups);
  formtest::showActive(&form);
  ASSERT_EQ(form.popup()->actions().value(0)->text(), QString::fromLatin1(roads::kCreateDuplicate));
  // Triggered while viewing record 1, so the copy is appended as record 4 behind the three
  // existing rows.
  form.popup()->actions().value(0)->trigger();
  xbase::Cursor& c = form.tables().get("dwsfmast");
  EXPECT_EQ(c.recno(), 4);
  EXPECT_EQ(site.field("dwsfmast", 4, "name01").substr(0, 4), "Able");
  EXPECT_EQ(site.field("dwsfmast", 4, "initial01"), "AAA  ");  // committed as copied
  QLineEdit* id = form.box("initial01");
  ASSERT_EQ(QApplication::focusWidget(), id);
  // The copy is already stored with AAA, yet leaving the box unchanged is refused, because record
  // 1 holds that identifier too.
  QTest::keyClick(id, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(texts(), std::vector<std::string>{roads::kEmployeeIdExists});
  EXPECT_EQ(QApplication::focusWidget(), id);
}

TEST(TimeRule, HoursMinutesAndOrder) {
  struct Case {
    const char* time;
    const char* after;
    bool ok;
  };
  // Hours run from 01 to 24, so 00:30 fails and 24:00 passes; minutes stop at 59. The second time
  // must be passed strictly: 08:30 after 08:30 fails and 08:45 passes. A blank time is accepted,
  // and a blank earlier time sets no bound, but a valid bound does not excuse an hour of 25.
  const Case cases[] = {
      {"00:30", "", false}, {"25:00", "", false}, {"07:60", "", false}, {"24:00", "", true}, {"01:00", "", true},
      {"     ", "", true},  {"08:10", "08:30", false}, {"08:30", "08:30", false}, {"08:45", "08:30", true},
      {"09:00", "     ", true}, {"25:00", "08:30", false},
  };
  for (const Case& c : cases) EXPECT_EQ(roads::timeAccepted(c.time, c.after), c.ok) << c.time << " after " << c.after;
}

TEST_F(EmployeeForm, TimesAreCheckedOnLeavingAndTheTimeWorkedShown) {
  roads::EmployeeRatesForm form(site.env(), lookups);
  formtest::showActive(&form);
  click(form.buttons()->editButton());
  QLineEdit* in = form.box("timein");
  QLineEdit* out = form.box("timeout");
  const std::string timeerr1 =
      "Hour must be between 01 and 24 and Minutes must be between 00 and 59 and TIME OUT must be > TIME IN ";
  retype(in, QStringLiteral("25:00"));
  EXPECT_EQ(QApplication::focusWidget(), in);
  EXPECT_TRUE(site.notifier.sawText(timeerr1));
  ASSERT_FALSE(site.notifier.shown.empty());
  // The bell comes before the message, so it is the first thing the notifier recorded.
  EXPECT_EQ(site.notifier.shown.front().kind, runtime::RecordingNotifier::Shown::Kind::Bell);
  retype(in, QStringLiteral("08:30"));
  EXPECT_EQ(QApplication::focusWidget(), out);
  // Both refusals use the same text. Without clearing, the message from 25:00 would satisfy the
  // check made for 08:10.
  site.notifier.clear();
  // A valid time in itself, refused because it is earlier than the 08:30 now held in timein.
  retype(out, QStringLiteral("08:10"));
  EXPECT_EQ(QApplication::focusWidget(), out);
  EXPECT_TRUE(site.notifier.sawText(timeerr1));
  site.notifier.clear();
  retype(out, QStringLiteral("08:45"));
  EXPECT_NE(QApplication::focusWidget(), out);
  // From 08:30 to 08:45 is fifteen minutes. Comparing the whole vector also shows that no error
  // came with it.
  EXPECT_EQ(texts(), std::vector<std::string>{"Time Worked 00:15:00"});
  click(form.buttons()->addButton());
  EXPECT_EQ(site.field("dwsfmast", 1, "timeout"), "08:45");
}

TEST_F(EmployeeForm, VehicleRightJustifiedOnlyWithTheMarker) {
  // The pass without the marker has to come first, since nothing removes the file once it is
  // written. The field is ten wide, so T12 gets seven blanks, after it without the marker and
  // before it with the marker.
  for (bool marker : {false, true}) {
    if (marker) testutil::writeFile(site.data() + "/RIGHTK.FXP", "");
    roads::EmployeeRatesForm form(site.env(), lookups);
    formtest::showActive(&form);
    click(form.buttons()->editButton());
    retype(form.box("vehicle"), QStringLiteral("T12"));
    click(form.buttons()->addButton());
    EXPECT_EQ(site.field("dwsfmast", 1, "vehicle"), marker ? "       T12" : "T12       ");
  }
}

// The work code form puts back the order and filter saved for Moptab each time it becomes
// active, and applies a stored filter only in the browse screens' form.
TEST_F(MasterForms, WorkCodeFormReopensInItsLastOrderAndFilter) {
  // Stored in an order that differs from the description order, so a form that ignored the saved
  // order would not show Grading ahead of Mowing.
  site.table("moptab", {{{"opno", text("ZZZ")}, {"opcode", num("1")}, {"opdesc", text("Zoning")}},
                        {{"opno", text("ABC")}, {"opcode", num("2")}, {"opdesc", text("Mowing")}},
                        {{"opno", text("ABC")}, {"opcode", num("3")}, {"opdesc", text("Grading")}}});
  auto dfilter = xbase::Table::create(site.dir.path() + "/Dfilter.dbf", data::findTable("dfilter")->fields);
  dfilter->index().createTag({"table1", "table1"});
  auto rec = dfilter->blankRecord();
  // Fields by position: 0 names the table, 1 holds the filter expression and 2 the order.
  dfilter->set(rec, 0, text("Moptab"));
  dfilter->set(rec, 1, text("opno = 'ABC'"));
  dfilter->set(rec, 2, text("OPDESC"));
  dfilter->index().append(rec);
  // Closed before the form is made, so that the form reads a finished file.
  dfilter->close();

  roads::WorkCodeForm form(site.env(), lookups);
  formtest::showActive(&form);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("MOPTAB"));
  xbase::Cursor& c = form.tables().get("moptab");
  EXPECT_EQ(c.orderName(), "OPDESC");
  c.goTop();
  EXPECT_EQ(c.get("opdesc").str().substr(0, 7), "Grading");
  c.skip();
  EXPECT_EQ(c.get("opdesc").str().substr(0, 6), "Mowing");
  c.skip();
  EXPECT_TRUE(c.eof());  // ZZZ filtered out

  // Another window, then back: a filter that is not in the browse screens' form is not applied.
  c.goTop();
  // Grading, record 3, is first in description order. After the order and filter are gone the
  // pointer must still be at 3, not back at record 1.
  const int64_t at = c.recno();
  {
    auto f = xbase::Table::open(site.dir.path() + "/Dfilter.dbf");
    // The expression has a second condition joined on, which is not the form the browse screens
    // write, so the filter must be dropped and not evaluated. Record# stands for no index order,
    // hence the empty order name below.
    f->replace(1, 1, text("opno = 'ABC' .OR. .T."));
    f->replace(1, 2, text("Record#"));
  }
  // Activating another window and returning is what makes the form read the saved settings again.
  QWidget other;
  formtest::showActive(&other);
  formtest::showActive(&form);
  EXPECT_EQ(c.orderName(), "");
  EXPECT_FALSE(c.hasFilter());
  EXPECT_EQ(c.recno(), at);  // the pointer does not move

  // With maxk.fxp the form still comes back at its normal size.
  testutil::writeFile(site.dir.path() + "/maxk.fxp", "");
  form.showMaximized();
  formtest::showActive(&other);
  formtest::showActive(&form);
  EXPECT_FALSE(form.isMaximized());
}

TEST_F(MasterForms, WorkCodeSecondLookupServesOnlyTheCustomCodes) {
  site.table("moptab", {{{"opno", text("ABC")}, {"opcode", num("1")}}});
  roads::WorkCodeForm form(site.env(), lookups);
  formtest::showActive(&form);
  click(form.buttons()->editButton());
  EXPECT_EQ(QApplication::focusWidget(), form.box("opcode"));
  QTest::keyClick(form.box("opcode"), Qt::Key_F6);
  form.box("custom")->setFocus();
  QTest::keyClick(form.box("custom"), Qt::Key_F6);  // getvcat: a later module's picker
  EXPECT_EQ(texts(), (std::vector<std::string>{kNotAvailable, kNotAvailable}));
  // Both fields give the same notice, so the field name left in the session is what shows that the
  // second press was handled for custom.
  EXPECT_EQ(site.session.text("popfield1"), "moptab.custom");
}

TEST_F(MasterForms, CrewLookupWhileViewingEntersEdit) {
  site.table("rm3crew", {{{"crew", text("NORTH")}}});
  site.session.setText("cfiemp", "AAA  ");
  roads::CrewForm form(site.env(), lookups);
  formtest::showActive(&form);
  EXPECT_EQ(form.Label1->text(), QStringLiteral("Crew Table File"));
  QLineEdit* foreman = form.box("foreman");
  foreman->setFocus();
  ASSERT_FALSE(form.editing());
  // Unlike the township and cost table forms, where F5 does nothing while viewing, this form
  // switches to editing and leaves the cursor on the field that asked.
  QTest::keyClick(foreman, Qt::Key_F5);
  EXPECT_TRUE(form.editing());
  EXPECT_EQ(QApplication::focusWidget(), foreman);
  form.box("crew")->setFocus();
  QTest::keyClick(form.box("crew"), Qt::Key_F5);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Employee already selected", kNotAvailable}));
}

// A browse screen closed with Esc takes the form back to its row; one closed past the end
// leaves the table unfiltered and starts Add; on a row, the form saves and views that row.
TEST_F(MasterForms, BrowseHandOffByHowTheScreenClosed) {
  // Stands in for the browse screen. It works in the caller's data session, so whatever act does
  // to the cursor happens to the form's own table, and it reports through closedHow how it ended.
  struct Screen : QDialog, runtime::FormActions, roads::BrowseScreenResult {
    xbase::DataSession* data;
    std::function<roads::BrowseClose(xbase::Cursor&)> act;
    Screen(xbase::DataSession* d, std::function<roads::BrowseClose(xbase::Cursor&)> a) : data(d), act(std::move(a)) {
      // The screen is modal, so the click that opens it does not return until it closes. The zero
      // timer fires inside that modal loop, runs act and then accepts; without it the test would
      // wait forever.
      QTimer::singleShot(0, this, [this] {
        how = act(data->get("mtable"));
        accept();
      });
    }
    roads::BrowseClose how = roads::BrowseClose::Cancelled;
    roads::BrowseClose closedHow() const override { return how; }
    xbase::DataSession* dataSession() override { return data; }
    bool saveForm() override { return true; }
    void revertForm() override {}
  };
  // The factory below captures this by reference and copies it into each new screen, so assigning
  // it before a click decides what the next screen does. It must outlive the registration's use.
  std::function<roads::BrowseClose(xbase::Cursor&)> act;
  site.session.registry().addForm("brsmtab", runtime::FormShow::Modal,
                                  [&act](const runtime::FormEnv& env) { return new Screen(env.caller, act); });
  site.table("mtable", {{{"cd", text("A")}, {"matdesc", text("a")}}, {{"cd", text("B")}, {"matdesc", text("b")}}});
  roads::CostTableForm form(site.env(), lookups);
  formtest::showActive(&form);
  xbase::Cursor& c = form.tables().get("mtable");
  // Moves to record 2 and then cancels; the form has to return to record 1 by itself.
  act = [](xbase::Cursor& t) {
    t.goBottom();
    return roads::BrowseClose::Cancelled;
  };
  click(form.buttons()->browseButton());
  EXPECT_EQ(c.recno(), 1);
  // The change to unit is left pending in the shared session. Finding 2.5 in the table afterwards
  // shows that the form did the saving.
  act = [](xbase::Cursor& t) {
    t.goBottom();
    t.replace("unit", num("2.5"));  // changed in the browse window
    return roads::BrowseClose::OnRow;
  };
  click(form.buttons()->browseButton());
  EXPECT_EQ(c.recno(), 2);
  EXPECT_FALSE(form.editing());
  EXPECT_EQ(site.field("mtable", 2, "unit"), "2.5");
  // No code starts with Z, so goTop under this filter finds no row and leaves the cursor past the
  // end.
  act = [](xbase::Cursor& t) {
    t.setFilter([](const xbase::Cursor& r) { return r.get("cd").str()[0] == 'Z'; }, "cd = 'Z'");
    t.goTop();
    return roads::BrowseClose::PastEnd;
  };
  click(form.buttons()->browseButton());
  EXPECT_FALSE(c.hasFilter());
  EXPECT_TRUE(form.buttons()->AddMode);
}

TEST_F(MasterForms, OpenWithEveryFieldAndButtonWhole) {
  // Empty tables are enough, as the layout and not the data is examined.
  for (const char* t : {"town", "moptab", "mtable", "dwsfmast", "rm3crew"}) site.table(t);
  layoutcheck::expectWhole("qftown", [&] { return std::make_unique<roads::TownForm>(site.env(), lookups); });
  layoutcheck::expectWhole("qfmoptab", [&] { return std::make_unique<roads::WorkCodeForm>(site.env(), lookups); });
  // The forms of several pages, on each page.
  const auto onPage = [](std::unique_ptr<QWidget> form, int page) {
    form->findChild<QTabWidget*>(QStringLiteral("pages"))->setCurrentIndex(page);
    return form;
  };
  for (int page : {0, 1}) {
    layoutcheck::expectWhole("mtable page " + std::to_string(page + 1), [&] {
      return onPage(std::make_unique<roads::CostTableForm>(site.env(), lookups), page);
    });
  }
  for (int page : {0, 1, 2}) {
    layoutcheck::expectWhole("dwsfmast page " + std::to_string(page + 1), [&] {
      return onPage(std::make_unique<roads::EmployeeRatesForm>(site.env(), lookups), page);
    });
  }
  layoutcheck::expectWhole("rm3crew", [&] { return std::make_unique<roads::CrewForm>(site.env(), lookups); });
}

}  // namespace
