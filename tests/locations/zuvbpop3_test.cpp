// The sign record form's dispatcher as a table.
#include "locations/outcomes.h"
#include "locations/zuvbpop3.h"
#include "lookups/context.h"

namespace {

using dispatchtest::assigner;
using dispatchtest::notice;
using dispatchtest::picker;

// Checks which outcome the dispatcher gives for a field name. A row holds the name, session
// settings, the tables present and the expected outcome, and the helper compares them. Whole names
// come first, then names matched by a stem, with near misses among them: emp1 reaches getemp but
// bemp1 doesn't, unitb reaches gettwp but bunit doesn't, Road fails where roadb fits, and un is
// too short for the unit stem.
TEST(Zuvbpop3, SignFieldsAndTheirStems) {
  const char* na = lookups::kNotAvailable;
  // Expected when a project field is looked up and the project table is absent; with the table
  // present, the same projectb gives getwork.
  const char* noProject = "Pavement Management Work Order File not found";
  // The settings column is empty throughout, so the name and the tables present decide alone.
  dispatchtest::check(locations::signDispatcher(), {
      {"sign2.unit", {}, {}, picker("gettwp")},
      {"sign2.inter_road", {}, {}, picker("getroad")},
      {"sign2.tourrt", {}, {}, picker("getroute")},
      {"sign2.loccode", {}, {}, picker("getrdsec")},
      {"sign2.beginpt", {}, {}, picker("getrdblc")},
      {"sign2.subdiv", {}, {}, picker("getsubd")},
      {"sign2.mutcd3", {}, {}, picker("getsleg")},  // no test of the legend table
      {"sign2.type", {}, {}, picker("getstype")},
      {"sign2.mattype", {}, {}, picker("getsmatt")},
      {"sign2.leg_color", {}, {}, picker("getcolor")},
      {"sign2.owner", {}, {}, picker("getmntre")},
      {"sign2.support", {}, {}, picker("getsuptp")},
      {"sign2.manuf", {}, {}, picker("getmanuf")},
      {"sign2.sign_class", {}, {}, picker("getsclas")},
      {"sign2.sign_no", {}, {}, assigner("signass2")},
      {"signmat.sign_id", {}, {}, picker("getsignid")},
      {"insp2.inspector", {}, {}, picker("getemp")},
      {"maint2.project", {}, {}, notice(noProject)},
      {"insp2.project", {}, {"project"}, picker("getwork")},
      {"rsal.tagnum", {}, {}, picker("getmatgp")},
      {"signmat.maint_id", {}, {}, picker("getmaint")},
      // Fields of the form with no case.
      {"sign2.descript", {}, {}, notice(na)},
      {"sign2.sign_id", {}, {}, notice(na)},
      {"sign2.log_point", {}, {}, notice(na)},
      // Stems.
      {"unitb", {}, {}, picker("gettwp")},
      {"route1", {}, {}, picker("getroute")},
      {"roadb", {}, {}, picker("getroad")},
      {"loccodeb", {}, {}, picker("getrdsec")},
      {"broute", {}, {}, picker("getroute")},
      {"brdname", {}, {}, picker("getroad")},
      {"btwp", {}, {}, picker("gettwp")},
      {"emp1", {}, {}, picker("getemp")},
      {"bemp1", {}, {}, notice(na)},
      {"f9subdiv", {}, {}, picker("getsubd")},
      {"f9route", {}, {}, picker("getroute")},
      {"f9road", {}, {}, picker("getroad")},
      {"f9unit", {}, {}, picker("gettwp")},
      {"bunit", {}, {}, notice(na)},
      {"projectb", {}, {}, notice(noProject)},
      {"projectb", {}, {"project"}, picker("getwork")},
      {"Road", {}, {}, notice(na)},
      {"un", {}, {}, notice(na)},
  });
}

}  // namespace
