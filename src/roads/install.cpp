#include "roads/install.h"

#include "roads/rdclass.h"
#include "roads/rdtype.h"
#include "roads/signa.h"
#include "roads/viewgoo2.h"
#include "lookups/lookups.h"
#include "runtime/registry.h"
#include "runtime/session.h"

namespace roads {

void install(runtime::Registry& registry) {
  using runtime::FormEnv;
  registry.addForm("rdclass", runtime::FormShow::Child, [](const FormEnv& env) { return new RdClassForm(env); });
  registry.addForm("rdtype", runtime::FormShow::Child, [](const FormEnv& env) { return new RdTypeForm(env); });
  // The sign record form, opened by the sign pickers over their view of the sign table.
  lookups::Lookups& set = registry.part<lookups::Lookups>();
  set.addForm("adsign", [&set](const lookups::LookupContext& ctx, const std::string&) { adsign(ctx, set); });
  // Its map window, one at a time for the run.
  SignMaps& maps = registry.part<SignMaps>();
  set.addForm("viewgoo2", [&maps](const lookups::LookupContext& ctx, const std::string&) { viewgoo2(ctx, maps); });
  registry.add("viewgoo2", [&maps](runtime::Session& session) {
    viewgoo2({&session, &session.defaultData(), nullptr, "Example with Google Maps"}, maps);
  });
}

}  // namespace roads
