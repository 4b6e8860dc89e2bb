// Reports as definitions. A report is its selection criteria, a preparation step that selects
// or builds the rows its layouts run over, its layouts and the outputs it allows; the report
// selection form (ReportForm) is built from the definition, and produce() sends any layout to
// any output. A new report is a definition and, where it needs them, its hooks.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/output.h"
#include "runtime/dataenv.h"
#include "runtime/registry.h"
#include "runtime/session.h"
#include "xbase/value.h"

class QWidget;

namespace reports {

enum class Output : unsigned { Printer = 1, Screen = 2, Pdf = 4, Spreadsheet = 8 };

// The outputs a report allows.
class Outputs {
 public:
  constexpr Outputs(std::initializer_list<Output> list) {
    for (Output o : list) bits_ |= unsigned(o);
  }
  constexpr bool has(Output o) const { return (bits_ & unsigned(o)) != 0; }

 private:
  unsigned bits_ = 0;
};
inline constexpr Outputs kEveryOutput{Output::Printer, Output::Screen, Output::Pdf, Output::Spreadsheet};

// The output choice prtwhere names ("Printer", "Screen", "PDF", "XLS"); nullopt for "Exit" and
// any other text.
std::optional<Output> outputOf(std::string_view prtwhere);

// One selection of the form: a memory variable made with its default when the form opens and
// dropped when it closes, shown as a text box (with its mask) or, when it has choices, as a
// drop-down list of them.
struct Criterion {
  std::string variable;  // "selmod", "bproject"
  QString caption;       // the label before it
  QString mask;          // the text box's input mask; empty: none
  std::string picker;    // the picker stem the lookup key opens for it; empty: none
  xbase::Value initial;  // the default
  std::vector<std::string> choices;  // the fixed entries of a drop-down list, in order
  QString statusText;
  bool rightClickLookup = false;  // a right click in the box presses the lookup key
  QString page;    // the page of the form it is shown on; empty: the form itself
  int column = 0;  // 1: beside the criterion before it (the To bound of a From/To pair)
};

// What a preparation step and a layout choice work on: the session with the criteria's
// variables and the form's tables.
struct ReportRun {
  runtime::Session& session;
  xbase::DataSession& tables;
  Output output;
};

// The rows to send: the alias of the selected cursor and the layout to run over it.
struct Prepared {
  std::string alias;
  std::string layout;
};

struct ReportDef {
  std::string name;      // the launcher and registry key, "selwotyp"
  std::string formName;  // the form's object name: the default PDF file is formName + ".pdf"
  QString caption;       // the window caption
  QString title;         // the title label; empty: the caption
  std::vector<runtime::TableSpec> tables;  // opened from the data location, rows marked deleted hidden
  std::vector<Criterion> criteria;
  std::vector<report::Layout> layouts;
  Outputs outputs = kEveryOutput;
  // The dispatcher the lookup key runs in a box whose criterion names no picker ("zuvlpop");
  // empty: the lookup key opens only the criteria's own pickers.
  std::string dispatcher;
  // The dispatcher runs only from a text box; elsewhere "Place cursor in textbox first".
  bool lookupTextBoxOnly = false;
  // Selects the rows (filter, order, a work table) for one output; nullopt stops the output.
  // Empty: every row of the first table, in its order, under the first layout.
  std::function<std::optional<Prepared>(ReportRun&)> prepare;
  // After the output: filters removed, work tables deleted.
  std::function<void(ReportRun&)> finish;

  // The layout of that name (without regard to case), or nullptr.
  const report::Layout* layout(std::string_view layoutName) const;
};

// The report definitions the subsystems installed, by their launchers' names; the registry
// holds the one table of them (see addReport()).
struct ReportDefs {
  std::map<std::string, ReportDef, std::less<>> byName;
};
const ReportDef* findReport(const runtime::Registry& registry, std::string_view name);

// Where an output goes: the file of a PDF or a spreadsheet (and the sheet's name), the window a
// printer dialog or a preview opens over.
struct Destination {
  std::string path;
  std::string sheetName;
  QWidget* parent = nullptr;
};

// The one way a layout reaches an output: the printer (after its dialog), the preview, a PDF
// file or a spreadsheet file.
report::Outcome produce(const report::Layout& layout, xbase::DataSession& tables, xbase::Cursor& rows, Output output,
                        const report::RunOptions& options, const Destination& to);

}  // namespace reports
