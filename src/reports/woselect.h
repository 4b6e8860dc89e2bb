// The run of the work order report selection: the join of the work orders and their estimate
// lines under the form's twenty-two ranges, the work orders without lines, the part split of the
// assessment forms and cost comparisons, the actual costs from the worksheet lines, then the sort
// key, subtotal key and location text, the descriptions, the order and the one row per work order
// of the two work order reports.
//
// The report table BEGFILE and the actual costs ACTCOST are work tables of the engine: unique
// names beginning with "_" in the data location, created exclusively and held open for the run,
// so that Index Data Files in another process leaves them alone, and deleted when their work
// areas close (closeWorkOrderReport(), called on every way out of a run).
#pragma once

#include <string>
#include <vector>

#include "runtime/session.h"
#include "xbase/decimal.h"
#include "xbase/session.h"

namespace reports {

struct WoChoices {
  std::string type = "Work Order Report";  // rpt_type2
  std::string sort = "Road Name";          // rpt_srt2
  std::string subtotal = "Nothing";        // rpt_sub2
  bool township = false;                   // rpt_twp2 "Yes"
};

// The choices as the form's variables hold them.
WoChoices woChoices(const runtime::Session& s);
const std::vector<std::string>& woReportTypes();
const std::vector<std::string>& woSortChoices();
const std::vector<std::string>& woSubtotalChoices();
// The assessment forms and the cost comparisons: one row per labour, material and equipment part.
bool isSplitType(const std::string& type);
bool isCostType(const std::string& type);
// The layout the report type and the township choice select.
std::string woLayoutName(const WoChoices& c);

// One From/To pair of the form: its variables and the field it tests.
struct WoRange {
  const char* from;
  const char* to;
  const char* field;
  bool line;  // tests the estimate line (wodetail), else the work order (project)
};
const std::vector<WoRange>& woRanges();

// The actual cost of one worksheet line, each part taken to cents: labour is regular hours x rate
// plus overtime and compensatory hours x the overtime rate.
struct ActualLine {
  xbase::Decimal labour, material, equipment;
};
ActualLine actualOf(const xbase::Decimal& reg, const xbase::Decimal& rate, const xbase::Decimal& ot,
                    const xbase::Decimal& cmp, const xbase::Decimal& otRate, const xbase::Decimal& qty,
                    const xbase::Decimal& unitCost, const xbase::Decimal& eqCost, const xbase::Decimal& eqHours);

// How long each step took, in milliseconds.
struct WoTimings {
  double selection = 0, ordering = 0;
};

// Builds BEGFILE (and ACTCOST for a cost comparison) in `tables`, which holds the form's tables
// (project, wodetail, moptab, dwsfmast, town, mtable, mtablee, raw, vehicle, rm3det), with the
// links the layouts use, and leaves BEGFILE selected at its first row. Throws xbase::error.
void buildWorkOrderReport(const runtime::Session& s, xbase::DataSession& tables, const WoChoices& c,
                          WoTimings* timings = nullptr);
// Drops the links and closes BEGFILE and ACTCOST, deleting their files; safe to call when the
// run never made them.
void closeWorkOrderReport(xbase::DataSession& tables);

}  // namespace reports
