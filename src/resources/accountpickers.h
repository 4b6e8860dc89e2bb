// The expenditure account pickers. getbuexp, getexp2 and getexp3 list the active accounts of
// the data location's buexp by code, description and type. The routine getbuex2 lists every
// account of the accounting module's own buexp, in the folder acctloc.filesel names, in the
// pickers getbuex2, getbuex3 and getbuex4 over the one table it opens read-only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lookups/lookups.h"

namespace runtime {
class Session;
}

namespace resources {

inline constexpr const char* kAccountingLocationWrong =
    "Incorrect Data Location for Accounting Data-Please change in System Variables";

std::vector<lookups::PickerDef> accountPickers();
// The pickers the routine getbuex2 shows over its own open table (not registered by name).
std::vector<lookups::PickerDef> accountingFolderPickers();

// The accounting folder from acctloc's filesel: trailing blanks dropped, a closing backslash
// added, cut to 45 characters. A blank folder is the data location. The folder must exist and
// may not climb out of what it names (no ".." part); nullopt otherwise. The result is absolute
// and ends in '/'.
std::optional<std::string> accountingFolder(const runtime::Session& session, const std::string& filesel);

// The routine getbuex2 for the lookup's target.
void getbuex2(const lookups::Lookups& set, const lookups::LookupContext& ctx, const std::string& popfield);

void addAccountPickers(lookups::Lookups& set);

}  // namespace resources
