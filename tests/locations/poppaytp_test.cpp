// The pay fields' dispatcher as a table: payroll, pay type, crew and location files, the
// accounting folder's file, and the lookup sources.
#include "locations/outcomes.h"
#include "locations/poppaytp.h"
#include "lookups/context.h"

namespace {

using dispatchtest::notice;
using dispatchtest::picker;

TEST(Poppaytp, PayrollAccountingAndSources) {
  const char* na = lookups::kNotAvailable;
  const char* noPayroll = "Payroll data is not in this folder";
  const std::pair<const char*, const char*> costEq{"cfeqpp", "Cost Table File"};
  dispatchtest::check(locations::payFieldsDispatcher(), {
      {"dwsfmast.emp01", {}, {}, notice(noPayroll)},
      {"dwsfmast.emp01", {}, {"paymastv"}, picker("getemppm")},
      {"dwsfmast.name01", {}, {"paymastv"}, picker("getempnm")},
      {"dwsfmast.name01", {}, {"paytab"}, notice(noPayroll)},
      {"moptab.paytype", {}, {}, notice(noPayroll)},
      {"moptab.paytype", {}, {"paytab"}, picker("getpaytp")},
      {"dwsfmast.paytype", {}, {}, picker("getpaytp")},  // the rates form tests no file
      {"moptab.regact", {}, {"acctloc"}, picker("getbuex2")},
      {"dwsfmast.otact", {}, {}, picker("getbuexp")},
      {"dwsfmast.vehicle", {costEq}, {}, picker("geteqp")},
      {"dwsfmast.spreader", {}, {}, picker("getveh")},
      {"dwsfmast.material", {}, {}, picker("getmatgp")},
      {"dwsfmast.location", {}, {}, notice("Inventory Locations File not found")},
      {"dwsfmast.location", {}, {"rinvloc"}, picker("getinvl")},
      {"dwsfmast.snroute", {}, {}, picker("getsnrte")},
      {"dwsfmast.opno", {}, {}, picker("getopno")},
      {"dwsfmast.workcode", {}, {}, picker("getopcod")},
      {"dwsfmast.crew", {}, {}, notice("Crew Table File not found")},
      {"dwsfmast.crew", {}, {"rm3crew"}, picker("getcrew")},
      {"moptab.custom2 ", {}, {}, picker("getbucd2")},
      {"moptab.custom", {}, {}, picker("getbucds")},
      // No stems, and fields of the two forms without a case.
      {"bopno", {}, {}, notice(na)},
      {"dwsfmast.emp1rate", {}, {}, notice(na)},
      {"moptab.opdesc", {}, {}, notice(na)},
      {"DWSFMAST.CREW", {}, {"rm3crew"}, notice(na)},
  });
}

}  // namespace
