// The work code, custom code and project code pickers on a site that holds their callers'
// records: what a chosen row writes into fields and range variables and what it leaves alone,
// which rows are listed in which order, the windows' texts and the sort and switch buttons.
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <filesystem>

#include "data/catalog.h"
#include "formclasses/layoutcheck.h"
#include "locations/zuvmpop.h"
#include "resources/codesite.h"

namespace {

using codesite::Case;
using CodeSite = codesite::Site;

struct CodePick : codesite::Site, ::testing::WithParamInterface<Case> {};

TEST_P(CodePick, WritesWhatTheTargetNamesAndNothingElse) {
  const Case& c = GetParam();
  for (const auto& [name, value] : c.before) put(name, value);
  pick(c.picker, c.target, c.row);
  for (const auto& [name, value] : c.after) EXPECT_EQ(get(name), value) << name;
  // A range variable's lookup writes no field; the picker's view is gone.
  if (std::string(c.target).find('.') == std::string::npos && c.before.empty()) {
    EXPECT_FALSE(anyPending());
  }
  EXPECT_FALSE(data.used("moptab2") || data.used("rm3code2") || data.used("bucds2") || data.used("buvcat2"));
}

// Under curapp "L": getopno and getopcod list A 4.5, A 30, B 2; getopdsc BERMS (B 2),
// CULVERT (A 4.5), ZONING (A 30).
INSTANTIATE_TEST_SUITE_P(
    WorkCodes, CodePick,
    ::testing::Values(
        // Either field of a record takes both parts; other fields of the record stay.
        Case{"getopcod", "wodetail.workcode", 0,
             {{"wodetail.opno", "A"}, {"wodetail.workcode", "4.5"}, {"wodetail.emp1", "BOB"}},
             {{"wodetail.emp1", "BOB"}}},
        Case{"getopno", "project.opno", 2, {{"project.opno", "B"}, {"project.workcode", "2"}}},
        Case{"getopdsc", "dwsfmast.workcode", 0, {{"dwsfmast.opno", "B"}, {"dwsfmast.workcode", "2"}}},
        Case{"getopno", "rm3head.workcode", 1, {{"rm3head.opno", "A"}, {"rm3head.workcode", "30"}}},
        Case{"getopdsc", "rm3day.opno", 1, {{"rm3day.opno", "A"}, {"rm3day.workcode", "4.5"}}},
        Case{"getopno", "ditchwrk.opno", 0, {{"ditchwrk.opno", "A"}, {"ditchwrk.workcode", "4.5"}}},
        Case{"getopno", "ditchreq.opcode", 0, {{"ditchreq.opno", "A"}, {"ditchreq.opcode", "4.5"}}},
        Case{"getopno", "zlog.opcode", 0, {{"zlog.opno", "A"}, {"zlog.opcode", "4.5"}, {"zlog.opdesc", "CULVERT"}}},
        Case{"getopcod", "cr86.opcode3", 1,
             {{"cr86.opno3", "A"}, {"cr86.opcode3", "30"}, {"cr86.opno2", ""}, {"cr86.opcode4", "0"}}},
        // Range variables: the stem decides where each part goes.
        Case{"getopcod", "bworkcode", 0, {{"bworkcode", "4.5"}, {"bopno", "A"}, {"eopno", ""}}},
        Case{"getopno", "eopno", 2, {{"eopno", "B"}, {"eworkcode", "2"}, {"bworkcode", "0"}}},
        Case{"getopno", "eopno5", 0, {{"eopno5", "A"}, {"eopcode5", "4.5"}, {"eworkcode", "0"}}},
        Case{"getopcod", "eopcode5", 0, {{"eopcode5", "4.5"}, {"eopno9", "A"}, {"eopno5", ""}}},
        Case{"getopcod", "bworkcode6", 0, {{"bworkcode6", "4.5"}, {"bopno", "A"}, {"bopno6", ""}}},
        Case{"getopno", "dfltworkcode", 0, {{"dfltopno", "A"}, {"dfltworkcode", "4.5"}}},
        Case{"getopcod", "dfltopno", 2, {{"dfltopno", "B"}, {"dfltworkcode", "2"}}},
        // A name in capitals, or a field no rule names, gets nothing.
        Case{"getopno", "BOPNO", 0, {{"bopno", ""}, {"bworkcode", "0"}}},
        Case{"getopno", "wodetail.emp1", 0, {{"wodetail.emp1", ""}, {"wodetail.opno", ""}, {"wodetail.workcode", "0"}}}));

// Pairs: bucds1 order 10/A, 10/Z, 20/B; bucds2 order A/10, B/20, Z/10. Categories 5, 30;
// classifications C, Q. The pair form stands on 20/B.
INSTANTIATE_TEST_SUITE_P(
    CustomCodes, CodePick,
    ::testing::Values(
        // A pair goes in whole, whichever half the lookup started from.
        Case{"getbucds", "moptab.custom", 1, {{"moptab.custom", "10"}, {"moptab.custom2", "Z"}}, {{"moptab.custom2", "OLD"}}},
        Case{"getbucd2", "moptab.custom2", 1, {{"moptab.custom2", "B"}, {"moptab.custom", "20"}}},
        Case{"getbucds", "bu2.custom", 2, {{"bu2.custom", "20"}, {"bu2.custom2", "B"}}},
        Case{"getbucd2", "name.custom2n", 2, {{"name.custom2n", "Z"}, {"name.customn", "10"}}},
        // A category or classification alone changes its half; in a pair row its description.
        Case{"getvcat", "moptab.custom", 1, {{"moptab.custom", "30"}, {"moptab.custom2", "KEEP"}},
             {{"moptab.custom2", "KEEP"}}},
        Case{"getvcls", "moptab.custom2", 0, {{"moptab.custom2", "C"}, {"moptab.custom", "7"}}, {{"moptab.custom", "7"}}},
        Case{"getvcat", "bucds.cd1", 0,
             {{"bucds.cd1", "5"}, {"bucds.desccd1", "FIVE"}, {"bucds.cd2", "B"}, {"bucds.desc", "BRIDGE"}}},
        Case{"getvcls", "bucds.cd2", 1,
             {{"bucds.cd2", "Q"}, {"bucds.desc", "QUEUE"}, {"bucds.cd1", "20"}, {"bucds.desccd1", "ROADS"}}},
        // Range variables take the picker's one half.
        Case{"getbucds", "fcd1x", 1, {{"fcd1x", "10"}, {"fcd2x", ""}}},
        Case{"getbucd2", "fcd2x", 0, {{"fcd2x", "A"}, {"fcd1x", ""}}},
        Case{"getbucds", "xbcustom2", 0, {{"xbcustom2", "10"}}},
        Case{"getbucds", "xCD1", 0, {{"xCD1", ""}}},  // the pair pickers' stems are in small letters
        Case{"getvcat", "FCD1", 1, {{"FCD1", "30"}}},
        Case{"getvcat", "fcd1x", 0, {{"fcd1x", "5"}}}));

// Project codes: P1 then P2 in code order; BRAVO (P2) then ZULU (P1) in description order. P2
// has no guardrail and no township.
INSTANTIATE_TEST_SUITE_P(
    ProjectCodes, CodePick,
    ::testing::Values(
        // Companions fill only blank fields: a filled one keeps its value.
        Case{"getrm3cd", "rm3det.special", 0,
             {{"rm3det.special", "P1"}, {"rm3det.culv_no", "OLDC"}, {"rm3det.bridge", "B1"}, {"rm3det.guard_no", "G1"},
              {"rm3det.sign_no", "S1"}, {"rm3det.loccode", "RS1"}, {"rm3det.twp", "OLD"}},
             {{"rm3det.culv_no", "OLDC"}, {"rm3det.twp", "OLD"}, {"rm3det.special", "X9"}}},
        Case{"getrm3cd", "rm3det.special", 1,
             {{"rm3det.special", "P2"}, {"rm3det.guard_no", ""}, {"rm3det.twp", ""}, {"rm3det.loccode", "RS2"}}},
        Case{"getrm3cd", "workfile.special", 0,
             {{"workfile.special", "P1"}, {"workfile.loccode", "RS1"}, {"workfile.twp", "T1"}, {"workfile.sign_no", "KEEP"}},
             {{"workfile.sign_no", "KEEP"}}},
        Case{"getrm3cd", "rm3time.special", 0,
             {{"rm3time.special", "P1"}, {"rm3time.culv_no", "C1"}, {"rm3time.loccode", ""}, {"rm3time.twp", ""}}},
        Case{"getrm3cd", "rm3head.special", 0,
             {{"rm3head.special", "P1"}, {"rm3head.roadsec", "RS1"}, {"rm3head.twp", "T1"}, {"rm3head.bridge", "B1"}}},
        // The cost table and the road section take the code alone.
        Case{"getrm3cd", "mtable.special", 0, {{"mtable.special", "P1"}, {"mtable.vendor", ""}}},
        Case{"getrm3cd", "rdmast.class", 0, {{"rdmast.class", "P1"}, {"rdmast.twp", ""}, {"rdmast.loccode", ""}}},
        Case{"getrm3c2", "bspeciale", 0, {{"bspeciale", "P2"}, {"rm3det.special", ""}}}));

// What each module may list: the flag of its letter hides a row only when it is "N".
TEST_F(CodeSite, WorkCodesListedForTheRunningModule) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"L", {"A 4.500", "A 30.000", "B 2.000"}},
      {"M", {"A 4.500", "A 30.000", "R 12.500"}},
      {"F", {"A 4.500", "B 2.000", "R 12.500"}},
      {"X", {"A 4.500", "A 30.000", "B 2.000", "R 12.500"}},
  };
  for (const auto& [app, want] : cases) {
    site.session.setText("curapp", app);
    std::vector<std::string> listed;
    open("getopno", "bopno", [&](lookups::PickerDialog& d) {
      std::vector<std::string> opno = column(d, 0), code = column(d, 1);
      for (size_t i = 0; i < opno.size(); ++i) listed.push_back(opno[i] + " " + code[i]);
      QTest::keyClick(d.list(), Qt::Key_Escape);
    });
    EXPECT_EQ(listed, want) << app;
  }
  EXPECT_EQ(get("bopno"), "");
}

