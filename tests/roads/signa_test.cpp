// The sign record form signa over the caller's sign2: its texts and drop-downs, the lookup key
// through zuvbpop3, the log point in miles and in feet, the marker rules, the legend fill on every
// leaving, a save that never overwrites another user's change unasked nor loses what was typed,
// and the caller's buffering given back, so that a later "Add NEW Sign" is stored at once.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <fstream>

#include "common/peer.h"
#include "formclasses/cursormodel.h"
#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "locations/assigners.h"
#include "locations/signpickers.h"
#include "locations/zuvbpop3.h"
#include "lookups/pickerdialog.h"
#include "roads/signa.h"
#include "runtime/text.h"
#include "runtime/updaterows.h"

using formtest::num;
using formtest::text;

namespace {

struct Signa : ::testing::Test {
  formtest::Site site;
  xbase::DataSession& data = site.session.defaultData();
  lookups::Lookups set;
  std::vector<std::string> legendFills;  // the targets getsleg2 was run for

  void SetUp() override {
    site.table("sign", {{{"sign_id", text("                   4")}, {"sign_no", text("0007")}, {"legend", text("R1-1")},
                         {"desc", text("STOP")}, {"road_name", text("ELM ST")}}});
    site.table("signnum", {{{"nextnum", text("                   5")}, {"lastsign", text("0041")}}});
    site.table("project", {{{"recnum", num("1")}}});
    data.open(site.path("project"), "project").setBuffering(xbase::Buffering::OptimisticTable);
    data.open(site.path("sign"), "sign2");  // the picker's view: shared and unbuffered
    set.addDispatcher(locations::signDispatcher());
    locations::addNumberAssigners(set);
    set.addPickerProgram("getsleg2", [this](const lookups::LookupContext&, const std::string& t) {
      legendFills.push_back(t);
    });
  }
  xbase::Cursor& sign() { return data.get("sign2"); }
  std::unique_ptr<roads::SignaForm> open() {
    auto f = std::make_unique<roads::SignaForm>(site.env(&data), set);
    formtest::showActive(f.get());
    return f;
  }
  static QLineEdit* box(roads::SignaForm& f, const char* field) { return f.laidOut().get<QLineEdit>(field); }
  // The user types into the field and leaves it with Tab; "" only passes through it.
  static void enter(roads::SignaForm& f, const char* field, const QString& typed = {}, bool replace = true) {
    QLineEdit* b = box(f, field);
    b->setFocus(Qt::TabFocusReason);
    if (replace && !typed.isNull()) {
      b->selectAll();
      QTest::keyClick(b, Qt::Key_Delete);
      QTest::keyClicks(b, typed);
    }
    QTest::keyClick(b, Qt::Key_Tab);
  }
  std::string now(const char* field) {
    xbase::Value v = sign().get(field);
    return v.isNumeric() ? v.asDecimal().toString(false) : runtime::rtrim(v.str());
  }
  void marker(const char* name) { std::ofstream(site.data() + "/" + name) << "x"; }
};

TEST_F(Signa, TextsDropDownsAndTheLookupKey) {
  auto f = open();
  EXPECT_EQ(f->windowTitle(), QStringLiteral("SIGNA"));
  EXPECT_EQ(f->Label1->text(), QStringLiteral("Add/Update Sign Record"));
  EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
  const std::pair<const char*, const char*> statuses[] = {
      {"sign_no", "Press F10 to assign next sign number (System Variables form)"},
      {"route_no", "Press F10 for Popup of Valid Routes"},     {"inter_rout", "Press F10 for Popup of Valid Routes"},
      {"tourrt", "Press F10 for Popup of Valid Routes"},       {"road_name", "Press F10 for Popup of Valid Road Names"},
      {"inter_road", "Press F10 for Popup of Valid Road Names"}, {"unit", "Press F10 for Popup of Valid Townships"},
      {"loccode", "Press F10 for Popup of Valid Road Sections"}, {"subdiv", "Press F10 for Popup of Valid Subdivisions"},
      {"legend", "Press F10 for Popup of Valid Legends"},      {"desc", ""},
  };
  for (const auto& [field, status] : statuses) EXPECT_EQ(box(*f, field)->statusTip().toStdString(), status) << field;
  const std::pair<const char*, const char*> captions[] = {
      {"sign_id", "Sign ID:"}, {"activity", "History?:"}, {"owner", "Maint. Resp.:"}, {"numpost", "#Supports"},
      {"log_point", "Log Point:"}, {"adddesc", "Comment:"}, {"break", "Breakaway?:"}};
  for (const auto& [field, caption] : captions) EXPECT_EQ(f->laidOut().caption(field)->text().toStdString(), caption);
  EXPECT_EQ(f->findChild<QLabel*>("afterlog_feet")->text(), QStringLiteral("feet"));
  EXPECT_EQ(f->findChild<QLabel*>("afterlog_point")->text(), QStringLiteral("miles"));
  for (const char* combo : {"break", "activity"}) {
    auto* c = f->laidOut().get<QComboBox>(combo);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->count(), 3);
    EXPECT_EQ(c->itemText(0), QStringLiteral(" "));
    EXPECT_EQ(c->itemText(1), QStringLiteral("Y"));
    EXPECT_EQ(c->itemText(2), QStringLiteral("N"));
  }
  EXPECT_TRUE(box(*f, "sign_id")->isReadOnly());
  // F10 in the sign number takes the next one; in the description there is no popup; F11 nothing.
  data.select("project");
  box(*f, "sign_no")->setFocus();
  QTest::keyClick(box(*f, "sign_no"), Qt::Key_F5);
  EXPECT_EQ(box(*f, "sign_no")->text(), QStringLiteral("0042"));
  EXPECT_EQ(now("sign_no"), "0042");
  EXPECT_EQ(site.field("sign", 1, "sign_no").substr(0, 4), "0007") << "held in the buffer";
  box(*f, "desc")->setFocus();
  QTest::keyClick(box(*f, "desc"), Qt::Key_F5);
  QTest::keyClick(box(*f, "desc"), Qt::Key_F6);
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{lookups::kNotAvailable});
  EXPECT_EQ(data.selected(), &data.get("project")) << "the dispatcher gives back the selected table";
  QTest::mouseClick(f->revertButton, Qt::LeftButton);
}

