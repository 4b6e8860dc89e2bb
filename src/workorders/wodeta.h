// The estimate line dialogs of the work order forms, both rptform dialogs over the caller's
// data session (its tables, orders, current rows and buffers; they open no table of their own):
//
// `wodeta`, "Edit Estimate Detail", edits the current wodetail line. Leaving the employee,
// equipment or material field fetches its rate again (lineprice.h; a rate typed by hand is
// replaced) and warns when the code is found nowhere, keeping the rate; leaving the work code
// number or the work code tests the pair against moptab. The labour, equipment, material and
// total cost of the line stay on show. The line is changed in the caller's buffer only:
// "End Edit/SAVE" hands keepedit true back for the caller's save (which commits the header
// and its lines as one unit); "End Edit/REVERT" discards the line's pending changes and hands
// back false, as does closing the dialog by other means.
#pragma once

#include <QLineEdit>
#include <string>

#include "formclasses/formdef.h"
#include "formclasses/formlayout.h"
#include "formclasses/rptform.h"
#include "lookups/lookups.h"

namespace formclasses {
class BoundTextBox;
}

namespace workorders {

// What both dialogs share: a definition laid out in one column, the lookup key running zuvlpop
// on the focused field's source ("Place cursor in textbox first" on a button), and keepedit
// handed back false unless one of the dialog's own buttons set it.
class LineDialog : public formclasses::RptForm {
 public:
  LineDialog(const runtime::FormEnv& env, formclasses::FormDef def, const lookups::Lookups& lookups,
             QWidget* parent = nullptr);

  const formclasses::FormLayout& laidOut() const { return laid_; }
  QPushButton* button(const std::string& name) const { return laid_.button(name); }
  formclasses::BoundTextBox* box(const std::string& name) const;
  bool keyPress(QKeyEvent* e) override;

 protected:
  // Closes with keepedit set to `keep`.
  void finish(bool keep);
  // However the dialog closes: keepedit false unless finish() set it, then closing().
  void done(int r) override;
  virtual void closing() {}
  bool finished() const { return finished_; }
  // After the lookup key's picker has written: the dialog's own redraw.
  virtual void afterLookup() { refreshControls(); }

  formclasses::FormDef def_;
  formclasses::FormLayout laid_{this};
  const lookups::Lookups& lookups_;

 private:
  bool finished_ = false;
};

class WodetaForm : public LineDialog {
 public:
  WodetaForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent = nullptr);

  // The four totals from the line as it stands.
  void showTotals();
  // The leave steps of the code fields.
  void employeeLeft();
  void equipmentLeft();
  void materialLeft();
  void workCodeLeft();

  void activate() override { showTotals(); }

 protected:
  void showEvent(QShowEvent* e) override;
  void afterLookup() override;

 private:
  xbase::Cursor* line();
  void redraw();
  QLineEdit* shownBox(const char* name) const { return laid_.get<QLineEdit>(name); }
};

formclasses::FormDef wodetaDef();

}  // namespace workorders