// Each window's texts, its headings drawn whole, and its own-order button putting the list back at its first row.
TEST_F(CodeSite, WindowsShowTheirColumnsAndSortButtons) {
  struct Window {
    const char* picker;
    QString caption;
    std::vector<QString> headings;
    std::vector<QString> buttons;
    int ownButton;
    std::vector<std::string> firstColumn;
  };
  const QString op1 = "Operation Code-1", op2 = "Operation Code-2", desc = "Description", pay = "Pay Type";
  const Window windows[] = {
      {"getopno", "Select Work Code", {op1, op2, desc, pay, "Hwy?"}, {"Operation Code 1", op2, desc}, 0, {"A", "A", "B"}},
      {"getopcod", "Select Work Code", {op2, op1, desc, pay, "Hwy?"}, {op2, op1, desc}, 0, {"4.500", "30.000", "2.000"}},
      {"getopdsc", "Select Work Code", {desc, op2, op1, pay, ""}, {desc, op1, op2}, 0, {"BERMS", "CULVERT", "ZONING"}},
      {"getbucds", "Select Custom Code", {"Category", "", "Class", ""}, {}, -1, {"10", "10", "20"}},
      {"getbucd2", "Select Custom Code", {"Class", "", "Category", ""}, {}, -1, {"A", "B", "Z"}},
      {"getvcat", "Select Custom Code Category", {"Category", ""}, {}, -1, {"5", "30"}},
      {"getvcls", "Select Custom Code Classification", {"Classification", ""}, {}, -1, {"C", "Q"}},
      {"getrm3cd", "Select Project Code",
       {"Project Code", desc, "Date", "Sign", "Culvert", "Bridge", "Guardrail"}, {"Project Code", desc}, 0, {"P1", "P2"}},
      {"getrm3c2", "Select Project Code",
       {desc, "Project Code", "Date", "Sign", "Culvert", "Bridge", "Guardrail"}, {"Project Code", desc}, 1,
       {"BRAVO", "ZULU"}},
  };
  for (const Window& w : windows) {
    SCOPED_TRACE(w.picker);
    open(w.picker, "bopno", [&](lookups::PickerDialog& d) {
      EXPECT_EQ(d.windowTitle(), w.caption);
      EXPECT_EQ(d.titleLabel()->text(), w.caption);
      EXPECT_EQ(headings(d), w.headings);
      QFont bold = d.list()->horizontalHeader()->font();
      bold.setBold(true);
      for (int i = 0; i < int(w.headings.size()); ++i)  // no heading is cut
        EXPECT_GE(d.list()->horizontalHeader()->sectionSize(i), QFontMetrics(bold).horizontalAdvance(w.headings[size_t(i)]));
      std::vector<QString> buttons;
      for (size_t i = 0; i < w.buttons.size(); ++i) buttons.push_back(d.sortButton(int(i))->text());
      EXPECT_EQ(buttons, w.buttons);
      if (QLabel* l = d.findChild<QLabel*>("lblSort")) {
        EXPECT_EQ(l->text(), QStringLiteral("Sort by:"));
      }
      EXPECT_EQ(d.findChild<QLabel*>("lblSort") != nullptr, !w.buttons.empty());
      EXPECT_EQ(column(d, 0), w.firstColumn);
      if (w.ownButton >= 0) {
        d.list()->setCurrentIndex(d.model().index(1, 0));
        QTest::mouseClick(d.sortButton(w.ownButton), Qt::LeftButton);
        EXPECT_EQ(column(d, 0), w.firstColumn);
        EXPECT_EQ(d.list()->currentIndex().row(), 0);
      }
      formtest::showActive(&d);
      EXPECT_EQ(layoutcheck::problems(&d), std::vector<std::string>{});
      layoutcheck::shot(std::string(w.picker) + " window", &d);
      QTest::keyClick(d.list(), Qt::Key_Escape);
    });
  }
  EXPECT_FALSE(anyPending());
}

