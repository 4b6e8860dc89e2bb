// The browse and filter screens of the road inventory's master forms, each a definition over
// formclasses::BrowseScreen (whose header tells the buttons, the bounds and the outcome):
//   brsroad   road sections (rdmast), for the road master form; lookups through poproadr
//   brsmtab   the cost table (mtable), for the cost table form; lookups through zuvmpop
//   brsdwsem  employee rates (dwsfmast), for the employee rates form; lookups through popempm
//   brsmoptb  work codes (moptab), for the work code form; an order and no filter
// Each is registered under its name as a modal form in its caller's data session (env.caller,
// where the master table is open). A form's Browse button opens it with
//   formclasses::openBrowseScreen(session, "brsroad", caption, tables(), this)
// and goes on by the outcome: Cancelled (back to the row it noted), OnRow (the row the table
// stands on), PastEnd (the filter found nothing: clear it and add).
//
// Columns edited in a browse follow the form's own rules with its messages: the road master's
// "Pct Truck Traffic" at most 100, the employee's inactive flag and the work codes' module
// flags blank, Y or N in capitals. The keys whose form checks them against other rows (the
// employee code) or reshapes them (the cost table's code and type) are read-only in the browse.
#pragma once

#include "formclasses/browsescreen.h"
#include "lookups/lookups.h"
#include "runtime/registry.h"

namespace roads {

formclasses::BrowseScreenDef roadBrowseDef(const lookups::Lookups& lookups);
formclasses::BrowseScreenDef costBrowseDef(const lookups::Lookups& lookups);
formclasses::BrowseScreenDef employeeBrowseDef(const lookups::Lookups& lookups);
formclasses::BrowseScreenDef workCodeBrowseDef(const lookups::Lookups& lookups);

// The value rules a form and its browse share: the message refusing `typed`, empty when it passes.
std::string truckPercentRefusal(const QString& typed);  // at most 100
std::string inactiveFlagRefusal(const QString& typed);  // blank, Y or N
std::string moduleFlagRefusal(const QString& typed);    // blank, Y or N

// Registers the four screens and the two dispatchers.
void addBrowseScreens(runtime::Registry& registry);

}  // namespace roads
