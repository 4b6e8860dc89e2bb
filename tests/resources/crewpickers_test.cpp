// The crew, worksheet and user pickers: one code into the target, a range variable stored by
// the picker's stems, any other name written as a field; the worksheet window's five orders.
#include <QLabel>
#include <QPushButton>

#include "resources/peoplesite.h"
#include "runtime/order.h"

namespace {

using peoplesite::Case;
using peoplesite::num;
using peoplesite::text;

xbase::Value day(int n) { return xbase::Value::date(2460000 + n); }

struct CrewSite : peoplesite::Site {
  void SetUp() override {
    peoplesite::Site::SetUp();
    site.table("rm3crew", {{{"crew", text("C2")}, {"desc", text("Second")}, {"foreman", text("SMITH,BOB")}},
                           {{"crew", text("")}, {"desc", text("No code")}},
                           {{"crew", text("C1")}, {"desc", text("First")}}});
    // Worksheets 3, 1, 2, 4 in entry order.
    site.table("rm3head",
               {{{"recnum", num("3")}, {"date", day(5)}, {"project", text("W1")}, {"rdname", text("OAK")},
                 {"special", text("P2")}},
                {{"recnum", num("1")}, {"date", day(9)}, {"project", text("W2")}, {"rdname", text("OAK")},
                 {"special", text("P1")}},
                {{"recnum", num("2")}, {"date", day(10)}, {"project", text("W1")}, {"rdname", text("ELM")},
                 {"special", text("P3")}},
                {{"recnum", num("4")}, {"date", day(3)}, {"project", text("W3")}, {"rdname", text("OAK")},
                 {"special", text("P0")}}});
    site.table("zuser", {{{"id", text("ZED")}, {"lastname", text("ZANE")}}, {{"id", text("ANN")}, {"lastname", text("ADAMS")}}});
    xbase::Cursor& rates = data.open(site.path("dwsfmast"), "dwsfmast");
    rates.setBuffering(xbase::Buffering::OptimisticTable);
    callers.push_back("dwsfmast");
    caller("rm3det", {{"recnum", num("9")}});
    // A sibling's worksheet form stands on its own copy of rm3head.
    data.open(site.path("rm3head"), "rm3head").setBuffering(xbase::Buffering::OptimisticTable);
    callers.push_back("rm3head");
  }
};

struct CodePickers : CrewSite, ::testing::WithParamInterface<Case> {};

TEST_P(CodePickers, ChosenCodeIsStoredOrWritten) {
  const Case& c = GetParam();
  for (const auto& [name, value] : c.before) set(name, value);
  pick(c.picker, c.target, c.row);
  for (const auto& [name, value] : c.after) EXPECT_EQ(get(name), value) << name;
  EXPECT_EQ(data.get("rm3head").recno(), 1);
}

const Case kCodeCases[] = {
    // Crews by code: the blank one first, then C1, C2.
    {"getcrew", "dwsfmast.crew", 2, {{"dwsfmast.crew", "C2"}, {"dwsfmast.initial01", "BOB"}}},
    {"getcrew", "dwsfmast.crew", 0, {{"dwsfmast.crew", ""}}, {{"dwsfmast.crew", "OLD"}}},
    {"getcrew", "bcrew6", 1, {{"bcrew6", "C1"}, {"dwsfmast.crew", "OLD"}}, {{"bcrew6", ""}, {"dwsfmast.crew", "OLD"}}},
    // Worksheets by number: 1, 2, 3, 4.
    {"getdwsws", "brecnum", 0, {{"brecnum", "1"}}, {{"brecnum", ""}}},
    {"getdwsws", "xerecnum", 3, {{"xerecnum", "4"}}, {{"xerecnum", ""}}},
    {"getdwsws", "rm3det.recnum", 2, {{"rm3det.recnum", "3"}}},
    // Users in the order they were added: ZED, ANN.
    {"getzuser", "bwho", 1, {{"bwho", "ANN"}}, {{"bwho", ""}}},
    {"getzuser", "btaken", 0, {{"btaken", "ZED"}}, {{"btaken", ""}}},
    {"getzuser", "bigusers", 1, {{"bigusers", "ANN"}}, {{"bigusers", ""}}},
    {"getzuser", "rm3det.emp1", 0, {{"rm3det.emp1", "ZED"}}},
};
INSTANTIATE_TEST_SUITE_P(CrewWorksheetUser, CodePickers, ::testing::ValuesIn(kCodeCases));

TEST_F(CrewSite, WorksheetWindowResortsInPlaceByEachOfItsFiveOrders) {
  data.get("dwsfmast").go(1);
  std::vector<std::string> lists;
  std::string caption, buttons;
  lookupSet.runDialog = [&](lookups::PickerDialog& d) {
    caption = d.windowTitle().toStdString() + "/" + d.titleLabel()->text().toStdString();
    formtest::showActive(&d);
    lists.push_back(column(d, 0));
    for (int b = 0; b < 5; ++b) {
      buttons += (b ? "|" : "") + d.sortButton(b)->text().toStdString();
      QTest::mouseClick(d.sortButton(b), Qt::LeftButton);
      EXPECT_TRUE(d.isVisible());
      lists.push_back(column(d, 0));
    }
    doubleClick(d, 0);  // in project code order: worksheet 4
    return 0;
  };
  site.session.setText("brecnum", "");
  lookupSet.openPicker("getdwsws", "brecnum", ctx);
  EXPECT_EQ(caption, "Select Daily Crew Worksheet /Select Daily Crew Worksheet");
  EXPECT_EQ(buttons, "WS #|Date|Work Order|Road Name|Project Code");
  // Opening, number, date, work order then date, road name then date (oldest first), code.
  EXPECT_EQ(lists, (std::vector<std::string>{"1|2|3|4", "1|2|3|4", "4|3|1|2", "3|2|1|4", "2|4|3|1", "4|1|3|2"}));
  EXPECT_EQ(get("brecnum"), "4");
  EXPECT_FALSE(anyPending());
  // The catalogue's descending date tag, which the worksheet module reads newest first.
  xbase::Cursor& heads = data.open(site.path("rm3head"), "heads");
  ASSERT_TRUE(runtime::setOrder(heads, "date2"));
  std::string order;
  for (heads.goTop(); !heads.eof(); heads.skip()) order += heads.get("recnum").asDecimal().toString() + " ";
  EXPECT_EQ(order, "2 1 3 4 ");
}

}  // namespace
