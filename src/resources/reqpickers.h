// The pickers the inventory module's requisition, issue and fleet forms share: inventory items
// for a requisition line, and garage requisitions.
//
// Inventory items (raw, in the view raw2): getraw lists the items in item number order and its
// sort siblings getrawtp, getrawds, getrawsb and getrawsp by type, description, shelf or bin and
// supplier. Each lists the active items of the default inventory location (every location when
// cfinvloc is blank) and can show the user's location or all of them; inactive items ("N") are
// never listed. A choice writes the item number into the field, or into the range or transfer
// variable the name begins with (a transfer from "cmatt" also takes the location, and the
// quantity on hand while no quantity has been entered), then copies the item's location, cost,
// units, supplier and account into the requisition, issue, adjustment, fleet, work file or
// invoice line named. "Add NEW Inventory Item" appends an item in the view's buffer and opens
// the item editor raw2 on it (nothing is written to the caller; a row the editor does not save
// is discarded), and a right click opens the editor on the highlighted item.
//
// Garage requisitions (rhead): getjareq and getjpono list every requisition by accounting
// requisition and purchase order number; getjreq and its siblings getjreqv, getjreqd and
// getjreqe list the open ones (stat not "Y") by requisition number, vendor, date and who
// ordered. A quote, order or receipt line takes the requisition's other two numbers with the
// one chosen (the requisition number itself only into a line that has none yet).
#pragma once

#include <vector>

#include "lookups/picker.h"

namespace lookups {
class Lookups;
}

namespace resources {

// getraw, getrawtp, getrawds, getrawsb, getrawsp; the item editor is reached through `set`.
std::vector<lookups::PickerDef> requisitionItemPickers(const lookups::Lookups& set);
// getjareq, getjpono, getjreq, getjreqv, getjreqd, getjreqe.
std::vector<lookups::PickerDef> requisitionPickers();

void addRequisitionPickers(lookups::Lookups& lookups);

}  // namespace resources
