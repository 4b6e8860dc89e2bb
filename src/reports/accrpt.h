// The part split of report rows: one row per part (labour, material, equipment) of a line,
// each a copy of the whole line under a row code, with the part's code in ad1b.
//
// accrpt (estimate lines): "A" for every line with an employee code, "B" with a material code,
// "C" with an equipment code, and one "1" row for a line with none of the three; the result is
// all "A" rows, then "B", then "C", then "1", each group in the order of the input.
// accrpt2 (worksheet lines): "D" labour, "E" material, "F" equipment, in that group order; a
// line with none of the three parts is left out.
#pragma once

#include <vector>

#include "xbase/cursor.h"

namespace reports {

using ReportRow = xbase::Cursor::Row;  // field name (lower case) -> value

std::vector<ReportRow> accrpt(const std::vector<ReportRow>& lines);
std::vector<ReportRow> accrpt2(const std::vector<ReportRow>& lines);

// True when the row's character field `name` holds more than blanks.
bool hasCode(const ReportRow& row, const char* name);

}  // namespace reports
