// What qfform, qfframe and rptform share: the form's data session (own or the caller's), the
// tables of its design opened by the data location rule, its bound controls, key preview (the
// form's key handler sees each key before the active control) and the window-size rule.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "formclasses/binding.h"
#include "runtime/dataenv.h"
#include "runtime/form_actions.h"

class QKeyEvent;
class QWidget;

namespace runtime {
class Session;
}

namespace formclasses {

// maxk.fxp in cfsysdrv: forms of the three classes open maximised.
bool opensMaximised(const runtime::Session& session);

class FormCore : public runtime::FormActions {
 public:
  FormCore(QWidget* self, const runtime::FormEnv& env, runtime::SessionMode mode);
  ~FormCore() override;

  runtime::Session& session() const { return *env_.session; }
  const runtime::FormEnv& env() const { return env_; }
  xbase::DataSession& tables() { return fd_.data(); }
  bool ownSession() const { return fd_.ownSession(); }
  const BindingScope& scope() const { return scope_; }
  QWidget* self() const { return self_; }

  // setdatapath, then the design's tables open; throws xbase::error when one is missing.
  void openTables(const std::vector<runtime::TableSpec>& tables) { fd_.openTables(tables); }
  void closeTables() { fd_.closeTables(); }

  // Registers a bound control of the form (it reads and writes through the form's scope).
  template <class C>
  C* bind(C* control) {
    control->attach(&scope_);
    controls_.push_back(control);
    return control;
  }
  const std::vector<BoundControl*>& controls() const { return controls_; }
  // Redraws every control from its source (Refresh).
  void refreshControls();
  // Writes what was typed into every control; false when a control holds text that is not a
  // value of its source (it keeps the focus).
  bool storeControls();
  void setControlsEditable(bool on);
  // The bound control that has the focus, or is a part of it.
  BoundControl* activeControl() const;

  // KeyPress: sees each key before the active control; true when the form used the key.
  virtual bool keyPress(QKeyEvent* e);
  // Watches the form's widgets (called when the form has made its controls; widgets added
  // later are watched as they come).
  void installKeyPreview();

  // Enter in a one-line field moves on to the next field, as Tab does (the data-entry forms).
  bool enterMovesOn = false;

  // Activate: runs each time the form becomes the active window.
  virtual void activate() {}

  // FormActions
  xbase::DataSession* dataSession() override { return &fd_.data(); }
  std::string currentField() const override;

 protected:
  QWidget* self_;
  runtime::FormEnv env_;
  runtime::FormData fd_;
  BindingScope scope_;
  std::vector<BoundControl*> controls_;

 private:
  class Preview;
  Preview* preview_ = nullptr;
};

}  // namespace formclasses
