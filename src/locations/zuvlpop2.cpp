/*
 * Handles the single target project.workord, opening getzlogm behind a needs test for the zlog
 * table.
 */
#include "locations/zuvlpop2.h"

#include "locations/cases.h"

namespace locations {

const lookups::DispatcherDef& workOrderSecondDispatcher() {
  static const lookups::DispatcherDef d{
      "zuvlpop2",
      {lookups::exact({"project.workord"}, lookups::needs("zlog", cases::kZlogMissing, lookups::opens("getzlogm")))}};
  return d;
}

}  // namespace locations
