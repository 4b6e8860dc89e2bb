// System Variables: the folder rule of the Data Location, Confirm writing control.mem (keeping
// what this module does not use) with the marker files, Abort keeping only what was typed in
// the fields edited in place, the last work order number committed unforced, the lookup key's
// notices, a missing data location mended in the form, and a window that shows it all whole.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "formclasses/layoutcheck.h"
#include "shell/mainwindow.h"
#include "shell/sysvarl.h"
#include "shell/sysvars.h"
#include "shell_test_util.h"

using namespace shelltest;

namespace {

// Apart from the folder rule, the tests start the application on a site, open the form through its
// System menu action and work it with real key and mouse events, so that the fields' own input
// rules take part. Opened gathers the steps they share. Effects are then checked where they last:
// control.mem and lnumber.dbf read afresh from disk, the marker files, and the variables of the
// running session. Some fields edit session variables directly while others hold copies until
// Confirm, and many expectations rest on that difference.
TEST(SysVars, FolderRule) {
  struct Case {
    std::string entry, stored;
  };
  const std::string full45(45, 'D');
  // Trailing blanks and separators are cut and a single separator is put back, so DATA with two
  // backslashes and two blanks becomes DATA with one. Paths written with forward slashes get a
  // forward slash, and a blank entry becomes a lone backslash. The 45-character entry grows to 46.
  const Case cases[] = {
      {"", "\\"},
      {std::string(45, ' '), "\\"},
      {"DATA", "DATA\\"},
      {"DATA\\", "DATA\\"},
      {"DATA\\\\  ", "DATA\\"},
      {"C:\\ZUV\\DATA", "C:\\ZUV\\DATA\\"},
      {"/srv/roads/data", "/srv/roads/data/"},
      {"/srv/roads/data/", "/srv/roads/data/"},
      {full45, full45 + "\\"},  // every typed character kept, and one separator
  };
  for (const Case& c : cases) EXPECT_EQ(shell::storedFolder(c.entry), c.stored) << '"' << c.entry << '"';
}

// A site whose control.mem holds what System Variables edits, a variable of another module and
// an array it never touches, with fxpcopy.exe and addmatm.fxp in the data location.
struct SysVarsSite {
  // The lambda is called on the spot, so the variables are complete before the Site constructor
  // writes them to control.mem.
  Site site{[] {
    auto v = siteVariables();
    v["cfcompany"] = text("Quill County Engineer");
    v["cfaddr1"] = text("100 Main Street               ");
    v["cfphone"] = text("555-0100");
    v["cfmatp"] = text("Cost Table File");
    v["cfpctfb"] = Value::number(*xbase::Decimal::parse("0.155"));
    v["cfiemp"] = text("AB123");
    return v;
  }()};
  SysVarsSite() {
    // Loaded and saved again rather than written anew, because Site has already stored its
    // variables there. The array has one element each of character, number, logical and date type,
    // so a rewrite that mishandles one of them shows up.
    xbase::MemFile m = xbase::MemFile::load(site.path("control.mem"));
    m.setArray("cfgrid", 2, 2, {text("a"), Value::number(1), Value::logical(true), Value::date(0)});
    m.save(site.path("control.mem"));
    testutil::writeFile(site.data() + "/fxpcopy.exe", "MZ");
    testutil::writeFile(site.data() + "/ADDMATM.FXP", "MZ");
  }
};

// The site is declared before the program that runs on it, and so also outlives it. The form
// pointer belongs to the MDI window and stays valid only until Confirm or Abort closes the form.
struct Opened {
  SysVarsSite s;
  Running run{s.site};
  shell::SysVarsForm* form = nullptr;
  std::vector<bool> capsLock;
  Opened() {
    EXPECT_EQ(run.start(), shell::StartOutcome::Running);
    run.app().action("doc:sysvarl")->trigger();
    for (QMdiSubWindow* w : run.app().mainWindow().mdi()->subWindowList())
      if (auto* f = dynamic_cast<shell::SysVarsForm*>(w->widget())) form = f;
    EXPECT_NE(form, nullptr);
    // Caps Lock requests are recorded here instead of reaching the keyboard, and a test can count
    // them.
    if (form) form->setCapsLockSwitch([this](bool on) { capsLock.push_back(on); });
  }
  template <class W>
  W* get(const char* name) {
    return form->findChild<W*>(QString::fromLatin1(name));
  }
  // Clears the field with select-all and Delete before typing, since the letters would otherwise
  // join the old content. Key events are used instead of setText so that upper-casing and input
  // formats apply.
  void retype(const char* field, const QString& text) {
    auto* e = get<QLineEdit>(field);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
  }
  bool formOpen() {
    // A closed form may still be waiting for its deletion; without this flush it could be counted
    // as open.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QMdiSubWindow* w : run.app().mainWindow().mdi()->subWindowList())
      if (dynamic_cast<shell::SysVarsForm*>(w->widget())) return true;
    return false;
  }
};

// Opens the table afresh, so it sees what is on disk and not what a form holds. Record 1 is the
// only one makeLnumber writes. The value comes back at full field width: WO-00041 followed by
// eight blanks, sixteen characters.
std::string lastNumber(const std::string& data) {
  auto t = xbase::Table::open(data + "/lnumber.dbf");
  return t->get(1, t->fieldIndex("lstwonum")).str();
}

TEST(SysVars, OpensWithTheCopiesOfTheConfiguration) {
  Opened o;
  ASSERT_NE(o.form, nullptr);
  EXPECT_EQ(o.form->windowTitle().toStdString(), "System Variables");
  EXPECT_EQ(o.get<QLineEdit>("cfcompany")->text().toStdString(), "Quill County Engineer");
  EXPECT_TRUE(o.get<QLineEdit>("cfcompany")->isReadOnly());
  EXPECT_EQ(o.get<QLineEdit>("mcfi1")->text().toStdString(), "DATA\\");
  EXPECT_EQ(o.get<QLineEdit>("lstwonum")->text().toStdString(), "WO-00041");
  EXPECT_EQ(o.get<QComboBox>("mcfmatp")->currentText().toStdString(), "Cost Table File");
  EXPECT_EQ(o.get<QComboBox>("mcfeqpp")->currentIndex(), -1);  // control.mem lacks cfeqpp
  // The stored 0.155 is shown with five decimals and no leading zero.
  EXPECT_EQ(o.get<QLineEdit>("mcfpctfb")->text().toStdString(), ".15500");
  EXPECT_EQ(o.get<QComboBox>("windowSize")->currentText().toStdString(), "Normal");
  EXPECT_EQ(o.get<QComboBox>("capsLock")->currentText().toStdString(), "No");
  EXPECT_TRUE(o.form->copies().addmatm);
  // Labels as the form shows them.
  QStringList labels;
  // Compared as whole texts, so the double blank in the window size label and the blank after Add
  // count too.
  for (auto* l : o.form->findChildren<QLabel*>()) labels << l->text();
  for (const char* t : {"Program Owner", "Data Location", "Material Popup", "Equipment Popup", "Last Work Order Number",
                        "Initial  Window Size", "Default Inventory Location", "Caps Lock On?", "Add ",
                        "Percent of Base Wages (fringe benefits, BWC, etc.)", "Percent Benefitted Wages for Overhead",
                        "Percent Materials for Overhead", "(Enter .01 for 1%, .10 for 10% , .155 for 15.5% etc.)"})
    EXPECT_TRUE(labels.contains(QString::fromLatin1(t))) << t;
}

TEST(SysVars, ConfirmWritesEveryCfVariableAndTheMarkers) {
  Opened o;
  ASSERT_NE(o.form, nullptr);
  // Made in upper case because the newdata typed below is stored as NEWDATA with a separator; on a
  // case-sensitive file system another spelling would be a different folder.
  std::filesystem::create_directories(o.s.site.folder() + "/NEWDATA");
  // The array's raw bytes are kept to compare after Confirm has rewritten the file.
  const std::string gridBytes = xbase::MemFile::load(o.s.site.path("control.mem")).find("cfgrid")->raw;
  o.retype("mcfi1", QStringLiteral("newdata"));  // typed letters become upper case
  o.retype("cfphone", QStringLiteral("555-0199 ext. 4"));
  o.get<QComboBox>("mcfeqpp")->setCurrentIndex(1);
  // Typing 25 here ends up as 0.25 in control.mem, not as twenty-five.
  o.retype("mcfpctloh", QStringLiteral("25"));
  o.get<QComboBox>("windowSize")->setCurrentIndex(0);
  o.get<QComboBox>("capsLock")->setCurrentIndex(0);
  o.retype("lstwonum", QStringLiteral("wo-00050"));
  QTest::mouseClick(o.get<QPushButton>("confirm"), Qt::LeftButton);

  EXPECT_FALSE(o.formOpen());
  EXPECT_TRUE(o.run.notifier.messages().empty());
  xbase::MemFile saved = xbase::MemFile::load(o.s.site.path("control.mem"));
  // One edited field, mcfi1, sets all eleven of these folder variables. The backup, drive and
  // printer settings checked next keep their values.
  for (const char* v : {"cfb", "cfc", "cfs", "cfg", "cfi", "cfbu", "cff", "cft", "cfm", "cfv", "cfz"})
    EXPECT_EQ(saved.find(v)->value.str(), "NEWDATA\\") << v;
  EXPECT_EQ(saved.find("cfbakdrv")->value.str(), "BACKUP\\");
  EXPECT_EQ(saved.find("cfsysdrv")->value.str(), "");
  EXPECT_EQ(saved.find("cfprndev")->value.str(), "LPT1");
  // Upper-cased and padded: fifteen typed characters and twenty-five blanks make forty.
  EXPECT_EQ(saved.find("cfphone")->value.str(), "555-0199 EXT. 4" + std::string(25, ' '));
  EXPECT_EQ(saved.find("cfeqpp")->value.str(), "Vehicle Master File");
  EXPECT_EQ(saved.find("cfmatp")->value.str(), "Cost Table File");
  EXPECT_EQ(saved.find("cfpctloh")->value.asDecimal(), *xbase::Decimal::parse("0.25"));
  EXPECT_EQ(saved.find("cfpctfb")->value.asDecimal(), *xbase::Decimal::parse("0.155"));
  EXPECT_EQ(saved.find("cfinvloc")->value.str(), std::string(10, ' '));
  ASSERT_NE(saved.find("cfsysdate"), nullptr);
  // What this module does not use comes back unchanged.
  EXPECT_EQ(saved.find("cfiemp")->value.str(), "AB123");
  ASSERT_NE(saved.find("cfgrid"), nullptr);
  EXPECT_EQ(saved.find("cfgrid")->raw, gridBytes);
  // The run has the new values; the markers follow the choices.
  EXPECT_EQ(o.run.session.dataFolder(), o.s.site.folder() + "/NEWDATA/");
  // These two files appear because the first choice was picked in the window size and Caps Lock
  // lists.
  EXPECT_TRUE(std::filesystem::exists(o.s.site.folder() + "/maxk.fxp"));
  EXPECT_TRUE(std::filesystem::exists(o.s.site.folder() + "/capslock.fxp"));
  EXPECT_TRUE(std::filesystem::exists(o.s.site.folder() + "/NEWDATA/addmatm.fxp"));
  EXPECT_TRUE(std::filesystem::exists(o.s.site.data() + "/ADDMATM.FXP"));  // the old one stays
  // Exactly one request, to switch on.
  EXPECT_EQ(o.capsLock, std::vector<bool>{true});
  // Read from the old data folder: the number goes back to the table the form had open, although
  // the location has just changed to NEWDATA.
  EXPECT_EQ(lastNumber(o.s.site.data()), "WO-00050" + std::string(8, ' '));
  // The System popup opens again.
  EXPECT_TRUE(waitUntil([&] {
    return o.run.app().mainWindow().menuBar()->activeAction() == o.run.app().menu("system")->menuAction();
  }, 3000));
}

TEST(SysVars, AbortKeepsWhatWasTypedInPlaceForTheRunAndNothingElse) {
  Opened o;
  ASSERT_NE(o.form, nullptr);
  // The whole file as text, so that the comparison after Abort catches even a rewrite with equal
  // values but different bytes.
  const std::string before = o.s.site.control();
  o.retype("cfaddr1", QStringLiteral("1 Other Road"));
  o.retype("cfphone", QStringLiteral("555-0142"));
  o.retype("cfinvloc", QStringLiteral("yard 3"));
  o.retype("mcfi1", QStringLiteral("ELSEWHERE"));
  o.retype("lstwonum", QStringLiteral("WO-99999"));
  o.get<QComboBox>("windowSize")->setCurrentIndex(0);
  QTest::mouseClick(o.get<QPushButton>("abort"), Qt::LeftButton);
  EXPECT_FALSE(o.formOpen());
  // The five fields edited in place hold for the run; the edit copies are dropped.
  EXPECT_EQ(o.run.session.text("cfaddr1"), "1 Other Road" + std::string(18, ' '));
  EXPECT_EQ(o.run.session.text("cfphone"), "555-0142" + std::string(32, ' '));
  EXPECT_EQ(o.run.session.text("cfinvloc"), "YARD 3    ");
  // The location was typed into mcfi1, a copy, so the run still has its old folder.
  EXPECT_EQ(o.run.session.text("cfi"), "DATA\\");
  EXPECT_EQ(o.s.site.control(), before);
  EXPECT_EQ(lastNumber(o.s.site.data()), "WO-00041" + std::string(8, ' '));
  EXPECT_FALSE(std::filesystem::exists(o.s.site.folder() + "/maxk.fxp"));
  EXPECT_TRUE(o.capsLock.empty());

  // A later Confirm takes them to control.mem.
  o.run.app().action("doc:sysvarl")->trigger();
  // The first form is gone, so the reopened one is looked up again. It must show the address kept
  // from the aborted edit.
  auto* again = dynamic_cast<shell::SysVarsForm*>(o.run.app().mainWindow().mdi()->currentSubWindow()->widget());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->findChild<QLineEdit*>("cfaddr1")->text().toStdString(), "1 Other Road");
  QTest::mouseClick(again->findChild<QPushButton*>("confirm"), Qt::LeftButton);
  xbase::MemFile saved = xbase::MemFile::load(o.s.site.path("control.mem"));
  EXPECT_EQ(saved.find("cfaddr1")->value.str(), "1 Other Road" + std::string(18, ' '));
  EXPECT_EQ(saved.find("cfinvloc")->value.str(), "YARD 3    ");
  EXPECT_EQ(saved.find("cfi")->value.str(), "DATA\\");
}

