// The menu bar: every pad's prompts in order with their access letters, which bars are
// available with and without an active form, the bars that say "Feature not available.", the
// data repair program, and the Go pad moving and sorting the active form's selected table.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include "runtime/form_actions.h"
#include "shell/appdialogs.h"
#include "shell/mainwindow.h"
#include "shell_test_util.h"

using namespace shelltest;

namespace {

// A form with a data session holding a table of three names.
struct TableForm : QWidget, runtime::FormActions {
  explicit TableForm(const std::string& folder) : data(std::make_unique<xbase::DataSession>(runtime::startupSettings())) {
    auto t = xbase::Table::create(folder + "/names.dbf", {xbase::FieldDef::C("NAME", 10)});
    for (const char* n : {"BETA", "ALPHA", "GAMMA"}) {
      auto r = t->blankRecord();
      t->set(r, 0, text(n));
      t->append(r);
    }
    t->close();
    data->open(folder + "/names.dbf", "names").goTop();
  }
  xbase::DataSession* dataSession() override { return data.get(); }
  bool saveForm() override { ++saves; return true; }
  void revertForm() override { ++reverts; }
  void refreshForm() override { ++refreshes; }
  bool mayClose() override { return !keepOpen; }
  std::string currentField() const override { return "name"; }
  std::string name() { return rtrim(data->get("names").get("name").str()); }
  static std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  std::unique_ptr<xbase::DataSession> data;
  int saves = 0, reverts = 0, refreshes = 0;
  bool keepOpen = false;
};

// "Prompt|enabled" for every bar of a popup, separators as "-".
std::vector<std::string> bars(QMenu* m) {
  std::vector<std::string> r;
  for (QAction* a : m->actions()) {
    if (a->isSeparator()) {
      r.push_back("-");
      continue;
    }
    r.push_back(a->text().toStdString() + (a->isEnabled() ? "" : " (off)"));
  }
  return r;
}

using Bars = std::vector<std::string>;

struct Started {
  Site site;
  Running run{site};
  Started() {
    EXPECT_EQ(run.start(), shell::StartOutcome::Running);
    run.app().mainWindow().mdi()->closeAllSubWindows();  // the start form
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    run.app().updateMenuStates();
  }
  shell::Application& app() { return run.app(); }
  QMenu* pad(const char* id) { return app().menu(id); }
};

TEST(Menus, PadsInOrderWithTheirAccessLetters) {
  Started s;
  std::vector<std::string> titles;
  for (QAction* a : s.app().mainWindow().menuBar()->actions()) titles.push_back(a->text().toStdString());
  EXPECT_EQ(titles, (Bars{"&File", "&Edit", "&Tools", "&Go", "&Window", "F&avorites", "&Data Entry",
                          "&Maintenance", "&Reports", "&System", "&Help"}));
  EXPECT_EQ(s.pad("file")->menuAction()->statusTip().toStdString(),
            "Creates, opens, saves, prints files or quits Hollowmere 9.0 by Quillfen, Inc.");
  EXPECT_EQ(s.app().action("file.exit")->statusTip().toStdString(), "Exit Hollowmere 9.0 by Quillfen, Inc.");
  EXPECT_EQ(s.app().action("edit.replace")->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
  EXPECT_EQ(s.app().action("window.cycle")->shortcut(), QKeySequence(QStringLiteral("Ctrl+F1")));
}

TEST(Menus, PromptsAndAvailabilityWithoutAForm) {
  Started s;
  EXPECT_EQ(bars(s.pad("file")),
            (Bars{"&Open...", "&Close (off)", "-", "&Save (off)", "&Revert (off)", "-", "Prin&t... (off)",
                  "&Print Reports...", "Pr&int Setup....", "-", "&Quick Start...", "&User Login...", "-", "E&xit"}));
  EXPECT_EQ(bars(s.pad("edit")),
            (Bars{"&Undo (off)", "Re&do (off)", "-", "Cu&t (off)", "&Copy (off)", "&Paste (off)", "Cle&ar (off)", "-",
                  "Se&lect All (off)", "-", "&Find... (off)", "Find A&gain (off)", "R&eplace... (off)"}));
  EXPECT_EQ(bars(s.pad("tools")), (Bars{"M&acros...", "&Error Logs", "-", "&Options...", "&Change Password... (off)"}));
  EXPECT_EQ(bars(s.app().menu("tools.macros")), (Bars{"&Clear macros", "&Save macros as default", "Restore &default macros"}));
  EXPECT_EQ(bars(s.app().menu("tools.errorlogs")), (Bars{"&Display Error Log", "&Export Log", "&Purge Log"}));
  EXPECT_EQ(bars(s.pad("go")), (Bars{"&Top (off)", "&Bottom (off)", "&Next (off)", "&Previous (off)", "-",
                                     "&Go to... (off)", "&Locate... (off)", "&Sort Ascending (off)",
                                     "&Sort Descending (off)", "Set &Filter... (off)"}));
  EXPECT_EQ(bars(s.pad("window")), (Bars{"&Cascade", "&Arrange All", "C&ycle"}));
  EXPECT_EQ(bars(s.pad("favorites")), (Bars{"&Add to Favorites...", "&Clear Favorites", "-"}));
  // The program's own pads: no access letters; bars whose form this build lacks are off.
  EXPECT_EQ(bars(s.pad("dataentry")),
            (Bars{"Road Inspection/Work Order Form (off)", "Work Order Form (off)", "Work Order Type Table File Form (off)",
                  "Work Order Priority Table File Form (off)", "Road Master File Form (off)",
                  "Road Class Table File Form (off)", "Road Surface Type Table File Form (off)",
                  "Township Master File Form (off)", "Work Code Table File Form (off)", "Cost Table File Form (off)",
                  "Employee Rates File Form (off)", "Crew Table File Form (off)", "Drive By Road Inspection Form (off)"}));
  EXPECT_EQ(bars(s.pad("maintenance")), (Bars{"Recalculate Work Order Totals (off)", "Change Work Order Number (off)"}));
  EXPECT_EQ(bars(s.pad("reports")),
            (Bars{"Work Order Reports (off)", "Work Order Type Listing (off)", "Work Order Priority Listing (off)",
                  "Road Master File Reports (off)", "Township Master File Reports (off)", "Work Code Listing (off)",
                  "Material Listing (off)", "Equipment Listing (off)", "Employee Rates File Listing (off)",
                  "Crew Listing (off)", "Road Class Table File Listing (off)", "Road Surface Table File Listing (off)",
                  "Work Order Status Reports (off)"}));
  EXPECT_EQ(bars(s.pad("system")),
            (Bars{"Index Data Files (off)", "System Variables", "Export Tables to Excel (off)",
                  "Scan and Repair Data Files", "Print List of ZUV Tables (off)", "Run System Update (off)"}));
  EXPECT_EQ(bars(s.pad("help")), (Bars{"&Help (off)", "-", "&About Hollowmere 9.0 by Quillfen, Inc...."}));
}

TEST(Menus, AvailabilityWithAnActiveFormAndRegisteredForms) {
  Started s;
  s.run.registry.add("roadwork", [] {});
  s.run.registry.add("selworko", [] {});
  auto* form = new TableForm(s.site.data());
  s.app().addForm(form);
  s.app().updateMenuStates();
  EXPECT_EQ(bars(s.pad("file")),
            (Bars{"&Open...", "&Close", "-", "&Save", "&Revert", "-", "Prin&t...", "&Print Reports...",
                  "Pr&int Setup....", "-", "&Quick Start...", "&User Login...", "-", "E&xit"}));
  for (const char* id : {"go.top", "go.bottom", "go.next", "go.previous", "go.goto", "go.locate", "go.sortasc",
                         "go.sortdesc", "go.filter"})
    EXPECT_TRUE(s.app().action(id)->isEnabled()) << id;
  EXPECT_TRUE(s.app().action("doc:roadwork")->isEnabled());
  EXPECT_TRUE(s.app().action("doc:selworko")->isEnabled());
  EXPECT_FALSE(s.app().action("doc:project2")->isEnabled());
  s.app().trigger("file.save");
  s.app().trigger("file.revert");
  EXPECT_EQ(form->saves, 1);
  EXPECT_EQ(form->reverts, 1);

  // A form without a table: Close only.
  s.app().addForm(new QWidget);
  s.app().updateMenuStates();
  EXPECT_TRUE(s.app().action("file.close")->isEnabled());
  EXPECT_FALSE(s.app().action("file.save")->isEnabled());
  EXPECT_FALSE(s.app().action("go.top")->isEnabled());
  s.app().trigger("file.close");
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(s.app().mainWindow().mdi()->subWindowList().size(), 1);
}

TEST(Menus, BarsWithoutAnActionAndTheDataRepairProgram) {
  Started s;
  auto& n = s.run.notifier;
  s.app().trigger("tools.clearmacros");
  s.app().action("doc:checkdata")->trigger();  // not in the current folder
  ASSERT_EQ(n.messages().size(), 2u);
  for (const auto& m : n.messages()) {
    EXPECT_EQ(m.text, "Feature not available.");
    EXPECT_EQ(m.title, "Hollowmere 9.0 by Quillfen, Inc.");
    EXPECT_EQ(m.buttons, runtime::Buttons::Ok);
  }

  // Present and runnable: started on its own, in the current folder, nothing said.
  n.clear();
  const std::string exe = s.site.path("CHECKDATA.EXE");
  testutil::writeFile(exe, "#!/bin/sh\ntouch ran\n");
  std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
  s.app().action("doc:checkdata")->trigger();
  EXPECT_TRUE(n.messages().empty());
  EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(s.site.path("ran")); }));
}

