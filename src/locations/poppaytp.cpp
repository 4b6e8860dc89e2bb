/*
 * Decides which picker opens for a field of the employee rates or work code records, matching the
 * full table and field name, and puts a table check with its own message in front of the pickers
 * whose data may be absent.
 */
#include "locations/poppaytp.h"

#include "locations/cases.h"

namespace locations {

using lookups::Action;
using lookups::DispatcherDef;
using lookups::exact;
using lookups::needs;
using lookups::opens;
using lookups::picker;

namespace {

// Shared by the two payroll employee cases, which look for paymastv, and by moptab.paytype, which
// looks for paytab.
const char* kPayrollMissing = "Payroll data is not in this folder";

// Puts the paymastv check in front of picker p. The check belongs to the case and not to the
// picker: getpaytp opens unchecked from dwsfmast.paytype but needs paytab from moptab.paytype.
Action payroll(const char* p) { return needs("paymastv", kPayrollMissing, opens(p)); }

DispatcherDef build() {
  DispatcherDef d;
  d.name = "poppaytp";
  d.cases = {
      exact({"dwsfmast.emp01"}, payroll("getemppm")),
      exact({"dwsfmast.name01"}, payroll("getempnm")),
      exact({"dwsfmast.paytype"}, opens("getpaytp")),
      exact({"moptab.paytype"}, needs("paytab", kPayrollMissing, opens("getpaytp"))),
      // With acctloc in the data location the accounting module's own account file is looked
      // for (getbuex2); without it the local account picker opens.
      exact({"dwsfmast.regact", "dwsfmast.otact", "moptab.regact", "moptab.otact"},
            lookups::byTable("acctloc", picker("getbuex2"), picker("getbuexp"))),
      exact({"dwsfmast.vehicle", "dwsfmast.spreader"}, cases::equipment()),
      exact({"dwsfmast.material"}, cases::material()),
      exact({"dwsfmast.location"}, needs("rinvloc", cases::kInvlocMissing, opens("getinvl"))),
      exact({"dwsfmast.snroute"}, opens("getsnrte")),
      exact({"dwsfmast.opno"}, opens("getopno")),
      exact({"dwsfmast.workcode"}, opens("getopcod")),
      exact({"dwsfmast.crew"}, needs("rm3crew", "Crew Table File not found", opens("getcrew"))),
      exact({"moptab.custom2"}, opens("getbucd2")),
      exact({"moptab.custom"}, opens("getbucds")),
  };
  return d;
}

}  // namespace

const DispatcherDef& payFieldsDispatcher() {
  static const DispatcherDef d = build();
  return d;
}

}  // namespace locations
