#include "roads/install.h"

#include "lookups/lookups.h"
#include "roads/poproad.h"
#include "roads/qfroad.h"
#include "roads/rdclass.h"
#include "roads/rdtype.h"
#include "roads/roadinsp.h"
#include "roads/signa.h"
#include "runtime/registry.h"

namespace roads {

void install(runtime::Registry& registry) {
  using runtime::FormEnv;
  lookups::Lookups& lookupSet = registry.part<lookups::Lookups>();
  for (const lookups::DispatcherDef* d :
       {&roadMasterDispatcher(), &roadMasterSecondDispatcher(), &inspectionDispatcher(), &workCodeSecondDispatcher()})
    lookupSet.addDispatcher(*d);
  registry.addForm("rdclass", runtime::FormShow::Child, [](const FormEnv& env) { return new RdClassForm(env); });
  registry.addForm("rdtype", runtime::FormShow::Child, [](const FormEnv& env) { return new RdTypeForm(env); });
  registry.addForm("qfroad", runtime::FormShow::Child,
                   [&lookupSet](const FormEnv& env) { return new QfRoad(env, lookupSet); });
  registry.addForm("roadinsp", runtime::FormShow::Child,
                   [&lookupSet](const FormEnv& env) { return new RoadInspForm(env, lookupSet); });
  // The sign record form, opened by the sign pickers over their view of the sign table.
  lookupSet.addForm("adsign",
                    [&lookupSet](const lookups::LookupContext& ctx, const std::string&) { adsign(ctx, lookupSet); });
}

}  // namespace roads