// A switch button closes the window and opens the sibling, which starts at its own first row and
// writes for the same target; Esc there ends the lookup with nothing written.
TEST_F(CodeSite, SwitchingHandsTheTargetToTheSibling) {
  int step = 0;
  open("getopno", "wodetail.opno", [&](lookups::PickerDialog& d) {
    if (step++ == 0) {
      d.list()->setCurrentIndex(d.model().index(2, 0));
      QTest::mouseClick(d.sortButton(2), Qt::LeftButton);  // "Description"
      return;
    }
    EXPECT_EQ(d.list()->currentIndex().row(), 0);
    doubleClick(d, 0);  // BERMS
  });
  EXPECT_EQ(opened, (std::vector<std::string>{"getopno", "getopdsc"}));
  EXPECT_EQ(get("wodetail.opno"), "B");
  EXPECT_EQ(get("wodetail.workcode"), "2");

  opened.clear();
  step = 0;
  open("getrm3cd", "rm3det.special", [&](lookups::PickerDialog& d) {
    if (step++ == 0)
      QTest::mouseClick(d.sortButton(1), Qt::LeftButton);  // "Description"
    else
      QTest::keyClick(d.list(), Qt::Key_Escape);
  });
  EXPECT_EQ(opened, (std::vector<std::string>{"getrm3cd", "getrm3c2"}));
  EXPECT_EQ(get("rm3det.special"), "");
  EXPECT_EQ(get("rm3det.culv_no"), "");
}

