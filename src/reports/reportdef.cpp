/*
 * Finds report definitions and layouts by name and sends a layout to its output. outputOf() turns
 * the form's choice into an Output, and produce() passes that on to the matching report function.
 */
#include "reports/reportdef.h"

#include "platform/report/printing.h"

namespace reports {

std::optional<Output> outputOf(std::string_view prtwhere) {
  if (prtwhere == "Printer") return Output::Printer;
  if (prtwhere == "Screen") return Output::Screen;
  if (prtwhere == "PDF") return Output::Pdf;
  if (prtwhere == "XLS") return Output::Spreadsheet;
  return std::nullopt;
}

// The pointer is into `layouts`, so it holds only while that vector is unchanged.
const report::Layout* ReportDef::layout(std::string_view layoutName) const {
  const std::string wanted = report::foldCase(layoutName);
  for (const report::Layout& l : layouts)
    if (report::foldCase(l.name) == wanted) return &l;
  return nullptr;
}

const ReportDef* findReport(const runtime::Registry& registry, std::string_view name) {
  // nullptr until a first definition has been installed, which counts as not found.
  const ReportDefs* all = registry.findPart<ReportDefs>();
  if (!all) return nullptr;
  auto it = all->byName.find(name);
  return it == all->byName.end() ? nullptr : &it->second;
}

report::Outcome produce(const report::Layout& layout, xbase::DataSession& tables, xbase::Cursor& rows, Output output,
                        const report::RunOptions& options, const Destination& to) {
  switch (output) {
    case Output::Printer: return report::printReport(layout, tables, rows, options, to.parent);
    case Output::Screen: return report::previewReport(layout, tables, rows, options, to.parent);
    case Output::Pdf: return report::makePdf(layout, tables, rows, to.path, options);
    case Output::Spreadsheet: return report::makeXlsx(layout, tables, rows, to.path, to.sheetName, options);
  }
  // Reached only by a value that is no single enumerator, such as two outputs combined; it comes
  // back as a failure.
  return report::Outcome::failure("Report layout '" + layout.name + "': no such output");
}

}  // namespace reports
