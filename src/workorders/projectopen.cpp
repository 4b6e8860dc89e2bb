/*
 * Opens registered forms as modal windows and puts the work order form into the registry under its
 * two names. Both open functions take the same path: find the entry, let it make the form, turn an
 * xbase::error into a message, then block in waitUntilClosed. The opener keeps the form in a
 * unique_ptr throughout, so the form is destroyed when the wait is over and not by its own
 * closing.
 */
#include "workorders/projectopen.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "lookups/lookups.h"
#include "platform/report/layout.h"
#include "runtime/notifier.h"
#include "workorders/projectform.h"
#include "xbase/error.h"

namespace workorders {

namespace {

// Ends the wait when the watched window is closed (not when it is only hidden for a moment, as
// when it leaves always-on-top around the browse screen).
class UntilClosed : public QObject {
 public:
  UntilClosed(QEventLoop& loop, QWidget* window) : loop_(loop), window_(window) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    // A close the window refuses (what was typed could not be saved) leaves it open.
    if (e->type() == QEvent::Close)
      QTimer::singleShot(0, this, [this] {
        // The filter sees the Close event before the window has handled it, so visibility is
        // tested one turn of the event loop later, when the close has been accepted or refused.
        if (!window_->isVisible()) loop_.quit();
      });
    return QObject::eventFilter(o, e);
  }

 private:
  QEventLoop& loop_;
  QWidget* window_;
};

// Shows the window modal over `parent` until it is closed.
void waitUntilClosed(QWidget* window, QWidget* parent) {
  if (auto* dialog = qobject_cast<QDialog*>(window)) {
    // The flags are passed again because setParent without them would turn the dialog into a child
    // widget drawn inside the parent.
    if (parent) dialog->setParent(parent, dialog->windowFlags() | Qt::Dialog);
    dialog->exec();
    return;
  }
  if (parent) window->setParent(parent, window->windowFlags() | Qt::Dialog);
  // Modality has to be set before show(); Qt ignores a change made while the window is visible.
  window->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  UntilClosed watch(loop, window);
  window->installEventFilter(&watch);
  window->show();
  if (parent) window->move(parent->geometry().center() - window->rect().center());
  loop.exec();
  window->removeEventFilter(&watch);
}

}  // namespace

bool openModalForm(runtime::Session& s, const std::string& name, const std::string& caption,
                   xbase::DataSession& data, QWidget* parent) {
  const runtime::FormEntry* entry = s.registry().form(name);
  if (!entry) return false;
  std::unique_ptr<runtime::FormActions> form;
  try {
    form.reset(entry->make(runtime::FormEnv{&s, caption, &data}));
  } catch (const xbase::error& e) {
    s.notifier().message(e.what(), caption, runtime::Icon::Stop);
    return false;
  }
  // FormActions is not itself a widget type here, so the cast looks across to the QWidget side of
  // the object; ownership stays with `form`.
  auto* window = dynamic_cast<QWidget*>(form.get());
  if (!window) return false;
  waitUntilClosed(window, parent);
  return true;
}

void addProjectForms(runtime::Registry& registry) {
  // The makers below capture these two parts by reference, so both must live as long as the
  // registered entries.
  auto& lookupSet = registry.part<lookups::Lookups>();
  auto& layouts = registry.part<report::LayoutRegistry>();
  addWorkOrderLayouts(layouts);
  registry.addForm("project2", runtime::FormShow::Child, [&lookupSet, &layouts](const runtime::FormEnv& env) {
    return new ProjectForm(env, ProjectMode::Project2, lookupSet, layouts);
  });
  registry.addForm("project", runtime::FormShow::Child, [&lookupSet, &layouts](const runtime::FormEnv& env) {
    return new ProjectForm(env, ProjectMode::Project, lookupSet, layouts);
  });
}

void openProjectFromGrid(runtime::Session& s, xbase::DataSession& grid, const std::string& action, int64_t precno,
                         QWidget* parent) {
  const runtime::FormEntry* entry = s.registry().form("project");
  if (!entry) return;
  // Both values are set before the form is made, so they are there whenever it reads them during
  // its start.
  s.setText("paction", action);
  s.setNumber("precno", xbase::Decimal(precno));
  std::unique_ptr<runtime::FormActions> form;
  try {
    form.reset(entry->make(runtime::FormEnv{&s, "Work Order", &grid}));
  } catch (const xbase::error& e) {
    s.notifier().message(e.what(), "Work Order", runtime::Icon::Stop);
    return;
  }
  auto* window = dynamic_cast<QWidget*>(form.get());
  if (window) waitUntilClosed(window, parent);
}

}  // namespace workorders
