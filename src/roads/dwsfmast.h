// dwsfmast: the employee rates form (Data Entry "Employee Rates File Form") over dwsfmast in
// record order, on three pages. Its own behaviour:
//   - the employee identifier, on leaving it, must be held by no other live row, whatever
//     filter the browse screen left on the table; a duplicate gets "Employee ID already
//     exists", the row takes a placeholder ("_" and four more characters) in its place, and the
//     cursor stays; the check compares the text as typed (in capitals), so leaving it unchanged
//     gives the message again;
//   - Time In and Time Out, on leaving them and when not blank, take hours "01" to "24" and
//     minutes "00" to "59", and Time Out must be later than a Time In that is not blank; a
//     refusal is timeerr1 and the cursor stays; after Time Out the elapsed time shows as
//     "Time Worked hh:mm:ss";
//   - with rightk.fxp, the vehicle and spreader numbers are right-justified on leaving them;
//   - a right click on the form offers "Create Duplicate Record": the row copied, committed,
//     and the copy edited from its identifier.
// F10 runs poppaytp from a text box while the form is adding or editing. Browse hands off to
// brsdwsem.
#pragma once

#include <QMenu>

#include "roads/masterform.h"

namespace roads {

inline constexpr const char* kEmployeeIdExists = "Employee ID already exists";
inline constexpr const char* kTimeWorked = "Time Worked ";
inline constexpr const char* kCreateDuplicate = "Create Duplicate Record";

formclasses::FormDef dwsfmastForm();

// The time rule of Time In and Time Out: a blank time passes; otherwise hours "01"-"24" and
// minutes "00"-"59" (as two-character texts), and when `after` is not blank the time must be
// later than it.
bool timeAccepted(const std::string& time, const std::string& after = {});

class EmployeeRatesForm : public MasterForm {
 public:
  // Throws xbase::error when dwsfmast is not in the data location.
  EmployeeRatesForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent = nullptr);

  // The shortcut menu of the form's surface.
  QMenu* popup() const { return popup_; }
  void createDuplicate();

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  bool checkIdentifier();
  bool checkTime(bool timeOut);
  bool rightJustify(const char* field);
  QMenu* popup_;
};

}  // namespace roads
