#include "application.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "formclasses/rptform.h"
#include "shell/appdialogs.h"
#include "shell/desktop.h"
#include "shell/mainwindow.h"
#include "shell/menudefs.h"
#include "shell/startform.h"
#include "shell/sysvarl.h"
#include "shell/texts.h"
#include "xbase/error.h"

namespace shell {

namespace {

Application* g_current = nullptr;

// Asks a form whether it may close (File > Close, the close box, Exit) before its window goes.
class CloseGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Close) {
      auto* w = static_cast<QMdiSubWindow*>(o);
      if (auto* f = dynamic_cast<runtime::FormActions*>(w->widget()); f && !f->mayClose()) {
        e->ignore();
        return true;
      }
    }
    return QObject::eventFilter(o, e);
  }
};

}  // namespace

Application* Application::current() { return g_current; }

Application::Application(runtime::Session& session, MainWindow& window)
    : session_(session),
      registry_(session.registry()),
      window_(window),
      favorites_(std::make_unique<Favorites>()),
      errorLog_(std::make_unique<ErrorLog>()) {
  g_current = this;
  registry_.setHost(this);
  if (!registry_.has("sysvarl"))
    registry_.add("sysvarl", [this] { openSystemVariables(*this); });
  installFileActions();
  installEditActions(*this);
  installToolsActions(*this);
  installGoActions(*this);
  // The bars and the toolbar follow the active form: another one activated, or the last closed.
  activated_ = QObject::connect(window_.mdi(), &QMdiArea::subWindowActivated, window_.mdi(),
                                [this](QMdiSubWindow*) { updateMenuStates(); });
}

Application::~Application() {
  if (g_current == this) g_current = nullptr;
  if (registry_.host() == this) registry_.setHost(nullptr);
  QObject::disconnect(activated_);
  // The forms go with the application object that opened them.
  for (QMdiSubWindow* w : window_.mdi()->subWindowList()) delete w;
  window_.onCloseRequest({});
  window_.menuBar()->clear();
  if (toolbar_) window_.removeToolBar(toolbar_);
  delete toolbar_;
}

QPrinter& Application::printer() {
  if (!printer_) printer_ = std::make_unique<QPrinter>();
  return *printer_;
}

void Application::show() {
  window_.setWindowTitle(QString::fromUtf8(kCaption));
  window_.setWindowIconText(QString::fromUtf8(kCaption));
  buildMenuBar();
  buildToolbar();
  window_.statusBar();
  window_.onCloseRequest([this] { trigger("file.exit"); });
  window_.showMaximized();
  shown_ = true;
  showStartForm(false);
  updateMenuStates();
}

void Application::exec() {
  if (released_) return;
  loop_.exec();
}

void Application::release() {
  released_ = true;
  loop_.quit();
}

// ---- forms -------------------------------------------------------------------------------

QMdiSubWindow* Application::addForm(QWidget* form) {
  QMdiSubWindow* w = window_.mdi()->addSubWindow(form);
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->installEventFilter(new CloseGuard(w));
  QObject::connect(w, &QObject::destroyed, window_.mdi(), [this] {
    if (g_current == this) updateMenuStates();
  });
  if (runtime::Session::markerExists(session_.programFolder(), "maxk.fxp"))
    w->showMaximized();
  else
    w->show();
  window_.mdi()->setActiveSubWindow(w);
  updateMenuStates();
  return w;
}

QWidget* Application::activeFormWidget() const {
  // The current window stays current while a dialog or a menu has the focus.
  QMdiSubWindow* w = window_.mdi()->currentSubWindow();
  return w ? w->widget() : nullptr;
}

runtime::FormActions* Application::activeForm() const {
  return dynamic_cast<runtime::FormActions*>(activeFormWidget());
}

xbase::DataSession* Application::activeDataSession() const {
  runtime::FormActions* f = activeForm();
  xbase::DataSession* ds = f ? f->dataSession() : nullptr;
  return ds && !ds->aliases().empty() ? ds : nullptr;
}

xbase::Cursor* Application::selectedCursor() const {
  xbase::DataSession* ds = activeDataSession();
  return ds ? ds->selected() : nullptr;
}

bool Application::closeAllForms() {
  // Each form is asked in turn; the first that stays open (Cancel, or changes that could not
  // be saved) stops the rest being asked.
  for (QMdiSubWindow* w : window_.mdi()->subWindowList()) {
    window_.mdi()->setActiveSubWindow(w);
    if (!w->close()) break;
  }
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  updateMenuStates();
  return window_.mdi()->subWindowList().isEmpty();
}

void Application::showStartForm(bool adding) {
  if (startForm_) startForm_->close();
  auto* form = new StartForm(*this, adding);
  startForm_ = addForm(form);
}

void Application::runDocument(const std::string& name) {
  if (name == "checkdata") {
    // Scan and Repair: the data repair program of the current folder, started on its own.
    std::string exe = runtime::Session::findFile(session_.currentFolder(), "Checkdata.EXE");
    if (exe.empty() || !QProcess::startDetached(q(exe), {}, q(session_.currentFolder())))
      featureNotAvailable();
    return;
  }
  if (!registry_.open(name)) featureNotAvailable();
}