// Every name hidden by the module flag: a choice has no row and writes nothing.
TEST_F(CodeSite, AnEmptyListWritesNothing) {
  site.session.setText("curapp", "L");
  xbase::Cursor& codes = data.get("moptab");
  for (codes.goTop(); !codes.eof(); codes.skip()) codes.replace("l", codesite::text("N"));
  ASSERT_TRUE(codes.tableUpdate(true).ok);
  put("project.opno", "Q");
  open("getopno", "project.opno", [](lookups::PickerDialog& d) {
    EXPECT_EQ(d.model().rowCount(), 0);
    QTest::keyClick(d.list(), Qt::Key_Return);
  });
  EXPECT_EQ(get("project.opno"), "Q");
  EXPECT_EQ(get("project.workcode"), "0");
}

// A project code lookup whose table is not in the data location says which file is missing.
TEST_F(CodeSite, AMissingTableIsNamed) {
  std::filesystem::remove(site.path("rm3code"));
  set.addDispatcher(locations::sharedDispatcher());
  set.dispatch("zuvmpop", "mtable.special", ctx);
  ASSERT_EQ(site.notifier.messages().size(), 1u);
  EXPECT_NE(site.notifier.messages()[0].text.find("rm3code.dbf"), std::string::npos) << site.notifier.messages()[0].text;
  EXPECT_EQ(get("mtable.special"), "");
  EXPECT_EQ(opened, std::vector<std::string>{});
}

bool hasField(const std::string& table, const std::string& field) {
  const data::TableDef* t = data::findTable(table);
  if (!t) return false;
  for (const xbase::FieldDef& f : t->fields)
    if (f.name == field) return true;
  return false;
}

// Every field the pickers list, write or copy from is a field of its table in the catalogue, so
// that no write is lost to a misspelt name (a write to a field that is not there does nothing).
TEST(CodePickerDefs, NameOnlyFieldsTheirTablesHave) {
  std::vector<lookups::PickerDef> all;
  for (auto* family : {&resources::workCodePickers, &resources::customCodePickers, &resources::projectCodePickers})
    for (lookups::PickerDef& p : (*family)()) all.push_back(std::move(p));
  for (const lookups::PickerDef& p : all) {
    SCOPED_TRACE(p.name);
    const std::string table = p.table.substr(0, p.table.find('.'));
    const data::TableDef* t = data::findTable(table);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(std::any_of(t->tags.begin(), t->tags.end(), [&](const data::TagDef& g) { return g.name == p.order; }));
    EXPECT_TRUE(hasField(table, p.keyField));
    for (const lookups::PickerColumn& c : p.columns) EXPECT_TRUE(hasField(table, c.field)) << c.field;
    for (const lookups::TargetRule& r : p.targets) {
      if (!r.valueField.empty()) {
        EXPECT_TRUE(hasField(table, r.valueField)) << r.stem;
      }
    }
    std::string alias, field;
    for (const lookups::CompanionEntry& e : p.companions) {
      if (lookups::splitField(e.name, alias, field)) {
        EXPECT_TRUE(hasField(alias, field)) << e.name;
      }
      for (const lookups::Assignment& a : e.assignments) {
        EXPECT_TRUE(hasField(table, a.source)) << e.name << " <- " << a.source;
        if (lookups::splitField(a.target, alias, field)) {
          EXPECT_TRUE(hasField(alias, field)) << a.target;
        }
      }
    }
  }
}

}  // namespace
