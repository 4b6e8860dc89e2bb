// The pickers over the structure tables: culverts and bridges, both rows of culvert (told apart
// by typestr) listed under the alias culvert2, and guardrails, rows of guard listed as guard2.
// Each family has three sort siblings (number, road name and route order); the chosen number
// goes into the target, and a work record named by its structure field receives the
// structure's location (text only when not blank, numbers only when above zero). A work order
// also takes a culvert's or bridge's length and diameter, or a guardrail's length worked out
// from its feet or its transects.
#pragma once

#include <vector>

#include "lookups/picker.h"

namespace locations {

std::vector<lookups::PickerDef> culvertPickers();    // getculv, getculrd, getculrt
std::vector<lookups::PickerDef> bridgePickers();     // getbrdg, getbrgrd, getbrgrt
std::vector<lookups::PickerDef> guardrailPickers();  // getguard, getgrdrd, getgrdrt

}  // namespace locations
