// The module dispatcher as a table: name, configuration and the sibling tables present ->
// what runs. Pickers that later modules build are reported as the outcome they will have.
#include "formclasses/formtest.h"
#include "lookups/lookups.h"
#include "locations/outcomes.h"
#include "locations/zuvlpop.h"

namespace {

using dispatchtest::assigner;
using dispatchtest::notice;
using dispatchtest::picker;
using lookups::Outcome;

// Pins down the module dispatcher in two steps. The first test asks resolve for the outcome of one
// name after another, under two configuration texts and with or without the sibling tables, and
// compares it with the table. The second sends names through Lookups::dispatch, where an outcome
// turns into an assigner call or a notice, and checks that the caller's selected table comes back.
// Settings, files and the selected table are state of the site, so they have to be in place before
// the call that reads them.
TEST(Zuvlpop, Cases) {
  struct Case {
    const char* name;
    const char* cfeqpp;
    const char* cfmatp;
    bool siblings;  // culvert, sign, guard and rinvloc in the data location
    Outcome outcome;
  };
  const char* na = lookups::kNotAvailable;
  // The text that switches the sources: in cfeqpp it turns wodetail.eq1 from getveh to geteqp, and
  // in cfmatp it turns the mat1 fields from getmatgp to getmat. Blanks at its end don't matter,
  // but case does, so the same words in small letters still give getveh.
  const char* cost = "Cost Table File";
  // The stem rows also fix the order of the tests. bmat1loc contains mat, yet has to reach the
  // inventory locations, while bmat1locx has one letter more and falls through to getmatgp. A
  // missing sibling ends the search with its notice and doesn't fall through to a later stem.
  const Case cases[] = {
      {"wodetail.emp1", "", "", false, picker("getemp")},
      {"rdmast.inspector", "", "", false, picker("getemp")},
      {"wodetail.emp1rate", "", "", false, notice(na)},  // only the whole name matches
      {"wodetail.emp1reg", "", "", false, notice(na)},
      {"wodetail.eq1", "", "", false, picker("getveh")},
      {"wodetail.eq1", cost, "", false, picker("geteqp")},
      {"wodetail.eq1", "Cost Table File   ", "", false, picker("geteqp")},
      {"wodetail.eq1", "cost table file", "", false, picker("getveh")},
      {"wodetail.eq1hrs", cost, "", false, notice(na)},
      {"project.mat1", "", cost, false, picker("getmat")},
      {"wodetail.mat1", "", "", false, picker("getmatgp")},
      {"wodetail.mat1qty", "", cost, false, notice(na)},
      {"wodetail.opno", "", "", false, picker("getopno")},
      {"project.workcode", "", "", false, picker("getopcod")},
      {"project.twp", "", "", false, picker("gettwp")},
      {"project.projtype", "", "", false, picker("getwotype")},
      {"project.priority", "", "", false, picker("getwoprio")},
      {"project.roadname", "", "", false, picker("getroad")},
      {"project.rtno", "", "", false, picker("getroute")},
      {"project.roadsec", "", "", false, picker("getrdsec")},
      {"project.fromloc", "", "", false, picker("getrdblc")},
      {"project.toloc", "", "", false, picker("getrdelc")},
      {"project.class", "", "", false, picker("getclass")},
      {"project.type", "", "", false, picker("gettype")},
      {"moptab.otact", "", "", false, picker("getbuexp")},
      {"moptab.paytype", "", "", false, picker("getpaytp")},
      {"project.workord", "", "", false, assigner("wonumasl")},
      {"project.culv_no", "", "", false, notice("Culvert/Bridge File not found")},
      {"project.culv_no", "", "", true, picker("getculv")},
      {"project.bridge", "", "", false, notice("Culvert/Bridge File not found")},
      {"project.bridge", "", "", true, picker("getbrdg")},
      {"project.sign_no", "", "", false, notice("Sign File not found")},
      {"project.sign_no", "", "", true, picker("getsignid")},
      {"project.guard_no", "", "", false, notice("Guardrail File not found")},
      {"project.guard_no", "", "", true, picker("getguard")},
      // Stems.
      {"unitb", "", "", false, picker("gettwp")},
      {"bunit", "", "", false, picker("gettwp")},
      {"btwp", "", "", false, picker("gettwp")},
      {"bopno", "", "", false, picker("getopno")},
      {"BOPNO", "", "", false, notice(na)},  // bound in capitals: no case is in capitals
      {"eworkcode", "", "", false, picker("getopcod")},
      {"bpaytype", "", "", false, picker("getpaytp")},
      {"baccount", "", "", false, picker("getbuexp")},
      {"broute", "", "", false, picker("getroute")},
      {"broadname", "", "", false, picker("getroad")},
      {"eloccode", "", "", false, picker("getrdsec")},
      {"bproject", "", "", false, picker("getwork")},
      {"f9projectl", "", "", false, picker("getwork")},
      {"f9routel", "", "", false, notice(na)},
      {"bestnum", "", "", false, picker("getwork2")},
      {"f9estnuml", "", "", false, picker("getwork2")},
      {"brecnum", "", "", false, picker("getwork2")},
      {"bbloc", "", "", false, picker("getrdblc")},
      {"eeloc", "", "", false, picker("getrdelc")},
      {"bemp1", "", "", false, picker("getemp")},
      {"beq1", cost, "", false, picker("geteqp")},
      {"bmat1loc", "", "", false, notice("Inventory Locations File not found")},  // before "mat"
      {"emat1loc", "", cost, true, picker("getinvl")},
      {"bmat1locx", "", "", true, picker("getmatgp")},  // the bound's whole name only
      {"bwork", "", "", false, picker("getopcod")},
      {"bculvnum2", "", "", false, notice("Culvert/Bridge File not found")},
      {"bculvnum2", "", "", true, picker("getculv")},
      {"esignnum2", "", "", true, picker("getsignid")},
      {"bguardnum2", "", "", false, notice("Guardrail File not found")},
      {"ebridgenum2", "", "", true, picker("getbrdg")},
      {"cfinvloc", "", "", false, notice("Inventory Locations File not found")},
      {"cfinvloc", "", "", true, picker("getinvl")},
      {"", "", "", false, notice(na)},
      {"projtype.type", "", "", false, notice(na)},
      {"projprio.priority", "", "", false, notice(na)},
      {"project.projtype   ", "", "", false, picker("getwotype")},  // trailing blanks ignored
      {"u", "", "", false, notice(na)},                              // too short for any stem
  };
  // Two sites, since the sibling tables are looked for in the data location: one has none of the
  // four, the other has them all.
  formtest::Site site;
  formtest::Site withSiblings;
  // Empty files are enough: the rows with siblings expect a picker although these files hold no
  // valid table, so what counts is presence.
  for (const char* t : {"culvert", "sign", "guard", "rinvloc"}) testutil::writeFile(withSiblings.data() + "/" + t + ".DBF", "");
  for (const Case& c : cases) {
    runtime::Session& s = c.siblings ? withSiblings.session : site.session;
    // Both settings are written for every case, empty ones too, because the cases share a session
    // and a cost text left from the row before would change the answer.
    s.setText("cfeqpp", c.cfeqpp);
    s.setText("cfmatp", c.cfmatp);
    // The quotes in the failure text make trailing blanks and the empty name visible.
    EXPECT_EQ(lookups::resolve(locations::moduleFormsDispatcher(), c.name, s), c.outcome) << '"' << c.name << '"';
  }
}

TEST(Dispatch, NoticesWaitAndTheSelectedTableComesBack) {
  formtest::Site site;
  site.table("projtype");
  site.table("projprio");
  xbase::DataSession& data = site.session.defaultData();
  data.open(site.path("projtype"), "projtype");
  data.open(site.path("projprio"), "projprio");
  // projtype plays the caller's table. The assigner below selects projprio, so the check after the
  // dispatch fails unless the selection is restored.
  data.select("projtype");
  lookups::Lookups set;
  set.addDispatcher(locations::moduleFormsDispatcher());
  lookups::LookupContext ctx{&site.session, &data, nullptr, "Caption"};
  int ran = 0;
  set.addAssigner("wonumasl", [&](const lookups::LookupContext& c, const std::string& f) {
    ++ran;
    EXPECT_EQ(f, "project.workord");
    c.data->select("projprio");  // what a counter leaves selected
  });
  set.dispatch("zuvlpop", "project.workord", ctx);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(data.selected()->alias(), "projtype");
  set.dispatch("zuvlpop", "project.bridge", ctx);
  // A picker not built yet tells the user the field has no popup.
  set.dispatch("zuvlpop", "project.roadname", ctx);
  // Two notices for three dispatches: the assigner ran silently, bridge lacks its table, and
  // roadname resolves to getroad, which this set doesn't hold. The assertion is fatal, so the wait
  // kinds are examined just when the list is right.
  ASSERT_EQ(site.notifier.texts(),
            (std::vector<std::string>{"Culvert/Bridge File not found", lookups::kNotAvailable}));
  for (const auto& s : site.notifier.shown) EXPECT_EQ(s.waitKind, runtime::WaitKind::UntilKey);
}

}  // namespace
