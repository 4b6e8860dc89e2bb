#include "locations/install.h"

#include "locations/classpickers.h"
#include "locations/sectionpickers.h"
#include "locations/townpickers.h"
#include "locations/zuvlpop.h"
#include "lookups/lookups.h"
#include "runtime/registry.h"

namespace locations {

void addLocationPickers(lookups::Lookups& lookups) {
  for (auto* pickers : {&roadSectionPickers, &furtherSectionPickers, &townshipPickers, &roadCodePickers})
    for (lookups::PickerDef& p : (*pickers)()) lookups.addPicker(std::move(p));
}

void install(runtime::Registry& registry) {
  auto& lookups = registry.part<lookups::Lookups>();
  lookups.addDispatcher(moduleFormsDispatcher());
  addLocationPickers(lookups);
}

}  // namespace locations
