/*
 * Fills the registry's one Lookups set with the dispatcher tables, number assigners, pickers and
 * sign maintenance lookups. install runs the whole sequence, while the two picker functions can
 * also be called alone on another set.
 */
#include "locations/install.h"

#include "locations/assigners.h"
#include "locations/classpickers.h"
#include "locations/popvqmr.h"
#include "locations/poppaytp.h"
#include "locations/sectionpickers.h"
#include "locations/signattr.h"
#include "locations/signlegend.h"
#include "locations/signmaint.h"
#include "locations/signpickers.h"
#include "locations/structpickers.h"
#include "locations/townpickers.h"
#include "locations/zuvbpop3.h"
#include "locations/zuvlpop.h"
#include "locations/zuvlpop2.h"
#include "locations/zuvmpop.h"
#include "locations/zuvmpop2.h"
#include "lookups/lookups.h"
#include "runtime/registry.h"

namespace locations {

void addLocationPickers(lookups::Lookups& lookups) {
  // The functions in one list must share a signature, as the loop calls each without arguments.
  // Each returns a fresh vector, so its definitions can be moved out.
  for (auto* pickers : {&roadSectionPickers, &furtherSectionPickers, &townshipPickers, &roadCodePickers})
    for (lookups::PickerDef& p : (*pickers)()) lookups.addPicker(std::move(p));
  // Culverts, bridges and guardrails; the sign legends and the sign attributes.
  for (auto* pickers : {&culvertPickers, &bridgePickers, &guardrailPickers, &signAttributePickers})
    for (lookups::PickerDef& p : (*pickers)()) lookups.addPicker(std::move(p));
  addSignLegendLookups(lookups);
}

void install(runtime::Registry& registry) {
  lookups::Lookups& set = registry.part<lookups::Lookups>();
  // The list holds addresses, so no dispatcher table is copied to build it.
  for (const lookups::DispatcherDef* d : {&moduleFormsDispatcher(), &workOrderSecondDispatcher(), &sharedDispatcher(),
                                          &sharedSecondDispatcher(), &signDispatcher(), &payFieldsDispatcher(),
                                          &inventoryDispatcher()})
    set.addDispatcher(*d);
  addNumberAssigners(set);
  addLocationPickers(set);
  addSignPickers(set);
  addSignMaintenance(registry, set);
}

// Stands apart from the lists above because signPickers needs the lookups themselves as an
// argument. Its vector is complete before the first picker is added.
void addSignPickers(lookups::Lookups& lookups) {
  for (lookups::PickerDef& p : signPickers(lookups)) lookups.addPicker(std::move(p));
}

}  // namespace locations
