// What the dispatcher tables share: the sibling tables' not-found notices and the source
// choices of equipment and material.
#pragma once

#include "lookups/dispatcher.h"

namespace locations::cases {

inline constexpr const char* kCostTable = "Cost Table File";
inline constexpr const char* kCulvertMissing = "Culvert/Bridge File not found";
inline constexpr const char* kSignMissing = "Sign File not found";
inline constexpr const char* kGuardMissing = "Guardrail File not found";
inline constexpr const char* kInvlocMissing = "Inventory Locations File not found";
inline constexpr const char* kZlogMissing = "Response Log File not found";
inline constexpr const char* kVendorMissing = "Vendor File not found";

// The first lookup: the cost table when the configuration names it, else the vehicle list or
// the inventory.
inline lookups::Action equipment() {
  return lookups::byConfig("cfeqpp", kCostTable, lookups::picker("geteqp"), lookups::picker("getveh"));
}
inline lookups::Action material() {
  return lookups::byConfig("cfmatp", kCostTable, lookups::picker("getmat"), lookups::picker("getmatgp"));
}
// The second lookup gives the other source.
inline lookups::Action otherEquipment() {
  return lookups::byConfig("cfeqpp", kCostTable, lookups::picker("getveh"), lookups::picker("geteqp"));
}
inline lookups::Action otherMaterial() {
  return lookups::byConfig("cfmatp", kCostTable, lookups::picker("getmatgp"), lookups::picker("getmat"));
}

}  // namespace locations::cases
