// The maintenance side's second dispatcher as a table: the swapped equipment and material
// sources, the response log and constituent files, and the custom code stems compared in
// capitals.
#include "locations/outcomes.h"
#include "locations/zuvmpop2.h"
#include "lookups/context.h"

namespace {

using dispatchtest::notice;
using dispatchtest::picker;

TEST(Zuvmpop2, SwappedSourcesSiblingFilesAndCustomCodeStems) {
  const char* na = lookups::kNotAvailable;
  const std::pair<const char*, const char*> costEq{"cfeqpp", "Cost Table File"};
  const std::pair<const char*, const char*> costMat{"cfmatp", "Cost Table File"};
  dispatchtest::check(locations::sharedSecondDispatcher(), {
      {"rm3det.eq1", {}, {}, picker("geteqp")},
      {"rm3det.eq1", {costEq}, {}, picker("getveh")},
      {"rm3det.mat1", {costMat}, {}, picker("getmatgp")},
      {"rm3det.mat1", {}, {}, picker("getmat")},
      {"rm3det.fuelpart", {costMat}, {}, picker("getmatgp")},
      {"rm3det.fuelploc", {}, {}, notice(na)},
      {"beq1", {costEq}, {}, picker("getveh")},
      {"emat1", {}, {}, picker("getmat")},
      {"maint2.project", {}, {}, notice("Response Log File not found")},
      {"maint2.project", {}, {"zlog"}, picker("getzlogm")},
      {"rm3code.project", {}, {"zlog"}, picker("getzlogm")},
      {"bproject", {}, {"zlog"}, picker("getzlogm")},
      {"f9projectl", {}, {}, notice("Response Log File not found")},
      {"maint2.employee", {}, {"zlog"}, notice(na)},
      {"rm3head.vendorno", {}, {"name"}, notice("Vendor File not found")},
      {"rm3head.vendorno", {}, {"zname"}, picker("getzvndn")},
      {"rm3head.vendnam", {}, {"zname"}, picker("getzvend")},
      {"rm3det.vendnam", {}, {"zname"}, notice(na)},
      {"fcd1x", {}, {}, picker("getvcat")},
      {"FcD1", {}, {}, picker("getvcat")},
      {"TCD1abc", {}, {}, picker("getvcat")},
      {"tCd2abc", {}, {}, picker("getvcls")},
      {"FCD2", {}, {}, picker("getvcls")},
      {"xFCD1", {}, {}, notice(na)},
      {"FCD", {}, {}, notice(na)},  // too short
      {"BPROJECT", {}, {"zlog"}, notice(na)},  // only the custom code stems ignore case
  });
}

}  // namespace
