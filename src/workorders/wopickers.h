// The work order type and priority pickers, opened by zuvlpop for project.projtype and
// project.priority: a list over the table's own view, no sort buttons. A target whose name
// holds the picker's stem from its second character and ends there (a range bound such as
// "bwotype") stores the chosen value into that variable; any other target gets it in the field
// it names. No companion field is filled.
#pragma once

#include "lookups/picker.h"

namespace workorders {

lookups::PickerDef workOrderTypePicker();      // getwotype
lookups::PickerDef workOrderPriorityPicker();  // getwoprio

}  // namespace workorders
