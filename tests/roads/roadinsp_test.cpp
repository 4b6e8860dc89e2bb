// The drive-by inspection: the sections its ranges select, what it writes into each, a section
// another process holds left alone and counted, the inspector check, the next date due, the
// variables' lifetime and lookups; and the road dispatchers' case tables.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "common/peer.h"
#include "formclasses/formtest.h"
#include "formclasses/layoutcheck.h"
#include "lookups/lookups.h"
#include "roads/poproad.h"
#include "roads/roadinsp.h"
#include "runtime/text.h"

namespace {

using formtest::num;
using formtest::text;
using roads::RoadInspForm;

constexpr int32_t kToday = 2460000;  // 02/24/2023

// Sections differ in the arguments alone: each ends at 999 and starts with condition G and
// pavement condition 5. An overwritten value therefore shows, and of the two log points just
// beglog can decide whether a section falls in the range.
formtest::Row section(const char* twp, const char* road, const char* route, const char* beglog,
                      const char* loccode, const char* notes = "") {
  return {{"twp", text(twp)},         {"roadname", text(road)},   {"route", text(route)},
          {"beglog", num(beglog)},    {"endlog", num("999")},     {"loccode", text(loccode)},
          {"notes", text(notes)},     {"cond", text("G")},        {"pavecond", num("5")}};
}

// Each test lays out rdmast and shows the form through open(), drives it with keys and clicks,
// then reads the result from the table, the notices in site.notifier or the session variables.
struct RoadInspTest : ::testing::Test {
  formtest::Site site;
  lookups::Lookups lookupSet;
  // One entry per stub picker run, as program name, space, target variable: F5 in unite2 adds
  // "gettwp unite2".
  std::vector<std::string> picked;
  std::unique_ptr<RoadInspForm> form;

  void SetUp() override {
    lookupSet.addDispatcher(roads::inspectionDispatcher());
    for (const char* p : {"gettwp", "getemp"})
      lookupSet.addPickerProgram(p, [this, p](const lookups::LookupContext& ctx, const std::string& var) {
        picked.push_back(std::string(p) + " " + var);
        ctx.session->setText(var, "PIK");
      });
    // Must be set before open(), because the form's dates start from it: the first test finds the
    // next date due filled in before anything is typed.
    site.session.setDate("cfsysdate", kToday);
  }
  // The form goes while the site and lookup set it was given still exist; declaring it as the last
  // member gives the same order.
  void TearDown() override { form.reset(); }

  // The table has to exist before the form is built. Sections become records 1, 2, 3 and so on in
  // the order listed, which is how the tests address them.
  RoadInspForm& open(const std::vector<formtest::Row>& sections) {
    site.table("rdmast", sections);
    form = std::make_unique<RoadInspForm>(site.env(), lookupSet);
    formtest::showActive(form.get());
    return *form;
  }
  // The name must be that of a line edit in the form; findChild returns null for an unknown one,
  // and type() uses the result unchecked.
  QLineEdit* box(const char* name) { return form->findChild<QLineEdit*>(name); }
  // Selecting all makes the keys replace the old content, and the Tab leaves the field, so
  // whatever the form does on leaving has run when this returns.
  void type(const char* name, const QString& what) {
    QLineEdit* e = box(name);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, what);
    QTest::keyClick(e, Qt::Key_Tab);
  }
  std::string notes(uint32_t r) { return site.field("rdmast", r, "notes"); }
};

