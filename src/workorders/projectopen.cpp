#include "workorders/projectopen.h"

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
        if (!window_->isVisible()) loop_.quit();
      });
    return QObject::eventFilter(o, e);
  }

 private:
  QEventLoop& loop_;
  QWidget* window_;
};

}  // namespace

void addProjectForms(runtime::Registry& registry) {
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
  if (!window) return;
  if (parent) window->setParent(parent, window->windowFlags() | Qt::Dialog);
  QEventLoop loop;
  UntilClosed watch(loop, window);
  window->installEventFilter(&watch);
  window->show();
  if (parent) window->move(parent->geometry().center() - window->rect().center());
  loop.exec();
  window->removeEventFilter(&watch);
}

}  // namespace workorders
