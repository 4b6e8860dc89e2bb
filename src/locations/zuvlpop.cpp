/*
 * Chooses the lookup action for a target name from one ordered list: whole names first, then stems
 * found at position 1, 2 or 3. Pickers over culvert, sign, guard and rinvloc are wrapped in a
 * needs test carrying the message for a missing table. Equipment and material actions come from
 * the shared cases helpers, so that an exact field and the matching stem behave alike.
 */
#include "locations/zuvlpop.h"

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

using cases::equipment;
using cases::kCulvertMissing;
using cases::kGuardMissing;
using cases::kInvlocMissing;
using cases::kSignMissing;
using cases::material;

// Positions count from 1: bunit passes the unit stem at position 2 and opens gettwp. Two pairs of
// stems overlap. A name such as bworkcode passes both workcode and work, which is harmless because
// both open getopcod. The name bmat1loc passes both mat1loc and mat, which lead to different
// actions, so the mat1loc case must stay above mat or a location bound would get the material
// lookup. Culvert and bridge cases both test for culvert, because both pickers list rows of that
// table. The project stems open getwork without a needs test, unlike the project cases of
// zuvbpop3.
DispatcherDef build() {
  DispatcherDef d;
  // The name identifies this dispatcher; the other two in this module are zuvbpop3 and zuvlpop2.
  d.name = "zuvlpop";
  // Every exact name first: no stem below would take one of them anyway.
  d.cases = {
      exact({"wodetail.emp1", "project.emp1", "project.selemp", "project.inspector", "rdmast.inspector"},
            opens("getemp")),
      exact({"wodetail.eq1", "project.eq1"}, equipment()),
      exact({"wodetail.mat1", "project.mat1"}, material()),
      exact({"wodetail.opno", "project.opno"}, opens("getopno")),
      exact({"wodetail.workcode", "project.workcode"}, opens("getopcod")),
      exact({"rdmast.twp", "project.twp"}, opens("gettwp")),
      exact({"project.projtype"}, opens("getwotype")),
      exact({"project.priority"}, opens("getwoprio")),
      exact({"project.roadname"}, opens("getroad")),
      exact({"project.route", "project.rtno"}, opens("getroute")),
      exact({"project.loccode", "project.roadsec"}, opens("getrdsec")),
      exact({"project.fromloc"}, opens("getrdblc")),
      exact({"project.toloc"}, opens("getrdelc")),
      exact({"project.class"}, opens("getclass")),
      exact({"project.type"}, opens("gettype")),
      exact({"project.account", "project.regact", "project.otact", "dwsfmast.regact", "dwsfmast.otact",
             "moptab.regact", "moptab.otact"},
            opens("getbuexp")),
      exact({"moptab.paytype"}, opens("getpaytp")),
      exact({"project.workord"}, runs("wonumasl")),
      exact({"project.culv_no"}, needs("culvert", kCulvertMissing, opens("getculv"))),
      exact({"project.bridge"}, needs("culvert", kCulvertMissing, opens("getbrdg"))),
      exact({"project.sign_no"}, needs("sign", kSignMissing, opens("getsignid"))),
      exact({"project.guard_no"}, needs("guard", kGuardMissing, opens("getguard"))),
      // Stems, in their order.
      stem(1, "unit", opens("gettwp")),
      stem(2, "unit", opens("gettwp")),
      stem(2, "twp", opens("gettwp")),
      stem(2, "opno", opens("getopno")),
      stem(2, "workcode", opens("getopcod")),
      stem(2, "paytype", opens("getpaytp")),
      stem(2, "account", opens("getbuexp")),
      stem(2, "route", opens("getroute")),
      stem(2, "roadname", opens("getroad")),
      stem(2, "loccode", opens("getrdsec")),
      stem(2, "project", opens("getwork")),
      stem(3, "project", opens("getwork")),
      stem(2, "estnum", opens("getwork2")),
      stem(3, "estnum", opens("getwork2")),
      stem(2, "recnum", opens("getwork2")),
      stem(2, "bloc", opens("getrdblc")),
      stem(2, "eloc", opens("getrdelc")),
      stem(2, "emp", opens("getemp")),
      stem(2, "eq", equipment()),
      // The global change's location bounds (bmat1loc, emat1loc) are locations, not materials.
      lookups::stemEnding(2, "mat1loc", needs("rinvloc", kInvlocMissing, opens("getinvl"))),
      stem(2, "mat", material()),
      stem(2, "work", opens("getopcod")),
      stem(2, "culvnu", needs("culvert", kCulvertMissing, opens("getculv"))),
      stem(2, "signnu", needs("sign", kSignMissing, opens("getsignid"))),
      stem(2, "guardnu", needs("guard", kGuardMissing, opens("getguard"))),
      stem(2, "bridgen", needs("culvert", kCulvertMissing, opens("getbrdg"))),
      stem(3, "invloc", needs("rinvloc", kInvlocMissing, opens("getinvl"))),
  };
  return d;
}

}  // namespace

const DispatcherDef& moduleFormsDispatcher() {
  // The case list is built once, on the first call, and the same object is returned afterwards; it
  // is const, so a case can only be added in build.
  static const DispatcherDef d = build();
  return d;
}

}  // namespace locations
