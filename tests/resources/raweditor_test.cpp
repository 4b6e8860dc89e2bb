// The inventory item editors raw3 and raw2 over the picker's item cursor: the texts, the
// read-only quantities, the item number rules (a duplicate the picker's filter hides is still
// found; two users adding the same number), the vendor fill, a save that writes only the
// fields changed (a posting meanwhile stays), the conflict question on a field both changed, a
// failed commit that keeps the editor open, and a revert after an add that leaves no row.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "common/peer.h"
#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "resources/raweditor.h"
#include "runtime/text.h"
#include "runtime/updaterows.h"

using formtest::num;
using formtest::text;

namespace {

struct RawEditor : ::testing::Test {
  formtest::Site site;
  xbase::DataSession& data = site.session.defaultData();
  lookups::Lookups set;

  // The rows become records 1 (A1), 2 (AX) and 3 (BX), so the first row a test adds is record 4.
  // One test calls this again between its cases to get the rows back as they were.
  void SetUp() override {
    // The picker lists LOC1's active rows: AX at LOC2 and the inactive BX at LOC1 are hidden.
    site.table("raw", {{{"tagnum", text("A1")}, {"loc", text("LOC1")}, {"qtyhand", num("100")}, {"acode", text("Y")}},
                       {{"tagnum", text("AX")}, {"loc", text("LOC2")}, {"acode", text("Y")}},
                       {{"tagnum", text("BX")}, {"loc", text("LOC1")}, {"acode", text("N")}}});
    site.table("name", {{{"vendorno", num("42")}, {"supnam", text("ACME")}, {"hphone", text("555-111-2222")},
                         {"account", text("AC-7")}}});
    openPicker("rawpop");
    resources::addRawEditors(set);
  }
  void openPicker(const char* alias) {
    xbase::Cursor& c = data.open(site.path("raw"), alias);
    // A blank acode passes, since only "N" is refused, and loc is compared without its trailing
    // blanks. Going to the top afterwards puts the cursor on A1, the record edited by tests that
    // add no row.
    c.setFilter([](const xbase::Cursor& r) {
      return r.get("acode").str() != "N" && runtime::rtrim(r.get("loc").str()) == "LOC1";
    });
    c.goTop();
  }
  // The cursor is fetched anew on each call, because a test may close rawpop and open it again,
  // which would leave a kept reference dangling.
  xbase::Cursor& items() { return data.get("rawpop"); }
  // The add button: a row stored at once with the flag and the default location.
  void addRow() {
    items().appendBlank();
    // The flag and location make the new row pass the filter set in openPicker, and they leave the
    // item number blank for the editor to demand.
    items().gather({{"acode", text("Y")}, {"loc", text("LOC1")}});
  }
  // The editor works on the row the cursor stands on, so addRow has to come before this call when
  // a new item is meant.
  std::unique_ptr<resources::RawEditor> open(const char* name = "raw3") {
    auto f = std::make_unique<resources::RawEditor>(site.env(&data), set, name);
    formtest::showActive(f.get());
    return f;
  }
  static QLineEdit* box(resources::RawEditor& f, const char* field) { return f.laidOut().get<QLineEdit>(field); }
  // Types as a user would: the old text is selected and deleted first, so an empty `typed` really
  // blanks the field. The closing Tab matters, because leaving the box is what sets off checks and
  // fills such as the duplicate message or the vendor's name.
  static void enter(resources::RawEditor& f, const char* field, const QString& typed) {
    QLineEdit* b = box(f, field);
    b->setFocus(Qt::TabFocusReason);
    b->selectAll();
    QTest::keyClick(b, Qt::Key_Delete);
    QTest::keyClicks(b, typed);
    QTest::keyClick(b, Qt::Key_Tab);
  }
  // Reads the record by number from the table file, not from the editor's buffer, so an unsaved
  // entry does not show here.
  std::string onDisk(uint32_t recno, const char* field) { return runtime::rtrim(site.field("raw", recno, field)); }
  // A session without the variable counts as false, as does one that holds it false.
  bool keepedit() { return site.session.vars().get("keepedit") && site.session.vars().get("keepedit")->asLogical(); }
};

TEST_F(RawEditor, TextsAndReadOnlyQuantities) {
  for (const char* name : {"raw3", "raw2"}) {
    SCOPED_TRACE(name);
    // raw2 edits through an alias of its own, so the same table is opened a second time under that
    // name.
    if (std::string(name) == "raw2") openPicker("raw2");
    auto f = open(name);
    EXPECT_EQ(f->windowTitle(), QString::fromLatin1(name).toUpper());
    EXPECT_EQ(f->Label1->text(), QStringLiteral("Edit Inventory Master File"));
    EXPECT_EQ(f->saveButton->text(), QStringLiteral("End Edit/SAVE"));
    EXPECT_EQ(f->revertButton->text(), QStringLiteral("End Edit/REVERT"));
    for (const char* q : {"qtyhand", "origqty", "calcdate"}) EXPECT_TRUE(box(*f, q)->isReadOnly()) << q;
    EXPECT_FALSE(box(*f, "qtyord")->isReadOnly());
    layoutcheck::shot(name, f.get());
    f->endRevert();
  }
}

TEST_F(RawEditor, DispatchersKnowTheEditorsFields) {
  struct Case {
    const char* name;
    lookups::Outcome outcome;
  };
  using K = lookups::Outcome::Kind;
  const Case cases[] = {{"rawpop.supnum", {K::Picker, "getvend"}},
                        {"rawpop.altsup", {K::Picker, "getvend"}},
                        {"rawpop.supname", {K::Picker, "getname"}},
                        {"rawpop.loc", {K::Picker, "getinvl"}},
                        {"rawpop.code", {K::Notice, "Expenditure Master File not found"}},
                        {"rawpop.catagory", {K::Notice, "Inventory Category File not found"}},
                        {"rawpop.type", {K::Notice, "Inventory Type File not found"}},
                        {"rawpop.invsrce", {K::Notice, "Inventory Source File not found"}},
                        {"rawpop.desc", {K::Notice, lookups::kNotAvailable}},
                        {"raw2.supnum", {K::Notice, lookups::kNotAvailable}}};
  for (const Case& c : cases) EXPECT_EQ(lookups::resolve(resources::raw3pop(), c.name, site.session), c.outcome) << c.name;
  // The raw3pop cases above run while rawcat does not exist and expect a notice for the category;
  // once the table is made, the category field of raw2 resolves to a picker.
  site.table("rawcat");
  EXPECT_EQ(lookups::resolve(resources::raw2pop(), "raw2.catagory", site.session), (lookups::Outcome{K::Picker, "getrawc"}));
}

// A number is taken as upper case, and right-justified to 18 characters when rightj.fxp is in the
// data directory: "ab12" becomes 14 blanks and AB12. That second AB12 is accepted although the
// first case stored one at LOC1, as the two texts differ in their leading blanks.
TEST_F(RawEditor, ItemNumberRules) {
  struct Case {
    const char* typed;
    bool rightj;
    const char* stored;  // the item number saved; nullptr: refused with `shown`
    const char* shown;
  };
  const Case cases[] = {
      {"ab12", false, "AB12", nullptr},
      {"ab12", true, "              AB12", nullptr},
      {"BX", false, nullptr, resources::kItemExists},  // inactive: hidden by the picker
      {"A1", false, nullptr, resources::kItemExists},
      {"", false, nullptr, resources::kItemBlank},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The file's presence alone is the switch, so one left by an earlier case must go first. The
    // temporary stream below closes at the end of its statement, before the editor opens.
    std::remove((site.data() + "/rightj.fxp").c_str());
    if (c.rightj) std::ofstream(site.data() + "/rightj.fxp") << "x";
    addRow();
    const int64_t row = items().recno();
    site.notifier.clear();
    auto f = open();
    enter(*f, "tagnum", QString::fromLatin1(c.typed));
    QTest::mouseClick(f->saveButton, Qt::LeftButton);
    if (c.stored) {
      EXPECT_TRUE(site.notifier.texts().empty());
      EXPECT_FALSE(f->isVisible());
      EXPECT_EQ(site.field("raw", uint32_t(row), "tagnum"), runtime::padTo(c.stored, 18));
      EXPECT_TRUE(keepedit());
    } else {
      // Only the last message is compared, since leaving the box may already have raised one
      // before the save.
      EXPECT_EQ(site.notifier.texts().back(), c.shown);
      EXPECT_TRUE(f->isVisible());
      f->endRevert();
      // The two saved cases left keepedit true, so false here shows that the revert sets it back.
      EXPECT_FALSE(keepedit());
    }
  }
  // A duplicate at another location is found when the location is left, though hidden.
  addRow();
  auto f = open();
  enter(*f, "tagnum", "AX");
  // The added row is at LOC1, where AX is still free; clearing here leaves just the message raised
  // when the location changes to LOC2, where record 2 holds AX.
  site.notifier.clear();
  enter(*f, "loc", "LOC2");
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{resources::kItemExists});
  f->endRevert();
}

