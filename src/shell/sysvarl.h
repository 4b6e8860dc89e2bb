// The System Variables form (sysvarl): the data location, the owner's address, the material
// and equipment lookup sources, the overhead fractions, the default inventory location, the
// window size and Caps Lock switches and the last work order number. It works on edit copies
// and in a data session of its own holding lnumber buffered; Confirm writes everything, Abort
// and the close box nothing, but for the five fields that edit their variables in place
// (Address 1 and 2, Phone, Fax, Default Inventory Location): what is typed there is the run's
// at once and reaches control.mem with a later Confirm. With a data location that does not
// exist the form still opens, without the last work order number, so the location can be
// corrected.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "formclasses/formdef.h"
#include "formclasses/formlayout.h"
#include "runtime/form_actions.h"
#include "runtime/registry.h"
#include "shell/sysvars.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace shell {

class Application;

// The form's fields, frame and buttons, for the copies it opens with.
formclasses::FormDef sysvarlForm(const SysVarsCopies& copies);

class SysVarsForm : public QWidget, public runtime::FormActions {
 public:
  // Throws xbase::error when lnumber cannot be opened from the data location.
  SysVarsForm(runtime::Session& session, runtime::Registry& registry);
  ~SysVarsForm() override;

  xbase::DataSession* dataSession() override { return data_.get(); }
  bool saveForm() override;
  void revertForm() override;
  void refreshForm() override;

  void confirm();
  void abort();
  void selectDirectory();
  // The lookup key (F10, arriving as F5).
  void lookup();

  // Runs after Confirm has closed the form (the menu's System popup opens again).
  void onConfirmed(std::function<void()> f) { confirmed_ = std::move(f); }
  // Replaces the folder dialog (tests); returns the chosen folder, empty when cancelled.
  void setFolderChooser(std::function<QString()> f) { chooseFolder_ = std::move(f); }
  void setCapsLockSwitch(std::function<void(bool)> f) { capsLock_ = std::move(f); }

  const SysVarsCopies& copies() const { return copies_; }
  const formclasses::FormLayout& laidOut() const { return laid_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void build();
  void load();
  void collect();
  void closeForm();
  void editInPlace();
  xbase::Cursor* lnumber() const;

  runtime::Session& session_;
  runtime::Registry& registry_;
  std::unique_ptr<xbase::DataSession> data_;
  SysVarsCopies copies_;
  std::function<void()> confirmed_;
  std::function<QString()> chooseFolder_;
  std::function<void(bool)> capsLock_;
  bool closing_ = false;
  std::string missingLocation_;  // the data location, when it does not exist
  formclasses::FormLayout laid_;

  QLineEdit *owner_, *addr1_, *addr2_, *phone_, *fax_, *location_, *lastNumber_;
  QLineEdit *pctfb_, *pctloh_, *pctmoh_, *invloc_;
  QComboBox *matp_, *eqpp_, *windowSize_, *capsLockBox_;
  QPushButton *confirmButton_, *abortButton_, *selectButton_;
};

// System > System Variables: opens the form in the main window, or tells why it cannot.
void openSystemVariables(Application& app);

}  // namespace shell
