// The picker pattern over an example family of road pickers: the view never moves the caller,
// the target step (exact names, stems, the default), companions with their guards and widths,
// sort siblings handing the target on, and Esc writing nothing.
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "common/pickerfixture.h"
#include "formclasses/cursormodel.h"
#include "formclasses/formtest.h"
#include "runtime/text.h"
#include "lookups/lookups.h"
#include "lookups/pickerdialog.h"

using formtest::num;
using formtest::text;

namespace {

// A road picker as the location pickers are: key roadname, stems at positions 1 and 2,
// companions for the work order and the response log.
lookups::PickerDef roadPicker(const std::string& name, const std::string& order) {
  lookups::PickerDef p;
  p.name = name;
  p.caption = QStringLiteral("Select Road");
  p.titleLabel = QStringLiteral("Select Road By Name");
  p.table = "..\\..\\ZUVM\\DATA\\rdmast.dbf";
  p.alias = "rdmasts";
  p.order = order;
  p.columns = {{"roadname", QStringLiteral("Road Name")}, {"route", QStringLiteral("Route")}};
  p.keyField = "roadname";
  p.targets = {lookups::writesField("project.roadname"), lookups::storesStem(1, "roadname"),
               lookups::storesStem(2, "roadname")};
  using lookups::Assignment;
  using lookups::Guard;
  p.companions = {
      lookups::companionOf("project.roadname",
                           {Assignment{"project.route", "route", Guard::SourceNotBlank},
                            Assignment{"project.loccode", "fromloc", Guard::None},  // 30 into 15
                            Assignment{"project.fromloc", "loccode", Guard::TargetBlank},
                            Assignment{"project.twp", "twp", Guard::OwnerIs, "Orvex", 5}}),
      lookups::companionOf("zlog.rdname", {Assignment{"zlog.route", "route"}}),
  };
  p.sortLabel = QStringLiteral("Sort by:");
  p.sortButtons = {{QStringLiteral("Road Name"), "roadname", "getroad"}, {QStringLiteral("Route"), "route", "getroadrt"}};
  return p;
}

struct Picking : ::testing::Test {
  formtest::Site site;
  xbase::DataSession& data = site.session.defaultData();
  lookups::Lookups set;
  lookups::LookupContext ctx{&site.session, &data, nullptr, "Caption"};
  std::vector<std::string> opened;

