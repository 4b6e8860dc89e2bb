#include "reports/accrpt.h"

#include "runtime/text.h"

namespace reports {

bool hasCode(const ReportRow& row, const char* name) {
  auto it = row.find(name);
  return it != row.end() && it->second.type() == xbase::Value::Type::Character &&
         !runtime::alltrim(it->second.str()).empty();
}

namespace {

const char* fieldOf(LinePart p) {
  switch (p) {
    case LinePart::Labour: return "emp1";
    case LinePart::Material: return "mat1";
    case LinePart::Equipment: return "eq1";
  }
  return "emp1";
}

// Each copy gets its row code in billed and its part's code in ad1b.
std::vector<ReportRow> split(const std::vector<ReportRow>& lines, const char* const (&codes)[3], const char* none) {
  return splitParts(
      lines, [](const ReportRow& line, LinePart p) { return hasCode(line, fieldOf(p)); },
      [&](const ReportRow& line, const LinePart* p) {
        ReportRow copy = line;
        copy["billed"] = xbase::Value::character(p ? codes[int(*p)] : none);
        copy["ad1b"] = p ? line.at(fieldOf(*p)) : xbase::Value::character("");
        return copy;
      },
      none != nullptr);
}

}  // namespace

std::vector<ReportRow> accrpt(const std::vector<ReportRow>& lines) { return split(lines, {"A", "B", "C"}, "1"); }

std::vector<ReportRow> accrpt2(const std::vector<ReportRow>& lines) { return split(lines, {"D", "E", "F"}, nullptr); }

}  // namespace reports
