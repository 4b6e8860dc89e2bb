// zuvmpop: the lookup dispatcher shared with the sibling modules of the maintenance side (crew
// worksheets, culverts, guardrails, signs, sign maintenance), and in this module the cost
// table form and browse, the work code browse, the crew table, the sign maintenance form and
// the material and equipment listings. Besides pickers it runs the culvert, guardrail, sign
// and invoice number assigners; employee lookups are refused while an employee is preset
// (cfiemp) and ordered by name for one owner (cfcompany).
#pragma once

#include "lookups/dispatcher.h"

namespace locations {

// zuvmpop
const lookups::DispatcherDef& sharedDispatcher();

}  // namespace locations
