// The estimate of a work order as its form keeps it, without widgets: which headers the form may
// write its totals into, the re-pricing of the lines from the master tables (updcosts), and the
// column layout of the estimate grid kept in ZUVLG2.MEM.
//
// Showing a work order never changes it: the three line totals and the total estimate are
// written into the header only while it is being edited, or when it or one of its lines has a
// pending change (those are saved with it); otherwise they are only shown.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "workorders/wototals.h"
#include "xbase/session.h"

namespace runtime {
class Variables;
}

namespace workorders {

// The figures of the overhead page for the header's current row: its line totals from the lines
// the cursor shows (pending changes included) and the overhead by its own fractions; replacev is
// set when the line totals sum to more than zero.
HeaderTotals estimateOf(xbase::Cursor& header, xbase::Cursor& lines);

// Whether a line of header `recnum` has a pending change (a new, changed or deleted line).
bool linesChanged(xbase::Cursor& lines, const xbase::Decimal& recnum);
// Whether the header's current row has a pending change.
bool rowPending(const xbase::Cursor& c);

// updcosts over the lines of header `recnum` (in order recnum), from the tables of `data`:
//   employee  dwsfmast.initial01 = emp1                      -> emp1rate = rate01
//   equipment mtable "E" + eq1 (18)                          -> eq1cost = unit
//             else vehicle.inv_no = eq1 (trailing blanks off) -> eq1cost = rental
//   material  mtable "M" + mat1 (18)                         -> mat1cost = unit, unittype
//             else raw (tag rtag) at mat1loc, or the item's first location when mat1loc is blank
//                                                            -> mat1cost = acost, mat1loc = loc,
//                                                               unittype = units
// A code found nowhere keeps its rate. The cost table is left without a filter; the other tables
// keep their order, filter and pointer.
struct Repricing {
  int64_t firstChanged = 0;             // the first line the re-pricing changed; 0 when none
  std::vector<std::string> problems;    // values that could not be stored, each naming the line
};
Repricing repriceLines(xbase::DataSession& data, const xbase::Decimal& recnum);

// The estimate grid's layout file and its variables lgridl1O1..13 (display position, from 1)
// and lgridl1W1..13 (width).
inline constexpr const char* kEstimateLayoutFile = "ZUVLG2.MEM";
inline constexpr const char* kEstimateLayoutPrefix = "lgridl1";
inline constexpr int kEstimateColumns = 13;

struct ColumnPlace {
  int position = 0;  // display position, from 1; 0 when the file does not say
  int width = 0;     // 0 when the file does not say
};
// grid2order: the file's variables are added to the run's; the places of columns 1..13 as they
// say (a missing file or variable leaves that place unset).
std::vector<ColumnPlace> restoreEstimateLayout(runtime::Variables& vars, const std::string& file);
// grid2save: the places become the variables, and every variable beginning with lgridl1 is
// written to the file, replacing it. Throws xbase::error when the file cannot be written.
void saveEstimateLayout(runtime::Variables& vars, const std::string& file, const std::vector<ColumnPlace>& places);

}  // namespace workorders