  void SetUp() override {
    site.table("rdmast", {{{"roadname", text("ELM ST")}, {"route", text("R1")}, {"loccode", text("L1")},
                           {"fromloc", text("A VERY LONG FROM LOCATION TEXT")}, {"twp", text("T01")}},
                          {{"roadname", text("OAK ST")}, {"route", text("")}, {"loccode", text("L2")}, {"twp", text("T02")}}});
    site.table("project", {{{"recnum", num("1")}, {"route", text("OLD")}, {"fromloc", text("KEEP")}}});
    site.table("zlog", {{{"rdname", text("X")}}});
    xbase::Cursor& project = data.open(site.path("project"), "project");
    project.setBuffering(xbase::Buffering::OptimisticTable);
    data.open(site.path("zlog"), "zlog").setBuffering(xbase::Buffering::OptimisticTable);
    // The caller has the same table open, on its second row.
    data.open(site.path("rdmast"), "rdmast").go(2);
    set.addPicker(roadPicker("getroad", "roadname"));
    set.addPicker(roadPicker("getroadrt", "route"));
  }
  std::string field(const char* alias, const char* f) { return runtime::rtrim(data.get(alias).get(f).str()); }
  static void doubleClick(lookups::PickerDialog& d, int row) { pickertest::doubleClick(d, row); }
};

TEST_F(Picking, FieldTargetWithCompanions) {
  set.runDialog = [&](lookups::PickerDialog& d) {
    formtest::showActive(&d);
    EXPECT_EQ(data.selected()->alias(), "rdmasts");  // the view is selected while open
    EXPECT_EQ(d.sortButton(1)->text(), QStringLiteral("Route"));
    doubleClick(d, 0);
    return 0;
  };
  set.openPicker("getroad", "project.roadname", ctx);
  EXPECT_EQ(field("project", "roadname"), "ELM ST");
  EXPECT_EQ(field("project", "route"), "R1");
  EXPECT_EQ(data.get("project").get("loccode").str(), "A VERY LONG FRO");  // cut to 15
  EXPECT_EQ(field("project", "fromloc"), "KEEP");  // only where the caller's field is blank
  EXPECT_EQ(field("project", "twp"), "");          // the owner is not Orvex
  EXPECT_EQ(data.get("rdmast").recno(), 2);
  EXPECT_FALSE(data.used("rdmasts"));
}

TEST_F(Picking, GuardsFollowTheChosenRowAndTheOwner) {
  site.session.setText("cfcompany", "Orvex Township Road Dept");
  data.get("project").replace("fromloc", text(""));
  set.runDialog = [&](lookups::PickerDialog& d) {
    doubleClick(d, 1);
    return 0;
  };
  set.openPicker("getroad", "project.roadname", ctx);
  EXPECT_EQ(field("project", "roadname"), "OAK ST");
  EXPECT_EQ(field("project", "route"), "OLD");  // the chosen row's route is blank
  EXPECT_EQ(field("project", "fromloc"), "L2");
  EXPECT_EQ(field("project", "twp"), "T02");
}

TEST_F(Picking, VariablesAndNamesWithTheirCase) {
  site.session.setText("broadname", std::string(32, ' '));
  site.session.setText("roadnameb2", std::string(32, ' '));
  set.runDialog = [&](lookups::PickerDialog& d) {
    doubleClick(d, 0);
    return 0;
  };
  set.openPicker("getroad", "broadname", ctx);
  EXPECT_EQ(runtime::rtrim(site.session.text("broadname")), "ELM ST");
  set.openPicker("getroad", "roadnameb2", ctx);
  EXPECT_EQ(runtime::rtrim(site.session.text("roadnameb2")), "ELM ST");
  EXPECT_FALSE(data.get("project").hasPending());
  // A variable the run does not have is not made.
  set.openPicker("getroad", "eroadname", ctx);
  EXPECT_FALSE(site.session.vars().has("eroadname"));
  // Written in capitals: the field gets the key by the default, the companions do not run.
  set.openPicker("getroad", "ZLOG.RDNAME", ctx);
  EXPECT_EQ(field("zlog", "rdname"), "ELM ST");
  EXPECT_EQ(field("zlog", "route"), "");
  set.openPicker("getroad", "zlog.rdname", ctx);
  EXPECT_EQ(field("zlog", "route"), "R1");
}

TEST_F(Picking, SiblingsHandTheTargetOnAndOnlyTheChoosingOneWrites) {
  int dialogs = 0;
  set.runDialog = [&](lookups::PickerDialog& d) {
    ++dialogs;
    opened.push_back(d.objectName().toStdString());
    if (dialogs == 1) {
      QTest::mouseClick(d.sortButton(0), Qt::LeftButton);  // its own order: re-sorts in place
      EXPECT_EQ(d.result(), lookups::PickerDialog::Result::Cancelled);
      QTest::mouseClick(d.sortButton(1), Qt::LeftButton);  // the route sibling opens instead
    } else {
      EXPECT_EQ(d.model().rowCount(), 2);
      doubleClick(d, 0);  // by route: OAK ST, whose route is blank, comes first
    }
    return 0;
  };
  set.openPicker("getroad", "project.roadname", ctx);
  EXPECT_EQ(opened, (std::vector<std::string>{"getroad", "getroadrt"}));
  EXPECT_EQ(field("project", "roadname"), "OAK ST");
  EXPECT_FALSE(data.used("rdmasts"));
}

TEST_F(Picking, EscAfterASortOrASwitchWritesNothing) {
  int dialogs = 0;
  set.runDialog = [&](lookups::PickerDialog& d) {
    if (++dialogs == 1) {
      QTest::mouseClick(d.sortButton(1), Qt::LeftButton);
    } else {
      QTest::mouseClick(d.sortButton(1), Qt::LeftButton);  // re-sorts the sibling in place
      QTest::keyClick(d.list(), Qt::Key_Escape);
    }
    return 0;
  };
  set.openPicker("getroad", "project.roadname", ctx);
  EXPECT_EQ(dialogs, 2);
  EXPECT_FALSE(data.get("project").hasPending());
}

TEST_F(Picking, AnEmptyViewOrAFilterLeavesNothingToChoose) {
  lookups::PickerDef none = roadPicker("getnone", "");
  none.filter = [](const xbase::Cursor& row, const lookups::LookupContext&) {
    return runtime::rtrim(row.get("twp").str()) == "T99";
  };
  set.addPicker(none);
  set.runDialog = [&](lookups::PickerDialog& d) {
    EXPECT_EQ(d.model().rowCount(), 0);
    QTest::keyClick(d.list(), Qt::Key_Return);
    return 0;
  };
  set.openPicker("getnone", "project.roadname", ctx);
  EXPECT_FALSE(data.get("project").hasPending());
}

TEST_F(Picking, InvertedPickerStoresUnlessItNamesTheField) {
  lookups::PickerDef color = roadPicker("getcolor", "");
  color.targets = {lookups::writesField("project.route")};
  color.fallback = lookups::DefaultWrite::Variable;
  color.companions.clear();
  color.keyField = "route";
  set.addPicker(color);
  site.session.setText("mcolor", "  ");
  set.runDialog = [&](lookups::PickerDialog& d) {
    doubleClick(d, 0);
    return 0;
  };
  set.openPicker("getcolor", "project.route", ctx);
  EXPECT_EQ(field("project", "route"), "R1");
  set.openPicker("getcolor", "mcolor", ctx);
  EXPECT_EQ(site.session.text("mcolor"), "R1     ");
  // A field it does not name is a variable name to it, and no such variable exists.
  set.openPicker("getcolor", "project.twp", ctx);
  EXPECT_EQ(field("project", "twp"), "");
}

TEST_F(Picking, TheViewTakesAnotherAliasWhenTheCallerUsesItsOwn) {
  data.open(site.path("rdmast"), "rdmasts").go(2);
  data.get("rdmasts").setBuffering(xbase::Buffering::OptimisticTable);
  data.get("rdmasts").replace("route", text("PENDING"));
  set.runDialog = [&](lookups::PickerDialog& d) {
    doubleClick(d, 0);
    return 0;
  };
  set.openPicker("getroad", "project.roadname", ctx);
  EXPECT_EQ(field("project", "roadname"), "ELM ST");
  ASSERT_TRUE(data.used("rdmasts"));
  EXPECT_EQ(field("rdmasts", "route"), "PENDING");
  EXPECT_EQ(data.get("rdmasts").recno(), 2);
}

}  // namespace
