/*
 * Holds the case tables that tell a lookup key which picker to open for the field the cursor is
 * in. Each function builds its table once, on the first call, and returns a reference that stays
 * valid for the rest of the run, so the lookups can be given it at installation.
 */
#include "roads/poproad.h"

namespace roads {

using lookups::DispatcherDef;
using lookups::exact;
using lookups::opens;
using lookups::stem;

const DispatcherDef& roadMasterDispatcher() {
  // Names carry their table, so the section's inspector and the history row's inspector are
  // separate cases although both open getemp.
  static const DispatcherDef d{
      "poproad",
      {
          exact({"rdmast.twp"}, opens("gettwp")),
          exact({"rdmast.snroute"}, opens("getsnrte")),
          exact({"rdmast.route"}, opens("getroute")),
          exact({"rdmast.roadname"}, opens("getroad")),
          exact({"rdmast.loccode"}, opens("getrdsec")),
          exact({"rdmast.subdiv"}, opens("getsubd")),
          exact({"rdmast.inspector"}, opens("getemp")),
          exact({"rdmast.class"}, opens("getclass")),
          exact({"rdmast.type"}, opens("gettype")),
          exact({"rdhist.inspector"}, opens("getemp")),
          exact({"rdhist.project"}, opens("getwork")),
      }};
  return d;
}

const DispatcherDef& roadMasterSecondDispatcher() {
  static const DispatcherDef d{"poproad2", {exact({"rdmast.class"}, opens("getrm3cd"))}};
  return d;
}

const DispatcherDef& inspectionDispatcher() {
  static const DispatcherDef d{
      "poproadi",
      {
          stem(1, "unit", opens("gettwp")),
          stem(1, "rout", opens("getroute")),
          stem(1, "road", opens("getroad")),
          stem(1, "emp", opens("getemp")),
          stem(1, "inspect", opens("getemp")),
          stem(1, "loccode", opens("getrdsec")),
      }};
  return d;
}

const DispatcherDef& workCodeSecondDispatcher() {
  static const DispatcherDef d{
      "popmop2", {exact({"moptab.custom2"}, opens("getvcls")), exact({"moptab.custom"}, opens("getvcat"))}};
  return d;
}

}  // namespace roads
