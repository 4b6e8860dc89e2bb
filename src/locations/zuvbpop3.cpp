/*
 * Maps the name of the field or variable being looked up to an action: most cases open a picker,
 * sign2.sign_no runs signass2 instead. Exact cases compare the whole alias and field name, while
 * stem cases look for a text at a given position, which serves selection variables with a prefix
 * of one or two characters.
 */
#include "locations/zuvbpop3.h"

#include "locations/cases.h"

namespace locations {

using lookups::Action;
using lookups::DispatcherDef;
using lookups::exact;
using lookups::needs;
using lookups::opens;
using lookups::runs;
using lookups::stem;

namespace {

// Shared by the exact project fields and the project stem, so both test for the project table and
// give the same message before getwork opens.
Action workOrder() {
  return needs("project", "Pavement Management Work Order File not found", opens("getwork"));
}

// A variable named broute has rout from position 2 and opens getroute. No name can pass two of
// these cases, so their order does not matter at present; a new stem that begins like an existing
// one at the same position would change that.
DispatcherDef build() {
  DispatcherDef d;
  d.name = "zuvbpop3";
  // The attribute, legend and maintenance pickers open on their tables without a test.
  d.cases = {
      exact({"sign2.unit"}, opens("gettwp")),
      exact({"sign2.road_name", "sign2.inter_road"}, opens("getroad")),
      exact({"sign2.route_no", "sign2.inter_rout", "sign2.tourrt"}, opens("getroute")),
      exact({"sign2.loccode"}, opens("getrdsec")),
      exact({"sign2.fromloc", "sign2.beginpt"}, opens("getrdblc")),
      exact({"sign2.subdiv"}, opens("getsubd")),
      exact({"sign2.legend", "sign2.mutcd2", "sign2.mutcd3"}, opens("getsleg")),
      exact({"sign2.type"}, opens("getstype")),
      exact({"sign2.mattype"}, opens("getsmatt")),
      exact({"sign2.back_color", "sign2.leg_color"}, opens("getcolor")),
      exact({"sign2.owner"}, opens("getmntre")),
      exact({"sign2.support"}, opens("getsuptp")),
      exact({"sign2.manuf"}, opens("getmanuf")),
      exact({"sign2.sign_class"}, opens("getsclas")),
      exact({"sign2.sign_no"}, runs("signass2")),
      exact({"maint2.sign_id", "insp2.sign_id", "signmat.sign_id"}, opens("getsignid")),
      exact({"maint2.employee", "insp2.inspector"}, opens("getemp")),
      exact({"maint2.project", "insp2.project"}, workOrder()),
      exact({"rsal.tagnum", "signmat.tagnum"}, opens("getmatgp")),
      exact({"rsal.maint_id", "signmat.maint_id"}, opens("getmaint")),
      stem(1, "unit", opens("gettwp")),
      stem(1, "rout", opens("getroute")),
      stem(1, "road", opens("getroad")),
      stem(1, "locc", opens("getrdsec")),
      stem(2, "rout", opens("getroute")),
      stem(2, "rdnam", opens("getroad")),
      stem(2, "twp", opens("gettwp")),
      stem(1, "emp", opens("getemp")),
      stem(3, "subdiv", opens("getsubd")),
      stem(3, "rout", opens("getroute")),
      stem(3, "road", opens("getroad")),
      stem(3, "unit", opens("gettwp")),
      stem(1, "project", workOrder()),
  };
  return d;
}

}  // namespace

const DispatcherDef& signDispatcher() {
  // Built on the first call and kept for the life of the program, so callers may hold the
  // reference.
  static const DispatcherDef d = build();
  return d;
}

}  // namespace locations
