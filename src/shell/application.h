// The application object (app_application): owns the main window's menu bar, toolbar and start
// form for the whole run, opens forms as MDI children, and serves the framework's menu bars
// (File, Edit, Tools, Go, Window, Favorites, Help) on the active form. Held by the start-up as
// goApp; File > Exit releases it and ends its event loop.
#pragma once

#include <QEventLoop>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "runtime/form_actions.h"
#include "runtime/registry.h"
#include "runtime/session.h"

class QAction;
class QMenu;
class QMdiSubWindow;
class QPrinter;
class QToolBar;
class QWidget;

namespace shell {

class MainWindow;
class Favorites;
class ErrorLog;

// The host of the session's registry: it shows the forms opened by name and follows up programs.
class Application : public runtime::RegistryHost {
 public:
  Application(runtime::Session& session, MainWindow& window);
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The application object of the run, if one exists.
  static Application* current();

  // Opens the main window with the caption, menus, toolbar and start form.
  void show();
  // The event loop, until release().
  void exec();
  // Ends the event loop (File > Exit, a failed user login).
  void release();
  bool released() const { return released_; }

  runtime::Session& session() { return session_; }
  runtime::Registry& registry() { return registry_; }
  MainWindow& mainWindow() { return window_; }
  Favorites& favorites() { return *favorites_; }
  ErrorLog& errorLog() { return *errorLog_; }
  QPrinter& printer();

  // Forms: an MDI child of the main window (maximised when maxk.fxp is in the program folder);
  // the window deletes the form when it closes.
  QMdiSubWindow* addForm(QWidget* form);
  QWidget* activeFormWidget() const;
  runtime::FormActions* activeForm() const;
  // The active form's data session when it has at least one table open, and its selected table.
  xbase::DataSession* activeDataSession() const;
  xbase::Cursor* selectedCursor() const;
  // Closes every form; false when one of them refused.
  bool closeAllForms();
  // The start form (app_favoritepicker); adding mode adds the picked document to the favourites.
  void showStartForm(bool adding = false);
  // Runs a document of the four program pads by name.
  void runDocument(const std::string& name);

  // The menu bar.
  QAction* action(const std::string& id) const;
  QMenu* menu(const std::string& id) const;
  QToolBar* toolbar() const { return toolbar_; }
  // Recomputes which bars are available (done before every popup opens).
  void updateMenuStates();
  // Runs the action of a bar as choosing it does.
  void trigger(const std::string& id);
  // The System popup opens again (what typing ALT+S does after Index, Update and a confirmed
  // System Variables); posted, so it happens once the caller has returned to the event loop.
  void reopenSystemMenu();
  void refreshFavoritesMenu();
  // "Feature not available." titled with the caption.
  void featureNotAvailable();
  runtime::Answer say(const std::string& text, runtime::Icon icon = runtime::Icon::None,
                      runtime::Buttons buttons = runtime::Buttons::Ok);

  // For the action files: what a bar does and when it is available.
  void setHandler(const std::string& id, std::function<void()> run,
                  std::function<bool()> enabled = {});

  // runtime::RegistryHost: a child form of the main window, or a dialog held modal over it; a
  // form that cannot open says why.
  void showForm(const runtime::FormEntry& form) override;
  void afterRun(runtime::AfterRun after) override;
  // The desktop's program for the file's kind; when there is none the window says so.
  void openFile(const std::string& path) override;

 private:
  void buildMenuBar();
  void buildToolbar();
  void installFileActions();
  void updateWindowList();

  runtime::Session& session_;
  runtime::Registry& registry_;
  MainWindow& window_;
  std::unique_ptr<Favorites> favorites_;
  std::unique_ptr<ErrorLog> errorLog_;
  std::unique_ptr<QPrinter> printer_;
  QEventLoop loop_;
  bool released_ = false;
  bool shown_ = false;
  QToolBar* toolbar_ = nullptr;
  QPointer<QMdiSubWindow> startForm_;
  std::map<std::string, QAction*> actions_;
  std::map<std::string, QMenu*> menus_;
  std::map<std::string, std::function<void()>> run_;
  std::map<std::string, std::function<bool()>> enabled_;
  std::vector<QAction*> windowList_;
  QMetaObject::Connection activated_;
};

// The action files (one per group of pads) register their bars.
void installEditActions(Application& app);
void installToolsActions(Application& app);
void installGoActions(Application& app);

}  // namespace shell
