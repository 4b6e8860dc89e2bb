// The System Variables form (sysvarl): the data location, the owner's address, the material
// and equipment lookup sources, the overhead fractions, the default inventory location, the
// window size and Caps Lock switches and the last work order number. It works on edit copies
// and in a data session of its own holding lnumber buffered; Confirm writes everything, Abort
// and the close box nothing.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "runtime/form_actions.h"
#include "runtime/registry.h"
#include "shell/sysvars.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace shell {

class Application;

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

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void build();
  void load();
  void collect();
  void closeForm();
  QLineEdit* upperField(const char* name, int width);

  runtime::Session& session_;
  runtime::Registry& registry_;
  std::unique_ptr<xbase::DataSession> data_;
  SysVarsCopies copies_;
  std::function<void()> confirmed_;
  std::function<QString()> chooseFolder_;
  std::function<void(bool)> capsLock_;
  bool closing_ = false;

  QLineEdit *owner_, *addr1_, *addr2_, *phone_, *fax_, *location_, *lastNumber_;
  QLineEdit *pctfb_, *pctloh_, *pctmoh_, *invloc_;
  QComboBox *matp_, *eqpp_, *windowSize_, *capsLockBox_;
  QPushButton *confirmButton_, *abortButton_, *selectButton_;
};

// System > System Variables: opens the form in the main window, or tells why it cannot.
void openSystemVariables(Application& app);

}  // namespace shell
