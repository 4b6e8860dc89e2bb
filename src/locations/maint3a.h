// maint3a: the sign maintenance form. A modal dialog over the caller's tables: the maintenance
// record current in maint2, the sign current under the alias sign (its number and history
// flag), the employee rates dwsfmast and the three code tables of its drop-down lists. It opens
// no table and buffers nothing: each change is stored when its field is left, so closing the
// form keeps them all. A change that cannot be stored (a value the field cannot hold, a row
// another user holds) stays typed in its field, and the end buttons say so and keep the form
// open rather than drop it.
//
// Rules on leaving a field:
//   Employee     the hidden rate becomes the employee's costing rate rate01 (0 for a code
//                without an employee rates row, or when the last key pressed was Esc);
//   Hours        while the labour amount is 0 it becomes rate x hours, rounded to cents;
//   Sign Number  (marker rightb.fxp) right-justified in its 20 characters; then, when it now
//                differs from the number it held when it was entered and neither is blank, the
//                question whether to keep the sign as it was as a history copy: a new row of
//                the sign table with the old number, no identifier, the working date, activity
//                "Y" and a note of the reassignment.
// "End Edit/SAVE" sets keepedit and closes; "End Edit/DELETE" asks the record button set's
// question and on Yes deletes the maintenance record and closes.
// F10 hands the active field to zuvmpop, F11 to zuvmpop2.
#pragma once

#include <QPushButton>
#include <functional>
#include <string>

#include "formclasses/formlayout.h"
#include "formclasses/rptform.h"
#include "lookups/lookups.h"

namespace locations {

inline constexpr const char* kHistoryQuestion = "Would you like to save the original sign as history?";
inline constexpr const char* kNoHistory = "Sign will NOT be saved as history";
inline constexpr const char* kDeleteQuestion = "Do you want to delete this record?";

// The form's fields, lists and buttons; the repair reasons, kinds of sign work and of post work
// are the rows of the code tables open in `data` (none when a table is not open).
formclasses::FormDef maint3aForm(xbase::DataSession* data);

class Maint3aForm : public formclasses::CallerForm {
 public:
  // Throws xbase::error when the caller has no maintenance record current in maint2.
  Maint3aForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent = nullptr);
  ~Maint3aForm() override;

  QPushButton* saveButton = nullptr;    // "End Edit/SAVE"
  QPushButton* deleteButton = nullptr;  // "End Edit/DELETE"

  const formclasses::FormLayout& laidOut() const { return laid_; }
  // The sign number remembered when the Sign Number field was last entered (sign_number).
  const std::string& signNumber() const { return signNumber_; }

  // The end buttons: true when the form closed.
  bool endSave();
  bool endDelete();

  bool keyPress(QKeyEvent* e) override;
  bool saveForm() override { return endSave(); }
  void revertForm() override {}  // nothing is held back to discard

 private:
  void entering(const std::string& field);
  void leaving(const std::string& field);
  void employeeLeft();
  void hoursLeft();
  void signNumberLeft();
  void keepAsHistory(const std::string& oldNumber, const std::string& newNumber);
  bool storeAll();
  void tell(const std::string& text);

  const lookups::Lookups& lookups_;
  formclasses::FormDef def_;
  formclasses::FormLayout laid_{this};
  std::string signNumber_;
  bool inSignNumber_ = false;
  int lastKey_ = 0;
};

// Opens maint3a modally over the context's tables and returns when it has closed. `run` stands
// in for the modal run (tests); empty: the form's own.
using Maint3aRun = std::function<void(Maint3aForm&)>;
void openMaint3a(const lookups::LookupContext& ctx, const lookups::Lookups& lookups, const Maint3aRun& run = {});

}  // namespace locations
