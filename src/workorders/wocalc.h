// wocalc: the Maintenance menu's "Recalculate Work Order Totals". It brings allemptot, alleqptot
// and allmattot of every work order header into line with the header's stored estimate lines,
// by the total rule of wototals.h (products summed unrounded, each sum rounded once; deleted
// lines not counted, deleted headers not written). It re-prices nothing and leaves the overhead
// fractions and the Total Estimate (replacev) alone.
//
// It works on handles of its own (wodetail read-only) beside any a form holds, and touches no
// work area of any data session. Each header is written straight to the table under its record
// lock, taken once: a header another user holds is left as it was and counted, and the notice
// says how many were recalculated and how many were in use. A table that cannot be opened stops
// the run before anything is written, with a message naming it.
#pragma once

#include <cstdint>
#include <string>

namespace runtime {
class Session;
}

namespace workorders {

inline constexpr const char* kTotalsRecalculated = "Work Order Totals have been recalculated";
inline constexpr const char* kRecalculating = "Recalculating Work Order Totals...";

struct RecalcResult {
  bool ran = false;           // false: a table could not be opened (`problem` says why)
  int64_t recalculated = 0;   // headers written
  int64_t inUse = 0;          // headers another user held
  int64_t unfit = 0;          // headers whose sums do not fit the total fields
  std::string problem;
};

// The pass alone, with its progress display; no closing notice.
RecalcResult recalculateTotals(runtime::Session& s);

// The closing notice of a pass: the system's text for a clean run, else the counts.
std::string recalcNotice(const RecalcResult& r);

// The program: the pass, then its notice (until a key) or its failure (a message box).
void wocalc(runtime::Session& s);

}  // namespace workorders
