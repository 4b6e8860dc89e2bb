// The code pickers of the work, accounting and worksheet tables: a work code, a custom code or a
// project code chosen into the fields or range variables the lookup names.
//
// Work codes (moptab, in the view moptab2): getopno and getopcod list in work code order (the
// operation code, then the number), getopdsc in description order; each lists only the codes the
// running module may use (curapp "M", "F" or "L" hides the rows whose flag m, f or l is "N";
// any other module sees every row) and passes to the other two by its sort buttons. A choice
// always carries both parts of the code:
//   - a range variable named by one of seventeen stems takes one part, and the other part goes
//     into the variable that stem pairs it with ("eopno" -> eworkcode, "bwork" -> bopno; "dflt"
//     fills dfltopno and dfltworkcode whichever of them was named);
//   - a named field of a caller's record (wodetail.opno or wodetail.workcode, zlog.opcode,
//     cr86.opno3, ...) gets both parts in its record, and the response log the description too.
// Nothing else is written: a target no rule names gets nothing.
//
// Custom codes: getbucds and getbucd2 list the category and classification pairs of bucds (in
// category or classification order) and write the pair whole into a work code, voucher or
// vendor; getvcat and getvcls list buvcat and buvcls and write their one half (into a pair row,
// with its description). Range variables receive the picker's one half; the category and
// classification pickers know their stems in either case.
//
// Project codes (rm3code, in the view rm3code2): getrm3cd in code order and getrm3c2 in
// description order. The code goes into the range variable or the field the lookup names; a
// worksheet, time sheet or work file record also takes the structure numbers, road section and
// township of the code, each only where its own field is still blank.
#pragma once

#include <vector>

#include "lookups/picker.h"

namespace lookups {
class Lookups;
}

namespace resources {

std::vector<lookups::PickerDef> workCodePickers();     // getopno, getopcod, getopdsc
std::vector<lookups::PickerDef> customCodePickers();   // getbucds, getbucd2, getvcat, getvcls
std::vector<lookups::PickerDef> projectCodePickers();  // getrm3cd, getrm3c2

void addCodePickers(lookups::Lookups& lookups);

}  // namespace resources
