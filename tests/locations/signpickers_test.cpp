// The sign pickers: which signs each lists and in what order, where the chosen sign goes (the
// choice table tested in its order, companions with their guards), and "Add NEW Sign": the
// identifier taken before any row is added, the new sign prefilled from the calling record and
// stored before the sign record form opens, its identifier written back; a counter held by
// another process adds nothing.
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "common/peer.h"
#include "common/pickerfixture.h"
#include "formclasses/cursormodel.h"
#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "locations/signpickers.h"
#include "lookups/pickerdialog.h"
#include "lookups/targets.h"
#include "runtime/text.h"

using formtest::num;
using formtest::text;

namespace {

std::string id(const std::string& digits) { return std::string(20 - digits.size(), ' ') + digits; }

struct SignPickers : pickertest::PickerSite {
  lookups::Lookups set;
  runtime::LockRetry quick{std::chrono::milliseconds(150), std::chrono::milliseconds(10)};
  std::vector<std::string> formOn;  // the sign_id the sign record form opened on, each time

  void SetUp() override {
    site.table("sign", {
        {{"sign_id", text(id("7"))}, {"sign_no", text("B-20")}, {"legend", text("W2-1")}, {"route_no", text("R9")},
         {"road_name", text("OAK ST")}, {"log_point", num("0.5")}, {"loccode", text("L1")},
         {"fromloc", text("FIRST ST")}, {"unit", text("T01")}},
        {{"sign_id", text("")}, {"sign_no", text("A-00")}, {"activity", text("Y")}},          // history copy
        {{"sign_id", text(id("3"))}, {"sign_no", text("A-10")}, {"legend", text("R1-1")}, {"road_name", text("ELM ST")},
         {"loccode", text("L2")}, {"fromloc", text("SECOND ST")}, {"unit", text("T02")}},       // no route, log 0
        {{"sign_id", text(id("5"))}, {"sign_no", text("A-05")}, {"activity", text("Y")}},     // marked history
        {{"sign_id", text(id("9"))}, {"sign_no", text("C-30")}, {"legend", text("S1-1")}, {"route_no", text("R1")},
         {"road_name", text("ASH ST")}, {"log_point", num("2")}, {"activity", text("N")}},
        {{"sign_no", text("Z-99")}},                                                          // no identifier
    });
    site.table("signnum", {{{"nextnum", text(id("7"))}, {"lastsign", text("0010")}}});
    for (const auto& [table, row] : std::vector<std::pair<std::string, formtest::Row>>{
             {"rm3det", {{"route", text("OLDRT")}, {"blog", num("4")}, {"twp", text("OLD")}}},
             {"rm3head", {{"rtno", text("OLDRT")}}},
             {"project", {{"recnum", num("1")}, {"route", text("OLDRT")}, {"twp", text("OLD")}}},
             {"zlog", {{"route", text("OLDRT")}}},
             {"rsal", {{"route_no", text("")}, {"roadname", text("MAIN")}}},
             {"signmat", {}},
             {"signpic", {}},
             {"maint2", {}}}) {
      site.table(table, {row});
      data.open(site.path(table), table).setBuffering(xbase::Buffering::OptimisticTable);
    }
    for (lookups::PickerDef& p : locations::signPickers(set, quick)) set.addPicker(std::move(p));
    set.addForm("adsign", [this](const lookups::LookupContext& c, const std::string&) {
      xbase::Cursor* sign = c.data->find("sign2");
      formOn.push_back(sign && c.data->selected() == sign ? runtime::alltrim(sign->get("sign_id").str()) : "?");
    });
  }

