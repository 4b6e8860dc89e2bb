// The work order and response-log pickers, driven as the user drives them: the chosen value and its
// companions join the caller's buffered worksheet row (the work code only when the row has one),
// range variables receive the value and no table changes, sort buttons re-sort in place, and Esc
// after moving and re-sorting writes nothing and leaves the caller's own work orders as they were.
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <map>

#include "common/pickerfixture.h"
#include "formclasses/cursormodel.h"
#include "formclasses/formtest.h"
#include "lookups/lookups.h"
#include "lookups/pickerdialog.h"
#include "lookups/targets.h"
#include "locations/install.h"
#include "runtime/order.h"
#include "runtime/registry.h"
#include "runtime/text.h"
#include "workorders/install.h"
#include "workorders/workpickers.h"
#include "xbase/session_expr.h"

using formtest::num;
using formtest::text;
using Fields = std::map<std::string, std::string>;

namespace {

xbase::Value day(int n) { return xbase::Value::date(2460000 + n); }

struct WorkPickers : ::testing::Test {
  formtest::Site site;
  lookups::Lookups lookupSet;
  xbase::DataSession& data = site.session.defaultData();
  QWidget caller;
  lookups::LookupContext ctx{&site.session, &data, &caller, "Test Caption"};
  QStringList seen;  // caption, title label and first heading of each window opened

  void SetUp() override {
    site.table("project",
               {{{"workord", text("W-100")}, {"recnum", num("7")}, {"pdesc", text("Patch")}, {"route", text("R1")},
                 {"roadname", text("ELM ST")}, {"loccode", text("L1")}, {"fromloc", text("A")}, {"toloc", text("B")},
                 {"beglog", num("1.5")}, {"endlog", num("2.25")}, {"opno", text("ABC")}, {"workcode", num("12.5")},
                 {"distrct", text("2")}, {"sec", num("4")}, {"twp", text("T01")}, {"length", num("3.2")},
                 {"bridge", text("BR1")}, {"culv_no", text("C1")}, {"sign_no", text("S1")}, {"guard_no", text("G1")},
                 {"wodate", day(1)}},
                {{"workord", text("W-050")}, {"recnum", num("9")}, {"route", text("R2")}, {"roadname", text("OAK ST")},
                 {"opno", text("")}, {"workcode", num("0")}, {"culv_no", text("C2")}, {"wodate", day(3)}},
                {{"workord", text("")}, {"recnum", num("3")}, {"route", text("R3")}, {"roadname", text("ASH ST")},
                 {"wodate", day(2)}}});
    site.table("zlog",
               {{{"wonumber", text("W-100")}, {"logno", text("L7")}, {"date", day(5)}, {"callinst", text("Pothole")},
                 {"route", text("R1")}, {"rdname", text("ELM ST")}, {"location", text("NEAR 4")}, {"toloc", text("END")},
                 {"loccode", text("L1")}, {"log_point", num("0.75")}, {"twp", text("T01")}, {"lname", text("DOE")},
                 {"fname", text("JAN")}, {"phone", text("555-0101")}, {"ad1", text("1 MAIN")}, {"city", text("TOWN")},
                 {"state", text("OH")}, {"zip", text("45000")}, {"dated", day(9)}, {"culv_no", text("C1")}},
                {{"wonumber", text("")}, {"logno", text("L2")}, {"date", day(1)}, {"rdname", text("OAK ST")},
                 {"opno", text("XYZ")}, {"opcode", num("5")}, {"log_point", num("2")}},
                {{"wonumber", text("W-050")}, {"logno", text("L9")}, {"date", day(0)}, {"rdname", text("ASH ST")}}});
    const formtest::Row old = {{"project", text("KEEP")}, {"estnum", num("1")}, {"logno", text("L0")},
                               {"opno", text("OLD")}, {"workcode", num("99")}, {"date", day(0)}};
    site.table("rm3head", {old});
    site.table("rm3det", {old});
    site.table("rsal", {{{"project", text("KEEP")}}});
    site.table("rdhist", {{{"project", text("KEEP")}, {"recnum", num("5")}}});
    // The caller: the worksheet tables buffered; its own work area of project filtered, in another
    // order, on its second row, with a work order added and not saved; rm3det selected.
    for (const char* t : {"rm3head", "rm3det", "rsal", "rdhist"})
      data.open(site.path(t), t).setBuffering(xbase::Buffering::OptimisticTable);
    xbase::Cursor& project = data.open(site.path("project"), "project");
    project.setBuffering(xbase::Buffering::OptimisticTable);
    xbase::setFilterText(data, project, "recnum > 1");
    runtime::setOrder(project, "roadname");
    project.go(2);
    project.appendBlank();
    project.replace(project.fieldIndex("workord"), text("UNSAVED"));
    project.go(2);
    data.select("rm3det");
    for (auto def : {workorders::workOrderPicker(), workorders::estimatePicker(), workorders::responseLogPicker(),
                     workorders::responseLogNoPicker()})
      lookupSet.addPicker(def);
  }

