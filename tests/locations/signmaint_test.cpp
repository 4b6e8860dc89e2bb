// Sign maintenance records, reached as the sibling modules reach them: their project code and
// worksheet tables open under their own aliases, adsmnt2 or adsmaint run over them. A record is
// found for a sign and a date or created with the next identifier, and none is created while
// another process holds the counter; the form stores field by field, prices the labour, keeps a
// renumbered sign as history at the user's word and deletes only after the question; getmaint
// lists the records of the current sign alone.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "common/peer.h"
#include "common/pickerfixture.h"
#include "formclasses/cursormodel.h"
#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "locations/assigners.h"
#include "locations/signmaint.h"
#include "locations/zuvmpop.h"
#include "locations/zuvmpop2.h"
#include "lookups/pickerdialog.h"
#include "runtime/registry.h"
#include "runtime/text.h"

using formtest::num;
using formtest::text;

namespace {

std::string id(const std::string& digits) { return std::string(20 - digits.size(), ' ') + digits; }
xbase::Value day(int m, int d) { return xbase::Value::date(xbase::julianFromYmd(2026, m, d)); }

struct SignMaint : ::testing::Test {
  formtest::Site site;
  xbase::DataSession& data = site.session.defaultData();
  lookups::Lookups set;
  lookups::LookupContext ctx{&site.session, &data, nullptr, "Caption"};
  runtime::LockRetry quick{std::chrono::milliseconds(150), std::chrono::milliseconds(10)};
  std::vector<std::string> formOn;  // the maint_id each form opened on

  void SetUp() override {
    site.session.setDate("cfsysdate", xbase::julianFromYmd(2026, 12, 26));
    site.table("maint2");
    site.table("maintnum", {{{"nextnum", text(id("41"))}}});
    site.table("signnum", {{{"nextnum", text(id("10"))}, {"lastsign", text("0041")}}});
    site.table("sign", {{{"sign_id", text(id("9"))}, {"sign_no", text("B-7")}},
                        {{"sign_id", text(id("4"))}, {"sign_no", text("A-100")}, {"notes", text("SET 1998  ")},
                         {"road_name", text("ELM ST")}}});
    site.table("dwsfmast", {{{"initial01", text("BB")}, {"rate01", num("20")}},
                            {{"initial01", text("JS")}, {"rate01", num("18.33")}}});
    site.table("tabcause", {{{"rep_cause", text("KNOCKED DOWN")}}, {{"rep_cause", text("FADED")}}});
    site.table("tabswork", {{{"signwork", text("REPLACED")}}});
    site.table("tabpwork", {{{"postwork", text("STRAIGHTENED")}}});
    // The sibling module's tables, open under their aliases as its forms hold them.
    site.table("rm3code", {{{"special", text("PC-2026-001")}, {"date", day(5, 4)}, {"sign_no", text(id("4"))}}});
    site.table("rm3det", {{{"date", day(5, 4)}, {"sign_no", text(id("4"))}, {"emp1", text("BB")}, {"emp1reg", num("8")},
                           {"emp1rate", num("20")}, {"emp1ot", num("2")}, {"emp1otr", num("30")},
                           {"project", text("WO-77")}}});
    for (const char* t : {"rm3code", "rm3det", "dwsfmast"}) data.open(site.path(t), t);
    data.select("rm3det");
    set.addDispatcher(locations::sharedDispatcher());
    set.addDispatcher(locations::sharedSecondDispatcher());
    locations::addNumberAssigners(set);
  }