// The variables point to GONE, but Site still creates DATA with its lnumber table, so a correct
// location is there to be typed. The start itself succeeds; only the form has to cope with the
// missing folder.
TEST(SysVars, OpensOverAMissingDataLocationToHaveItCorrected) {
  auto vars = siteVariables();
  for (const char* n : {"cfb", "cfc", "cfs", "cfg", "cfi", "cfbu", "cff", "cft", "cfm", "cfv", "cfz"})
    vars[n] = text("GONE\\");
  Site site(vars);
  Running run(site);
  ASSERT_EQ(run.start(), shell::StartOutcome::Running);
  // Drops whatever the start reported, so that the later check speaks for the form alone.
  run.notifier.clear();
  run.app().action("doc:sysvarl")->trigger();
  QMdiSubWindow* sub = run.app().mainWindow().mdi()->currentSubWindow();
  auto* form = sub ? dynamic_cast<shell::SysVarsForm*>(sub->widget()) : nullptr;
  ASSERT_NE(form, nullptr) << testing::PrintToString(run.notifier.texts());
  EXPECT_TRUE(run.notifier.messages().empty());
  auto* number = form->findChild<QLineEdit*>("lstwonum");
  // With no table to read there is no number to edit, so the field is disabled and the note
  // explains why.
  EXPECT_FALSE(number->isEnabled());
  EXPECT_EQ(number->placeholderText().toStdString(), "unavailable");
  auto* why = form->findChild<QLabel*>("lnumberNote");
  // Asks whether the label would show along with the form, whatever the state of the windows
  // around it.
  ASSERT_TRUE(why->isVisibleTo(form));
  EXPECT_NE(why->text().toStdString().find("the data location " + site.folder() + "/GONE/ does not exist"),
            std::string::npos)
      << why->text().toStdString();

  auto* location = form->findChild<QLineEdit*>("mcfi1");
  location->setFocus();
  location->selectAll();
  QTest::keyClicks(location, QStringLiteral("data"));
  QTest::mouseClick(form->findChild<QPushButton*>("confirm"), Qt::LeftButton);
  EXPECT_TRUE(run.notifier.messages().empty()) << testing::PrintToString(run.notifier.texts());
  EXPECT_EQ(xbase::MemFile::load(site.path("control.mem")).find("cfi")->value.str(), "DATA\\");
  EXPECT_EQ(run.session.dataFolder(), site.data() + "/");
  // The number was unavailable in the form, so Confirm must not write one into the table it can
  // now reach.
  EXPECT_EQ(lastNumber(site.data()), "WO-00041" + std::string(8, ' '));  // untouched
}

