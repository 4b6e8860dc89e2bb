// Sign maintenance records: one row of maint2 tells what was done to one sign on one day.
//
//   adsmnt2   from the project code record current in rm3code
//   adsmaint  from the crew worksheet line current in rm3det, which also brings the line's
//             employee, hours and labour
// Each finds the record of the work record's sign (its internal identifier) and date, in tag
// sign_id2, or creates one with the next identifier of the counter maintnum, and opens the
// sign maintenance form maint3a on it with the sign shown (the record's own sign, positioned
// by its identifier; for adsmnt2 as for adsmaint). adsmaint creates a further record when the
// first one of that sign and date belongs to another employee. When no identifier can be taken
// (the counter row held by another user past the retry time: "CAN NOT ASSIGN SIGN MAINTENANCE
// NUMBER-TRY AGAIN"), nothing is created and the form does not open. A new record is written
// whole, never half. The programs use the caller's tables where it has them open and open the
// others themselves, closing only those; a table of the caller's they move (its order, its
// sign) is put back, and the caller's selected table is selected again.
//
// getmaint lists the maintenance records of the sign current under the alias sign: the sign's
// identifier is taken when the list opens and compared with each row's, as a value.
#pragma once

#include <optional>
#include <string>

#include "locations/maint3a.h"
#include "lookups/lookups.h"
#include "runtime/counters.h"

namespace runtime {
class Registry;
}

namespace locations {

inline constexpr const char* kMaintAlias = "maint2";
inline constexpr const char* kMaintSignAlias = "sign";

// The programs; `run` stands in for the form's modal run (tests). True when the form opened.
bool adsmnt2(const lookups::LookupContext& ctx, const lookups::Lookups& lookups, const Maint3aRun& run = {},
             const runtime::LockRetry& retry = {});
bool adsmaint(const lookups::LookupContext& ctx, const lookups::Lookups& lookups, const Maint3aRun& run = {},
              const runtime::LockRetry& retry = {});

// The costing rate rate01 of the employee rates row whose initial01 is `code` (trailing blanks
// ignored), read from the caller's dwsfmast or else from the data location without moving
// anything; nullopt when there is none.
std::optional<xbase::Decimal> costingRate(xbase::DataSession& data, const runtime::Session& session,
                                          const std::string& code);

// A number right-justified in its width: the trailing blanks moved to the front.
std::string rightJustified(const std::string& number);

// Keeps the sign current in `signs` (already carrying its new number) as it was: a new row,
// a copy of it with the old number, no identifier, the working date, activity "Y" and a note of
// the reassignment. The sign's own row is current again afterwards. Throws xbase::error when
// the copy cannot be written (nothing of it is then in the table).
void addHistoryCopy(xbase::Cursor& signs, const runtime::Session& session, const std::string& oldNumber,
                    const std::string& newNumber);

// The note appended to a history copy: " SIGN NUMBER REASSIGNED TO <number, 20 characters> ON
// mm/dd/yyyy".
std::string reassignedNote(const std::string& newNumber, int32_t julian);

// The picker getmaint, and the programs adsmnt2 and adsmaint registered by name for the forms
// of the sibling modules (over the run's default data session).
void addSignMaintenance(runtime::Registry& registry, lookups::Lookups& lookups);

}  // namespace locations
