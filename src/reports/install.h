// What the reports subsystem registers: MakePDF and the spreadsheet converter of the selection
// forms, and the reports as definitions (the code-table listings and the table listing), each
// with its layouts and its selection form under its launcher's name.
#pragma once

namespace runtime {
class Registry;
}

namespace reports {

void install(runtime::Registry& registry);

}  // namespace reports
