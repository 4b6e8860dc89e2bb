#include "roads/install.h"

#include "roads/rdclass.h"
#include "roads/rdtype.h"
#include "runtime/registry.h"

namespace roads {

void install(runtime::Registry& registry) {
  using runtime::FormEnv;
  registry.addForm("rdclass", runtime::FormShow::Child, [](const FormEnv& env) { return new RdClassForm(env); });
  registry.addForm("rdtype", runtime::FormShow::Child, [](const FormEnv& env) { return new RdTypeForm(env); });
}

}  // namespace roads