  std::string get(const std::string& name) {
    std::optional<xbase::Value> v = lookups::readTarget(ctx, name);
    if (!v) return "?";
    if (v->isNumeric()) return v->asDecimal().round(4).toString();
    return runtime::rtrim(v->toText());
  }
  // Opens the picker for the target; `act` plays the user in each window shown.
  void open(const std::string& picker, const std::string& target, std::function<void(lookups::PickerDialog&)> act) {
    set.runDialog = [this, act](lookups::PickerDialog& d) {
      opened.push_back(d.objectName().toStdString());
      act(d);
      return 0;
    };
    set.openPicker(picker, target, ctx);
  }
  uint32_t signRows() { return site.other("sign")->recordCount(); }
};

TEST_F(SignPickers, EachListsTheActiveSignsInItsOwnOrder) {
  struct Case {
    const char* picker;
    std::vector<std::string> firstColumn;
  };
  const Case cases[] = {
      {"getsignid", {"3", "7", "9"}},
      {"getsignrd", {"ASH ST", "ELM ST", "OAK ST"}},
      {"getsignrt", {"", "R1", "R9"}},
      {"getsignno", {"A-10", "B-20", "C-30"}},
      {"getsignmu", {"R1-1", "S1-1", "W2-1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picker);
    open(c.picker, "rm3det.sign_no", [&](lookups::PickerDialog& d) {
      EXPECT_EQ(d.windowTitle(), QStringLiteral("Select Sign "));
      EXPECT_EQ(d.titleLabel()->text(), QStringLiteral("Select Sign "));
      EXPECT_EQ(d.model().columnCount(), 12);
      EXPECT_EQ(column(d, 0), c.firstColumn);
      EXPECT_EQ(d.findChild<QLabel*>("lblSort")->text(), QStringLiteral("Sort Signs by:"));
      EXPECT_EQ(d.button(0)->text(), QStringLiteral("Add NEW Sign"));
      EXPECT_EQ(d.hintLabel()->text(), QStringLiteral("Right Mouse Click to Edit Exisiting Sign Master File Record"));
      formtest::showActive(&d);
      EXPECT_EQ(layoutcheck::problems(&d), std::vector<std::string>{});
      layoutcheck::shot(std::string(c.picker) + " window", &d);
      QTest::keyClick(d.list(), Qt::Key_Escape);
    });
  }
  std::vector<QString> headings;
  open("getsignid", "rm3det.sign_no", [&](lookups::PickerDialog& d) {
    if (!headings.empty()) {
      QTest::keyClick(d.list(), Qt::Key_Escape);
      return;
    }
    for (int i = 0; i < d.model().columnCount(); ++i) headings.push_back(d.model().headerData(i, Qt::Horizontal).toString());
    QTest::mouseClick(d.sortButton(1), Qt::LeftButton);  // "Route": the sibling opens in its place
  });
  EXPECT_EQ(headings, (std::vector<QString>{"Sign ID", "Sign #", "MUTCD", "Description", "Route", "Road Name", "Twp",
                                            "Log Point", "Dir", "", "Road Section", "Comments"}));
  EXPECT_EQ(opened.back(), "getsignrt");
  EXPECT_EQ(get("rm3det.sign_no"), "");  // Esc and switching write nothing
}

// The route picker opens by route alone and its own button sorts by route and log point.
TEST_F(SignPickers, TheRouteButtonSortsByLogPointWithinARoute) {
  auto t = site.other("sign");
  xbase::Table::Record r = t->blankRecord();
  t->set(r, t->fieldIndex("sign_id"), text(id("11")));
  t->set(r, t->fieldIndex("route_no"), text("R1"));
  t->set(r, t->fieldIndex("log_point"), num("1"));
  t->append(r);
  t->close();
  std::vector<std::string> opening, resorted;
  open("getsignrt", "rm3det.sign_no", [&](lookups::PickerDialog& d) {
    opening = column(d, 2);
    QTest::mouseClick(d.sortButton(1), Qt::LeftButton);
    resorted = column(d, 2);
    QTest::keyClick(d.list(), Qt::Key_Escape);
  });
  EXPECT_EQ(opening, (std::vector<std::string>{"3", "9", "11", "7"}));
  EXPECT_EQ(resorted, (std::vector<std::string>{"3", "11", "9", "7"}));
  EXPECT_EQ(opened, std::vector<std::string>{"getsignrt"});
}

// The choice table in its order: each name also passes a later test that would take it elsewhere.
TEST_F(SignPickers, TheChoiceTableDecidesInItsOrder) {
  struct Case {
    const char* target;
    std::string expect;  // what the target holds after sign 7 is chosen
  };
  const Case cases[] = {
      {"legsign", "W2-1"},             // 1: "leg" before the "sign" tests
      {"bsignnum2", id("7")},  // 2 before 8
      {"bsignno", id("7")},    // 3 before 8
      {"bsignid", id("7")},    // 4 before 8
      {"signmat.sign_id", id("7")},  // 5 before 7: the field, not a variable
      {"signpic.sign_id", id("7")},  // 6 before 7
      {"signb", "B-20"},               // 7
      {"esignb", "B-20"},              // 8
      {"bstru7", "B-20"},              // 9
      {"xbsignno", "B-20"},            // 10
      {"maint2.sign_id", id("7")},  // 11: any field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::string alias, field;
    if (!lookups::splitField(c.target, alias, field)) site.session.setText(c.target, "");
    open("getsignid", c.target, [](lookups::PickerDialog& d) { doubleClick(d, 1); });
    EXPECT_EQ(runtime::rtrim(lookups::readTarget(ctx, c.target)->str()), runtime::rtrim(c.expect));
  }
}

TEST_F(SignPickers, CompanionsCopyOnlyWhatTheSignHas) {
  struct Case {
    const char* picker;
    const char* target;
    int row;  // in the picker's own order
    std::vector<std::pair<std::string, std::string>> after;
  };
  const Case cases[] = {
      // Sign 3: no route, log point 0 — the line keeps its own; the rest is copied.
      {"getsignid", "rm3det.sign_no", 0,
       {{"rm3det.sign_no", id("3")}, {"rm3det.route", "OLDRT"}, {"rm3det.blog", "4"}, {"rm3det.rdname", "ELM ST"},
        {"rm3det.loccode", "L2"}, {"rm3det.bloc", "SECOND ST"}, {"rm3det.twp", "T02"}}},
      {"getsignno", "rm3head.sign_no", 1,
       {{"rm3head.sign_no", id("7")}, {"rm3head.rtno", "R9"}, {"rm3head.log_point", "0.5"}, {"rm3head.roadsec", "L1"}}},
      // The road name picker writes the identifier into a work order and fills none of its place.
      {"getsignrd", "project.sign_no", 2, {{"project.sign_no", id("7")}, {"project.route", "OLDRT"}, {"project.twp", "OLD"}}},
      {"getsignmu", "project.sign_no", 2,
       {{"project.sign_no", id("7")}, {"project.route", "R9"}, {"project.beglog", "0.5"}, {"project.twp", "T01"}}},
      {"getsignid", "zlog.sign_no", 1, {{"zlog.sign_no", id("7")}, {"zlog.location", "FIRST ST"}}},
      // An issue: a blank route stays blank, a road name is replaced.
      {"getsignid", "rsal.signnum", 1, {{"rsal.signnum", id("7")}, {"rsal.route_no", ""}, {"rsal.roadname", "OAK ST"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picker) + " " + c.target);
    open(c.picker, c.target, [&](lookups::PickerDialog& d) { doubleClick(d, c.row); });
    for (const auto& [name, value] : c.after) EXPECT_EQ(get(name), value) << name;
  }
  EXPECT_FALSE(data.used("sign2"));  // the view closes with the window
}

TEST_F(SignPickers, AddNewSignStoresThePrefilledSignBeforeTheFormAndWritesItBack) {
  site.session.setDate("cfsysdate", 2460300);
  xbase::Cursor& line = data.get("rm3det");
  line.replace("mat1", text("M1"));
  line.replace("date", xbase::Value::date(2460200));
  line.replace("rdname", text("PINE ST"));
  line.replace("loccode", text("L9"));
  line.replace("bloc", text("AT PINE"));
  open("getsignrd", "rm3det.sign_no", [](lookups::PickerDialog& d) { QTest::mouseClick(d.button(0), Qt::LeftButton); });
  EXPECT_EQ(opened, std::vector<std::string>{"getsignrd"});
  EXPECT_EQ(formOn, std::vector<std::string>{"8"}) << "the form opens on the new sign, stored, sign2 selected";
  // The counter stood on 7, which sign 7 holds: the next free identifier is 8.
  EXPECT_EQ(get("rm3det.sign_no"), id("8"));
  auto signs = site.other("sign");
  ASSERT_EQ(signs->recordCount(), 7u);
  auto field = [&](const char* f) {
    xbase::Value v = signs->get(7, signs->fieldIndex(f));
    return v.type() == xbase::Value::Type::Character ? runtime::rtrim(v.str()) : v.toText();
  };
  EXPECT_EQ(field("sign_id"), id("8"));
  EXPECT_EQ(signs->get(7, signs->fieldIndex("date")).julian(), 2460300);
  EXPECT_EQ(signs->get(7, signs->fieldIndex("mantdate")).julian(), 2460200);
  EXPECT_EQ(field("road_name"), "PINE ST");
  EXPECT_EQ(field("route_no"), "OLDRT");
  EXPECT_EQ(field("loccode"), "L9");
  EXPECT_EQ(field("fromloc"), "AT PINE");
  EXPECT_EQ(field("unit"), "OLD");
  EXPECT_EQ(field("cond"), "Excellent");
  EXPECT_EQ(runtime::alltrim(site.field("signnum", 1, "nextnum")), "9");
  EXPECT_TRUE(site.notifier.shown.empty());
}

TEST_F(SignPickers, RightClickEditsTheHighlightedSignAndKeepsThePickerOpen) {
  open("getsignno", "project.sign_no", [](lookups::PickerDialog& d) {
    formtest::showActive(&d);
    QRect cell = d.list()->visualRect(d.model().index(2, 0));
    QTest::mouseClick(d.list()->viewport(), Qt::RightButton, {}, cell.center());
    QContextMenuEvent menu(QContextMenuEvent::Mouse, cell.center(), d.list()->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(d.list()->viewport(), &menu);
    EXPECT_TRUE(d.isVisible());
    doubleClick(d, 0);
  });
  EXPECT_EQ(formOn, std::vector<std::string>{"9"});
  EXPECT_EQ(get("project.sign_no"), id("3"));
}

TEST_F(SignPickers, AddNewSignWithTheCounterHeldByAnotherProcessAddsNothing) {
  const std::string counter = site.path("signnum");
  testpeer::Peer peer([counter] {
    auto t = xbase::Table::open(counter);
    if (!t->lockRecord(1)) throw std::runtime_error("lock");
    return t;
  });
  ASSERT_TRUE(peer.ok());
  bool stayedOpen = false;
  open("getsignid", "project.sign_no", [&](lookups::PickerDialog& d) {
    formtest::showActive(&d);
    QTest::mouseClick(d.button(0), Qt::LeftButton);
    stayedOpen = d.isVisible() && d.result() == lookups::PickerDialog::Result::Cancelled;
    EXPECT_EQ(d.model().rowCount(), 3);
    QTest::keyClick(d.list(), Qt::Key_Escape);
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(signRows(), 6u);
  EXPECT_TRUE(formOn.empty());
  EXPECT_EQ(get("project.sign_no"), "");
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{runtime::counterInUseText("sign identifier")});
  EXPECT_EQ(runtime::alltrim(site.field("signnum", 1, "nextnum")), "7");
}

}  // namespace
