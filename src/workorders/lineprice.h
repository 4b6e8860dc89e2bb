// The look-ups of an estimate line's rates in the tables its form has open (the caller's data
// session): the line editor on leaving a code field and the global change after its replaces.
//   labour rate      dwsfmast.rate01 of the employee (tag initial)
//   equipment rate   mtable.unit of the row of type "E" with that code (tag cdplus), else
//                    vehicle.rental of the vehicle with that number (tag inv_no, trailing
//                    blanks ignored)
//   material cost    mtable.unit and unittype of the row of type "M" with that code, else
//                    raw.acost, units and loc of the item at the location (tag rtag); for a
//                    blank location, when asked, the item's first row in that order
// A table that is not open counts as holding no such row. Each look-up puts the table's order
// and record pointer back as they were.
#pragma once

#include <optional>
#include <string>

#include "xbase/decimal.h"
#include "xbase/session.h"

namespace workorders {

std::optional<xbase::Decimal> employeeRate(xbase::DataSession& data, const std::string& employee);
std::optional<xbase::Decimal> equipmentRate(xbase::DataSession& data, const std::string& equipment);

struct MaterialPrice {
  xbase::Decimal cost;
  std::string unittype;
  std::optional<std::string> location;  // set when the inventory gave the price
};
std::optional<MaterialPrice> materialPrice(xbase::DataSession& data, const std::string& material,
                                           const std::string& location, bool firstLocationWhenBlank);

// The moptab row of opno + the work code as 8 characters with 3 decimals (tag workcode); its
// opdesc, right-trimmed, when found.
std::optional<std::string> workCodeDescription(xbase::DataSession& data, const std::string& opno,
                                               const xbase::Decimal& workcode);

}  // namespace workorders
