// The header totals of a work order that the estimate grid keeps: allemptot, alleqptot and
// allmattot of the project row are the sums over its lines (wodetail rows with its recnum), by
// the total rule of wototals.h (each sum rounded once: two lines of 1.00 hour at 1.0040 give
// 2.01, not 2.00).
#pragma once

#include "workorders/wototals.h"

namespace formclasses {
class Gridl1;
}

namespace workorders {

// Over the lines the cursor shows (buffered changes included); its pointer is kept.
LineTotals lineTotals(xbase::Cursor& lines, const xbase::Decimal& recnum);
// Writes the three sums into the header's current row where they differ from what it holds;
// nothing when the header is at its end. A sum that does not fit its field writes nothing
// (xbase::error names the field).
void updateHeaderTotals(xbase::Cursor& header, xbase::Cursor& lines);

// The estimate grid of a work order form brings the totals of the current header (project) up
// to date from its lines (wodetail) after each refresh; a total that does not fit its field
// leaves the header as it was.
void keepHeaderTotals(formclasses::Gridl1& grid);

}  // namespace workorders
