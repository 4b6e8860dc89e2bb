// The location lookups build their pickers from the shared picker tables.
#pragma once

#include "lookups/pickertable.h"

namespace locations {

using lookups::ColumnText;
using lookups::PickerTable;
using lookups::pickerOf;
using lookups::StemText;

}  // namespace locations
