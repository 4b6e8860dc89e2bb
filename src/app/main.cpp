// roadwork: the program, started in the site's folder (its current folder). It builds the
// session, lets every subsystem register its forms, programs, pickers, dispatchers and layouts,
// and runs the start-up.
#include <QDir>

#include "locations/install.h"
#include "platform/mapview.h"
#include "reports/install.h"
#include "resources/install.h"
#include "roads/install.h"
#include "runtime/session.h"
#include "shell/appdialogs.h"
#include "shell/application.h"
#include "shell/guiapp.h"
#include "shell/install.h"
#include "shell/qtnotifier.h"
#include "shell/startup.h"
#include "shell/texts.h"
#include "upkeep/install.h"
#include "workorders/install.h"

int main(int argc, char** argv) {
  platform::prepareMapView();  // before the application object: the map window's browser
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

  runtime::Registry& registry = session.registry();
  shell::install(registry);
  upkeep::install(registry);
  workorders::install(registry);
  roads::install(registry);
  locations::install(registry);
  resources::install(registry);
  reports::install(registry);

  shell::Startup startup(session);
  switch (startup.run()) {
    case shell::StartOutcome::Ended:
    case shell::StartOutcome::Running:
    case shell::StartOutcome::AlreadyRunning: return 0;
    default: return 1;
  }
}
