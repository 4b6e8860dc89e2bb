#include "reports/accrpt.h"

#include "runtime/text.h"

namespace reports {

bool hasCode(const ReportRow& row, const char* name) {
  auto it = row.find(name);
  return it != row.end() && it->second.type() == xbase::Value::Type::Character &&
         !runtime::alltrim(it->second.str()).empty();
}

namespace {

struct PartCode {
  const char* field;  // the part's code field
  const char* code;   // the row code its copies get
};

std::vector<ReportRow> split(const std::vector<ReportRow>& lines, const PartCode (&parts)[3], const char* none) {
  std::vector<ReportRow> out;
  for (const PartCode& p : parts)
    for (const ReportRow& line : lines) {
      if (!hasCode(line, p.field)) continue;
      ReportRow copy = line;
      copy["billed"] = xbase::Value::character(p.code);
      copy["ad1b"] = line.at(p.field);
      out.push_back(std::move(copy));
    }
  if (none)
    for (const ReportRow& line : lines) {
      if (hasCode(line, "emp1") || hasCode(line, "mat1") || hasCode(line, "eq1")) continue;
      ReportRow copy = line;
      copy["billed"] = xbase::Value::character(none);
      copy["ad1b"] = xbase::Value::character("");
      out.push_back(std::move(copy));
    }
  return out;
}

}  // namespace

std::vector<ReportRow> accrpt(const std::vector<ReportRow>& lines) {
  static const PartCode parts[3] = {{"emp1", "A"}, {"mat1", "B"}, {"eq1", "C"}};
  return split(lines, parts, "1");
}

std::vector<ReportRow> accrpt2(const std::vector<ReportRow>& lines) {
  static const PartCode parts[3] = {{"emp1", "D"}, {"mat1", "E"}, {"eq1", "F"}};
  return split(lines, parts, nullptr);
}

}  // namespace reports