// With rightj.fxp present, retyping the same A1 must still leave it at the left of its 18
// characters. The description is changed too, so that the save has something to write.
TEST_F(RawEditor, AStoredNumberIsNotJustifiedUnlessChanged) {
  std::ofstream(site.data() + "/rightj.fxp") << "x";
  auto f = open();  // on A1
  enter(*f, "tagnum", "A1");
  enter(*f, "desc", "GRAVEL");
  QTest::mouseClick(f->saveButton, Qt::LeftButton);
  EXPECT_EQ(site.field("raw", 1, "tagnum"), runtime::padTo("A1", 18));
  EXPECT_EQ(onDisk(1, "desc"), "GRAVEL");
}

// N7 is still free when the box is left, so the duplicate can only be found by a check made again
// at the save.
TEST_F(RawEditor, TwoUsersAddingTheSameNumber) {
  addRow();
  auto f = open();
  enter(*f, "tagnum", "N7");
  // Another user adds N7 at LOC1 and saves it first.
  {
    // The braces end the peer before the save is clicked, so the refusal comes from the row it
    // stored and not from a lock it might hold.
    testpeer::Peer peer([this] {
      auto t = site.other("raw");
      auto r = t->blankRecord();
      t->set(r, t->fieldIndex("tagnum"), text("N7"));
      t->set(r, t->fieldIndex("loc"), text("LOC1"));
      t->append(r);
      return t;
    });
    ASSERT_TRUE(peer.ok());
  }
  site.notifier.clear();
  QTest::mouseClick(f->saveButton, Qt::LeftButton);
  ASSERT_FALSE(site.notifier.texts().empty());
  EXPECT_EQ(site.notifier.texts().back(), resources::kItemExists);
  EXPECT_TRUE(f->isVisible());
  EXPECT_FALSE(keepedit());
  // Record 4 is the row added here, and the other user's N7 is record 5. The typed number has
  // stayed in the buffer, so record 4 is still blank on disk.
  EXPECT_EQ(runtime::rtrim(site.field("raw", 4, "tagnum")), "") << "nothing saved";
  f->endRevert();
}

