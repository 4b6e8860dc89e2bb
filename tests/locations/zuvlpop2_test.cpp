// The work order forms' second dispatcher as a table: only the work order number has a case,
// and it needs the response log.
#include "locations/outcomes.h"
#include "locations/zuvlpop2.h"
#include "lookups/context.h"

namespace {

using dispatchtest::notice;
using dispatchtest::picker;

TEST(Zuvlpop2, OnlyTheWorkOrderNumberReachesTheResponseLog) {
  const char* na = lookups::kNotAvailable;
  dispatchtest::check(locations::workOrderSecondDispatcher(), {
      {"project.workord", {}, {}, notice("Response Log File not found")},
      {"project.workord", {}, {"zlog"}, picker("getzlogm")},
      {"project.workord   ", {}, {"zlog"}, picker("getzlogm")},
      {"PROJECT.WORKORD", {}, {"zlog"}, notice(na)},
      {"project.workorder", {}, {"zlog"}, notice(na)},
      {"project.culv_no", {}, {"zlog"}, notice(na)},
      {"wodetail.emp1", {}, {"zlog"}, notice(na)},
      {"bproject", {}, {"zlog"}, notice(na)},
      {"", {}, {"zlog"}, notice(na)},
  });
}

}  // namespace
