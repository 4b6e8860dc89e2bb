// The start-up zuvlv9_app: the session settings, control.mem, the module's identity, the
// emergency quit key and the lookup keys, the main window with its picture (getmain), the
// single-instance lock, the password gate, the re-entry guard, the splash and the application
// object, whose event loop runs until File > Exit.
#pragma once

#include <functional>
#include <memory>

#include "runtime/session.h"
#include "shell/keys.h"

namespace shell {

class Application;
class MainWindow;

struct StartupOptions {
  int splashMs = 2000;
  // False: run() returns once the application object is shown (tests drive it, then call
  // finish()).
  bool runEventLoop = true;
  // ALT+F1.
  std::function<void()> endProgram = [] { endProgramNow(); };
};

enum class StartOutcome {
  Ended,            // the event loop ran and File > Exit ended it
  Running,          // runEventLoop false: the application object is up
  NoConfiguration,  // control.mem missing or lacking what the start needs
  SecondCopy,       // another copy holds the lock file
  PasswordRefused,  // three wrong passwords
  AlreadyRunning,   // the run already holds an application object
  CannotRun,        // the application object could not be shown
};

class Startup {
 public:
  explicit Startup(runtime::Session& session, StartupOptions options = {});
  ~Startup();
  Startup(const Startup&) = delete;
  Startup& operator=(const Startup&) = delete;

  StartOutcome run();
  // Releases the application object (after a run that returned Running).
  void finish();

  Application* application() const { return app_.get(); }
  MainWindow* mainWindow() const;
  KeyBindings* keys() const { return keys_.get(); }

 private:
  bool getmain();
  bool startApplication();

  runtime::Session& session_;
  StartupOptions options_;
  std::unique_ptr<KeyBindings> keys_;
  std::unique_ptr<MainWindow> window_;
  MainWindow* screen_ = nullptr;  // the main window in use (this run's or the running copy's)
  std::unique_ptr<Application> app_;
};

}  // namespace shell