TEST_F(RawEditor, SaveWritesOnlyTheChangedFields) {
  // While the editor is open a posting takes 5 off and another user renames the item's shelf.
  auto meanwhile = [this](const char* field, const xbase::Value& v) {
    // The record is read afresh and written back whole with one field changed, so the second call
    // keeps the 95 written by the first.
    auto t = site.other("raw");
    auto r = t->read(1);
    t->set(r, t->fieldIndex(field), v);
    t->write(r);
  };
  struct Case {
    const char* theirs;            // the field the other user changes
    runtime::Answer answer;        // to the question, when it comes
    bool asked;
    const char* desc, *loc2;       // on disk afterwards
  };
  // In the first case the two users changed different fields, so both changes stay and nothing is
  // asked. In the others both changed desc: Yes writes MINE over THEIRS, and No leaves THEIRS. The
  // quantity goes from 100 to 95 each time, and a save of the whole old record would bring back
  // 100.
  const Case cases[] = {{"loc2", runtime::Answer::Yes, false, "MINE", "THEIRS"},
                        {"desc", runtime::Answer::Yes, true, "MINE", ""},
                        {"desc", runtime::Answer::No, true, "THEIRS", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.theirs) + (c.answer == runtime::Answer::Yes ? " yes" : " no"));
    // The cursor is closed before SetUp makes the table again and reopens it under the same alias,
    // so each case starts from 100 on hand and a blank desc.
    data.close("rawpop");
    SetUp();
    auto f = open();
    enter(*f, "desc", "MINE");
    meanwhile("qtyhand", num("95"));
    meanwhile(c.theirs, text("THEIRS"));
    site.notifier.clear();
    // The answer is queued before the click, because the question comes up and is answered while
    // the click is being handled.
    site.notifier.answers = {c.answer};
    QTest::mouseClick(f->saveButton, Qt::LeftButton);
    EXPECT_EQ(site.notifier.texts().size(), c.asked ? 1u : 0u);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(onDisk(1, "desc"), c.desc);
    EXPECT_EQ(onDisk(1, "loc2"), c.loc2);
    EXPECT_EQ(onDisk(1, "qtyhand"), "95") << "the posting stays";
  }
}

