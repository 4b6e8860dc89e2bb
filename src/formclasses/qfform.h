// qfform: the data-entry form over one main table, with its title label Label1, the record
// button set and Resizable2. It has a data session of its own; its tables are those of its
// design, opened by the data location rule and buffered by the set's InitVars.
//
// A form made on it: sets its name and caption, opens its tables (openTables), places its
// bound controls (bind), makes the set over its main table (makeButtons) and finishes its
// design (finishDesign), which remembers the designed geometry for Resizable2, starts key
// preview, shows the first row and applies the window-size rule. It overrides positioncursor
// and, for lookups, keyPress.
#pragma once

#include <QLabel>
#include <QWidget>

#include "formclasses/formcore.h"
#include "formclasses/recordbuttons.h"
#include "formclasses/resizable.h"

namespace formclasses {

inline constexpr const char* kSaveChangesQuestion = "Do you want to save the changes you made?";

class QfForm : public QWidget, public FormCore {
 public:
  QfForm(const FormEnv& env, const std::string& name, const QString& caption,
         SessionMode mode = SessionMode::Own, QWidget* parent = nullptr);
  ~QfForm() override;

  QLabel* Label1;
  Resizable Resizable2{this};

  RecordButtonSet* buttons() const { return buttons_; }
  // Whether the set is adding or editing (its Browse button disabled).
  bool editing() const { return buttons_ && !buttons_->browseEnabled(); }

  // The hook the set calls after Add and after every press of Edit.
  virtual void positioncursor() {}

  // Shows the form as its own window, maximised when the window-size rule says so.
  void showForm();

  // FormActions: File > Save and Revert act as the set's Save and Revert. A form closed while
  // it holds changes asks kSaveChangesQuestion: Yes saves (and stays open when what was typed
  // could not be saved), No reverts, Cancel keeps it open and editing.
  bool saveForm() override;
  void revertForm() override;
  bool mayClose() override;
  void refreshForm() override;

 protected:
  void makeButtons(const std::string& mainAlias);
  void finishDesign(QSize designed);
  void resizeEvent(QResizeEvent* e) override;

 private:
  RecordButtonSet* buttons_ = nullptr;
};

}  // namespace formclasses
