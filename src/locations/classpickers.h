// The road class and road surface type pickers (getclass over rdclass, gettype over rdtype):
// each writes the code alone, into the field the lookup names or, for a name that begins with
// "class" ("type"), into that range variable.
#pragma once

#include <vector>

#include "lookups/picker.h"

namespace locations {

std::vector<lookups::PickerDef> roadCodePickers();  // getclass, gettype

}  // namespace locations
