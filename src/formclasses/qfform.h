// qfform: the data-entry form over one main table, with its title label Label1, the record
// button set and Resizable2. It has a data session of its own; its tables are those of its
// design, opened by the data location rule and buffered by the set's InitVars.
//
// A form made on it is a definition (formdef.h) handed to build(): its tables open, its title,
// pages, fields and grids are laid out, the set is made over its main table with the form's
// own buttons under it, and the design is finished: key preview starts, the first row shows
// and the window takes the size its layout needs. The lookup keys do what the definition
// says; a form whose keys run a dispatcher supplies the runner (setLookupRunner). It overrides
// positioncursor and such other hooks as its behaviour needs. (A form may still place its
// controls itself: openTables, bind, makeButtons and finishDesign.)
#pragma once

#include <QLabel>
#include <QTabWidget>
#include <functional>
#include <QWidget>

#include "formclasses/formcore.h"
#include "formclasses/formdef.h"
#include "formclasses/formlayout.h"
#include "formclasses/recordbuttons.h"
#include "formclasses/resizable.h"

namespace formclasses {

inline constexpr const char* kSaveChangesQuestion = "Do you want to save the changes you made?";

class QfForm : public QWidget, public FormCore {
 public:
  QfForm(const runtime::FormEnv& env, const std::string& name, const QString& caption,
         runtime::SessionMode mode = runtime::SessionMode::Own, QWidget* parent = nullptr);
  ~QfForm() override;

  QLabel* Label1;
  Resizable Resizable2{this};

  RecordButtonSet* buttons() const { return buttons_; }
  // Whether the set is adding or editing (its Browse button disabled).
  bool editing() const { return buttons_ && !buttons_->browseEnabled(); }

  // The hook the set calls after Add and after every press of Edit.
  virtual void positioncursor() {}
  // GridPop: entry `item` (from 1) of the shortcut menu of the grid `grid` was chosen.
  virtual void gridPop(const std::string& grid, int item) { (void)grid, (void)item; }

  // Shows the form as its own window, maximised when the window-size rule says so.
  void showForm();

  const FormDef& definition() const { return def_; }
  // The widgets the definition made.
  const FormLayout& laidOut() const { return laid_; }

  // Runs a dispatcher for the lookup key (F5) or the second one (F6) as the definition says.
  using LookupRunner = std::function<void(const LookupBehaviour&)>;
  void setLookupRunner(LookupRunner r) { runLookup_ = std::move(r); }
  // The lookup keys as the definition (or the active field's own) says.
  bool keyPress(QKeyEvent* e) override;

  // FormActions: File > Save and Revert act as the set's Save and Revert. A form closed while
  // it holds changes asks kSaveChangesQuestion: Yes saves (and stays open when what was typed
  // could not be saved), No reverts, Cancel keeps it open and editing.
  bool saveForm() override;
  void revertForm() override;
  bool mayClose() override;
  void refreshForm() override;

 protected:
  void build(FormDef def);
  // Where build() puts the pages: nullptr for a form of one page (laid on the form itself).
  virtual QTabWidget* pageFrame() const { return nullptr; }
  void makeButtons(const std::string& mainAlias);
  void finishDesign(QSize designed);
  void resizeEvent(QResizeEvent* e) override;

 private:
  RecordButtonSet* buttons_ = nullptr;
  FormDef def_;
  FormLayout laid_{this};
  LookupRunner runLookup_;
};


}  // namespace formclasses
