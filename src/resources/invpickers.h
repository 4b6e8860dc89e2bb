// The inventory pickers.
//
// The material picker over the inventory master, as rawpop: one sort family (getmatgp by item
// number, getmattp by type, getmatds by description, getmatsb by shelf or bin, getmatsp by
// supplier) listing the active items (acode not "N") of the default location cfinvloc, or of
// every location when cfinvloc is blank. Each writes the item number into the target and, for
// the named targets of its companion table, the item's location, cost and description into the
// calling record. "Show MY Location" limits the list to cfinvloc (a blank cfinvloc: the items
// without a location), "Show ALL Locations" to the active items of every location; a sort
// sibling opens with the default filter again.
//
// "Add NEW Inventory Item" appends the new row (acode "Y", loc = cfinvloc) in the view's buffer
// only and opens the item editor raw3 on it; what the editor saves is the new item, and a row
// still pending when the editor closes (a revert) is discarded, so no blank item is left in the
// table. The picker then closes without writing into the caller. A right click opens raw3 on
// the highlighted item and the picker stays open. Without an item editor the row is not added
// and the user is told.
//
// The location and code pickers: getinvl (rinvloc), getrawc (rawcat), getrawt (rawtype) and
// getraws (rawsrce), each listing its whole table in code order and writing the code alone.
#pragma once

#include <vector>

#include "lookups/lookups.h"

namespace resources {

inline constexpr const char* kItemEditor = "raw3";
inline constexpr const char* kItemEditorMissing = "The inventory item editor is not available";

// The five material pickers; their add button and right click open raw3 through `set`.
std::vector<lookups::PickerDef> inventoryMaterialPickers(const lookups::Lookups& set);
std::vector<lookups::PickerDef> inventoryCodePickers();

// "Add NEW Inventory Item" over the picker's view; true when the editor was opened (the picker
// closes).
bool addNewInventoryItem(const lookups::Lookups& set, xbase::Cursor& view, const lookups::LookupContext& ctx);

void addInventoryPickers(lookups::Lookups& set);

}  // namespace resources
