// What the reports subsystem registers: MakePDF and the spreadsheet converter of the selection forms, the listings' layouts, the listings by their launchers' names and the table listing.
#pragma once

namespace runtime {
class Registry;
}

namespace reports {

void install(runtime::Registry& registry);

}  // namespace reports
