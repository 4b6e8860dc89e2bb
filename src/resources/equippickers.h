// The equipment picker over the cost table (geteqp), the vehicle picker over the fleet's
// vehicle master (getveh), the maintenance code picker (getvcode) and vcodepop, which opens the
// maintenance code picker by itself for an inventory item's empty maintenance code.
#pragma once

#include <string>
#include <vector>

#include "lookups/lookups.h"

namespace resources {

std::vector<lookups::PickerDef> equipmentPickers();

// Opens getvcode for the maintenance code field `popfield`, unless the site marker nopopk.fxp
// switches it off or the data location has no vemtab; then nothing happens.
void vcodepop(const lookups::Lookups& set, const lookups::LookupContext& ctx, const std::string& popfield);

void addEquipmentPickers(lookups::Lookups& set);

}  // namespace resources
