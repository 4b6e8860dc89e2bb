// selfiles: System "Print List of ZUV Tables". Lists the tables of the whole family of modules,
// or those one module uses, from the reference table filestat in table name order, through the
// report selection frame (layout "filestat" for all modules, "filest1" for one).
#pragma once

#include <string>
#include <vector>

#include "formclasses/boundcontrols.h"
#include "reports/selframe.h"

namespace reports {

struct ModuleFlag {
  std::string field;  // the flag field of filestat
  std::string name;   // the entry of the module list
};
// The seventeen modules in the order of their flags.
const std::vector<ModuleFlag>& moduleFlags();

// Registers the layouts "filestat" and "filest1".
void registerTableListingLayouts(runtime::Registry& registry);

class SelFilesForm : public reports::SelectionForm {
 public:
  // Throws xbase::error when filestat is not in the data location.
  explicit SelFilesForm(const runtime::FormEnv& env, QWidget* parent = nullptr);
  ~SelFilesForm() override;

  formclasses::BoundComboBox* moduleList = nullptr;

 protected:
  bool selectRows() override;
  // Printer and Screen remove the filter afterwards.
  void afterOutput(const std::string& choice) override;
  std::string rowsAlias() const override { return "filestat"; }
  std::string layoutName() const override;
};

}  // namespace reports
