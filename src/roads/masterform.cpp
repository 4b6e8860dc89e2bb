/*
 * Gives forms over one master table their shared behaviour: building the pages, holding the cursor
 * in a field whose check failed, and handing the Browse button to a separate screen. A leave check
 * stores its control, runs the callback and reports through noteCheck into refused_; the Save hook
 * and the queued return of the focus both read that set, and positioncursor empties it. The
 * hand-off has two steps: runScreen opens the screen and reduces its closing to one outcome, then
 * browseHandOff places the table pointer and drives the record buttons by that outcome.
 */
#include "roads/masterform.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "lookups/lookupkey.h"
#include "runtime/registry.h"
#include "xbase/error.h"

namespace roads {

namespace {

// Runs a check when the focus leaves the control for another control of its window.
class LeaveCheck : public QObject {
 public:
  LeaveCheck(QWidget* control, MasterForm* form, std::function<bool()> check)
      : QObject(control), form_(form), check_(std::move(check)) {
    control->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    // The check may move the focus itself, for instance by showing a message; running_ keeps that
    // second FocusOut from starting the check again inside the first.
    if (e->type() != QEvent::FocusOut || running_) return false;
    const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
    if (why == Qt::ActiveWindowFocusReason || why == Qt::PopupFocusReason) return false;
    if (!form_->editing()) return false;
    auto* w = static_cast<QWidget*>(o);
    running_ = true;
    if (formclasses::BoundControl* c = formclasses::boundControlOf(w)) c->store();
    const bool ok = check_();
    running_ = false;
    form_->noteCheck(w, ok);
    if (!ok) {
      // Back into the control, unless a later leave has passed it meanwhile.
      QPointer<QWidget> back(w);
      MasterForm* form = form_;
      // The zero timer lets the focus change in progress finish first, as it would otherwise
      // override setFocus. The refusal is looked up again when the timer fires, so a check that
      // has passed since then no longer pulls the cursor back.
      QTimer::singleShot(0, w, [back, form] {
        if (back && form->refused(back)) back->setFocus(Qt::OtherFocusReason);
      });
    }
    return false;
  }

 private:
  MasterForm* form_;
  std::function<bool()> check_;
  bool running_ = false;
};

// Ends the loop when the window closes or hides.
class UntilClosed : public QObject {
 public:
  UntilClosed(QWidget* w, QEventLoop* loop) : QObject(w), loop_(loop) { w->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Hide || e->type() == QEvent::Close) loop_->quit();
    return false;
  }

 private:
  QEventLoop* loop_;
};

}  // namespace

MasterForm::MasterForm(const runtime::FormEnv& env, formclasses::FormDef def, const lookups::Lookups& lookups,
                       QWidget* parent)
    : QfForm(env, def.name, def.caption, runtime::SessionMode::Own, parent), lookups_(lookups) {
  if (def.pages.size() > 1) {
    frame_ = new QTabWidget(this);
    frame_->setObjectName(QStringLiteral("pages"));
  }
  build(std::move(def));
  // A save waits while a field's check has refused what it holds.
  buttons()->hooks().storeControls = [this] { return storeControls() && refused_.empty(); };
  setLookupRunner([this](const formclasses::LookupBehaviour& b) {
    lookups::lookupKey(*this, lookups_, {b.dispatcher, b.ignoreWhileBrowsing, b.textBoxOnly}, editing());
  });
}

QLineEdit* MasterForm::box(const std::string& name) const { return laidOut().get<QLineEdit>(name); }

xbase::Cursor& MasterForm::main() { return tables().get(definition().mainAlias); }

void MasterForm::noteCheck(QWidget* control, bool passed) {
  if (passed)
    refused_.erase(control);
  else
    refused_.insert(control);
}

void MasterForm::positioncursor() {
  refused_.clear();  // a new row, or the row again after Revert
  if (QWidget* w = first_.empty() ? nullptr : control(first_)) {
    // A field on another page: that page first.
    if (frame_)
      for (int i = 0; i < frame_->count(); ++i)
        if (frame_->widget(i)->isAncestorOf(w)) frame_->setCurrentIndex(i);
    w->setFocus();
  } else if (!laidOut().fields().empty()) {
    laidOut().fields().front().control->setFocus();
  }
}

void MasterForm::onLeave(const std::string& field, std::function<bool()> check) {
  if (QWidget* w = control(field)) new LeaveCheck(w, this, std::move(check));
}

void MasterForm::browseWith(std::string screen) {
  screen_ = std::move(screen);
  buttons()->hooks().browse = [this] { browseHandOff(); };
}

BrowseClose MasterForm::runScreen(bool& opened) {
  opened = false;
  const runtime::FormEntry* entry = session().registry().form(screen_);
  // opened stays false here, and also when the made object is not a widget; browseHandOff then
  // falls back to the record button set's own Browse.
  if (!entry || !entry->make) return BrowseClose::Cancelled;
  runtime::FormActions* made = nullptr;
  try {
    made = entry->make({&session(), env().caption, &tables()});
  } catch (const xbase::error& e) {
    session().notifier().message(e.what(), env().caption, runtime::Icon::Stop);
    opened = true;  // the screen was asked for and said why it could not open
    return BrowseClose::Cancelled;
  }
  auto* w = dynamic_cast<QWidget*>(made);
  if (!w) {
    delete made;
    return BrowseClose::Cancelled;
  }
  opened = true;
  w->setAttribute(Qt::WA_DeleteOnClose, false);  // this side owns it until its outcome is read
  std::unique_ptr<QWidget> owned(w);
  if (auto* d = qobject_cast<QDialog*>(w)) {
    d->exec();
  } else {
    // A plain widget has no exec, so a local loop holds this call until the filter sees the window
    // hide or close. The filter is installed before show, and as a child of the screen it is
    // deleted with it.
    QEventLoop loop;
    new UntilClosed(w, &loop);
    w->setWindowFlag(Qt::Window);
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    loop.exec();
  }
  // made and owned are the same object, so the outcome has to be read here, before owned deletes
  // the screen on return.
  if (auto* b = dynamic_cast<formclasses::BrowseScreen*>(made)) return b->outcome();
  if (auto* r = dynamic_cast<BrowseScreenResult*>(made)) return r->closedHow();
  xbase::Cursor* c = tables().find(definition().mainAlias);
  return c && !c->eof() ? BrowseClose::OnRow : BrowseClose::PastEnd;
}

void MasterForm::browseHandOff() {
  formclasses::RecordButtonSet* set = buttons();
  xbase::Cursor& c = main();
  tables().select(c.alias());
  const int64_t noted = c.recno();
  bool opened = false;
  const BrowseClose how = runScreen(opened);
  if (!opened) return set->browseAction();
  tables().select(c.alias());
  switch (how) {
    case BrowseClose::Cancelled:
      // With 40 rows in the table, a noted number of 41 fails the upper bound and the pointer
      // stays where the screen left it.
      if (noted >= 1 && noted <= int64_t(c.recCount())) c.go(noted);
      set->followPointer();
      set->NavRefresh();
      break;
    case BrowseClose::OnRow:
      if (c.eof()) {
        set->followPointer();
        set->NavRefresh();
        break;
      }
      // Edit has to come first: addAction acts as Save only while the set is editing, and would
      // otherwise add a row.
      set->editAction();
      set->addAction();  // Save
      break;
    case BrowseClose::PastEnd:
      c.clearFilter();
      set->addAction();  // Add
      break;
  }
}

}  // namespace roads
