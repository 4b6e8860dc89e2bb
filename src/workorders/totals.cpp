#include "workorders/totals.h"

#include "formclasses/gridl1.h"
#include "xbase/error.h"
#include "xbase/file.h"
#include "xbase/pointer_guard.h"
#include "xbase/session.h"

namespace workorders {

namespace {

xbase::Decimal number(const xbase::Cursor& c, int field) {
  if (field < 0) return {};
  xbase::Value v = c.get(field);
  return v.isNumeric() && !v.isBlank() ? v.asDecimal() : xbase::Decimal();
}

}  // namespace

LineTotals lineTotals(xbase::Cursor& lines, const xbase::Decimal& recnum) {
  const int rn = lines.fieldIndex("recnum");
  const int reg = lines.fieldIndex("emp1reg"), rate = lines.fieldIndex("emp1rate");
  const int hrs = lines.fieldIndex("eq1hrs"), cost = lines.fieldIndex("eq1cost");
  const int qty = lines.fieldIndex("mat1qty"), mcost = lines.fieldIndex("mat1cost");
  xbase::Decimal labour, equipment, material;
  xbase::PointerGuard keep(lines);
  const bool seekable = xbase::lowerAscii(lines.orderName()) == "recnum";
  if (seekable)
    lines.seek(xbase::Value::number(recnum));
  else
    lines.goTop();
  for (; !lines.eof(); lines.skip(1)) {
    if (number(lines, rn) != recnum) {
      if (seekable) break;
      continue;
    }
    labour += number(lines, reg) * number(lines, rate);
    equipment += number(lines, hrs) * number(lines, cost);
    material += number(lines, qty) * number(lines, mcost);
  }
  return LineTotals{labour.round(2), equipment.round(2), material.round(2)};
}

void updateHeaderTotals(xbase::Cursor& header, xbase::Cursor& lines) {
  if (header.eof()) return;
  LineTotals t = lineTotals(lines, number(header, header.fieldIndex("recnum")));
  const std::pair<const char*, xbase::Decimal> fields[] = {
      {"allemptot", t.labour}, {"alleqptot", t.equipment}, {"allmattot", t.material}};
  for (const auto& [name, value] : fields) {
    int i = header.fieldIndex(name);
    if (i < 0 || number(header, i) == value) continue;
    header.replace(i, xbase::Value::number(value));
  }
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