  // The user opens the picker for `target`, runs `act` in its window (the list model and window
  // at hand), then double-clicks row `row` (-1: presses Esc).
  void pick(const std::string& picker, const std::string& target, int row,
            std::function<void(lookups::PickerDialog&)> act = {}) {
    lookupSet.runDialog = [&, row](lookups::PickerDialog& d) {
      formtest::showActive(&d);
      seen << d.windowTitle() << d.titleLabel()->text() << d.model().headerData(0, Qt::Horizontal).toString();
      if (act) act(d);
      QTableView* list = d.list();
      if (row < 0) {
        QTest::keyClick(list, Qt::Key_Escape);
        return 0;
      }
      QRect cell = list->visualRect(d.model().index(row, 0));
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
      QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
      return 0;
    };
    lookupSet.openPicker(picker, target, ctx);
  }
  // The fields of the alias's current row, as texts (numbers compared as numbers).
  void expectFields(const std::string& alias, const Fields& expected) {
    xbase::Cursor& c = data.get(alias);
    for (const auto& [f, want] : expected) {
      xbase::Value v = c.get(f);
      if (v.isNumeric())
        EXPECT_EQ(v.asDecimal(), *xbase::Decimal::parse(want)) << alias << "." << f;
      else
        EXPECT_EQ(runtime::rtrim(v.type() == xbase::Value::Type::Character ? v.str() : v.toText()), want)
            << alias << "." << f;
    }
  }
};

TEST_F(WorkPickers, AWorkOrderFillsTheWorksheetRowItNames) {
  struct Case {
    const char* picker;
    const char* target;
    int row;
    Fields expected;
  };
  const std::string date0 = day(0).toText();
  const Case cases[] = {
      // In number order the blank work order comes first, then W-050, W-100.
      {"getwork", "rm3head.project", 2,
       {{"project", "W-100"}, {"estnum", "7"}, {"rtno", "R1"}, {"rdname", "ELM ST"}, {"roadsec", "L1"},
        {"log_point", "1.5"}, {"elog", "2.25"}, {"bloc", "A"}, {"eloc", "B"}, {"opno", "ABC"}, {"workcode", "12.5"},
        {"distrct", "2"}, {"sec", "4"}, {"twp", "T01"}, {"length", "3.2"}, {"bridge", "BR1"}, {"culv_no", "C1"},
        {"sign_no", "S1"}, {"guard_no", "G1"}, {"logno", "L0"}, {"date", date0}}},
      // No work code on the work order: the worksheet keeps its own.
      {"getwork", "rm3det.project", 1,
       {{"project", "W-050"}, {"estnum", "9"}, {"route", "R2"}, {"rdname", "OAK ST"}, {"opno", "OLD"},
        {"workcode", "99"}, {"culv_no", "C2"}, {"date", date0}}},
      // In estimate order: 3 (no work order number), 7, 9.
      {"getwork2", "rm3det.estnum", 0, {{"estnum", "3"}, {"project", "KEEP"}, {"route", "R3"}, {"rdname", "ASH ST"}}},
      {"getwork2", "rm3head.estnum", 1, {{"estnum", "7"}, {"project", "W-100"}, {"rtno", "R1"}, {"opno", "ABC"}}},
      {"getwork", "rsal.project", 2,
       {{"project", "W-100"}, {"route_no", "R1"}, {"roadname", "ELM ST"}, {"bridgenum", "BR1"}, {"culvertnum", "C1"},
        {"signnum", "S1"}, {"guardnum", "G1"}}},
      // Any other field gets the value alone.
      {"getwork", "rdhist.project", 2, {{"project", "W-100"}, {"recnum", "5"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picker) + " " + c.target);
    std::string alias, field;
    lookups::splitField(c.target, alias, field);
    data.get(alias).tableRevert(true);
    pick(c.picker, c.target, c.row);
    expectFields(alias, c.expected);
    EXPECT_EQ(runtime::rtrim(site.field(alias, 1, "project")), "KEEP");  // pending in the caller's buffer
    EXPECT_FALSE(data.used("project2"));
  }
  EXPECT_EQ(seen.mid(0, 3), (QStringList{QStringLiteral("Select Work Order/Project"),
                                         QStringLiteral("Select Work Order/Project"), QStringLiteral("Project/\nWork Order")}));
  EXPECT_EQ(seen.mid(6, 3).last(), QStringLiteral("Estimate #"));
}

TEST_F(WorkPickers, ACallFillsTheWorksheetOrTheWorkOrderNumber) {
  struct Case {
    const char* picker;
    const char* target;
    int row;
    Fields expected;
  };
  const std::string date0 = day(0).toText(), date9 = day(9).toText();
  const Case cases[] = {
      // By work order number: the call without one, W-050, W-100. A call without a work code leaves
      // the worksheet's.
      {"getzlogm", "rm3head.project", 2,
       {{"project", "W-100"}, {"logno", "L7"}, {"rtno", "R1"}, {"rdname", "ELM ST"}, {"roadsec", "L1"},
        {"opno", "OLD"}, {"workcode", "99"}, {"twp", "T01"}, {"lname", "DOE"}, {"fname", "JAN"},
        {"phone", "555-0101"}, {"ad1", "1 MAIN"}, {"city", "TOWN"}, {"state", "OH"}, {"zip", "45000"},
        {"com2", "Pothole"}, {"complete", date9}, {"bloc", "NEAR 4"}, {"eloc", "END"}, {"log_point", "0.75"},
        {"culv_no", "C1"}, {"estnum", "1"}, {"date", date0}}},
      // By log number: L2, L7, L9. The work order number goes in even when blank.
      {"getzlgm2", "rm3head.logno", 0, {{"logno", "L2"}, {"project", ""}, {"rdname", "OAK ST"}, {"opno", "XYZ"}, {"workcode", "5"}}},
      {"getzlgm2", "rm3det.logno", 1, {{"logno", "L7"}, {"project", "W-100"}, {"blog", "0.75"}, {"bloc", "NEAR 4"}}},
      {"getzlogm", "rsal.project", 2, {{"project", "W-100"}, {"route_no", "R1"}, {"roadname", "ELM ST"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picker) + " " + c.target);
    std::string alias, field;
    lookups::splitField(c.target, alias, field);
    data.get(alias).tableRevert(true);
    pick(c.picker, c.target, c.row);
    expectFields(alias, c.expected);
    EXPECT_FALSE(data.used("zlogsel"));
  }
  EXPECT_EQ(seen.mid(0, 3), (QStringList{QStringLiteral("Select Response Log Records"),
                                         QStringLiteral("Select Work Order from Response Log File"),
                                         QStringLiteral("Work Order #")}));
  EXPECT_EQ(seen[3 * 1 + 2], QStringLiteral("Log #"));

  // From the work order form (F11 in the work order number): the number alone, blank included.
  xbase::Cursor& project = data.get("project");
  const std::string route = project.get("route").str();
  pick("getzlogm", "project.workord", 0);
  EXPECT_TRUE(runtime::isBlank(project.get("workord").str()));
  EXPECT_EQ(project.get("route").str(), route);
  EXPECT_EQ(project.recno(), 2);
}

// F10 in the browse screen's From work order and From estimate fields, through the module's
// dispatcher as the program installs it: the value stored, the caller's table selected again.
TEST_F(WorkPickers, TheModuleDispatcherOpensThemByName) {
  runtime::Registry& registry = site.session.registry();
  workorders::install(registry);
  locations::install(registry);
  lookups::Lookups& installed = registry.part<lookups::Lookups>();
  for (const auto& [name, value] : {std::pair{"f9projectl", "W-050"}, std::pair{"f9estnuml", "7"}}) {
    SCOPED_TRACE(name);
    site.session.setText(name, "");
    installed.runDialog = [](lookups::PickerDialog& d) {
      pickertest::doubleClick(d, 1);
      return 0;
    };
    installed.dispatch("zuvlpop", name, ctx);
    const xbase::Value* v = site.session.vars().get(name);
    EXPECT_EQ(runtime::rtrim(v->isNumeric() ? v->asDecimal().toString() : v->str()), value);
    EXPECT_EQ(data.selected()->alias(), "rm3det");
  }
  EXPECT_TRUE(site.notifier.shown.empty());
}

TEST_F(WorkPickers, RangeVariablesReceiveTheValueAndNoTableChanges) {
  struct Case {
    const char* picker;
    const char* variable;
    int row;
    const char* value;
  };
  const Case cases[] = {
      {"getwork", "bproject", 2, "W-100"},   {"getwork", "f9projectl", 1, "W-050"},
      {"getwork", "projecte3", 2, "W-100"},  {"getwork", "ewonum", 2, "W-100"},
      {"getwork2", "brecnum", 1, "7"},       {"getwork2", "t9estnuml", 2, "9"},
      {"getzlogm", "f9projectl", 1, "W-050"}, {"getzlogm", "bprojec", 2, "W-100"},
      {"getzlgm2", "elogno", 0, "L2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picker) + " " + c.variable);
    site.session.setText(c.variable, "before");
    pick(c.picker, c.variable, c.row);
    const xbase::Value* v = site.session.vars().get(c.variable);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(runtime::rtrim(v->isNumeric() ? v->asDecimal().toString() : v->str()), c.value);
  }
  for (const char* t : {"rm3head", "rm3det", "rsal", "rdhist"}) EXPECT_FALSE(data.get(t).hasPending()) << t;
}

// Each button re-sorts the same window, starting at the first row; the list shows what is saved.
// Esc after moving and re-sorting writes nothing and leaves the caller's own work orders as they were.
TEST_F(WorkPickers, SortButtonsReorderInPlaceAndEscWritesNothing) {
  struct Case {
    const char* picker;
    std::vector<int> buttons;  // clicked in turn
    QStringList column;        // the first column after the last click
  };
  const QString none;
  const Case cases[] = {
      {"getwork", {0}, {none, "W-100", "W-050"}},     // Road Name: ASH, ELM, OAK
      {"getwork", {1}, {"W-100", "W-050", none}},     // Route: R1, R2, R3
      {"getwork", {1, 3}, {none, "W-050", "W-100"}},  // Issue Date: by number, not by date
      {"getwork2", {1}, {"7", "9", "3"}},
      {"getzlogm", {0}, {"W-050", none, "W-100"}},    // Date: days 0, 1, 5
      {"getzlogm", {1}, {"W-050", "W-100", none}},    // Road Name
      {"getzlogm", {3}, {none, "W-100", "W-050"}},    // Log #: L2, L7, L9
      {"getzlgm2", {2}, {"L2", "L9", "L7"}},          // Work Order
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picker + std::string(" ") + std::to_string(c.buttons.back()));
    QStringList column;
    pick(c.picker, "rm3head.project", -1, [&](lookups::PickerDialog& d) {
      for (int b : c.buttons) QTest::mouseClick(d.sortButton(b), Qt::LeftButton);
      EXPECT_EQ(d.list()->currentIndex().row(), 0);
      for (int r = 0; r < d.model().rowCount(); ++r)
        column << d.model().data(d.model().index(r, 0)).toString().trimmed();
      QTest::keyClick(d.list(), Qt::Key_Down);
    });
    EXPECT_EQ(column, c.column);
  }
  for (const char* t : {"rm3head", "rm3det", "rsal", "rdhist"}) EXPECT_FALSE(data.get(t).hasPending()) << t;
  xbase::Cursor& project = data.get("project");
  EXPECT_EQ(project.recno(), 2);
  EXPECT_EQ(project.orderName(), "ROADNAME");
  EXPECT_EQ(project.filterText(), "recnum > 1");
}

}  // namespace
