// The inventory module's dispatcher as a table: name and the sibling tables present -> what
// runs. The longer stems are tested before the shorter ones they share characters with, a "loc"
// counts as a location only where the stems allow, and each missing table says its own words.
#include "locations/outcomes.h"
#include "locations/popvqmr.h"
#include "lookups/context.h"

namespace {

using dispatchtest::notice;
using dispatchtest::picker;

TEST(Popvqmr, StemsInTheirOrderWithTheirOwnMissingTables) {
  const char* na = lookups::kNotAvailable;
  const char* codes = "Inventory Table File not found";
  const char* invloc = "Inventory Locations File not found";
  dispatchtest::check(locations::inventoryDispatcher(), {
      // "code" and "acct" both need the account file, each saying it its own way.
      {"bcode", {}, {}, notice("Expenditure Account Master File not found")},
      {"bcode", {}, {"buexp"}, picker("getbuexp")},
      {"bacct", {}, {}, notice("Expenditure Master File not found")},
      {"eacct1", {}, {"buexp"}, picker("getbuexp")},
      // "acctreq" is a requisition, though "acct" at the same place begins it.
      {"bacctreq", {}, {}, picker("getjareq")},
      {"bacctre", {}, {}, notice("Expenditure Master File not found")},
      {"bpono", {}, {}, picker("getjpono")},
      {"breq", {}, {}, picker("getjreq")},
      // Vendors and items by whole stems from the first character, then by shorter ones.
      {"bsupnum", {}, {}, picker("getvend")},
      {"esupnam", {}, {}, picker("getname")},
      {"xsupnam", {}, {}, picker("getname")},
      {"xsupnum", {}, {}, picker("getvend")},
      {"etagnum", {}, {}, picker("getraw")},
      {"ftagnum2", {}, {}, picker("getraw")},
      // The code tables, at the second or the fourth character.
      {"bcat", {}, {}, notice(codes)},
      {"bcat", {}, {"rawcat"}, picker("getrawc")},
      {"ab1type", {}, {"rawtype"}, picker("getrawt")},
      {"btype", {}, {"rawcat"}, notice(codes)},
      {"ab1srce", {}, {}, notice(codes)},
      {"esrce", {}, {"rawsrce"}, picker("getraws")},
      // Structures.
      {"bculvnum", {}, {}, notice("Culvert/Bridge File not found")},
      {"bbridgeno", {}, {"culvert"}, picker("getbrdg")},
      {"bsignnum", {}, {}, notice("Sign File not found")},
      {"bsignnum", {}, {"sign"}, picker("getsignid")},
      {"bguardnum", {}, {"guard"}, picker("getguard")},
      {"bguardnum", {}, {"culvert"}, notice("Guardrail File not found")},
      {"bvnum", {}, {}, picker("getveh")},
      {"ab1veh", {}, {}, picker("getveh")},
      // Locations: "loc" that ends a name of four or six characters, or at the fourth of a
      // longer one; at the second of a longer name nothing takes it.
      {"bloc", {}, {"rinvloc"}, picker("getinvl")},
      {"bloc  ", {}, {"rinvloc"}, picker("getinvl")},
      {"bloc", {}, {}, notice(invloc)},
      {"f9xloc", {}, {"rinvloc"}, picker("getinvl")},
      {"f9loc", {}, {"rinvloc"}, notice(na)},  // "loc" at the third character
      {"f9xloc2", {}, {"rinvloc"}, picker("getinvl")},
      {"blocx", {}, {"rinvloc"}, notice(na)},
      {"blegend", {}, {}, notice("MUTCD Code File not found")},
      {"blegend", {}, {"sleg"}, picker("getsleg")},
      {"bproject", {}, {}, notice("Pavement Management Work Order File not found")},
      {"bproject", {}, {"project"}, picker("getwork")},
      {"broute", {}, {}, picker("getroute")},
      {"broadnam", {}, {}, picker("getroad")},
      {"bempid", {}, {}, notice("Employee Rates File not found")},
      {"bempid", {}, {"dwsfmast"}, picker("getemp")},
      // Names compare as they are bound, and a table field matches no stem.
      {"BREQ", {}, {}, notice(na)},
      {"rm3det.emp1", {}, {}, notice(na)},
      {"b", {}, {}, notice(na)},
      {"", {}, {}, notice(na)},
  });
}

}  // namespace