TEST_F(RoadInspTest, ContinueWritesTheRangeAndCountsTheSectionInUse) {
  // With township ABC to ABC and log point from 1, records 1, 2 and 5 are in range; 3 fails on 0.5
  // and 4 on ABD. Record 1 holds lower-case abc and still counts, so case in the stored township
  // does not matter.
  RoadInspForm& f = open({section("abc", "MAIN", "R1", "1", "S1", "old note   "), section("ABC", "MAIN", "R1", "2", "S2"),
                          section("ABC", "MAIN", "R1", "0.5", "S3"),  // begins below the From log point
                          section("ABD", "MAIN", "R1", "3", "S4"), section("ABC", "ELM", "R1", "3", "S5")});
  EXPECT_EQ(f.windowTitle(), QString::fromUtf8(roads::kInspectionCaption));
  EXPECT_EQ(f.Label1->text(), QString::fromUtf8(roads::kInspectionTitle));
  EXPECT_EQ(box("ndateb2")->text(), QStringLiteral("02/24/2024"));  // the working date + 365 days
  type("unitb2", QStringLiteral("abc"));  // typed in capitals
  type("unite2", QStringLiteral("ABC"));
  type("logb2", QStringLiteral("1"));
  type("inspectorb2", QStringLiteral("JD"));
  type("condb2", QStringLiteral(" "));
  auto* memo = f.findChild<QPlainTextEdit*>("notesb2");
  memo->setFocus();
  QTest::keyClicks(memo, QStringLiteral("potholes"));

  {
    // Another program holds the second section while the inspection is written.
    testpeer::Peer holder([&] {
      auto t = site.other("rdmast");
      // A failed lock has to throw, so that holder.ok() reports it; without the lock the counts
      // checked below would be 3 and 0.
      if (!t->lockRecord(2)) throw std::runtime_error("lock");
      return t;
    });
    ASSERT_TRUE(holder.ok());
    QTest::mouseClick(f.continueButton(), Qt::LeftButton);
  }
  // Stops here if no notice came, since back() on an empty list is undefined.
  ASSERT_FALSE(site.notifier.shown.empty());
  const auto done = site.notifier.shown.back();
  EXPECT_EQ(done.text, std::string(roads::kInspectionDone) +
                           "(2 road sections updated, 1 in use by another user and not updated)");
  EXPECT_EQ(done.waitKind, runtime::WaitKind::UntilKey);

  // The old note loses its trailing blanks, then a semicolon, the inspection date, a dash and the
  // new note follow. An empty old note, as in record 5, still gets the semicolon.
  EXPECT_EQ(notes(1), "old note;02/24/2023-potholes");
  EXPECT_EQ(site.field("rdmast", 1, "cond"), " ");  // a blank condition is written too
  EXPECT_EQ(runtime::rtrim(site.field("rdmast", 1, "inspector")), "JD");
  // Was 5: nothing was typed for the pavement condition, and that is written as zero instead of
  // keeping the old value.
  EXPECT_EQ(site.field("rdmast", 1, "pavecond"), "0");
  EXPECT_EQ(site.field("rdmast", 1, "indate"), "2023-02-24");
  EXPECT_EQ(site.field("rdmast", 1, "inspdue"), "2024-02-24");
  EXPECT_EQ(notes(2), "");  // held: left as it was
  EXPECT_EQ(site.field("rdmast", 2, "cond"), "G");
  EXPECT_EQ(notes(3), "");  // not selected: below the log point, another township, another road...
  EXPECT_EQ(notes(4), "");
  EXPECT_EQ(notes(5), ";02/24/2023-potholes");  // ...or not: the road name range is the default
  // Continue again, with the section free and a blank note: the note goes on again.
  memo->clear();
  site.notifier.clear();
  QTest::mouseClick(f.continueButton(), Qt::LeftButton);
  // The peer's scope has ended and its lock with it, so record 2 is now written as well: 3
  // updated, 0 in use.
  EXPECT_EQ(site.notifier.texts().back(), std::string(roads::kInspectionDone) +
                                              "(3 road sections updated, 0 in use by another user and not updated)");
  EXPECT_EQ(notes(1), "old note;02/24/2023-potholes;02/24/2023-");
}

TEST_F(RoadInspTest, DefaultsSelectEverySectionAndABlankInspectorWritesNothing) {
  // The records sit on the edges of the default ranges: all blank with log point 0, then the
  // highest values, then the same with one more character in the section code. Both ends count as
  // inside.
  RoadInspForm& f = open({section("", "", "", "0", ""), section("ZZZ", "ZZ", "ZZZZZZZ", "999.9999", "ZZZZZZZZZZ"),
                          section("ZZZ", "ZZ", "ZZZZZZZ", "999.9999", "ZZZZZZZZZZ1")});
  QTest::mouseClick(f.continueButton(), Qt::LeftButton);
  // Comparing the whole list also proves that the refusal was the one notice shown.
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>({roads::kNoInspector}));
  EXPECT_EQ(site.notifier.shown.back().waitKind, runtime::WaitKind::UntilKey);
  EXPECT_EQ(notes(1), "");
  type("inspectorb2", QStringLiteral("JD"));
  QTest::mouseClick(f.continueButton(), Qt::LeftButton);
  // A single entry: had the refused Continue written anything, there would be two.
  EXPECT_EQ(notes(1), ";02/24/2023-");
  EXPECT_EQ(notes(2), ";02/24/2023-");
  EXPECT_EQ(notes(3), "");  // its section code lies past the ten-character To bound
}

