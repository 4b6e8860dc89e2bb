// The program as main() puts it together: every subsystem installs into the session's registry,
// and the menu bars of what they define come on.
#include <QMdiArea>

#include "data/catalog.h"
#include "locations/install.h"
#include "lookups/lookups.h"
#include "reports/install.h"
#include "resources/install.h"
#include "roads/install.h"
#include "shell/install.h"
#include "shell/mainwindow.h"
#include "shell/shell_test_util.h"
#include "upkeep/install.h"
#include "workorders/install.h"

namespace {

TEST(Install, EverySubsystemsBarsComeOnAndItsFormsOpenByName) {
  shelltest::Site site;
  shelltest::Running run(site);
  runtime::Registry& r = run.registry;
  shell::install(r);
  upkeep::install(r);
  workorders::install(r);
  roads::install(r);
  locations::install(r);
  resources::install(r);
  reports::install(r);
  ASSERT_EQ(run.start(), shell::StartOutcome::Running);
  run.app().updateMenuStates();

  for (const char* on : {"roadwork", "projtype", "projprio", "rdclass", "rdtype", "qfroad", "roadinsp", "selwotyp",
                         "selwopri", "selmoptb", "selcrew", "selclass", "seltype", "zuvlidx", "sysvarl", "tblexcel",
                         "selfiles", "selworks", "updzuvl", "wocalc", "qftown", "qfmoptab", "mtable", "dwsfmast",
                         "selemp", "selmalst", "seleqlst", "seltown", "selrdmast", "rm3crew",
                         "selworko"}) {
    QAction* a = run.app().action(std::string("doc:") + on);
    ASSERT_NE(a, nullptr) << on;
    EXPECT_TRUE(a->isEnabled()) << on;
  }
  EXPECT_TRUE(r.has("databack"));
  EXPECT_TRUE(r.has("datarest"));
  ASSERT_NE(r.dispatcher("zuvlpop"), nullptr);
  // The forms' lookup keys reach every dispatcher by its name.
  for (const char* d : {"zuvlpop", "zuvlpop2", "zuvmpop", "zuvmpop2", "zuvbpop3", "poppaytp", "poproad", "poproad2",
                        "poproadi", "poptown", "poptownr", "popmop2", "popvqmr"})
    EXPECT_NE(r.part<lookups::Lookups>().dispatcher(d), nullptr) << d;
  // The sign pickers open the sign record form of the road inventory by its name.
  for (const char* p : {"getsignid", "getsignrd", "getsignrt", "getsignno", "getsignmu"})
    EXPECT_TRUE(r.part<lookups::Lookups>().hasPicker(p)) << p;
  EXPECT_TRUE(r.part<lookups::Lookups>().hasForm("adsign"));
  // The code pickers the dispatchers name.
  for (const char* p : {"getwork", "getopno", "getopcod", "getopdsc", "getbucds", "getbucd2", "getvcat", "getvcls", "getrm3cd",
                        "getrm3c2"})
    EXPECT_TRUE(r.part<lookups::Lookups>().hasPicker(p)) << p;
  // The sign maintenance programs, for the sibling modules' forms, and their picker.
  EXPECT_TRUE(r.has("adsmnt2") && r.has("adsmaint"));
  EXPECT_TRUE(r.part<lookups::Lookups>().hasPicker("getmaint"));

  // A form whose table the site lacks says which, through the application.
  run.notifier.clear();
  const int before = run.app().mainWindow().mdi()->subWindowList().size();
  run.app().action("doc:rdclass")->trigger();
  ASSERT_EQ(run.notifier.messages().size(), 1u);
  EXPECT_NE(run.notifier.messages()[0].text.find("rdclass.dbf"), std::string::npos) << run.notifier.messages()[0].text;
  EXPECT_EQ(run.app().mainWindow().mdi()->subWindowList().size(), before);

  // The road master and drive-by inspection forms open from their bars over the site's tables.
  for (const char* t : {"rdmast", "rdhist"})
    xbase::Table::create(site.data() + "/" + t + ".dbf", data::findTable(t)->fields)->close();
  run.notifier.clear();
  for (const char* doc : {"qfroad", "roadinsp"}) {
    const int open = run.app().mainWindow().mdi()->subWindowList().size();
    run.app().action(std::string("doc:") + doc)->trigger();
    EXPECT_EQ(run.app().mainWindow().mdi()->subWindowList().size(), open + 1) << doc;
  }
  EXPECT_TRUE(run.notifier.messages().empty()) << ::testing::PrintToString(run.notifier.texts());
}

}  // namespace
