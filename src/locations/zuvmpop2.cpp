#include "locations/zuvmpop2.h"

#include "locations/cases.h"

namespace locations {

using lookups::Action;
using lookups::DispatcherDef;
using lookups::exact;
using lookups::needs;
using lookups::opens;
using lookups::stem;
using lookups::stemAnyCase;

namespace {

Action responseLog() { return needs("zlog", cases::kZlogMissing, opens("getzlogm")); }
Action constituent(const char* p) { return needs("zname", cases::kVendorMissing, opens(p)); }

DispatcherDef build() {
  DispatcherDef d;
  d.name = "zuvmpop2";
  d.cases = {
      exact({"rm3det.eq1"}, cases::otherEquipment()),
      exact({"rm3det.mat1", "rm3det.fuelpart"}, cases::otherMaterial()),
      exact({"rm3head.project", "rm3det.project", "rm3code.project", "maint2.project"}, responseLog()),
      exact({"rm3head.vendorno"}, constituent("getzvndn")),
      exact({"rm3head.vendnam"}, constituent("getzvend")),
      stem(2, "eq", cases::otherEquipment()),
      stem(2, "mat", cases::otherMaterial()),
      stem(2, "project", responseLog()),
      stem(3, "project", responseLog()),
      // The only comparisons made in capitals.
      stemAnyCase(1, "FCD1", opens("getvcat")),
      stemAnyCase(1, "TCD1", opens("getvcat")),
      stemAnyCase(1, "FCD2", opens("getvcls")),
      stemAnyCase(1, "TCD2", opens("getvcls")),
  };
  return d;
}

}  // namespace

const DispatcherDef& sharedSecondDispatcher() {
  static const DispatcherDef d = build();
  return d;
}

}  // namespace locations
