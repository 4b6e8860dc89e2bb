// A master-table form of the road inventory: a qfform over one table, laid out from its
// definition (a definition of several pages shows them in a page frame), whose lookup keys run
// the dispatchers the definition names through the run's lookups. It adds what several of
// these forms share: checks run when the user leaves a field, and the hand-off to a browse
// screen opened by name.
//
// Leave checks run while the form is adding or editing, when the focus leaves the control for
// another control of the window (Tab, Enter, a click); the control's text is stored first. A
// check that refuses keeps the cursor in the control.
//
// The browse hand-off: the form notes its current row, runs the named browse screen modally
// over its own tables, and then, by how the screen closed: cancelled, back to the noted row
// (when it still lies within the table); on a row, Edit and Save at once, which commits what
// was changed in the browse window and leaves the form viewing that row; past the end, no
// filter and Add. A screen that is not installed leaves the record button set's own Browse.
#pragma once

#include <QTabWidget>
#include <functional>
#include <set>
#include <string>

#include "formclasses/browsescreen.h"
#include "formclasses/qfform.h"
#include "lookups/lookups.h"

namespace roads {

// How a browse screen closed.
using BrowseClose = formclasses::BrowseOutcome;

// What a browse screen other than the definition-made one offers the form that opened it. A
// screen with neither is taken to have closed on the row its table stands on, or past the end at
// the end of the table.
class BrowseScreenResult {
 public:
  virtual ~BrowseScreenResult() = default;
  virtual BrowseClose closedHow() const = 0;
};

class MasterForm : public formclasses::QfForm {
 public:
  // Opens the definition's tables (throws xbase::error when one is missing) and builds the form.
  MasterForm(const runtime::FormEnv& env, formclasses::FormDef def, const lookups::Lookups& lookups,
             QWidget* parent = nullptr);

  // The control of the field by its object name ("unit"), as a line edit; nullptr for none.
  QLineEdit* box(const std::string& name) const;
  QWidget* control(const std::string& name) const { return laidOut().widget(name); }
  // The main table's cursor.
  xbase::Cursor& main();

  // The field positioncursor puts the cursor into.
  void setFirstField(std::string name) { first_ = std::move(name); }
  void positioncursor() override;

  // Runs `check` when the user leaves the control (see above). Save waits while a check has
  // refused what its control holds (until it passes, or Add, Edit or Revert starts again).
  void onLeave(const std::string& field, std::function<bool()> check);
  void noteCheck(QWidget* control, bool passed);
  bool refused(QWidget* control) const { return refused_.count(control) != 0; }

  // The Browse button opens the browse screen `screen` (see above).
  void browseWith(std::string screen);
  // The hand-off itself (the Browse button's click).
  void browseHandOff();

  const lookups::Lookups& lookups() const { return lookups_; }

 protected:
  QTabWidget* pageFrame() const override { return frame_; }

 private:
  BrowseClose runScreen(bool& opened);
  const lookups::Lookups& lookups_;
  QTabWidget* frame_ = nullptr;
  std::string first_;
  std::set<QWidget*> refused_;
  std::string screen_;
};

}  // namespace roads