TEST(SysVars, OpensWithEveryFieldAndButtonWhole) {
  Opened o;
  ASSERT_NE(o.form, nullptr);
  // In the main window: the form's window is at least as large as the form's layout needs.
  QApplication::processEvents();
  EXPECT_GE(o.form->width(), o.form->minimumSizeHint().width());
  EXPECT_GE(o.form->height(), o.form->minimumSizeHint().height());
  EXPECT_EQ(layoutcheck::problems(o.form), std::vector<std::string>{});
  // Given a factory instead of the open form, so the check works on forms of its own.
  layoutcheck::expectWhole("sysvarl", [&] { return std::make_unique<shell::SysVarsForm>(o.run.session, o.run.registry); });
}

TEST(SysVars, ALastWorkOrderNumberChangedByAnotherUserIsNotOverwritten) {
  Opened o;
  ASSERT_NE(o.form, nullptr);
  o.retype("lstwonum", QStringLiteral("WO-00050"));
  {
    // A second data session plays the other user. It changes the number after the form has read it
    // and is closed before Confirm, so the clash comes from the changed value and not from a lock
    // still held.
    xbase::DataSession other(runtime::startupSettings());
    xbase::Cursor& c = other.open(o.s.site.data() + "/lnumber.dbf");
    c.goTop();
    c.replace("lstwonum", text("WO-00077"));
  }
  QTest::mouseClick(o.get<QPushButton>("confirm"), Qt::LeftButton);
  auto msgs = o.run.notifier.messages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].text, "Data has been changed by another user.\nThe Last Work Order Number entered was not saved.");
  EXPECT_EQ(msgs[0].title, "Hollowmere 9.0 by Quillfen, Inc.");
  // The other user's number stands; only this one value is held back, while control.mem is saved
  // and the form closes.
  EXPECT_EQ(lastNumber(o.s.site.data()), "WO-00077" + std::string(8, ' '));
  // The site's control.mem starts without this variable, so finding its name in the file proves
  // that Confirm wrote it.
  EXPECT_NE(o.s.site.control().find("CFSYSDATE"), std::string::npos);  // control.mem was written
  EXPECT_FALSE(o.formOpen());
}