TEST_F(RawEditor, AFailedCommitKeepsTheEditorOpen) {
  auto f = open();
  enter(*f, "desc", "MINE");
  {
    // The peer holds the lock on record 1 until the closing brace, so the first save falls within
    // it and the second after it. A lock that could not be had throws, rather than letting the
    // test go on with a free record.
    testpeer::Peer peer([this] {
      auto t = site.other("raw");
      if (!t->lockRecord(1)) throw std::runtime_error("lock");
      return t;
    });
    ASSERT_TRUE(peer.ok());
    site.notifier.clear();
    QTest::mouseClick(f->saveButton, Qt::LeftButton);
    EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{std::string(runtime::kFailedToUpdate) + runtime::kRecordInUse});
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(site.session.vars().get("keepedit") && site.session.vars().get("keepedit")->asLogical());
  }
  // Nothing is typed again before this second click, so MINE on disk shows that the failed save
  // kept the entry in the buffer.
  QTest::mouseClick(f->saveButton, Qt::LeftButton);
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(onDisk(1, "desc"), "MINE");
  EXPECT_TRUE(keepedit());
}

// Vendor 42 is found in the name table when its box is left; supnam goes to supname and account to
// the item's code.
TEST_F(RawEditor, VendorFillAndRevertAfterAdd) {
  data.open(site.path("name"), "name");
  addRow();
  const uint32_t row = uint32_t(items().recno());
  auto f = open();
  enter(*f, "supnum", "42");
  EXPECT_EQ(box(*f, "supname")->text().trimmed(), QStringLiteral("ACME"));
  EXPECT_EQ(runtime::rtrim(items().get("code").str()), "AC-7");
  f->endRevert();
  auto t = site.other("raw");
  // The row can still be read by its number after the revert, but carries the deleted mark; record
  // 1 is checked to show that no other row was touched.
  EXPECT_TRUE(t->read(row).deleted()) << "the added row goes with the revert";
  EXPECT_EQ(onDisk(1, "tagnum"), "A1");
}

}  // namespace

namespace {

TEST_F(RawEditor, EnteringABlankMaintenanceCodeRunsVcodepop) {
  std::vector<std::string> asked;
  set.addPickerProgram("vcodepop", [&](const lookups::LookupContext&, const std::string& target) {
    asked.push_back(target);
    data.get("rawpop").replace("vcode", text("LUBE"));
  });
  auto f = open();
  box(*f, "vcode")->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(asked, std::vector<std::string>{"rawpop.vcode"});
  EXPECT_EQ(box(*f, "vcode")->text().trimmed(), QStringLiteral("LUBE"));
  // Focus goes to another box and back, to enter vcode a second time now that it holds LUBE; the
  // count of calls must stay at one.
  box(*f, "desc")->setFocus(Qt::TabFocusReason);
  box(*f, "vcode")->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(asked.size(), 1u) << "a code already there opens nothing";
  f->endRevert();
}

}  // namespace

namespace {

// F10 (typed as F5) hands the active field to raw3pop; what the picker writes waits in the
// buffer and goes with a revert.
TEST_F(RawEditor, TheLookupKeyGoesThroughRaw3pop) {
  std::vector<std::string> asked;
  // Registered under the name raw3pop gives for supnum, so the call shows that the key went
  // through the dispatcher with the full field name as target.
  set.addPickerProgram("getvend", [&](const lookups::LookupContext&, const std::string& target) {
    asked.push_back(target);
    data.get("rawpop").gather({{"supnum", num("42")}, {"supname", text("ACME")}});
  });
  auto f = open();
  box(*f, "supnum")->setFocus();
  QTest::keyClick(box(*f, "supnum"), Qt::Key_F5);
  EXPECT_EQ(asked, std::vector<std::string>{"rawpop.supnum"});
  EXPECT_EQ(box(*f, "supname")->text().trimmed(), QStringLiteral("ACME"));
  box(*f, "desc")->setFocus();
  QTest::keyClick(box(*f, "desc"), Qt::Key_F5);
  // The whole list is compared, so this also shows that the vendor lookup before it raised no
  // message.
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{lookups::kNotAvailable});
  QTest::mouseClick(f->revertButton, Qt::LeftButton);
  // The box showed ACME before the revert, yet record 1 has no supplier name on disk, so the
  // picker's values never left the buffer.
  EXPECT_EQ(onDisk(1, "supname"), "");
}

}  // namespace
