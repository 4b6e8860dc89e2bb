#include "workorders/totals.h"

#include "formclasses/gridl1.h"
#include "xbase/error.h"
#include "xbase/session.h"

namespace workorders {

LineTotals lineTotals(xbase::Cursor& lines, const xbase::Decimal& recnum) {
  return sumLines(linesOf(lines, recnum));
}

void updateHeaderTotals(xbase::Cursor& header, xbase::Cursor& lines) {
  if (header.eof()) return;
  xbase::Value recnum = header.get("recnum");
  HeaderTotals t;
  t.lines = lineTotals(lines, recnum.isBlank() ? xbase::Decimal() : recnum.asDecimal());
  // Only the three sums: the total estimate is the overhead page's to set.
  storeTotals(header, t);
}

void keepHeaderTotals(formclasses::Gridl1& grid) {
  grid.setAfterRefresh([](xbase::DataSession& data) {
    xbase::Cursor* header = data.find("project");
    xbase::Cursor* lines = data.find("wodetail");
    if (!header || !lines) return;
    try {
      updateHeaderTotals(*header, *lines);
    } catch (const xbase::error&) {
      // A total that does not fit its field leaves the header as it was.
    }
  });
}

}  // namespace workorders
