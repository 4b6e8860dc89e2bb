#include "locations/zuvmpop.h"

#include "locations/cases.h"

namespace locations {

using lookups::Action;
using lookups::byConfig;
using lookups::byVariable;
using lookups::DispatcherDef;
using lookups::exact;
using lookups::needs;
using lookups::opens;
using lookups::picker;
using lookups::runs;
using lookups::stem;
using lookups::stemEnding;
using lookups::unlessBlank;

namespace {

using namespace cases;

const char* kEmployeePreset = "Employee already selected";
const char* kNameOrderOwner = "Quembry County Engineer";
const char* kProjectMissing = "Project/Work Order File not found";

// The employee lookups: refused while cfiemp presets an employee (A, C), in name order for
// the one owner (A, B), or plain (D).
Action byOwner() { return byConfig("cfcompany", kNameOrderOwner, picker("getemp2n"), picker("getemp")); }
Action employeeA() { return unlessBlank("cfiemp", kEmployeePreset, byOwner()); }
Action employeeB() { return byOwner(); }
Action employeeC() { return unlessBlank("cfiemp", kEmployeePreset, opens("getemp")); }
Action employeeD() { return opens("getemp"); }

Action culvert(const char* p) { return needs("culvert", kCulvertMissing, opens(p)); }
Action guardrail() { return needs("guard", kGuardMissing, opens("getguard")); }
Action signByNumber() { return needs("sign", kSignMissing, opens("getsignno")); }
Action location() { return needs("rinvloc", kInvlocMissing, opens("getinvl")); }
Action workOrder(const char* p) { return needs("project", kProjectMissing, opens(p)); }
Action vendor(const char* p) { return needs("name", kVendorMissing, opens(p)); }
Action constituent(const char* p) { return needs("zname", kVendorMissing, opens(p)); }

DispatcherDef build() {
  DispatcherDef d;
  d.name = "zuvmpop";
  // Every exact name first: no stem below would take one of them anyway.
  d.cases = {
      exact({"rm3head.selemp", "rm3det.emp1"}, employeeA()),
      exact({"rm3head.foreman", "rm3head.takeby"}, employeeB()),
      exact({"rm3crew.foreman", "maint2.employee"}, employeeC()),
      exact({"rm3det.eq1", "dwsfmast.vehicle", "dwsfmast.spreader"}, equipment()),
      exact({"rm3det.mat1", "rm3det.fuelpart", "dwsfmast.material"}, material()),
      exact({"culvert.material", "guard.material"}, needs("raw", "VQM Master File not found", opens("getmatgp"))),
      exact({"dwsfmast.location", "rm3det.mat1loc", "rm3det.fuelploc"}, location()),
      exact({"rm3head.twp", "rm3det.twp", "rm3code.twp", "workfile.twp", "culvert.unit", "guard.unit"},
            opens("gettwp")),
      exact({"rm3head.rdname", "rm3det.rdname", "workfile.rdname", "culvert.road_name", "guard.road_name"},
            opens("getroad")),
      exact({"rm3head.rtno", "rm3det.route", "culvert.route_no", "guard.route_no"}, opens("getroute")),
      exact({"rm3head.roadsec", "rm3code.roadsec", "rm3det.loccode", "workfile.loccode", "culvert.loccode",
             "guard.loccode"},
            opens("getrdsec")),
      exact({"rm3head.bloc", "rm3det.bloc"}, opens("getrdblc")),
      exact({"rm3head.eloc", "rm3det.eloc"}, opens("getrdelc")),
      exact({"culvert.subdiv"}, opens("getsubd")),
      exact({"rm3head.city", "rm3head.cityb"}, needs("mail", "Mail Routes File not found", opens("getcity"))),
      exact({"rm3head.project", "rm3det.project", "rm3code.project"}, opens("getwork")),
      exact({"maint2.project"}, workOrder("getwork")),
      exact({"rm3head.estnum", "rm3det.estnum"}, opens("getwork2")),
      exact({"rm3head.logno", "rm3det.logno"}, opens("getzlgm2")),
      exact({"rm3head.opno", "rm3det.opno"}, opens("getopno")),
      exact({"rm3head.workcode", "rm3det.workcode", "workfile.workcode"}, opens("getopcod")),
      exact({"rm3det.paytype", "dwsfmast.paytype", "moptab.paytype", "workfile.paytype"}, opens("getpaytp")),
      exact({"rm3head.account", "rm3det.regact", "rm3det.otact", "dwsfmast.regact", "dwsfmast.otact",
             "moptab.regact", "moptab.otact"},
            opens("getbuexp")),
      exact({"moptab.custom2"}, opens("getbucd2")),
      exact({"moptab.custom"}, opens("getbucds")),
      exact({"mtable.special", "rm3head.special", "rm3det.special", "workfile.special"}, opens("getrm3cd")),
      exact({"dwsfmast.crew"}, opens("getcrew")),
      exact({"rm3det.vemcode"},
            needs("vemtab", "Vehicle Maintenance Code File not found", opens("getvcode"))),
      exact({"rm3head.vendorno", "rm3det.vendorno", "mtable.vendorno"}, vendor("getvend")),
      exact({"rm3head.vendnam", "rm3det.vendnam", "mtable.vendor"}, vendor("getname")),
      exact({"rm3head.phone"}, constituent("getzphon")),
      exact({"rm3head.lname"}, constituent("getzlnam")),
      exact({"rm3head.culv_no", "rm3det.culv_no", "rm3code.culv_no"}, culvert("getculv")),
      exact({"rm3head.bridge", "rm3det.bridge", "rm3code.bridge"}, culvert("getbrdg")),
      exact({"rm3head.guard_no", "rm3det.guard_no", "rm3code.guard_no"}, guardrail()),
      exact({"rm3head.sign_no", "rm3det.sign_no", "rm3code.sign_no"}, signByNumber()),
      exact({"maint2.sign_id"}, opens("getsignno")),
      exact({"sign.legend"}, needs("sleg", "Sign Legend File not found", opens("getsleg"))),
      exact({"culvert.culv_no"}, runs("culvass")),
      exact({"guard.guard_no"}, runs("guardass")),
      exact({"sign.sign_no"}, needs("signnum", "Sign Number File not found", runs("signass"))),
      exact({"rm3head.invoice"}, runs("invnoass")),
      // Stems, in their order.
      stem(2, "matloc", location()),                // 1
      stem(2, "cd1", opens("getbucds")),            // 2
      stem(2, "cd2", opens("getbucd2")),            // 3
      stem(3, "emp", employeeD()),                  // 4: before the stems with the preset test
      stem(2, "crew", opens("getcrew")),            // 5
      stem(1, "unit", opens("gettwp")),             // 6
      stem(2, "unit", opens("gettwp")),             // 7
      stem(2, "twp", opens("gettwp")),              // 8
      stem(2, "rtwp", opens("gettwpr")),            // 9
      stem(2, "opno", opens("getopno")),            // 10
      stem(2, "workcode", opens("getopcod")),       // 11
      stem(2, "paytype", opens("getpaytp")),        // 12
      stem(2, "account", opens("getbuexp")),        // 13
      stem(2, "route", opens("getroute")),          // 14
      stem(2, "roadname", opens("getroad")),        // 15
      stem(2, "loccode", opens("getrdsec")),        // 16
      stem(2, "special", opens("getrm3cd")),        // 17
      stem(3, "special", opens("getrm3cd")),        // 18
      stem(2, "forem", employeeC()),                // 19
      stem(3, "forem", employeeC()),                // 20
      stem(2, "estnum", workOrder("getwork2")),     // 21
      stem(3, "estnum", workOrder("getwork2")),     // 22
      stem(2, "project", workOrder("getwork")),     // 23
      stem(3, "project", workOrder("getwork")),     // 24
      stem(2, "logno", opens("getzlgm2")),          // 25
      stem(2, "culvno", culvert("getculv")),        // 26
      stem(2, "signno", signByNumber()),            // 27
      stem(2, "gardno", guardrail()),               // 28
      stem(2, "brid", culvert("getbrdg")),          // 29
      stem(2, "bloc", opens("getrdblc")),           // 30
      stem(2, "eloc", opens("getrdelc")),           // 31
      stem(2, "recnum", opens("getdwsws")),         // 32
      stem(3, "recnum", opens("getdwsws")),         // 33
      stem(2, "emp", employeeC()),                  // 34
      stem(2, "eq", equipment()),                   // 35
      stem(2, "mat", material()),                   // 36
      stem(2, "work", opens("getopcod")),           // 37
      stem(2, "rdname", opens("getroad")),          // 38
      stem(2, "loc", opens("getrdsec")),            // 39
      stem(2, "roadsec", opens("getrdsec")),        // 40
      stem(3, "route", opens("getroute")),          // 41
      stemEnding(3, "rdname", opens("getroad")),    // 42: eight characters in all
      stem(3, "loc", opens("getrdsec")),            // 43
      stem(2, "supn", vendor("getname")),           // 44
      stem(2, "vendn", vendor("getname")),          // 45
      // 46: the kind of structure the calling form chose; any other kind does nothing.
      stem(2, "stru", byVariable("which_str", {{"Culvert", culvert("getculv")},
                                               {"Guardrail", guardrail()},
                                               {"Sign", signByNumber()},
                                               {"Bridge", culvert("getbrdg")}})),
      stem(3, "invloc", location()),                                                         // 47
      stem(2, "cdo", byConfig("cfmatp", kCostTable, picker("getmtab"), picker("getmatgp"))),  // 48
      stem(2, "cd", material()),                                                             // 49
      stem(4, "user", opens("getzuser")),                                                    // 50
      stem(4, "emp", employeeD()),                                                           // 51
  };
  return d;
}

}  // namespace

const DispatcherDef& sharedDispatcher() {
  static const DispatcherDef d = build();
  return d;
}

}  // namespace locations