TEST_F(Signa, LogPointInMilesAndFeet) {
  struct Case {
    const char *miles, *feet;  // before
    const char* field;
    QString typed;
    const char *milesAfter, *feetAfter;
  };
  const Case cases[] = {
      {"0", "0", "log_point", "0.125", "0.1250", "660"},
      {"0", "0", "log_feet", "264", "0.0500", "264"},
      {"0", "0", "log_feet", "100", "0.0189", "100"},
      {"0.1250", "660", "log_point", "0.5", "0.5000", "660"},  // the other already set stays
      {"0.25", "0", "log_point", QString(), "0.2500", "1320"},   // passing through counts too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed.toStdString());
    sign().replace("log_point", num(c.miles));
    sign().replace("log_feet", num(c.feet));
    auto f = open();
    enter(*f, c.field, c.typed);
    EXPECT_EQ(now("log_point"), c.milesAfter);
    EXPECT_EQ(now("log_feet"), c.feetAfter);
    EXPECT_EQ(box(*f, "log_feet")->text().trimmed().toStdString(), c.feetAfter);
    QTest::mouseClick(f->saveButton, Qt::LeftButton);
  }
}

TEST_F(Signa, MarkerRules) {
  auto f = open();
  // Without the markers the intersecting route, offset and sign number have no rule.
  enter(*f, "inter_rout", "500");
  enter(*f, "offset", "160");
  enter(*f, "sign_no", "123");
  EXPECT_EQ(now("log_feet"), "0");
  EXPECT_EQ(sign().get("sign_no").str(), "123" + std::string(17, ' '));
  marker("QUEMBRY.FXP");
  marker("rightb.fxp");
  enter(*f, "offset");
  EXPECT_EQ(now("log_feet"), "660");
  EXPECT_EQ(now("log_point"), "0.1250");
  enter(*f, "sign_no");
  EXPECT_EQ(sign().get("sign_no").str(), std::string(17, ' ') + "123");
  enter(*f, "sign_no", "");
  EXPECT_EQ(sign().get("sign_no").str(), std::string(20, ' '));
  enter(*f, "inter_rout", "");
  enter(*f, "offset", "");
  EXPECT_EQ(now("log_feet"), "0");
  EXPECT_EQ(now("log_point"), "0.0000");
  QTest::mouseClick(f->revertButton, Qt::LeftButton);
}

