#include "roads/install.h"

#include "lookups/lookups.h"
#include "roads/browses.h"
#include "roads/dwsfmast.h"
#include "roads/mtable.h"
#include "roads/poproad.h"
#include "roads/qfmoptab.h"
#include "roads/qfroad.h"
#include "roads/qftown.h"
#include "roads/rdclass.h"
#include "roads/rdtype.h"
#include "roads/rm3crew.h"
#include "roads/roadinsp.h"
#include "roads/signa.h"
#include "roads/viewgoo2.h"
#include "runtime/registry.h"
#include "runtime/session.h"

namespace roads {

void install(runtime::Registry& registry) {
  using runtime::FormEnv;
  lookups::Lookups& lookupSet = registry.part<lookups::Lookups>();
  for (const lookups::DispatcherDef* d :
       {&roadMasterDispatcher(), &roadMasterSecondDispatcher(), &inspectionDispatcher()})
    lookupSet.addDispatcher(*d);
  registry.addForm("rdclass", runtime::FormShow::Child, [](const FormEnv& env) { return new RdClassForm(env); });
  registry.addForm("rdtype", runtime::FormShow::Child, [](const FormEnv& env) { return new RdTypeForm(env); });
  registry.addForm("qfroad", runtime::FormShow::Child,
                   [&lookupSet](const FormEnv& env) { return new QfRoad(env, lookupSet); });
  registry.addForm("roadinsp", runtime::FormShow::Child,
                   [&lookupSet](const FormEnv& env) { return new RoadInspForm(env, lookupSet); });
  // The browse screens of the master forms' Browse buttons, with their dispatchers.
  addBrowseScreens(registry);
  // The sign record form, opened by the sign pickers over their view of the sign table.
  lookupSet.addForm("adsign",
                    [&lookupSet](const lookups::LookupContext& ctx, const std::string&) { adsign(ctx, lookupSet); });
  // The township, work code, cost table, employee rates and crew forms, with their dispatchers.
  for (const lookups::DispatcherDef* d : {&townDispatcher(), &townCustomerDispatcher(), &workCodeSecondDispatcher()})
    lookupSet.addDispatcher(*d);
  registry.addForm("qftown", runtime::FormShow::Child,
                   [&lookupSet](const FormEnv& env) { return new TownForm(env, lookupSet); });
  registry.addForm("qfmoptab", runtime::FormShow::Child,
                   [&lookupSet](const FormEnv& env) { return new WorkCodeForm(env, lookupSet); });
  registry.addForm("mtable", runtime::FormShow::Child,
                   [&lookupSet](const FormEnv& env) { return new CostTableForm(env, lookupSet); });
  registry.addForm("dwsfmast", runtime::FormShow::Child,
                   [&lookupSet](const FormEnv& env) { return new EmployeeRatesForm(env, lookupSet); });
  registry.addForm("rm3crew", runtime::FormShow::Child,
                   [&lookupSet](const FormEnv& env) { return new CrewForm(env, lookupSet); });
  // The sign map window, one at a time for the run.
  SignMaps& maps = registry.part<SignMaps>();
  lookupSet.addForm("viewgoo2",
                    [&maps](const lookups::LookupContext& ctx, const std::string&) { viewgoo2(ctx, maps); });
  registry.add("viewgoo2", [&maps](runtime::Session& session) {
    viewgoo2({&session, &session.defaultData(), nullptr, "Example with Google Maps"}, maps);
  });
}

}  // namespace roads
