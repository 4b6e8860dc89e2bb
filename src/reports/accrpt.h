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

// The parts of a line, in the order their rows come.
enum class LinePart { Labour, Material, Equipment };
inline constexpr LinePart kLineParts[] = {LinePart::Labour, LinePart::Material, LinePart::Equipment};

// The part split over rows of any kind: for each part in turn a copy of every line that has it
// (`copy(line, &part)`), then, with `keepNone`, a copy of every line that has none of them
// (`copy(line, nullptr)`); each group keeps the lines' order.
template <typename Row, typename Has, typename Copy>
std::vector<Row> splitParts(const std::vector<Row>& lines, Has has, Copy copy, bool keepNone) {
  std::vector<Row> out;
  for (const LinePart& p : kLineParts)
    for (const Row& line : lines)
      if (has(line, p)) out.push_back(copy(line, &p));
  if (keepNone)
    for (const Row& line : lines)
      if (!has(line, LinePart::Labour) && !has(line, LinePart::Material) && !has(line, LinePart::Equipment))
        out.push_back(copy(line, nullptr));
  return out;
}

std::vector<ReportRow> accrpt(const std::vector<ReportRow>& lines);
std::vector<ReportRow> accrpt2(const std::vector<ReportRow>& lines);

// True when the row's character field `name` holds more than blanks.
bool hasCode(const ReportRow& row, const char* name);

}  // namespace reports
