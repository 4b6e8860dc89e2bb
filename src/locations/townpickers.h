// The township picker (gettwp, over town by township name), the mail route picker (getcity, over
// the sibling table mail by city) and the receivable customer pickers (gettwpr and gettwpr2, a
// sort family over townr by identifier and by company name, and gettwprn by company name in
// record order). Each is one definition of the generic picker.
#pragma once

#include <vector>

#include "lookups/picker.h"

namespace locations {

std::vector<lookups::PickerDef> townshipPickers();  // gettwp, getcity, gettwpr, gettwpr2, gettwprn

}  // namespace locations
