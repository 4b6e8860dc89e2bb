#include "shell/install.h"

#include "lookups/lookups.h"
#include "runtime/registry.h"
#include "shell/application.h"
#include "shell/texts.h"

namespace shell {

void install(runtime::Registry& registry) {
  // System Variables calls zuvlpop by name, in the data session of the active form.
  registry.addDispatcher("zuvlpop", [&registry](const std::string& popfield) {
    runtime::Session& session = registry.session();
    Application* app = Application::current();
    runtime::FormActions* form = app ? app->activeForm() : nullptr;
    lookups::LookupContext ctx{&session, form && form->dataSession() ? form->dataSession() : &session.defaultData(),
                               app ? app->activeFormWidget() : nullptr, kCaption};
    registry.part<lookups::Lookups>().dispatch("zuvlpop", popfield, ctx);
  });
}

}  // namespace shell