  // Runs a program; `drive` acts on the form while it is open (default: End Edit/SAVE).
  bool run(bool worksheet, std::function<void(locations::Maint3aForm&)> drive = {}) {
    auto shown = [&](locations::Maint3aForm& f) {
      formtest::showActive(&f);
      formOn.push_back(runtime::alltrim(data.get("maint2").get("maint_id").str()));
      if (drive)
        drive(f);
      else
        QTest::mouseClick(f.saveButton, Qt::LeftButton);
    };
    return worksheet ? locations::adsmaint(ctx, set, shown, quick) : locations::adsmnt2(ctx, set, shown, quick);
  }
  std::string stored(const std::string& table, uint32_t recno, const std::string& field) {
    auto t = site.other(table);
    xbase::Value v = t->get(recno, t->fieldIndex(field));
    return v.isNumeric() ? v.asDecimal().toString(false) : runtime::rtrim(v.toText());
  }
  uint32_t rows(const std::string& table) { return site.other(table)->recordCount(); }
  static QLineEdit* box(locations::Maint3aForm& f, const char* field) { return f.laidOut().get<QLineEdit>(field); }
  static void enter(locations::Maint3aForm& f, const char* field, const QString& typed) {
    QLineEdit* b = box(f, field);
    b->setFocus(Qt::TabFocusReason);
    b->selectAll();
    QTest::keyClick(b, Qt::Key_Delete);
    QTest::keyClicks(b, typed);
    QTest::keyClick(b, Qt::Key_Tab);
  }
};

TEST_F(SignMaint, ProjectCodeRecordFindsItsSignAndDateOrCreatesOne) {
  ASSERT_TRUE(run(false));
  ASSERT_EQ(rows("maint2"), 1u);
  EXPECT_EQ(stored("maint2", 1, "maint_id"), id("41"));
  EXPECT_EQ(stored("maint2", 1, "sign_id"), id("4"));
  EXPECT_EQ(stored("maint2", 1, "date"), "2026-05-04");
  EXPECT_EQ(stored("maint2", 1, "project"), "PC-2026-001");
  EXPECT_EQ(stored("maintnum", 1, "nextnum"), id("42"));
  // The same sign and date again: the record is found, no number is taken.
  ASSERT_TRUE(run(false));
  EXPECT_EQ(rows("maint2"), 1u);
  EXPECT_EQ(stored("maintnum", 1, "nextnum"), id("42"));
  // Another date is another record. A sign table the caller holds is used and given back on
  // its own row, still open.
  data.get("rm3code").replace("date", day(5, 5));
  data.open(site.path("sign"), "sign").go(1);
  data.select("rm3det");
  ASSERT_TRUE(run(false, [&](locations::Maint3aForm& f) {
    EXPECT_EQ(box(f, "sign_no")->text(), QStringLiteral("A-100"));
    QTest::mouseClick(f.saveButton, Qt::LeftButton);
  }));
  ASSERT_TRUE(data.used("sign"));
  EXPECT_EQ(data.get("sign").recno(), 1);
  data.close("sign");
  EXPECT_EQ(formOn, (std::vector<std::string>{"41", "41", "42"}));
  // The caller's selected table is selected again, and what the program opened is closed; the
  // caller's employee rates stay open.
  EXPECT_EQ(data.selected(), data.find("rm3det"));
  for (const char* t : {"maint2", "sign", "tabcause", "tabswork", "tabpwork"}) EXPECT_FALSE(data.used(t)) << t;
  EXPECT_TRUE(data.used("dwsfmast"));
  EXPECT_TRUE(site.notifier.shown.empty());
}

TEST_F(SignMaint, WorksheetLineOfAnotherEmployeeMakesARecordOfItsOwn) {
  // A first record with a blank employee is opened unchanged for the line.
  ASSERT_TRUE(run(false));
  ASSERT_TRUE(run(true));
  EXPECT_EQ(rows("maint2"), 1u);
  EXPECT_EQ(stored("maint2", 1, "employee"), "");
  EXPECT_EQ(stored("maint2", 1, "hours"), "0");
  // The first record belongs to JS: a line of BB creates one, with BB's hours and labour; a
  // further line of BB creates yet another, since only the first record is looked at.
  site.other("maint2")->replace(1, site.other("maint2")->fieldIndex("employee"), text("JS"));
  ASSERT_TRUE(run(true));
  ASSERT_TRUE(run(true));
  ASSERT_EQ(rows("maint2"), 3u);
  for (uint32_t r : {2u, 3u}) {
    EXPECT_EQ(stored("maint2", r, "employee"), "BB");
    EXPECT_EQ(stored("maint2", r, "hours"), "10.00");
    EXPECT_EQ(stored("maint2", r, "labor"), "220.00");
    EXPECT_EQ(stored("maint2", r, "project"), "WO-77");
    EXPECT_EQ(stored("maint2", r, "sign_id"), id("4"));
  }
  EXPECT_EQ(formOn, (std::vector<std::string>{"41", "41", "42", "43"}));
  // The line's own employee finds the first record again.
  data.get("rm3det").replace("emp1", text("JS"));
  ASSERT_TRUE(run(true));
  EXPECT_EQ(formOn.back(), "41");
}

TEST_F(SignMaint, CounterHeldByAnotherProcessCreatesNothing) {
  const std::string counter = site.path("maintnum");
  bool opened = false;
  {
    testpeer::Peer peer([counter] {
      auto t = xbase::Table::open(counter);
      if (!t->lockRecord(1)) throw std::runtime_error("lock");
      return t;
    });
    ASSERT_TRUE(peer.ok());
    EXPECT_FALSE(locations::adsmnt2(ctx, set, [&](locations::Maint3aForm&) { opened = true; }, quick));
  }
  EXPECT_FALSE(opened);
  ASSERT_EQ(site.notifier.texts(), std::vector<std::string>{locations::kMaintNumberInUse});
  EXPECT_EQ(site.notifier.shown[0].waitKind, runtime::WaitKind::UntilKey);
  EXPECT_EQ(rows("maint2"), 0u);
  EXPECT_EQ(stored("maintnum", 1, "nextnum"), id("41"));
  EXPECT_EQ(data.selected(), data.find("rm3det"));
  EXPECT_FALSE(data.used("maint2"));
  // Once it is free the identifier is the one that was refused.
  ASSERT_TRUE(run(false));
  EXPECT_EQ(stored("maint2", 1, "maint_id"), id("41"));
}

TEST_F(SignMaint, FormStoresFieldByFieldAndPricesTheLabour) {
  ASSERT_TRUE(run(false, [&](locations::Maint3aForm& f) {
    EXPECT_EQ(f.windowTitle(), QStringLiteral("MAINT3A"));
    EXPECT_EQ(f.Label1->text(), QStringLiteral("Add Sign Maintenance Record"));
    EXPECT_EQ(box(f, "maint_id")->text().trimmed(), QStringLiteral("41"));
    EXPECT_TRUE(box(f, "sign_id")->isReadOnly());
    EXPECT_EQ(box(f, "sign_no")->text(), QStringLiteral("A-100"));
    EXPECT_EQ(box(f, "project")->statusTip(),
              QStringLiteral("Press F10 for popup of valid Work Orders/F11 for Response Log entries"));
    EXPECT_EQ(f.laidOut().caption("maint_id")->text(), QStringLiteral("Maint.  ID:"));
    auto items = [&](const char* combo) {
      QStringList out;
      for (int i = 0; i < f.laidOut().get<QComboBox>(combo)->count(); ++i) out << f.laidOut().get<QComboBox>(combo)->itemText(i);
      return out.join(QLatin1Char('|')).toStdString();
    };
    EXPECT_EQ(items("rep_cause1"), "KNOCKED DOWN|FADED");
    EXPECT_EQ(items("rep_work2"), "STRAIGHTENED");
    EXPECT_EQ(items("priority"), " |High|Medium|Low|None|Next Year");
    EXPECT_EQ(items("activity"), " |Y|N");
    // A work order number of the whole width goes in as typed, and is stored on leaving.
    enter(f, "project", QStringLiteral("WO-2026-00000000001X"));
    EXPECT_EQ(stored("maint2", 1, "project"), "WO-2026-00000000001X");
    // The employee's costing rate, then the labour from it while the amount is 0.
    enter(f, "employee", QStringLiteral("JS"));
    EXPECT_EQ(data.get("maint2").get("rate").asDecimal().toString(false), "18.3300");
    enter(f, "hours", QStringLiteral("2.25"));
    EXPECT_EQ(stored("maint2", 1, "labor"), "41.24");
    EXPECT_EQ(box(f, "labor")->text().trimmed(), QStringLiteral("41.24"));
    enter(f, "hours", QStringLiteral("3"));
    EXPECT_EQ(stored("maint2", 1, "labor"), "41.24") << "a labour amount is never recomputed";
    enter(f, "employee", QStringLiteral("ZZ"));
    EXPECT_EQ(stored("maint2", 1, "rate"), "0.0000");
    // Left after Esc, the rate is 0 whoever the employee; Esc does not close the form.
    enter(f, "employee", QStringLiteral("JS"));
    box(f, "employee")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box(f, "employee"), Qt::Key_Escape);
    QTest::mouseClick(box(f, "rectype"), Qt::LeftButton);
    EXPECT_EQ(stored("maint2", 1, "rate"), "0.0000");
    EXPECT_TRUE(f.isVisible());
    enter(f, "time", QStringLiteral("0930"));
    EXPECT_EQ(stored("maint2", 1, "time"), "09:30");
    // The lookup keys: zuvmpop and zuvmpop2, their missing tables in their own words.
    for (auto [field, key] : {std::pair{"project", Qt::Key_F5}, {"project", Qt::Key_F6}, {"rectype", Qt::Key_F5}}) {
      box(f, field)->setFocus();
      QTest::keyClick(box(f, field), key);
    }
    EXPECT_EQ(site.notifier.texts(), (std::vector<std::string>{"Project/Work Order File not found",
                                                               "Response Log File not found", lookups::kNotAvailable}));
    QTest::mouseClick(f.saveButton, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
  }));
  EXPECT_TRUE(site.session.logical("keepedit"));
}

// Another process holds the record's row: what is typed stays on the form, the end button says
// why it cannot close, and the next try stores it.
TEST_F(SignMaint, ARecordInUseKeepsWhatWasTyped) {
  ASSERT_TRUE(run(false));
  const std::string path = site.path("maint2");
  ASSERT_TRUE(run(false, [&](locations::Maint3aForm& f) {
    {
      testpeer::Peer peer([path] {
        auto t = xbase::Table::open(path);
        if (!t->lockRecord(1)) throw std::runtime_error("lock");
        return t;
      });
      ASSERT_TRUE(peer.ok());
      enter(f, "rectype", QStringLiteral("REPAIR"));
      QTest::mouseClick(f.saveButton, Qt::LeftButton);
      EXPECT_TRUE(f.isVisible());
      EXPECT_EQ(box(f, "rectype")->text(), QStringLiteral("REPAIR"));
      EXPECT_EQ(stored("maint2", 1, "rectype"), "");
    }
    QTest::mouseClick(f.saveButton, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
  }));
  ASSERT_EQ(site.notifier.messages().size(), 1u);
  EXPECT_NE(site.notifier.messages()[0].text.find("could not be stored"), std::string::npos);
  EXPECT_EQ(stored("maint2", 1, "rectype"), "REPAIR");
}

TEST_F(SignMaint, RenumberedSignIsKeptAsHistoryAtTheUsersWord) {
  struct Case {
    runtime::Answer answer;
    const char* before;  // the sign's number when the form opens
    bool asked, copied;
  };
  for (const Case& c : {Case{runtime::Answer::Yes, "A-100", true, true}, Case{runtime::Answer::No, "A-100", true, false},
                        Case{runtime::Answer::Yes, "", false, false}}) {
    SCOPED_TRACE(std::to_string(int(c.answer)) + c.before);
    site.table("sign", {{{"sign_id", text(id("4"))}, {"sign_no", text(c.before)}, {"notes", text("SET 1998  ")},
                         {"road_name", text("ELM ST")}}});
    site.notifier.clear();
    site.notifier.answers = {c.answer};
    ASSERT_TRUE(run(false, [&](locations::Maint3aForm& f) {
      enter(f, "sign_no", QStringLiteral("A-200"));
      enter(f, "sign_no", QStringLiteral("A-200"));  // unchanged since entered: nothing asked
      QTest::mouseClick(f.saveButton, Qt::LeftButton);
    }));
    EXPECT_EQ(stored("sign", 1, "sign_no"), "A-200");
    EXPECT_EQ(stored("sign", 1, "sign_id"), id("4"));
    std::vector<std::string> expected;
    if (c.asked) expected.push_back(locations::kHistoryQuestion);
    if (c.asked && !c.copied) expected.push_back(locations::kNoHistory);
    EXPECT_EQ(site.notifier.texts(), expected);
    if (c.asked) {
      EXPECT_EQ(site.notifier.shown[0].title, "");
      EXPECT_EQ(site.notifier.shown[0].icon, runtime::Icon::Question);
      EXPECT_EQ(site.notifier.shown[0].buttons, runtime::Buttons::YesNo);
    }
    ASSERT_EQ(rows("sign"), c.copied ? 2u : 1u);
    if (!c.copied) continue;
    EXPECT_EQ(stored("sign", 2, "sign_no"), "A-100");
    EXPECT_EQ(stored("sign", 2, "sign_id"), "");
    EXPECT_EQ(stored("sign", 2, "activity"), "Y");
    EXPECT_EQ(stored("sign", 2, "date"), "2026-12-26");
    EXPECT_EQ(stored("sign", 2, "road_name"), "ELM ST");
    EXPECT_EQ(stored("sign", 2, "notes"), "SET 1998 SIGN NUMBER REASSIGNED TO A-200                ON 12/26/2026");
  }
}

TEST_F(SignMaint, DeleteAsksTheQuestionFirst) {
  site.notifier.answers = {runtime::Answer::No, runtime::Answer::Yes};
  ASSERT_TRUE(run(false, [&](locations::Maint3aForm& f) {
    QTest::mouseClick(f.deleteButton, Qt::LeftButton);
    EXPECT_TRUE(f.isVisible()) << "No keeps the record and the form";
    EXPECT_EQ(rows("maint2"), 1u);
    EXPECT_FALSE(site.other("maint2")->read(1).deleted());
    QTest::mouseClick(f.deleteButton, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
  }));
  ASSERT_EQ(site.notifier.messages().size(), 2u);
  for (const auto& m : site.notifier.messages()) {
    EXPECT_EQ(m.text, locations::kDeleteQuestion);
    EXPECT_EQ(m.icon, runtime::Icon::Question);
    EXPECT_EQ(m.buttons, runtime::Buttons::YesNo);
  }
  EXPECT_TRUE(site.other("maint2")->read(1).deleted());
  // A deleted record is found no more: the same sign and date get a new one.
  ASSERT_TRUE(run(false));
  EXPECT_EQ(formOn, (std::vector<std::string>{"41", "42"}));
}

// getmaint lists the records of the sign current under the alias sign, its identifier taken
// when the list opens, and writes the chosen identifier (and, for zlog.loccode, its companion).
TEST_F(SignMaint, GetmaintListsTheCurrentSignsRecordsOnly) {
  runtime::Registry registry(site.session);
  locations::addSignMaintenance(registry, set);
  EXPECT_TRUE(registry.has("adsmnt2") && registry.has("adsmaint"));
  site.table("maint2", {{{"maint_id", text(id("3"))}, {"sign_id", text(id("4"))}, {"date", day(6, 1)}},
                        {{"maint_id", text(id("1"))}, {"sign_id", text(id("9"))}, {"date", day(1, 1)}},
                        {{"maint_id", text(id("2"))}, {"sign_id", text(id("4"))}, {"date", day(2, 1)}},
                        {{"maint_id", text(id("5"))}, {"sign_id", text(id("4"))}, {"date", day(3, 1)}}});
  site.other("maint2")->markDeleted(4, true);
  site.table("zlog", {{}});
  site.table("signmat", {{}});
  data.open(site.path("zlog"), "zlog");
  data.open(site.path("signmat"), "signmat");
  xbase::Cursor& sign = data.open(site.path("sign"), "sign");
  sign.go(2);
  std::vector<std::vector<std::string>> listed;
  set.runDialog = [&](lookups::PickerDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Select Sign Maintenance Record"));
    EXPECT_EQ(d.titleLabel()->text(), QStringLiteral("Select Sign Maintenance Record "));
    std::vector<std::string> ids;
    for (int r = 0; r < d.model().rowCount(); ++r)
      ids.push_back(runtime::alltrim(d.model().data(d.model().index(r, 4)).toString().toStdString()));
    listed.push_back(ids);
    // The last row listed is chosen.
    pickertest::doubleClick(d, d.model().rowCount() - 1);
    return 0;
  };
  set.openPicker("getmaint", "zlog.loccode", ctx);
  EXPECT_EQ(runtime::alltrim(data.get("signmat").get("maint_id").str()), "3") << "the companion of zlog.loccode";
  sign.go(1);
  set.openPicker("getmaint", "signmat.maint_id", ctx);
  EXPECT_EQ(runtime::alltrim(data.get("signmat").get("maint_id").str()), "1");
  // No current sign: nothing is listed.
  sign.goBottom();
  sign.skip(1);
  set.openPicker("getmaint", "signmat.maint_id", ctx);
  EXPECT_EQ(listed, (std::vector<std::vector<std::string>>{{"2", "3"}, {"1"}, {}}));
}

TEST_F(SignMaint, FormShowsWhole) {
  site.table("maint2", {{{"maint_id", text(id("41"))}, {"sign_id", text(id("4"))}}});
  data.open(site.path("maint2"), "maint2");
  data.open(site.path("sign"), "sign").go(2);
  for (const char* t : {"tabcause", "tabswork", "tabpwork"}) data.open(site.path(t), t);
  layoutcheck::expectWhole("maint3a", [&] {
    return std::unique_ptr<QWidget>(new locations::Maint3aForm(site.env(&data), set));
  });
}

}  // namespace
