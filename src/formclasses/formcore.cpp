/*
 * Gives a form its key handling and runs refresh, store and enabling over its list of bound
 * controls. An event filter on the form and its child widgets offers each key press to keyPress()
 * first; if that declines, Enter in an entry field can be turned into Tab. activeControl() and
 * currentField() work back from the focused widget to its control and field.
 */
#include "formclasses/formcore.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QChildEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include "runtime/session.h"
#include "runtime/text.h"
#include "xbase/file.h"

namespace formclasses {

bool opensMaximised(const runtime::Session& session) {
  return runtime::Session::markerExists(session.programFolder(), "maxk.fxp");
}

namespace {

// Enter (either key, no modifier) in a one-line entry field: a text box, a spinner or date box,
// a combo box or a check box. Memo boxes, buttons and grids keep their own Enter.
bool enterInField(QObject* o, const QKeyEvent* k) {
  if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
  // The keypad's Enter carries KeypadModifier, so that flag is masked out; Shift+Enter still fails
  // the test.
  if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  auto* w = qobject_cast<QWidget*>(o);
  // An unhandled key travels up to the parent widgets, which are filtered too, so only the widget
  // with the focus counts.
  if (!w || !w->hasFocus()) return false;
  return qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
         qobject_cast<QCheckBox*>(w);
}

}  // namespace

// Sees the key events of the form's widgets before they do.
class FormCore::Preview : public QObject {
 public:
  Preview(FormCore& form, QObject* parent) : QObject(parent), form_(form) {}
  void watch(QWidget* w) {
    w->installEventFilter(this);
    for (QWidget* c : w->findChildren<QWidget*>()) c->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      if (o->isWidgetType() && static_cast<QWidget*>(o)->window() != form_.self_->window()) return false;
      if (form_.keyPress(static_cast<QKeyEvent*>(e))) return true;
      if (form_.enterMovesOn && enterInField(o, static_cast<QKeyEvent*>(e))) {
        // As Tab: the field is left (and checked) and the next one takes the focus.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // The Tab passes through this same filter, so keyPress() sees it as well; it is not Enter,
        // so it is not converted again.
        QApplication::sendEvent(o, &tab);
        return true;
      }
    } else if (e->type() == QEvent::ChildAdded) {
      // The new widget gets the filter too, so children added to it later are caught the same way.
      if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child())) watch(w);
    } else if (e->type() == QEvent::WindowActivate && o == form_.self_) {
      form_.activate();
    }
    return false;
  }

 private:
  FormCore& form_;
};

FormCore::FormCore(QWidget* self, const runtime::FormEnv& env, runtime::SessionMode mode)
    : self_(self), env_(env), fd_(*env.session, mode, env.caller) {
  scope_.data = &fd_.data();
  scope_.vars = &env_.session->vars();
}

FormCore::~FormCore() = default;

void FormCore::installKeyPreview() {
  // A repeated call reuses the one filter, and Qt does not install the same filter object twice on
  // a widget.
  if (!preview_) preview_ = new Preview(*this, self_);
  preview_->watch(self_);
}

bool FormCore::keyPress(QKeyEvent*) { return false; }

void FormCore::refreshControls() {
  for (BoundControl* c : controls_) c->refresh();
}

bool FormCore::storeControls() {
  bool ok = true;
  // The loop goes on after a failure so that the other controls still store. If the second and
  // fourth fail, the focus goes to the second.
  for (BoundControl* c : controls_) {
    if (!c->store()) {
      if (ok) c->widget()->setFocus();
      ok = false;
    }
  }
  return ok;
}

void FormCore::setControlsEditable(bool on) {
  for (BoundControl* c : controls_) c->setEditable(on);
}

BoundControl* FormCore::activeControl() const {
  QWidget* f = self_->focusWidget();
  if (!f) f = QApplication::focusWidget();
  BoundControl* b = boundControlOf(f);
  if (!b) return nullptr;
  for (BoundControl* c : controls_)
    if (c == b) return b;
  return b->widget()->window() == self_->window() ? b : nullptr;
}

std::string FormCore::currentField() const {
  BoundControl* b = activeControl();
  if (!b) return {};
  ControlSource s = b->source();
  if (!s.isField()) return {};
  xbase::Cursor* sel = const_cast<runtime::FormData&>(fd_).data().selected();
  // The name counts only while the control's own table is the selected one; a field of another
  // alias gives an empty string.
  if (!sel || sel->alias() != xbase::lowerAscii(s.alias())) return {};
  return xbase::lowerAscii(s.field());
}

}  // namespace formclasses