TEST(Menus, GoMovesAndSortsTheSelectedTableOfTheActiveForm) {
  Started s;
  auto* form = new TableForm(s.site.data());
  s.app().addForm(form);
  auto go = [&](const char* id) {
    s.app().trigger(id);
    return form->name();
  };
  EXPECT_EQ(go("go.bottom"), "GAMMA");
  EXPECT_EQ(go("go.next"), "GAMMA");  // stays on the last row
  EXPECT_EQ(go("go.top"), "BETA");
  EXPECT_EQ(go("go.next"), "ALPHA");
  EXPECT_EQ(go("go.previous"), "BETA");
  EXPECT_EQ(go("go.previous"), "BETA");
  EXPECT_EQ(go("go.sortasc"), "ALPHA");  // the form's current field
  EXPECT_EQ(go("go.next"), "BETA");
  EXPECT_EQ(go("go.sortdesc"), "GAMMA");
  EXPECT_EQ(go("go.bottom"), "ALPHA");
  EXPECT_EQ(form->refreshes, 10);
}

// With the Quick Start form active, ALT+F and ALT+R still open their pads: no button of the
// form takes a pad's key.
TEST(Menus, PadKeysOpenTheirPadsOverQuickStart) {
  for (const auto& keyAndPad : {std::pair{Qt::Key_F, "file"}, std::pair{Qt::Key_R, "reports"}}) {
    const Qt::Key key = keyAndPad.first;
    const char* pad = keyAndPad.second;
    Site site;
    Running run{site};
    ASSERT_EQ(run.start(), shell::StartOutcome::Running);
    shell::MainWindow& w = run.app().mainWindow();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_NE(w.mdi()->currentSubWindow(), nullptr);  // Quick Start
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
    QTest::keyClick(focus, key, Qt::AltModifier);
    EXPECT_TRUE(waitUntil([&] { return run.app().menu(pad)->isVisible(); }, 2000)) << pad;
    run.app().menu(pad)->close();
  }
}

TEST(Menus, FavoritesAreKeptAndListed) {
  Started s;
  s.app().favorites().clear();
  s.app().favorites().add(QStringLiteral("sysvarl"));
  s.app().refreshFavoritesMenu();
  EXPECT_EQ(bars(s.pad("favorites")), (Bars{"&Add to Favorites...", "&Clear Favorites", "-", "System Variables"}));
  EXPECT_TRUE(shell::Favorites().contains(QStringLiteral("sysvarl")));  // kept for the user
  s.app().trigger("favorites.clear");
  EXPECT_EQ(bars(s.pad("favorites")), (Bars{"&Add to Favorites...", "&Clear Favorites", "-"}));
}

TEST(Menus, ExitEndsTheEventLoopOnceEveryFormMayClose) {
  Started s;
  auto* form = new TableForm(s.site.data());
  form->keepOpen = true;  // pending edits the user keeps
  s.app().addForm(form);
  s.app().trigger("file.exit");
  EXPECT_FALSE(s.app().released());
  EXPECT_EQ(s.app().mainWindow().mdi()->subWindowList().size(), 1);
  form->keepOpen = false;
  s.app().trigger("file.exit");
  EXPECT_TRUE(s.app().released());
}

}  // namespace
