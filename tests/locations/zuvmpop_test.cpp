// The shared dispatcher as a table: name, preset employee and owner, lookup sources, the
// caller's structure kind and the sibling tables present -> what runs; then what the user sees
// when the lookup runs through the dispatch.
#include "formclasses/formtest.h"
#include "locations/outcomes.h"
#include "locations/zuvmpop.h"
#include "lookups/lookups.h"

namespace {

using dispatchtest::assigner;
using dispatchtest::nothing;
using dispatchtest::notice;
using dispatchtest::picker;

// Checks the shared dispatcher, first as tables of outcomes and then through a real dispatch. A
// row gives a name, session settings, the tables present and the outcome expected, and the
// constants here supply settings and texts that come back in many rows. The tables are split by
// what decides: preset employee and owner, exact names, stems in their order, and the structure
// kind. The last test runs five names through one Lookups set and checks the assigner call, the
// notices and the table selected afterwards.
const char* na = lookups::kNotAvailable;
// The refusal for fields that accept the preset employee as final. It is a notice, so no picker
// opens.
const char* preset = "Employee already selected";
// A preset padded with blanks still counts as one, whereas five blanks alone count as none and let
// getemp open.
const std::pair<const char*, const char*> kPreset{"cfiemp", "JS   "};
// With this owner text the fields that test for it get getemp2n in place of getemp. Blanks after
// it are ignored, but capitals or a shortened text give getemp.
const std::pair<const char*, const char*> kOwner{"cfcompany", "Quembry County Engineer"};
// Equipment and material have separate settings: this one turns getveh into geteqp, and kCostMat
// turns getmatgp into getmat or, for the cdo stem, into getmtab.
const std::pair<const char*, const char*> kCostEq{"cfeqpp", "Cost Table File"};
const std::pair<const char*, const char*> kCostMat{"cfmatp", "Cost Table File"};

// The order of the two tests shows where both are set: rm3det.emp1 with preset and owner gives the
// refusal, so the preset is tested first, while rm3head.takeby with the same two gives getemp2n,
// as it ignores the preset. Two fields of the same name can differ too: rm3head.foreman opens
// getemp under a preset and rm3crew.foreman refuses.
TEST(Zuvmpop, EmployeeVariants) {
  dispatchtest::check(locations::sharedDispatcher(), {
      // A: preset, then owner.
      {"rm3det.emp1", {kPreset}, {}, notice(preset)},
      {"rm3det.emp1", {kPreset, kOwner}, {}, notice(preset)},
      {"rm3head.selemp", {kOwner}, {}, picker("getemp2n")},
      {"rm3head.selemp", {{"cfcompany", "Quembry County Engineer   "}}, {}, picker("getemp2n")},
      {"rm3head.selemp", {{"cfcompany", "QUEMBRY COUNTY ENGINEER"}}, {}, picker("getemp")},
      {"rm3head.selemp", {{"cfcompany", "Quembry County"}}, {}, picker("getemp")},
      {"rm3det.emp1", {{"cfiemp", "     "}}, {}, picker("getemp")},  // a blank preset is none
      // B: owner only, whatever is preset.
      {"rm3head.foreman", {kPreset}, {}, picker("getemp")},
      {"rm3head.takeby", {kPreset, kOwner}, {}, picker("getemp2n")},
      // C: preset only, whatever the owner.
      {"maint2.employee", {kPreset}, {}, notice(preset)},
      {"rm3crew.foreman", {kPreset}, {}, notice(preset)},
      {"rm3crew.foreman", {kOwner}, {}, picker("getemp")},
      {"bemp1", {kPreset}, {}, notice(preset)},  // stem 34
      {"bforeman", {kPreset}, {}, notice(preset)},
      {"f9foreman", {}, {}, picker("getemp")},
      // D: the stems with two and three characters before "emp" test nothing.
      {"f9emp1", {kPreset}, {}, picker("getemp")},
      {"bbbemp", {kPreset, kOwner}, {}, picker("getemp")},
      {"rm3det.emp1rate", {}, {}, notice(na)},
  });
}

TEST(Zuvmpop, ExactNamesSourcesAndSiblingTables) {
  // The tables column shows which file a field depends on, not just that it depends on one.
  // rm3head.phone gives the vendor notice although name is present, and works with zname;
  // sign.sign_no needs signnum and is refused with just sign there.
  dispatchtest::check(locations::sharedDispatcher(), {
      {"rm3det.eq1", {}, {}, picker("getveh")},
      {"dwsfmast.spreader", {kCostEq}, {}, picker("geteqp")},
      {"rm3det.mat1", {kCostMat}, {}, picker("getmat")},
      {"rm3det.fuelpart", {kCostMat}, {}, picker("getmat")},
      {"dwsfmast.material", {}, {}, picker("getmatgp")},
      {"rm3det.fuelploc", {}, {}, notice("Inventory Locations File not found")},
      {"rm3det.fuelploc", {}, {"rinvloc"}, picker("getinvl")},
      {"rm3det.fuelqty", {}, {"rinvloc"}, notice(na)},
      {"culvert.material", {}, {}, notice("VQM Master File not found")},
      {"guard.material", {}, {"raw"}, picker("getmatgp")},
      {"culvert.unit", {}, {}, picker("gettwp")},
      {"guard.road_name", {}, {}, picker("getroad")},
      {"rm3head.rtno", {}, {}, picker("getroute")},
      {"workfile.loccode", {}, {}, picker("getrdsec")},
      {"rm3det.bloc", {}, {}, picker("getrdblc")},
      {"rm3head.eloc", {}, {}, picker("getrdelc")},
      {"culvert.subdiv", {}, {}, picker("getsubd")},
      {"rm3head.cityb", {}, {}, notice("Mail Routes File not found")},
      {"rm3head.city", {}, {"mail"}, picker("getcity")},
      {"rm3head.project", {}, {}, picker("getwork")},  // no test of the work order file here
      {"maint2.project", {}, {}, notice("Project/Work Order File not found")},
      {"maint2.project", {}, {"project"}, picker("getwork")},
      {"rm3det.estnum", {}, {}, picker("getwork2")},
      {"rm3head.logno", {}, {}, picker("getzlgm2")},
      {"rm3det.opno", {}, {}, picker("getopno")},
      {"workfile.workcode", {}, {}, picker("getopcod")},
      {"workfile.paytype", {}, {}, picker("getpaytp")},
      {"rm3head.account", {}, {}, picker("getbuexp")},
      {"moptab.custom2", {}, {}, picker("getbucd2")},
      {"moptab.custom", {}, {}, picker("getbucds")},
      {"mtable.special", {}, {}, picker("getrm3cd")},
      {"dwsfmast.crew", {}, {}, picker("getcrew")},
      {"rm3det.vemcode", {}, {}, notice("Vehicle Maintenance Code File not found")},
      {"rm3det.vemcode", {}, {"vemtab"}, picker("getvcode")},
      {"mtable.vendorno", {}, {}, notice("Vendor File not found")},
      {"mtable.vendorno", {}, {"name"}, picker("getvend")},
      {"mtable.vendor", {}, {"name"}, picker("getname")},
      {"rm3head.phone", {}, {"name"}, notice("Vendor File not found")},  // the constituents' file
      {"rm3head.phone", {}, {"zname"}, picker("getzphon")},
      {"rm3head.lname", {}, {"zname"}, picker("getzlnam")},
      {"rm3code.culv_no", {}, {}, notice("Culvert/Bridge File not found")},
      {"rm3det.bridge", {}, {"culvert"}, picker("getbrdg")},
      {"rm3head.guard_no", {}, {}, notice("Guardrail File not found")},
      {"rm3det.sign_no", {}, {}, notice("Sign File not found")},
      {"rm3det.sign_no", {}, {"sign"}, picker("getsignno")},
      {"maint2.sign_id", {}, {}, picker("getsignno")},
      {"sign.legend", {}, {}, notice("Sign Legend File not found")},
      {"sign.legend", {}, {"sleg"}, picker("getsleg")},
      {"culvert.culv_no", {}, {}, assigner("culvass")},
      {"guard.guard_no", {}, {}, assigner("guardass")},
      {"sign.sign_no", {}, {"sign"}, notice("Sign Number File not found")},
      {"sign.sign_no", {}, {"signnum"}, assigner("signass")},
      {"rm3head.invoice", {}, {}, assigner("invnoass")},
      {"rm3head.invoice  ", {}, {}, assigner("invnoass")},  // trailing blanks ignored
      {"RM3HEAD.INVOICE", {}, {}, notice(na)},
      {"", {}, {}, notice(na)},
  });
}

// Stems overlap, so the first that fits decides. bmatloc1 would also fit mat, but inventory
// locations come first, and without rinvloc it gives the notice for that file and doesn't go on to
// the material picker.
TEST(Zuvmpop, StemsInTheirOrder) {
  // The cd group runs from narrow to wide: with the cost text bcdo1 gives getmtab and bcdp1 gives
  // getmat. Were cd tested first, it would take bcd1x, fcd2 and bcdo1 as well, and those would get
  // a material picker.
  dispatchtest::check(locations::sharedDispatcher(), {
      {"bmatloc1", {}, {"rinvloc"}, picker("getinvl")},  // stem 1 before "mat"
      {"bmatloc1", {}, {}, notice("Inventory Locations File not found")},
      // "cd1" and "cd2" before "cdo" before "cd".
      {"bcd1x", {}, {}, picker("getbucds")},
      {"fcd2", {}, {}, picker("getbucd2")},
      {"bcdo1", {kCostMat}, {}, picker("getmtab")},
      {"ecdo1", {}, {}, picker("getmatgp")},
      {"bcdp1", {kCostMat}, {}, picker("getmat")},
      {"ecdp1", {}, {}, picker("getmatgp")},
      {"bcrew", {}, {}, picker("getcrew")},
      {"unitb", {}, {}, picker("gettwp")},
      {"bunit", {}, {}, picker("gettwp")},
      {"BUNIT", {}, {}, notice(na)},
      {"btwp", {}, {}, picker("gettwp")},
      {"brtwp", {}, {}, picker("gettwpr")},
      {"bopno", {}, {}, picker("getopno")},
      {"eworkcode", {}, {}, picker("getopcod")},
      {"bpaytype", {}, {}, picker("getpaytp")},
      {"baccount", {}, {}, picker("getbuexp")},
      {"broute", {}, {}, picker("getroute")},
      {"broadname", {}, {}, picker("getroad")},
      {"eloccode", {}, {}, picker("getrdsec")},
      {"bspeciale", {}, {}, picker("getrm3cd")},
      {"f9speciale", {}, {}, picker("getrm3cd")},
      {"bestnum", {}, {}, notice("Project/Work Order File not found")},
      {"f9estnum", {}, {"project"}, picker("getwork2")},
      {"bproject", {}, {}, notice("Project/Work Order File not found")},
      {"f9projectl", {}, {"project"}, picker("getwork")},
      {"blogno", {}, {}, picker("getzlgm2")},
      {"bculvno", {}, {"culvert"}, picker("getculv")},
      {"bsignno", {}, {}, notice("Sign File not found")},
      {"bgardno", {}, {"guard"}, picker("getguard")},
      {"ebridge", {}, {}, notice("Culvert/Bridge File not found")},
      {"xbloc", {}, {}, picker("getrdblc")},
      {"beloc", {}, {}, picker("getrdelc")},
      {"brecnum", {}, {}, picker("getdwsws")},
      {"f9recnum", {}, {}, picker("getdwsws")},
      {"beq1", {}, {}, picker("getveh")},
      {"beq1", {kCostEq}, {}, picker("geteqp")},
      {"bmat1", {kCostMat}, {}, picker("getmat")},
      {"bwork", {}, {}, picker("getopcod")},
      {"brdname", {}, {}, picker("getroad")},
      {"blocation", {}, {}, picker("getrdsec")},
      {"broadsec", {}, {}, picker("getrdsec")},
      {"f9route", {}, {}, picker("getroute")},
      // Stem 42: "rdname" from the third character and nothing after it.
      {"bxrdname", {}, {}, picker("getroad")},
      {"bxrdname  ", {}, {}, picker("getroad")},
      {"bxrdnames", {}, {}, notice(na)},
      {"f9loc", {}, {}, picker("getrdsec")},
      {"bsupnmo1", {}, {}, notice("Vendor File not found")},
      {"esupnmo1", {}, {"name"}, picker("getname")},
      {"bvendnam", {}, {"name"}, picker("getname")},
      {"f9invloc", {}, {"rinvloc"}, picker("getinvl")},
      {"abcuser", {}, {}, picker("getzuser")},
      {"e", {}, {}, notice(na)},     // too short for any stem
      {"f9x", {}, {}, notice(na)},
  });
}

// The name bstruct says nothing about the kind, so the picker comes from the session text
// which_str. Culvert and Bridge both depend on the culvert table yet lead to getculv and getbrdg.
TEST(Zuvmpop, StructureByTheCallersKind) {
  // An unknown kind gives nothing, which is different from the notice for a name with no case:
  // Pipe stays silent even with all three tables present. bridge in small letters is unknown too,
  // while Guardrail with blanks after it is known.
  dispatchtest::check(locations::sharedDispatcher(), {
      {"bstruct", {{"which_str", "Culvert"}}, {"culvert"}, picker("getculv")},
      {"bstruct", {{"which_str", "Culvert"}}, {}, notice("Culvert/Bridge File not found")},
      {"bstruct", {{"which_str", "Guardrail"}}, {}, notice("Guardrail File not found")},
      {"bstruct", {{"which_str", "Guardrail  "}}, {"guard"}, picker("getguard")},
      {"bstruct", {{"which_str", "Sign"}}, {"sign"}, picker("getsignno")},
      {"bstruct", {{"which_str", "Bridge"}}, {"culvert"}, picker("getbrdg")},
      {"bstruct", {{"which_str", "bridge"}}, {"culvert"}, nothing()},
      {"bstruct", {{"which_str", "Pipe"}}, {"culvert", "guard", "sign"}, nothing()},
      {"bstruct", {}, {}, nothing()},
  });
}

// Through the dispatch: a refusal and a missing table wait for a key, a structure kind the
// stem does not know says nothing, an assigner gets the name, and the caller's table is
// selected again after each.
TEST(Zuvmpop, DispatchShowsRefusalsAndSaysNothingForAnUnknownStructure) {
  formtest::Site site;
  site.table("projtype");
  site.table("projprio");
  xbase::DataSession& data = site.session.defaultData();
  data.open(site.path("projtype"), "projtype");
  data.open(site.path("projprio"), "projprio");
  // The caller's table. The assigner selects projtype, so the check in the loop depends on
  // dispatch putting projprio back.
  data.select("projprio");
  lookups::Lookups set;
  set.addDispatcher(locations::sharedDispatcher());
  lookups::LookupContext ctx{&site.session, &data, nullptr, "Caption"};
  std::vector<std::string> ran;
  set.addAssigner("invnoass", [&](const lookups::LookupContext& c, const std::string& f) {
    ran.push_back(f);
    c.data->select("projtype");
  });
  site.session.setText("cfiemp", "JS");
  site.session.setText("which_str", "Pipe");
  // Going through the five: the invoice runs the assigner, the employee is refused because of
  // cfiemp, bstruct does nothing for Pipe, sign.sign_no lacks signnum, and the foreman ignores the
  // preset and resolves to getemp, which this set can't open.
  for (const char* name : {"rm3head.invoice", "maint2.employee", "bstruct", "sign.sign_no", "rm3head.foreman"}) {
    set.dispatch("zuvmpop", name, ctx);
    EXPECT_EQ(data.selected()->alias(), "projprio") << name;
  }
  // The assigner gets the field name, not its own, and the other four names don't reach it.
  EXPECT_EQ(ran, (std::vector<std::string>{"rm3head.invoice"}));
  // The employee picker is not built here, so the last one says the field has no popup.
  ASSERT_EQ(site.notifier.texts(), (std::vector<std::string>{"Employee already selected", "Sign Number File not found",
                                                             lookups::kNotAvailable}));
  for (const auto& s : site.notifier.shown) EXPECT_EQ(s.waitKind, runtime::WaitKind::UntilKey);
}

}  // namespace