TEST_F(Signa, LegendFillRunsOnEveryLeavingOfACode) {
  auto f = open();
  enter(*f, "legend");  // no legend table: nothing runs
  EXPECT_TRUE(legendFills.empty());
  site.table("sleg");
  enter(*f, "legend");       // unchanged, still a leaving
  enter(*f, "legend", "W1-1");
  enter(*f, "legend", "");   // a blank code has nothing to look up
  EXPECT_EQ(legendFills, (std::vector<std::string>{"sign2.legend", "sign2.legend"}));
  QTest::mouseClick(f->revertButton, Qt::LeftButton);
}

// Another process changes the sign or holds its row while the form has it open.
TEST_F(Signa, AConflictingSaveAsksAndLosesNothing) {
  const std::string path = site.path("sign");
  auto holdRow = [path] {
    auto t = xbase::Table::open(path);
    if (!t->lockRecord(1)) throw std::runtime_error("lock");
    return t;
  };
  auto writeTheirs = [path, settings = site.session.settings()] {
    auto other = std::make_unique<xbase::DataSession>(settings);
    other->open(path, "sign").replace("comments", xbase::Value::character("THEIRS"));
    return other;
  };
  struct Case {
    runtime::Answer answer;
    const char *desc, *comments;  // on disk afterwards
  };
  for (const Case& c : {Case{runtime::Answer::Yes, "MINE", "THEIRS"}, Case{runtime::Answer::No, "STOP", "THEIRS"}}) {
    SCOPED_TRACE(c.desc);
    data.close("sign2");
    site.table("sign", {{{"sign_id", text("                   4")}, {"desc", text("STOP")}}});
    data.open(path, "sign2");
    site.notifier.clear();
    auto f = open();
    enter(*f, "desc", "MINE");
    {
      testpeer::Peer peer(holdRow);
      ASSERT_TRUE(peer.ok());
      QTest::mouseClick(f->saveButton, Qt::LeftButton);
    }
    EXPECT_EQ(site.notifier.texts(),
              std::vector<std::string>{std::string(runtime::kFailedToUpdate) + runtime::kRecordInUse});
    EXPECT_TRUE(f->isVisible()) << "the form stays open with the change pending";
    EXPECT_EQ(now("desc"), "MINE");
    { testpeer::Peer peer(writeTheirs); }
    site.notifier.clear();
    site.notifier.answers = {c.answer};
    QTest::mouseClick(f->saveButton, Qt::LeftButton);
    EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{runtime::kOverwriteQuestion});
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(runtime::rtrim(site.field("sign", 1, "desc")), c.desc);
    EXPECT_EQ(runtime::rtrim(site.field("sign", 1, "comments")), c.comments);
    EXPECT_EQ(sign().buffering(), xbase::Buffering::None);
    EXPECT_TRUE(data.get("project").buffering() == xbase::Buffering::OptimisticTable);
  }
}

