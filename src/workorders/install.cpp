/*
 * Makes the work order screens available to the program by registering their pickers, number
 * assigners, forms and one plain program. Pickers go into the lookup set held by the registry, and
 * forms are registered as factories, so no form is built until its factory is called.
 */
#include "workorders/install.h"

#include "lookups/lookups.h"
#include "runtime/registry.h"
#include "workorders/chgwonu2.h"
#include "workorders/numberassign.h"
#include "workorders/projectopen.h"
#include "workorders/projprio.h"
#include "workorders/projtype.h"
#include "workorders/roadwork.h"
#include "workorders/wocalc.h"
#include "workorders/wodeta.h"
#include "workorders/wodetc.h"
#include "workorders/wopickers.h"
#include "workorders/workpickers.h"

namespace workorders {

void install(runtime::Registry& registry) {
  using runtime::FormEnv;
  // Must stay a reference: the pickers have to reach the registry's own set, and the form
  // factories below capture it and use it long after this function has returned.
  lookups::Lookups& lookupSet = registry.part<lookups::Lookups>();
  lookupSet.addPicker(workOrderTypePicker());
  lookupSet.addPicker(workOrderPriorityPicker());
  lookupSet.addPicker(workOrderPicker());
  lookupSet.addPicker(estimatePicker());
  lookupSet.addPicker(responseLogPicker());
  lookupSet.addPicker(responseLogNoPicker());
  addNumberAssigners(lookupSet);
  addProjectForms(registry);
  addRoadworkForm(registry);
  // Registered as a program, not as a form: it gets the session and no form environment.
  registry.add("wocalc", [](runtime::Session& s) { wocalc(s); });
  // The line dialogs work on their caller's data session (FormEnv::caller).
  registry.addForm("wodeta", runtime::FormShow::Modal,
                   [&lookupSet](const FormEnv& env) { return new WodetaForm(env, lookupSet); });
  registry.addForm("wodetc", runtime::FormShow::Modal,
                   [&lookupSet](const FormEnv& env) { return new WodetcForm(env, lookupSet); });
  // Child forms, unlike the two modal line dialogs above.
  registry.addForm("projtype", runtime::FormShow::Child,
                   [&lookupSet](const FormEnv& env) { return new ProjTypeForm(env, lookupSet); });
  registry.addForm("projprio", runtime::FormShow::Child,
                   [&lookupSet](const FormEnv& env) { return new ProjPrioForm(env, lookupSet); });
  registry.addForm("chgwonu2", runtime::FormShow::Child,
                   [&lookupSet](const FormEnv& env) { return new ChgWoNu2Form(env, lookupSet); });
}

}  // namespace workorders
