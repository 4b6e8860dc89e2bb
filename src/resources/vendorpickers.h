// The vendor and constituent pickers.
//
// Vendors (name, in the view name2, active vendors only: acode "Y"): getvend lists by vendor
// number and writes the number; getname by company name and getnamep by former name, both
// writing the company name, and each passing to the other by its sort buttons. Range and
// selection variables are known by their stems ("cnum" and "nnum" fill a number with its
// 14-character code, "dsup" the number or name with the name or number and the phone); a
// named field of a record takes the value and, for the records listed, the vendor's name or
// number, phone, address, code, account (only into a blank one) and, for a voucher chosen by
// name, its custom codes when the vendor has a category.
//
// Constituents (zname, in the view znames, every row): getzvndn (number, in company-name
// order), getzvend (company name), getzphon (work phone) and getzlnam (last name) write their
// value and copy the constituent's name, number, address and phones into a response log,
// worksheet header, receivable payment or permit record. The township is never copied.
#pragma once

#include <vector>

#include "lookups/picker.h"

namespace lookups {
class Lookups;
}

namespace resources {

std::vector<lookups::PickerDef> vendorPickers();       // getvend, getname, getnamep
std::vector<lookups::PickerDef> constituentPickers();  // getzvndn, getzvend, getzphon, getzlnam

void addVendorPickers(lookups::Lookups& lookups);

}  // namespace resources