// ---- menus -------------------------------------------------------------------------------

QAction* Application::action(const std::string& id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

QMenu* Application::menu(const std::string& id) const {
  auto it = menus_.find(id);
  return it == menus_.end() ? nullptr : it->second;
}

void Application::setHandler(const std::string& id, std::function<void()> run,
                             std::function<bool()> enabled) {
  run_[id] = std::move(run);
  if (enabled) enabled_[id] = std::move(enabled);
}

void Application::trigger(const std::string& id) {
  auto it = run_.find(id);
  if (it != run_.end() && it->second)
    it->second();
  else
    featureNotAvailable();
}

void Application::featureNotAvailable() { say(kFeatureNotAvailable); }

runtime::Answer Application::say(const std::string& text, runtime::Icon icon, runtime::Buttons b) {
  return session_.notifier().message(text, kCaption, icon, b);
}

void Application::buildMenuBar() {
  QMenuBar* bar = window_.menuBar();
  bar->clear();
  actions_.clear();
  menus_.clear();
  std::function<void(QMenu*, const std::vector<BarDef>&)> addBars = [&](QMenu* m, const std::vector<BarDef>& bars) {
    for (const BarDef& b : bars) {
      if (!b.prompt) {
        m->addSeparator();
        continue;
      }
      QString text = withAccessLetter(expandCaption(b.prompt), b.letter);
      QAction* a = nullptr;
      if (!b.submenu.empty()) {
        QMenu* sub = m->addMenu(text);
        sub->setObjectName(QString::fromUtf8(b.id));
        menus_[b.id] = sub;
        a = sub->menuAction();
        addBars(sub, b.submenu);
        QObject::connect(sub, &QMenu::aboutToShow, sub, [this] { updateMenuStates(); });
      } else {
        a = m->addAction(text);
        std::string id = b.id;
        QObject::connect(a, &QAction::triggered, a, [this, id] { trigger(id); });
      }
      a->setObjectName(QString::fromUtf8(b.id));
      if (b.shortcut) a->setShortcut(QKeySequence(QString::fromUtf8(b.shortcut)));
      if (b.status) a->setStatusTip(expandCaption(b.status));
      actions_[b.id] = a;
    }
  };
  for (const PadDef& pad : menuPads()) {
    QMenu* m = bar->addMenu(withAccessLetter(QString::fromUtf8(pad.title), pad.letter));
    m->setObjectName(QString::fromUtf8(pad.id));
    if (pad.status) m->menuAction()->setStatusTip(expandCaption(pad.status));
    menus_[pad.id] = m;
    addBars(m, pad.bars);
    std::string id = pad.id;
    QObject::connect(m, &QMenu::aboutToShow, m, [this, id] {
      if (id == "window") updateWindowList();
      updateMenuStates();
    });
  }
  // The program's own pads: no access letters on their bars.
  auto addDocs = [&](const char* padId, const std::vector<DocumentDef>& docs) {
    QMenu* m = menus_[padId];
    for (const DocumentDef& d : docs) {
      QAction* a = m->addAction(withAccessLetter(QString::fromUtf8(d.prompt), 0));
      std::string id = std::string("doc:") + d.name;
      a->setObjectName(QString::fromStdString(id));
      actions_[id] = a;
      std::string name = d.name;
      QObject::connect(a, &QAction::triggered, a, [this, name] { runDocument(name); });
    }
  };
  addDocs("dataentry", dataEntryBars());
  addDocs("maintenance", maintenanceBars());
  addDocs("reports", reportBars());
  addDocs("system", systemBars());
  refreshFavoritesMenu();
}

void Application::buildToolbar() {
  if (toolbar_) return;
  toolbar_ = window_.addToolBar(QStringLiteral("Standard"));
  toolbar_->setObjectName(QStringLiteral("app_standardtoolbar"));
  for (const char* id : {"file.open", "file.close", "file.save", "file.revert", "file.print",
                         "file.quickstart"})
    if (QAction* a = action(id)) toolbar_->addAction(a);
  toolbar_->addSeparator();
  for (const char* id : {"go.top", "go.previous", "go.next", "go.bottom"})
    if (QAction* a = action(id)) toolbar_->addAction(a);
  toolbar_->setVisible(Options::load().toolbar);
}

void Application::updateMenuStates() {
  for (auto& [id, a] : actions_) {
    bool on = true;
    if (id.rfind("doc:", 0) == 0) {
      std::string name = id.substr(4);
      on = name == "checkdata" || registry_.has(name);
    } else if (auto it = enabled_.find(id); it != enabled_.end()) {
      on = it->second();
    }
    a->setEnabled(on);
  }
}

void Application::updateWindowList() {
  QMenu* m = menu("window");
  for (QAction* a : windowList_) {
    m->removeAction(a);
    delete a;
  }
  windowList_.clear();
  auto list = window_.mdi()->subWindowList();
  if (list.isEmpty()) return;
  windowList_.push_back(m->addSeparator());
  int n = 0;
  for (QMdiSubWindow* w : list) {
    ++n;
    QString title = w->windowTitle();
    if (title.isEmpty() && w->widget()) title = w->widget()->windowTitle();
    QAction* a = m->addAction(QStringLiteral("&%1 %2").arg(n).arg(title));
    a->setCheckable(true);
    a->setChecked(w == window_.mdi()->currentSubWindow());
    QPointer<QMdiSubWindow> target = w;
    QObject::connect(a, &QAction::triggered, a, [this, target] {
      if (target) window_.mdi()->setActiveSubWindow(target);
    });
    windowList_.push_back(a);
  }
}

void Application::refreshFavoritesMenu() {
  QMenu* m = menu("favorites");
  if (!m) return;
  // Everything after the fixed bars and their separator is the list of favourites.
  auto items = m->actions();
  for (qsizetype i = 3; i < items.size(); ++i) {
    m->removeAction(items[i]);
    delete items[i];
  }
  for (const Document& d : allDocuments()) {
    if (!favorites_->contains(d.name)) continue;
    QAction* a = m->addAction(d.prompt);
    a->setObjectName(QStringLiteral("favorite:") + d.name);
    std::string name = d.name.toStdString();
    QObject::connect(a, &QAction::triggered, a, [this, name] { runDocument(name); });
    a->setEnabled(name == "checkdata" || registry_.has(name));
  }
}

void Application::reopenSystemMenu() {
  QTimer::singleShot(0, &window_, [this] {
    QMenu* m = menu("system");
    if (!m || released_) return;
    window_.menuBar()->setActiveAction(m->menuAction());
  });
}

void Application::afterRun(runtime::AfterRun after) {
  if (after == runtime::AfterRun::SystemMenuAgain) reopenSystemMenu();
}

void Application::openFile(const std::string& path) { openWithDesktop(path, session_.notifier()); }

void Application::showForm(const runtime::FormEntry& entry) {
  const runtime::FormEnv env{&session_, kCaption, nullptr};
  std::unique_ptr<runtime::FormActions> form;
  try {
    form.reset(entry.make(env));
  } catch (const xbase::error& e) {
    say(e.what(), runtime::Icon::Stop);
    return;
  }
  auto* widget = dynamic_cast<QWidget*>(form.get());
  if (!widget) return;
  if (entry.show == runtime::FormShow::Child) {
    form.release();
    addForm(widget);
    return;
  }
  widget->setParent(&window_, Qt::Dialog);
  if (auto* rpt = dynamic_cast<formclasses::RptForm*>(widget))
    rpt->execModal();
  else if (auto* dialog = qobject_cast<QDialog*>(widget))
    dialog->exec();
}

// ---- File, Window, Favorites, Help -------------------------------------------------------

void Application::installFileActions() {
  auto hasForm = [this] { return activeFormWidget() != nullptr; };
  auto hasTable = [this] { return activeDataSession() != nullptr; };
  auto dialogs = [this](DocumentPicker::Kind kind) {
    DocumentPicker picker(*this, kind, &window_);
    if (picker.exec() == QDialog::Accepted) runDocument(picker.chosen().toStdString());
  };
  setHandler("file.open", [dialogs] { dialogs(DocumentPicker::Kind::Forms); });
  setHandler("file.close", [this] {
    if (QMdiSubWindow* w = window_.mdi()->currentSubWindow()) w->close();
    updateMenuStates();
  }, hasForm);
  setHandler("file.save", [this] {
    if (auto* f = activeForm()) f->saveForm();
  }, hasTable);
  setHandler("file.revert", [this] {
    if (auto* f = activeForm()) {
      f->revertForm();
      f->refreshForm();
    }
  }, hasTable);
  setHandler("file.print", [this] { printCurrentData(*this); }, hasTable);
  setHandler("file.reports", [dialogs] { dialogs(DocumentPicker::Kind::Reports); });
  setHandler("file.printsetup", [this] {
    QPrintDialog d(&printer(), &window_);
    d.setWindowTitle(QStringLiteral("Print Setup"));
    d.exec();
  });
  setHandler("file.quickstart", [this] { showStartForm(false); });
  setHandler("file.login", [this] {
    if (!closeAllForms()) return;
    if (!userLogin(*this)) release();
  });
  setHandler("file.exit", [this] {
    if (closeAllForms()) release();
  });

  setHandler("window.cascade", [this] { window_.mdi()->cascadeSubWindows(); });
  setHandler("window.tile", [this] { window_.mdi()->tileSubWindows(); });
  setHandler("window.cycle", [this] { window_.mdi()->activateNextSubWindow(); });

  setHandler("favorites.add", [this] { showStartForm(true); });
  setHandler("favorites.clear", [this] {
    favorites_->clear();
    refreshFavoritesMenu();
  });

  setHandler("help.help", {}, [] { return false; });  // no help file is named
  setHandler("help.about", [this] {
    AboutBox box(session_, &window_);
    box.exec();
  });
}

}  // namespace shell
