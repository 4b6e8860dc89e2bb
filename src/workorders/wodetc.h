// `wodetc`, "Change Estimate Detail": the global change of the work order forms' header popup.
// On the lines of the current estimate (wodetail.recnum = project.recnum, deleted lines left
// alone), in this order, each step over all of them: opno, workcode, emp1 and mat1 replaced
// where they equal the From value, then mat1loc where it equals the From location and the line
// carries the To material (after its replace), then eq1; texts compare apart from trailing
// blanks, so a blank From selects the lines where the field is blank. A To code that differs
// from its From code then has its rate fetched (lineprice.h) into every line that carries it.
//
// The lines that would change are locked first, one attempt each; a line another user holds is
// left as it was, counted and named. The estimate lines table is then committed, with every
// line edit the work order form left pending; a failed commit is reported and leaves it all
// pending for the form's Save or Revert. The header's three line totals are re-summed into
// the current header, where they stay pending for the form. The notice says how many lines
// were changed and how many were in use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "workorders/wodeta.h"
#include "xbase/decimal.h"

namespace runtime {
class Session;
}

namespace workorders {

struct GlobalChange {
  std::string bopno, eopno;
  xbase::Decimal bworkcode, eworkcode;
  std::string bemp1, eemp1, beq1, eeq1, bmat1, emat1, bmat1loc, emat1loc;
  // From the twelve range variables.
  static GlobalChange fromVariables(const runtime::Session& s);
};

struct GlobalChangeResult {
  int64_t changed = 0;            // lines changed
  std::vector<int64_t> inUse;     // wodetail record numbers of the lines another user held
  bool committed = false;
  std::string failure;            // why the commit failed
};

// Steps 2 to 7 over the caller's data session (project on the header, wodetail buffered).
GlobalChangeResult changeWorksheet(xbase::DataSession& data, const GlobalChange& c);
// What the user is told afterwards.
std::string globalChangeNotice(const GlobalChangeResult& r);

// The twelve range variables of the dialog.
inline constexpr const char* kRangeVariables[] = {"bopno", "eopno", "bworkcode", "eworkcode", "bemp1", "eemp1",
                                                  "beq1",  "eeq1",  "bmat1",     "emat1",     "bmat1loc", "emat1loc"};

class WodetcForm : public LineDialog {
 public:
  WodetcForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent = nullptr);
  // "Change Worksheet".
  void changeWorksheet();

 protected:
  void closing() override;

 private:
  void arrangeColumns();
};

formclasses::FormDef wodetcDef();

}  // namespace workorders
