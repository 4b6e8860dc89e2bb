#include "startup.h"

#include <QApplication>
#include <QDir>

#include "shell/application.h"
#include "shell/configuration.h"
#include "shell/instancelock.h"
#include "shell/mainwindow.h"
#include "shell/passhash.h"
#include "shell/password.h"
#include "shell/splash.h"
#include "shell/texts.h"
#include "xbase/error.h"

namespace shell {

using runtime::Buttons;
using runtime::Icon;

Startup::Startup(runtime::Session& session, StartupOptions options)
    : session_(session), options_(std::move(options)) {}

Startup::~Startup() {
  finish();
  if (keys_) qApp->removeEventFilter(keys_.get());
}

MainWindow* Startup::mainWindow() const { return screen_; }

void Startup::finish() { app_.reset(); }

StartOutcome Startup::run() {
  // Step 2: the session settings.
  session_.applySettings(runtime::startupSettings());
  // Steps 3 and 4: control.mem, its defaults, curapp and cfsysdate.
  if (auto problem = restoreConfiguration(session_)) {
    session_.notifier().message(*problem, kCaption, Icon::Stop, Buttons::Ok);
    return StartOutcome::NoConfiguration;
  }
  // Step 5: ALT+F1, and the lookup keys F10 and F11, before any form takes a key.
  if (!keys_) {
    keys_ = std::make_unique<KeyBindings>(options_.endProgram);
    qApp->installEventFilter(keys_.get());
  }
  // Step 6.
  session_.setText("zuvmodule", kModuleName);
  session_.setText("popfield1", " ");
  // Step 7.
  if (!getmain()) return StartOutcome::SecondCopy;
  // Step 8.
  screen_->showMaximized();
  // Step 9.
  if (runtime::Session::markerExists(session_.currentFolder(), kPasswordFile) &&
      !runPasswordGate(session_, screen_))
    return StartOutcome::PasswordRefused;
  // Step 10: the re-entry guard.
  if (Application* running = Application::current()) {
    session_.notifier().message("Application already running.", kCaption, Icon::Exclamation, Buttons::Ok);
    running->mainWindow().raise();
    running->mainWindow().activateWindow();
    return StartOutcome::AlreadyRunning;
  }
  // Step 11.
  if (!startApplication()) return StartOutcome::CannotRun;
  if (!options_.runEventLoop) return StartOutcome::Running;
  app_->exec();
  // Step 12.
  finish();
  return StartOutcome::Ended;
}

bool Startup::getmain() {
  if (Application* running = Application::current())
    screen_ = &running->mainWindow();
  if (!screen_) {
    window_ = std::make_unique<MainWindow>();
    screen_ = window_.get();
  }
  if (runtime::Session::markerExists(session_.currentFolder(), "nopic.fxp")) {
    screen_->setWindowTitle(QString::fromUtf8(kCompany));
    screen_->removePicture();
  } else {
    std::string picture = runtime::Session::findFile(QDir::tempPath().toStdString(), "ZUV.bmp");
    if (!picture.empty()) screen_->showPicture(q(picture));
  }
  InstanceLock lock = takeInstanceLock(session_.currentFolder(), kModuleName);
  if (!lock.ok) {
    session_.notifier().message("Application is already running", "Title", Icon::Stop, Buttons::Ok);
    return false;
  }
  session_.setNumber("chk", lock.handle);
  return true;
}

bool Startup::startApplication() {
  Splash splash;
  splash.present();
  app_ = std::make_unique<Application>(session_, *screen_);
  splash.holdAndClose(options_.splashMs);
  try {
    app_->show();
  } catch (const std::exception&) {
    session_.notifier().message("Application cannot run.", kCaption, Icon::Stop, Buttons::Ok);
    app_.reset();
    return false;
  }
  return true;
}

}  // namespace shell
