// The report selection form of a report definition: its title, the criteria's boxes and lists
// bound to their variables (made with their defaults when the form opens, dropped when it
// closes), and the frame's output buttons for the outputs the report allows. An output runs the
// definition's preparation step, sends the layout it names, then its finishing step.
//
// The lookup key (F10, which arrives as F5) in a criterion's box opens the criterion's picker,
// which stores the chosen code into its variable, or else runs the report's dispatcher with the
// name of the active box; the form then shows its variables again. Without lookups, or in a
// report with neither, the key does nothing.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lookups/lookups.h"
#include "reports/reportdef.h"
#include "reports/selframe.h"

namespace reports {

class ReportForm : public SelectionForm {
 public:
  // Throws xbase::error when a table of the definition is not in the data location.
  ReportForm(const runtime::FormEnv& env, ReportDef def, const lookups::Lookups* lookups = nullptr,
             QWidget* parent = nullptr);
  ~ReportForm() override;

  const ReportDef& definition() const { return def_; }
  // The box or list of a criterion's variable; nullptr when the report has no such criterion.
  QWidget* criterionControl(std::string_view variable) const;

  const report::Layout* layoutNamed(const std::string& name) const override;
  bool keyPress(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 protected:
  bool selectRows() override;
  void afterOutput(const std::string& choice) override;
  std::string rowsAlias() const override { return prepared_.alias; }
  std::string layoutName() const override { return prepared_.layout; }

 private:
  const Criterion* activeCriterion() const;

  ReportDef def_;
  const lookups::Lookups* lookups_;
  Prepared prepared_;
  std::vector<std::pair<std::string, QWidget*>> controls_;
};

// Installs a report: its definition under its name, its layouts among the registry's layouts,
// and its selection form (modal, with the registry's lookups) under its name.
void addReport(runtime::Registry& registry, ReportDef def);

}  // namespace reports
