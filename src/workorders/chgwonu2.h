// chgwonu2: the change of one work order number to another in every table of the data
// location that carries it (Maintenance "Change Work Order Number").
//
// The change is all or nothing as far as other users go: before any row is written, every
// table present is opened shared and locked whole (one attempt each), and the two numbers are
// checked against the width of each table's number field. A blank From number, a number wider
// than a field, a table in use or one that cannot be read stops the change with a message
// naming it, and nothing is written anywhere. Only a write failing after that (a full disk)
// leaves a partial change, and the message then says which tables were changed and which not.
//
// Equal numbers match byte for byte apart from trailing blanks, so small letters stored in a
// table are not matched by the capitals typed in the form; the road history, the sign module's
// maintenance and inspection records and the crew worksheets' issues ("DWS-" and the number)
// are never touched.
#pragma once

#include <string>
#include <vector>

#include "formclasses/formlayout.h"
#include "formclasses/rptform.h"
#include "lookups/lookups.h"

namespace workorders {

struct NumberChangeStep {
  const char* notice;  // the progress notice before the first table of its group; "" within it
  const char* table;
  const char* field;
};
// The nine tables in the order they are changed.
const std::vector<NumberChangeStep>& numberChangeSteps();

struct NumberChangeResult {
  bool done = false;  // every table present was changed
  struct Count {
    std::string table;
    bool present = false;
    int rows = 0;  // rows changed
  };
  std::vector<Count> counts;  // one per step, when the change got as far as writing
};

// The change from `from` to `to` (table text, padded or not) over the session's data location,
// with its notices and messages through the session's notifier.
NumberChangeResult changeWorkOrderNumber(runtime::Session& session, const std::string& from, const std::string& to);

formclasses::FormDef chgwonu2Form();

class ChgWoNu2Form : public formclasses::RptForm {
 public:
  ChgWoNu2Form(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent = nullptr);
  ~ChgWoNu2Form() override;

  // "Continue": the change with the two boxes' numbers; the form stays open.
  NumberChangeResult run();
  bool keyPress(QKeyEvent* e) override;
  const formclasses::FormLayout& laidOut() const { return laid_; }

 private:
  const lookups::Lookups& lookups_;
  formclasses::FormDef def_;
  formclasses::FormLayout laid_{this};
};

}  // namespace workorders
