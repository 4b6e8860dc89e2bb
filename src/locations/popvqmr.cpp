/*
 * Maps field names to pickers by a piece of text at a fixed position in the name, so one case
 * serves fields of many forms that share a naming pattern. Small helpers build the actions that
 * several cases repeat, pairing a table check and its message with the picker to open. The cases
 * form one ordered list, built on the first request and shared by later callers, and their order
 * is part of the behaviour.
 */
#include "locations/popvqmr.h"

#include "locations/cases.h"

namespace locations {

using lookups::Action;
using lookups::DispatcherDef;
using lookups::needs;
using lookups::opens;
using lookups::stem;
using lookups::stemEnding;

namespace {

using namespace cases;

// One message for the three code tables rawcat, rawtype and rawsrce, so it does not tell the user
// which of them is absent.
const char* kCodeTableMissing = "Inventory Table File not found";

// The message is a parameter because the "code" and "acct" cases open the same picker behind the
// same buexp check but word the failure differently.
Action account(const char* missing) { return needs("buexp", missing, opens("getbuexp")); }
// Used for the stem at position 2 and again at position 4, as are the item type and source
// actions, so a change here reaches both cases.
Action category() { return needs("rawcat", kCodeTableMissing, opens("getrawc")); }
Action itemType() { return needs("rawtype", kCodeTableMissing, opens("getrawt")); }
Action source() { return needs("rawsrce", kCodeTableMissing, opens("getraws")); }
// Shared by the three "loc" cases, which therefore differ in the names they match and not in what
// they open.
Action location() { return needs("rinvloc", kInvlocMissing, opens("getinvl")); }

// Positions count from 1: stemEnding(4, "loc") allows three characters before the stem and ends at
// the sixth, and stemEnding(2, "loc") ends at the fourth. Place a new case with its overlaps in
// mind: were "acct" listed above "acctreq", a name with "acctreq" at position 2 would open
// getbuexp instead of getjareq. Cases written with a bare opens make no table check here.
DispatcherDef build() {
  DispatcherDef d;
  d.name = "popvqmr";
  // A longer stem comes before a shorter one that begins it ("acctreq" before "acct"), and a
  // "loc" that ends the name is a location before any "loc" that does not.
  d.cases = {
      stem(2, "code", account("Expenditure Account Master File not found")),               // 1
      stem(2, "acctreq", opens("getjareq")),                                                // 2
      stem(2, "pono", opens("getjpono")),                                                   // 3
      stem(2, "req", opens("getjreq")),                                                     // 4
      stem(1, "bsupnum", opens("getvend")),                                                 // 5
      stem(1, "esupnum", opens("getvend")),                                                 // 6
      stem(1, "bsupnam", opens("getname")),                                                 // 7
      stem(1, "esupnam", opens("getname")),                                                 // 8
      stem(1, "btagnum", opens("getraw")),                                                  // 9
      stem(1, "etagnum", opens("getraw")),                                                  // 10
      stem(2, "cat", category()),                                                           // 11
      stem(2, "type", itemType()),                                                          // 12
      stem(2, "srce", source()),                                                            // 13
      stem(4, "cat", category()),                                                           // 14
      stem(4, "type", itemType()),                                                          // 15
      stem(4, "srce", source()),                                                            // 16
      stem(2, "culvnu", needs("culvert", kCulvertMissing, opens("getculv"))),               // 17
      stem(2, "signnu", needs("sign", kSignMissing, opens("getsignid"))),                   // 18
      stem(2, "guardnu", needs("guard", kGuardMissing, opens("getguard"))),                 // 19
      stem(2, "bridgen", needs("culvert", kCulvertMissing, opens("getbrdg"))),              // 20
      stem(2, "vnum", opens("getveh")),                                                     // 21
      stemEnding(4, "loc", location()),                                                     // 22: six characters
      stemEnding(2, "loc", location()),                                                     // 23: four characters
      stem(4, "loc", location()),                                                           // 24
      stem(2, "lege", needs("sleg", "MUTCD Code File not found", opens("getsleg"))),        // 25
      stem(2, "project",
           needs("project", "Pavement Management Work Order File not found", opens("getwork"))),  // 26
      stem(2, "tagnum", opens("getraw")),                                                   // 27
      stem(2, "route", opens("getroute")),                                                  // 28
      stem(2, "supnam", opens("getname")),                                                  // 29
      stem(2, "supnum", opens("getvend")),                                                  // 30
      stem(2, "road", opens("getroad")),                                                    // 31
      stem(4, "veh", opens("getveh")),                                                      // 32
      stem(2, "empid", needs("dwsfmast", "Employee Rates File not found", opens("getemp"))),  // 33
      stem(2, "acct", account("Expenditure Master File not found")),                        // 34
  };
  return d;
}

}  // namespace

// The static is filled on the first call and lives until the program ends, so callers may keep the
// reference.
const DispatcherDef& inventoryDispatcher() {
  static const DispatcherDef d = build();
  return d;
}

}  // namespace locations
