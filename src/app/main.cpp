// roadwork: the program, started in the site's folder (its current folder). It builds the
// session and runs the start-up; the modules' forms and programs are registered here so that
// the menu bars that reach them are available.
#include <QDir>
#include <functional>

#include "formclasses/dataenv.h"
#include "lookups/lookups.h"
#include "lookups/zuvlpop.h"
#include "reports/codelists.h"
#include "roads/rdclass.h"
#include "roads/rdtype.h"
#include "runtime/session.h"
#include "shell/application.h"
#include "shell/appdialogs.h"
#include "shell/desktop.h"
#include "shell/guiapp.h"
#include "shell/indexdata.h"
#include "shell/mainwindow.h"
#include "shell/qtnotifier.h"
#include "shell/registry.h"
#include "shell/startup.h"
#include "shell/sysupdate.h"
#include "shell/texts.h"
#include "systools/backup.h"
#include "systools/selfiles.h"
#include "systools/tblexcel.h"
#include "workorders/projprio.h"
#include "workorders/projtype.h"
#include "workorders/wopickers.h"
#include "xbase/error.h"

int main(int argc, char** argv) {
  shell::GuiApplication qapp(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Quillfen"));
  QCoreApplication::setApplicationName(QStringLiteral("roadwork"));
  QApplication::setQuitOnLastWindowClosed(false);

  shell::QtNotifier notifier(QDir::currentPath());
  runtime::Session session(notifier);
  qapp.onFailure([&](const char* what) {
    if (shell::Application* app = shell::Application::current()) app->errorLog().add(QString::fromUtf8(what));
    notifier.message(what, shell::kCaption, runtime::Icon::Stop, runtime::Buttons::Ok);
  });

  shell::Registry registry;
  // The forms and programs of the other modules are added to `registry` here as they are built.
  // System menu upkeep: Index Data Files and System Update, then the System menu drops down again.
  registry.add("zuvlidx", [&] { shell::zuvlidx(session); if (auto* app = shell::Application::current()) app->reopenSystemMenu(); });
  registry.add("updzuvl", [&] { shell::updzuvl(session, shell::readKeyPress); if (auto* app = shell::Application::current()) app->reopenSystemMenu(); });

  // Lookups: the dispatchers and the pickers by name.
  lookups::Lookups lookupSet;
  lookupSet.addDispatcher(lookups::zuvlpop());
  lookupSet.addPicker(workorders::getwotype());
  lookupSet.addPicker(workorders::getwoprio());
  // System Variables calls zuvlpop through the registry, in its own data session.
  registry.addDispatcher("zuvlpop", [&](const std::string& popfield) {
    shell::Application* app = shell::Application::current();
    runtime::FormActions* form = app ? app->activeForm() : nullptr;
    lookups::LookupContext ctx{&session, form && form->dataSession() ? form->dataSession() : &session.defaultData(),
                               app ? app->activeFormWidget() : nullptr, shell::kCaption};
    lookupSet.dispatch("zuvlpop", popfield, ctx);
  });

  // Data-entry forms: an MDI child of the main window, or the reason it cannot open.
  const formclasses::FormEnv formEnv{&session, shell::kCaption, nullptr};
  auto openForm = [](const std::function<QWidget*()>& make) {
    shell::Application* app = shell::Application::current();
    if (!app) return;
    QWidget* form = nullptr;
    try {
      form = make();
    } catch (const xbase::error& e) {
      app->say(e.what(), runtime::Icon::Stop);
      return;
    }
    app->addForm(form);
  };
  registry.add("projtype", [&] { openForm([&] { return new workorders::ProjTypeForm(formEnv, lookupSet); }); });
  registry.add("projprio", [&] { openForm([&] { return new workorders::ProjPrioForm(formEnv, lookupSet); }); });
  registry.add("rdclass", [&] { openForm([&] { return new roads::RdClassForm(formEnv); }); });
  registry.add("rdtype", [&] { openForm([&] { return new roads::RdTypeForm(formEnv); }); });

  // Dialog and report selection forms: modal over the main window, or the reason they cannot open.
  auto runModal = [](const std::function<formclasses::RptForm*()>& make) {
    shell::Application* app = shell::Application::current();
    if (!app) return;
    std::unique_ptr<formclasses::RptForm> form;
    try {
      form.reset(make());
    } catch (const xbase::error& e) {
      app->say(e.what(), runtime::Icon::Stop);
      return;
    }
    form->setParent(&app->mainWindow(), Qt::Dialog);
    form->execModal();
  };
  // Reports: MakePDF and the spreadsheet converter of the report selection forms, the listings'
  // layouts, and the listings by their launchers' names.
  // A written spreadsheet opens in the desktop's program; when there is none the window says so.
  auto openSpreadsheet = [&session](const std::string& path) { shell::openWithDesktop(path, session.notifier()); };
  reports::installReportServices(openSpreadsheet);
  reports::registerListingLayouts();
  for (const reports::ListingDef& def : reports::codeListings())
    registry.add(def.launcher, [&, def] { runModal([&] { return new reports::ListingForm(formEnv, def); }); });
  // Backup and restore: no menu bar opens them; they are run by name.
  registry.add("databack", [&] { runModal([&] { return new systools::DataBackForm(formEnv); }); });
  registry.add("datarest", [&] { runModal([&] { return new systools::DataRestForm(formEnv); }); });
  systools::registerTableListingLayouts();
  registry.add("selfiles", [&] { runModal([&] { return new systools::SelFilesForm(formEnv); }); });
  registry.add("tblexcel", [&] {
    runModal([&] {
      auto* form = new systools::TblExcelForm(formEnv);
      form->openWorkbook = openSpreadsheet;
      return form;
    });
  });

  shell::Startup startup(session, registry);
  switch (startup.run()) {
    case shell::StartOutcome::Ended:
    case shell::StartOutcome::Running:
    case shell::StartOutcome::AlreadyRunning: return 0;
    default: return 1;
  }
}
