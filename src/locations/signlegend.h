// The sign legend lookups over sleg: the pickers getsleg (code order) and getslegd (description
// order), sort siblings listed under the alias slegpop, and the programs getsleg2, getsleg3 and
// getsleg4, which fill the current sign2 row from the code already in its legend, mutcd2 or
// mutcd3 field.
//
// A code chosen for a selection variable (a name with "leg" at position 1, 3 or 2, or "mutcd"
// at 2) is stored there; any other target is written as a field. For a sign's main code
// (sign.legend, sign2.legend) the legend's description always replaces the sign's; getsleg
// fills the price only when the sign's is 0 and the colours, size, material type and type only
// when blank, getslegd replaces all of them. For mutcd2 and mutcd3 only desc2 and desc3 are
// written. getsleg2 fills as getsleg does; a code the table does not hold changes nothing.
#pragma once

#include <string>
#include <vector>

#include "lookups/picker.h"

namespace lookups {
class Lookups;
}

namespace locations {

inline constexpr const char* kLegendMissing = "Sign Legend File not found";

std::vector<lookups::PickerDef> signLegendPickers();  // getsleg, getslegd

// Which code of the current sign2 row a fill reads.
enum class LegendCode { Main, Second, Third };  // legend, mutcd2, mutcd3
// Fills the current sign2 row from the legend table (getsleg2, getsleg3, getsleg4): true when
// the code was found. A missing legend table is named in a wait window and changes nothing.
bool fillFromLegend(const lookups::LookupContext& ctx, LegendCode code);

// The pickers and the three programs, by name.
void addSignLegendLookups(lookups::Lookups& lookups);

}  // namespace locations
