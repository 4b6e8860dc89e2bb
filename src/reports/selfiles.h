// selfiles: System "Print List of ZUV Tables". Lists the tables of the whole family of modules,
// or those one module uses, from the reference table filestat in table name order, through the
// report selection frame (layout "filestat" for all modules, "filest1" for one).
#pragma once

#include <string>
#include <vector>

#include "reports/reportdef.h"

namespace reports {

struct ModuleFlag {
  std::string field;  // the flag field of filestat
  std::string name;   // the entry of the module list
};
// The seventeen modules in the order of their flags.
const std::vector<ModuleFlag>& moduleFlags();

// The report "selfiles": the module list bound to selmod, the filter of the chosen entry, the
// two layouts; Printer and Screen remove the filter afterwards.
ReportDef tableListing();

}  // namespace reports