// The form opened from the sign pickers: "Add NEW Sign" then save or revert, a right-click edit,
// and each new sign on disk at once because the form gave the view its buffering back.
TEST_F(Signa, FromThePickersEachNewSignIsStored) {
  data.close("sign2");
  data.get("project").replace("roadname", text("OAK ST"));
  for (lookups::PickerDef& p : locations::signPickers(set)) set.addPicker(std::move(p));
  std::function<void(roads::SignaForm&)> user;
  set.addForm("adsign", [&](const lookups::LookupContext& ctx, const std::string&) { roads::adsign(ctx, set, user); });
  lookups::LookupContext ctx{&site.session, &data, nullptr, "Caption"};
  std::function<void(lookups::PickerDialog&)> inPicker;
  set.runDialog = [&](lookups::PickerDialog& d) {
    formtest::showActive(&d);
    inPicker(d);
    return 0;
  };
  struct Step {
    QString typed;
    bool save;
    const char* desc;  // of the new sign on disk
  };
  uint32_t row = 1;
  for (const Step& s : {Step{"NEW ONE", true, "NEW ONE"}, Step{"DROPPED", false, ""}}) {
    SCOPED_TRACE(s.desc);
    user = [&](roads::SignaForm& f) {
      formtest::showActive(&f);
      EXPECT_EQ(f.laidOut().get<QLineEdit>("road_name")->text(), QStringLiteral("OAK ST"));
      enter(f, "desc", s.typed);
      QTest::mouseClick(s.save ? f.saveButton : f.revertButton, Qt::LeftButton);
    };
    inPicker = [](lookups::PickerDialog& d) { QTest::mouseClick(d.button(0), Qt::LeftButton); };
    set.openPicker("getsignid", "project.sign_no", ctx);
    ++row;
    auto t = site.other("sign");
    ASSERT_EQ(t->recordCount(), row);
    EXPECT_EQ(runtime::rtrim(t->get(row, t->fieldIndex("desc")).str()), s.desc);
    EXPECT_EQ(runtime::alltrim(t->get(row, t->fieldIndex("sign_id")).str()), std::to_string(row + 3));
    EXPECT_EQ(runtime::alltrim(data.get("project").get("sign_no").str()), std::to_string(row + 3));
    EXPECT_FALSE(data.used("sign2"));
  }
  // A right click edits the highlighted sign and the picker stays; a new sign added from it
  // afterwards goes to the table, not into a buffer the form left behind.
  user = [&](roads::SignaForm& f) {
    enter(f, "comments", "CHECKED");
    QTest::mouseClick(f.saveButton, Qt::LeftButton);
  };
  inPicker = [&](lookups::PickerDialog& d) {
    const QRect cell = d.list()->visualRect(d.model().index(0, 0));
    QTest::mouseClick(d.list()->viewport(), Qt::RightButton, {}, cell.center());
    QContextMenuEvent menu(QContextMenuEvent::Mouse, cell.center(), d.list()->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(d.list()->viewport(), &menu);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(data.get("sign2").buffering(), xbase::Buffering::None);
    user = [](roads::SignaForm& f) { QTest::mouseClick(f.revertButton, Qt::LeftButton); };
    QTest::mouseClick(d.button(0), Qt::LeftButton);
  };
  set.openPicker("getsignid", "project.sign_no", ctx);
  EXPECT_EQ(runtime::rtrim(site.field("sign", 1, "comments")), "CHECKED");
  EXPECT_EQ(site.other("sign")->recordCount(), 4u);
  EXPECT_TRUE(site.notifier.shown.empty()) << testing::PrintToString(site.notifier.texts());
}

TEST_F(Signa, ShowsEveryFieldWhole) {
  layoutcheck::expectWhole("signa", [&] {
    auto f = std::make_unique<roads::SignaForm>(site.env(&data), set);
    return std::unique_ptr<QWidget>(f.release());
  });
}

}  // namespace
