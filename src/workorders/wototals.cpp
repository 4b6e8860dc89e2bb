#include "workorders/wototals.h"

#include <string>

#include "xbase/pointer_guard.h"
#include "xbase/error.h"
#include "xbase/file.h"

namespace workorders {

namespace {

using xbase::Decimal;

Decimal number(const Row& r, const char* name) {
  auto it = r.find(name);
  if (it == r.end() || !it->second.isNumeric() || it->second.isBlank()) return {};
  return it->second.asDecimal();
}

Decimal number(const xbase::Cursor& c, int field) {
  if (field < 0) return {};
  xbase::Value v = c.get(field);
  return v.isNumeric() && !v.isBlank() ? v.asDecimal() : Decimal();
}

std::string describe(const xbase::FieldDef& f) {
  return xbase::lowerAscii(f.name) + " (" + f.type + " " + std::to_string(f.length) +
         (f.decimals ? "," + std::to_string(f.decimals) : std::string()) + ")";
}

}  // namespace

LineTotals sumLines(std::span<const Row> lines) {
  LineSums sums;
  for (const Row& l : lines)
    sums.add(number(l, "emp1reg"), number(l, "emp1rate"), number(l, "eq1hrs"), number(l, "eq1cost"),
             number(l, "mat1qty"), number(l, "mat1cost"));
  return sums.totals();
}

Overhead overheadOf(const LineTotals& t, const Fractions& f) {
  Overhead o;
  o.benefits = (t.labour * f.benefits).round(2);
  o.benefittedWages = t.labour + o.benefits;
  o.labourOverhead = (o.benefittedWages * f.labourOverhead).round(2);
  o.labourTotal = o.benefittedWages + o.labourOverhead;
  o.materialOverhead = (t.material * f.materialOverhead).round(2);
  o.materialTotal = t.material + o.materialOverhead;
  o.equipmentTotal = t.equipment;
  o.totalEstimate = o.labourTotal + o.materialTotal + o.equipmentTotal;
  return o;
}

HeaderTotals headerTotals(const Row& header, std::span<const Row> lines) {
  HeaderTotals h;
  h.lines = sumLines(lines);
  h.overhead = overheadOf(h.lines, Fractions{number(header, "pctfb"), number(header, "pctloh"),
                                             number(header, "pctmoh")});
  if (h.lines.sum() > Decimal(0)) h.replacev = h.overhead.totalEstimate;
  return h;
}

std::vector<Row> linesOf(xbase::Cursor& lines, const Decimal& recnum) {
  std::vector<Row> out;
  const int rn = lines.fieldIndex("recnum");
  if (rn < 0) return out;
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
    if (!lines.deleted()) out.push_back(lines.scatter(false));
  }
  return out;
}

std::optional<Decimal> fitField(const xbase::FieldDef& f, const Decimal& v) {
  Decimal r = v.round(f.decimals);
  if (r.toFixed(f.decimals).size() > f.length) return std::nullopt;
  return r;
}

Fractions storedFractions(const xbase::Table& project, const Fractions& configured) {
  Fractions out = configured;
  const std::pair<const char*, Decimal*> fields[] = {
      {"pctfb", &out.benefits}, {"pctloh", &out.labourOverhead}, {"pctmoh", &out.materialOverhead}};
  for (const auto& [name, value] : fields) {
    const int i = project.fieldIndex(name);
    if (i < 0) continue;
    std::optional<Decimal> fitted = fitField(project.field(i), *value);
    if (!fitted)
      throw xbase::error(xbase::errc::value, "The fraction " + value->toString() + " does not fit the field " +
                                                 describe(project.field(i)) + " of the work order.");
    *value = *fitted;
  }
  return out;
}

void storeTotals(xbase::Cursor& header, const HeaderTotals& t) {
  if (header.eof()) return;
  struct Put {
    const char* field;
    const char* what;
    std::optional<Decimal> value;
  };
  Put puts[] = {{"allemptot", "labour total", t.lines.labour},
                {"alleqptot", "equipment total", t.lines.equipment},
                {"allmattot", "material total", t.lines.material},
                {"replacev", "total estimate", t.replacev}};
  std::vector<std::pair<int, Decimal>> writes;
  for (const Put& p : puts) {
    const int i = header.fieldIndex(p.field);
    if (i < 0 || !p.value) continue;
    std::optional<Decimal> fitted = fitField(header.table().field(i), *p.value);
    if (!fitted)
      throw xbase::error(xbase::errc::value, std::string("The ") + p.what + " " + p.value->toString() +
                                                 " does not fit the field " +
                                                 describe(header.table().field(i)) + " of the work order.");
    if (number(header, i) != *fitted || header.get(i).isBlank()) writes.emplace_back(i, *fitted);
  }
  for (const auto& [i, v] : writes) header.replace(i, xbase::Value::number(v));
}

}  // namespace workorders
