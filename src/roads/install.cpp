#include "roads/install.h"

#include "roads/browses.h"
#include "roads/rdclass.h"
#include "roads/rdtype.h"
#include "roads/signa.h"
#include "lookups/lookups.h"
#include "runtime/registry.h"

namespace roads {

void install(runtime::Registry& registry) {
  using runtime::FormEnv;
  registry.addForm("rdclass", runtime::FormShow::Child, [](const FormEnv& env) { return new RdClassForm(env); });
  registry.addForm("rdtype", runtime::FormShow::Child, [](const FormEnv& env) { return new RdTypeForm(env); });
  // The browse screens of the master forms' Browse buttons, with their dispatchers.
  addBrowseScreens(registry);
  // The sign record form, opened by the sign pickers over their view of the sign table.
  lookups::Lookups& set = registry.part<lookups::Lookups>();
  set.addForm("adsign", [&set](const lookups::LookupContext& ctx, const std::string&) { adsign(ctx, set); });
}

}  // namespace roads
