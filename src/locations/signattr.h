// The sign attribute pickers: sign type, blank material type, colour, maintenance
// responsibility, support type, sheeting type and classification, each listing the one code
// column of its code table (tabstype, tabmattp, tabcolor, tabmntre, tabsuptp, tabmanuf,
// tabclass) under the table's own name. They are inverted pickers: the fields they name receive
// the code, any other target is a variable that stores it. No companions, no sort buttons.
#pragma once

#include <vector>

#include "lookups/picker.h"

namespace locations {

std::vector<lookups::PickerDef> signAttributePickers();

}  // namespace locations