TEST(SysVars, LookupKeyNotices) {
  Opened o;
  ASSERT_NE(o.form, nullptr);
  // Focus decides the answer: F10 on a button asks for a text box, while on a text box without a
  // lookup it says that none is available.
  o.get<QPushButton>("confirm")->setFocus();
  QTest::keyClick(o.get<QPushButton>("confirm"), Qt::Key_F10);
  o.get<QLineEdit>("cfphone")->setFocus();
  QTest::keyClick(o.get<QLineEdit>("cfphone"), Qt::Key_F10);
  EXPECT_EQ(o.run.notifier.texts(),
            (std::vector<std::string>{"Place cursor in textbox first", "Popup selection is not available for this field"}));
  EXPECT_EQ(o.run.session.text("popfield1"), "cfphone");

  // The location picker of the lookups fills the field and, as the field edits it in place,
  // the run's variable.
  o.run.registry.addDispatcher("zuvlpop", [&](const std::string& field) {
    o.run.session.setText(field, "YARD 2    ");
  });
  o.get<QLineEdit>("cfinvloc")->setFocus();
  QTest::keyClick(o.get<QLineEdit>("cfinvloc"), Qt::Key_F10);
  EXPECT_EQ(o.get<QLineEdit>("cfinvloc")->text().toStdString(), "YARD 2");
  EXPECT_EQ(o.run.session.text("cfinvloc"), "YARD 2    ");
}

TEST(SysVars, WithoutLnumberTheFormDoesNotOpen) {
  // Here the data folder exists and only the table is missing. Unlike a missing location, which
  // the form opens to have mended, this gives one message naming the file and no form.
  Site site(siteVariables(), false);
  Running run(site);
  ASSERT_EQ(run.start(), shell::StartOutcome::Running);
  run.app().action("doc:sysvarl")->trigger();
  auto msgs = run.notifier.messages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_NE(msgs[0].text.find("lnumber.dbf"), std::string::npos);
  for (QMdiSubWindow* w : run.app().mainWindow().mdi()->subWindowList())
    EXPECT_EQ(dynamic_cast<shell::SysVarsForm*>(w->widget()), nullptr);
}

}  // namespace