TEST_F(RoadInspTest, NextDateDueFollowsTheInspectionDate) {
  open({});
  // 365 days are added, not a calendar year: 03/01/2023 gives 02/29/2024, because the leap day
  // falls in between.
  type("dateb2", QStringLiteral("03/01/2023"));
  EXPECT_EQ(box("ndateb2")->text(), QStringLiteral("02/29/2024"));
  // Has to come after the inspection date, whose entry recalculates this one.
  type("ndateb2", QStringLiteral("06/01/2023"));  // typed afterwards, it stands
  // Read from the session variable, to show that the typed date got past the box.
  EXPECT_EQ(runtime::dateText(site.session.date("ndateb2")), QStringLiteral("06/01/2023"));
}

TEST_F(RoadInspTest, LookupsAndVariablesLiveWithTheForm) {
  RoadInspForm& f = open({});
  box("unite2")->setFocus();
  QTest::keyClick(box("unite2"), Qt::Key_F5);
  EXPECT_EQ(picked, std::vector<std::string>({"gettwp unite2"}));
  EXPECT_EQ(box("unite2")->text(), QStringLiteral("PIK"));
  box("dateb2")->setFocus();
  QTest::keyClick(box("dateb2"), Qt::Key_F5);
  // The date has no case in the dispatcher, so F5 gives a notice and no picker runs.
  EXPECT_EQ(site.notifier.texts().back(), lookups::kNotAvailable);
  EXPECT_TRUE(site.session.vars().has("loccodee2"));
  QTest::mouseClick(f.exitButton(), Qt::LeftButton);
  // The variables are checked after the form object is destroyed, not merely after Exit.
  form.reset();
  EXPECT_FALSE(site.session.vars().has("loccodee2"));
  EXPECT_FALSE(site.session.vars().has("notesb2"));
  site.table("rdmast");
  layoutcheck::expectWhole("roadinsp", [&] { return std::make_unique<RoadInspForm>(site.env(), lookupSet); });
}

// The dispatchers compare whole names (poproad, poproad2) or the name's beginning (poproadi).
TEST(RoadDispatchers, CaseTables) {
  formtest::Site site;
  using K = lookups::Outcome::Kind;
  const lookups::Outcome none{K::Notice, lookups::kNotAvailable};
  auto opens = [](const char* p) { return lookups::Outcome{K::Picker, p}; };
  // One lookup: dispatcher, field name and expected outcome. The same name may differ by
  // dispatcher: rdmast.class opens getclass in the first and getrm3cd in the second. Near misses
  // pin down whole-name comparison: rdmast.twpx finds nothing, and moptab.custom2 must not be
  // taken for moptab.custom.
  struct Case {
    const lookups::DispatcherDef& d;
    const char* name;
    lookups::Outcome want;
  } cases[] = {
      {roads::roadMasterDispatcher(), "rdmast.twp", opens("gettwp")},
      {roads::roadMasterDispatcher(), "rdmast.snroute", opens("getsnrte")},
      {roads::roadMasterDispatcher(), "rdmast.loccode", opens("getrdsec")},
      {roads::roadMasterDispatcher(), "rdmast.type", opens("gettype")},
      {roads::roadMasterDispatcher(), "rdmast.class", opens("getclass")},
      {roads::roadMasterDispatcher(), "rdhist.project", opens("getwork")},
      {roads::roadMasterDispatcher(), "rdmast.twpx", none},
      {roads::roadMasterDispatcher(), "rdhist.date", none},
      {roads::roadMasterSecondDispatcher(), "rdmast.class", opens("getrm3cd")},
      {roads::roadMasterSecondDispatcher(), "rdhist.inspector", none},
      {roads::inspectionDispatcher(), "unitb2", opens("gettwp")},
      {roads::inspectionDispatcher(), "routee2", opens("getroute")},
      {roads::inspectionDispatcher(), "roadnameb2", opens("getroad")},
      {roads::inspectionDispatcher(), "inspectorb2", opens("getemp")},
      {roads::inspectionDispatcher(), "loccodee2", opens("getrdsec")},
      {roads::inspectionDispatcher(), "logb2", none},
      {roads::inspectionDispatcher(), "condb2", none},
      {roads::workCodeSecondDispatcher(), "moptab.custom2", opens("getvcls")},
      {roads::workCodeSecondDispatcher(), "moptab.custom", opens("getvcat")},
      {roads::workCodeSecondDispatcher(), "moptab.paytype", none},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lookups::resolve(c.d, c.name, site.session), c.want) << c.d.name << " " << c.name;
}

}  // namespace
