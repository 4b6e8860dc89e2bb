#include "roads/install.h"

#include "lookups/lookups.h"
#include "roads/dwsfmast.h"
#include "roads/mtable.h"
#include "roads/qfmoptab.h"
#include "roads/qftown.h"
#include "roads/rdclass.h"
#include "roads/rdtype.h"
#include "roads/rm3crew.h"
#include "runtime/registry.h"

namespace roads {

void install(runtime::Registry& registry) {
  using runtime::FormEnv;
  registry.addForm("rdclass", runtime::FormShow::Child, [](const FormEnv& env) { return new RdClassForm(env); });
  registry.addForm("rdtype", runtime::FormShow::Child, [](const FormEnv& env) { return new RdTypeForm(env); });
  // The township, work code, cost table, employee rates and crew forms, with their dispatchers.
  lookups::Lookups& set = registry.part<lookups::Lookups>();
  for (const lookups::DispatcherDef* d : {&townDispatcher(), &townCustomerDispatcher(), &workCodeSecondDispatcher()})
    set.addDispatcher(*d);
  registry.addForm("qftown", runtime::FormShow::Child, [&set](const FormEnv& env) { return new TownForm(env, set); });
  registry.addForm("qfmoptab", runtime::FormShow::Child, [&set](const FormEnv& env) { return new WorkCodeForm(env, set); });
  registry.addForm("mtable", runtime::FormShow::Child, [&set](const FormEnv& env) { return new CostTableForm(env, set); });
  registry.addForm("dwsfmast", runtime::FormShow::Child,
                   [&set](const FormEnv& env) { return new EmployeeRatesForm(env, set); });
  registry.addForm("rm3crew", runtime::FormShow::Child, [&set](const FormEnv& env) { return new CrewForm(env, set); });
}

}  // namespace roads
