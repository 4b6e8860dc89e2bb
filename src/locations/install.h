// What the lookup dispatch registers: the dispatcher tables, the number assigners and the
// location pickers.
#pragma once

namespace runtime {
class Registry;
}

namespace lookups {
class Lookups;
}

namespace locations {

void install(runtime::Registry& registry);

// The road section, snow route, subdivision, location, township, mail route, customer, road
// class and surface type pickers, the culvert, bridge and guardrail pickers, the sign legend
// lookups and the sign attribute pickers, by name.
void addLocationPickers(lookups::Lookups& lookups);

// The sign pickers (getsignid, getsignrd, getsignrt, getsignno, getsignmu), whose "Add NEW Sign"
// and right click open the sign record form adsign registered in the same lookups.
void addSignPickers(lookups::Lookups& lookups);

}  // namespace locations
