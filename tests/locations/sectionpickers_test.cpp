// The pickers over the road sections as tables of cases: the target named, the row chosen, and
// what the caller's records and variables hold afterwards (written, stored, or left alone:
// townships only from a section that has one or into a record that has none, the owner rule
// of the response log, log points only above zero, keys that repeat listed in record order).
#include "locations/pickersite.h"

namespace {

using pickersite::Case;

struct SectionPickers : pickersite::Site, ::testing::WithParamInterface<Case> {};

TEST_P(SectionPickers, ChosenSectionFillsTheTargetAndItsCompanions) {
  const Case& c = GetParam();
  site.session.setText("cfcompany", c.owner);
  for (const auto& [name, value] : c.before) set(name, value);
  pick(c.picker, c.target, c.row);
  for (const auto& [name, value] : c.after) EXPECT_EQ(get(name), value) << name;
  EXPECT_FALSE(data.used("rdmasts"));
  EXPECT_FALSE(data.used("rdmast2"));
  EXPECT_EQ(data.get("rdmast").recno(), 2);
}

// The work order's twenty companions, from the first section.
const std::vector<std::pair<std::string, std::string>> kWorkOrderFromFirst = {
    {"project.roadname", "ELM ST"}, {"project.route", "R1"},       {"project.loccode", "L1"},
    {"project.length", "0.75"},     {"project.width", "22"},       {"project.fromloc", "FIRST ST"},
    {"project.toloc", "SECOND ST"}, {"project.twp", "T01"},        {"project.beglog", "1.5"},
    {"project.endlog", "2.25"},     {"project.sec", "4"},          {"project.distrct", "2"},
    {"project.indate", "#2460100"}, {"project.type", "ASPHALT"},   {"project.class", "LOCAL"},
    {"project.cond", "G"},          {"project.surfmat", "A"},      {"project.priority", "8"},  // 7.5 rounded
    {"project.adt", "400"},         {"project.truckpct", "5"},     {"project.inspector", "JD"}};

const Case kRoadCases[] = {
    {"getroad", "project.roadname", 0, kWorkOrderFromFirst},
    {"getrdsec", "project.loccode", 1, kWorkOrderFromFirst},
    {"getroute", "project.route", 1, kWorkOrderFromFirst},
    // Equal keys list in record order: the second row of the road name list is the third section.
    {"getroad", "project.roadname", 1, {{"project.loccode", "K3"}, {"project.fromloc", "SECOND ST"}}},
    // A section without a township leaves the work order's.
    {"getroad", "project.roadname", 2, {{"project.roadname", "OAK ST"}, {"project.twp", "OLD"}, {"project.class", ""}}},
    // Range variables take the key and nothing else is written.
    {"getroad", "broadname", 1, {{"broadname", "ELM ST"}, {"project.route", "OLD"}}, {{"broadname", ""}}},
    {"getroad", "roadnameb2", 2, {{"roadnameb2", "OAK ST"}}, {{"roadnameb2", ""}}},
    {"getroad", "brdname7", 0, {{"brdname7", "ELM ST"}}, {{"brdname7", ""}}},
    {"getrdsec", "bloc7", 2, {{"bloc7", "L2"}}, {{"bloc7", ""}}},
    {"getroute", "broute7", 1, {{"broute7", "R1"}}, {{"broute7", ""}}},
    // A variable the run does not have is not made.
    {"getroad", "eroadname", 0, {{"eroadname", "?"}}},
    // On the road master form only the road name of the chosen section is copied.
    {"getroad", "rdmast.roadname", 0, {{"rdmast.roadname", "ELM ST"}, {"rdmast.route", "R2"}, {"rdmast.loccode", "L2"}}},
    // The response log: with any owner but one beginning "Orvex" all seven are written.
    {"getroad", "zlog.rdname", 0,
     {{"zlog.rdname", "ELM ST"}, {"zlog.route", "R1"}, {"zlog.loccode", "L1"}, {"zlog.twp", "T01"},
      {"zlog.location", "FIRST ST"}, {"zlog.toloc", "SECOND ST"}, {"zlog.log_point", "1.5"}},
     {}, "Orvi County"},
    {"getroute", "zlog.route", 1,
     {{"zlog.rdname", "ELM ST"}, {"zlog.loccode", "L1"}, {"zlog.twp", "T01"}, {"zlog.location", "OLDLOC"},
      {"zlog.toloc", "OLDTO"}, {"zlog.log_point", "9"}},
     {}, "Orvex Township"},
    {"getrdsec", "zlog.loccode", 2, {{"zlog.twp", ""}, {"zlog.rdname", "OAK ST"}}, {{"zlog.twp", "OLD"}}},
    // Worksheet header, detail, time sheet line and work file: townships kept or blanked.
    {"getrdsec", "rm3head.roadsec", 2,
     {{"rm3head.roadsec", "L2"}, {"rm3head.rdname", "OAK ST"}, {"rm3head.rtno", "R2"}, {"rm3head.bloc", "MAPLE AVE"},
      {"rm3head.eloc", "PINE AVE"}, {"rm3head.log_point", "0"}, {"rm3head.elog", "3"}, {"rm3head.twp", "OLD"}}},
    {"getroute", "rm3det.route", 1,
     {{"rm3det.rdname", "ELM ST"}, {"rm3det.loccode", "L1"}, {"rm3det.blog", "1.5"}, {"rm3det.elog", "2.25"},
      {"rm3det.sec", "4"}, {"rm3det.distrct", "2"}, {"rm3det.length", "0.75"}, {"rm3det.twp", "T01"}}},
    {"getrdsec", "rm3det.loccode", 2, {{"rm3det.loccode", "L2"}, {"rm3det.twp", "OLD"}}},
    {"getrdsec", "rm3time.loccode", 2, {{"rm3time.loccode", "L2"}, {"rm3time.twp", ""}, {"rm3time.eloc", "PINE AVE"}}},
    {"getroad", "workfile.rdname", 2, {{"workfile.special", "OLDSP"}, {"workfile.twp", "OLD"}, {"workfile.route", "R2"}}},
    {"getroad", "workfile.rdname", 0, {{"workfile.special", "LOCAL"}, {"workfile.twp", "T01"}}},
    {"getrdsec", "workfile.loccode", 1, {{"workfile.special", "OLDSP"}, {"workfile.rdname", "ELM ST"}}},
    // Structures: a zero beginning log leaves a culvert's log point, sets a guardrail's.
    {"getroute", "culvert.route_no", 2,
     {{"culvert.route_no", "R2"}, {"culvert.road_name", "OAK ST"}, {"culvert.log_point", "5"}, {"culvert.unit", ""}}},
    {"getroute", "culvert.route_no", 1, {{"culvert.log_point", "1.5"}, {"culvert.subdiv", "OAKS"}, {"culvert.unit", "T01"}}},
    {"getroute", "guard.route_no", 2,
     {{"guard.road_name", "OAK ST"}, {"guard.log_point", "0"}, {"guard.endlog", "3"}, {"guard.toloc", "PINE AVE"}}},
    // The sign record form: the road name picker fills the location, the route picker only the route.
    {"getroad", "sign2.road_name", 0,
     {{"sign2.route_no", "R1"}, {"sign2.roaddir", "N"}, {"sign2.loccode", "L1"}, {"sign2.fromloc", "FIRST ST"},
      {"sign2.subdiv", "OAKS"}}},
    {"getroute", "sign2.route_no", 1, {{"sign2.route_no", "R1"}, {"sign2.road_name", "OLD"}, {"sign2.loccode", ""}}},
    {"getroute", "sign2.inter_rout", 1, {{"sign2.inter_rout", "R1"}, {"sign2.inter_road", ""}}},
    {"getroute", "hinv.route", 1,
     {{"hinv.route", "R1"}, {"hinv.roadname", "ELM ST"}, {"hinv.twp", "T01"}, {"hinv.subdiv", "OAKS"}, {"hinv.factor", "1.2"}}},
    {"getroad", "permits.roadname", 2, {{"permits.route", "R2"}, {"permits.twp", ""}}},
    {"getroad", "oh1.roadname", 0, {{"oh1.roadname", "ELM ST"}, {"oh1.route", "R1"}}},
    // Written in capitals: only the key, by the default.
    {"getroad", "ZLOG.RDNAME", 0, {{"zlog.rdname", "ELM ST"}, {"zlog.route", ""}}},
    // A section range's township bound takes the section's township only while blank.
    {"getrdsec", "bloccodei3", 0, {{"bloccodei3", "K3"}, {"brtwp", "T01"}}, {{"bloccodei3", ""}, {"brtwp", ""}}},
    {"getrdsec", "bloccodei3", 0, {{"brtwp", "T05"}}, {{"bloccodei3", ""}, {"brtwp", "T05"}}},
    // Esc writes nothing.
    {"getroad", "project.roadname", -1, {{"project.roadname", ""}, {"project.twp", "OLD"}}},
};
INSTANTIATE_TEST_SUITE_P(RoadNameSectionRoute, SectionPickers, ::testing::ValuesIn(kRoadCases));

const Case kFurtherCases[] = {
    // Snow routes: only sections whose route is their snow route are listed.
    {"getsnrte", "bsnroute7", 1, {{"bsnroute7", "R1"}}, {{"bsnroute7", ""}}},
    {"getsnrte", "srouteb2", 0, {{"srouteb2", "R1"}}, {{"srouteb2", ""}}},
    {"getsnrte", "rdmast.snroute", 0, {{"rdmast.snroute", "R1"}, {"rdmast.roadname", "OAK ST"}}},
    // Subdivisions: blank first; a permit gets route, township and road name, a sign only the subdivision.
    {"getsubd", "permits.subdiv", 1,
     {{"permits.subdiv", "OAKS"}, {"permits.route", "R1"}, {"permits.twp", "T01"}, {"permits.roadname", "ELM ST"}}},
    {"getsubd", "sign2.subdiv", 2, {{"sign2.subdiv", "OAKS"}, {"sign2.road_name", "OLD"}}},
    {"getsubd", "culvert.subdiv", 0, {{"culvert.subdiv", ""}}, {{"culvert.subdiv", "OLD"}}},
    // Beginning and ending locations: a record's own township is kept.
    {"getrdblc", "rm3det.bloc", 0,
     {{"rm3det.bloc", "FIRST ST"}, {"rm3det.eloc", "SECOND ST"}, {"rm3det.route", "R1"}, {"rm3det.blog", "1.5"},
      {"rm3det.twp", "OLD"}}},
    {"getrdblc", "rm3det.bloc", 0, {{"rm3det.twp", "T01"}}, {{"rm3det.twp", ""}}},
    {"getrdelc", "rm3head.eloc", 0,
     {{"rm3head.eloc", "PINE AVE"}, {"rm3head.bloc", "MAPLE AVE"}, {"rm3head.rtno", "R2"}, {"rm3head.twp", "OLD"}}},
    {"getrdblc", "project.fromloc", 0,
     {{"project.fromloc", "FIRST ST"}, {"project.toloc", "SECOND ST"}, {"project.twp", "OLD"}, {"project.route", "R1"},
      {"project.priority", "8"}, {"project.indate", "#2460100"}}},
    {"getrdblc", "project.fromloc", 0, {{"project.twp", "T01"}}, {{"project.twp", ""}}},
    {"getrdelc", "project.toloc", 2, {{"project.toloc", "THIRD ST"}, {"project.fromloc", "SECOND ST"}, {"project.loccode", "K3"}}},
    // A guardrail's route is not written; a culvert's is.
    {"getrdblc", "guard.fromloc", 0,
     {{"guard.fromloc", "FIRST ST"}, {"guard.route_no", "OLDRT"}, {"guard.road_name", "ELM ST"}, {"guard.unit", "T01"},
      {"guard.log_point", "1.5"}, {"guard.toloc", "SECOND ST"}}},
    {"getrdelc", "culvert.toloc", 0, {{"culvert.toloc", "PINE AVE"}, {"culvert.route_no", "R2"}, {"culvert.log_point", "5"}}},
    // The response log's locations are written whatever the owner.
    {"getrdelc", "zlog.toloc", 1,
     {{"zlog.toloc", "SECOND ST"}, {"zlog.location", "FIRST ST"}, {"zlog.log_point", "1.5"}, {"zlog.loccode", "L1"}},
     {}, "Orvex Township"},
    {"getrdblc", "sign2.fromloc", 2, {{"sign2.fromloc", "SECOND ST"}, {"sign2.loccode", "K3"}, {"sign2.subdiv", "OAKS"}}},
    // Range bounds.
    {"getrdblc", "ebloc", 2, {{"ebloc", "SECOND ST"}, {"project.fromloc", ""}}, {{"ebloc", ""}}},
    {"getrdelc", "beloc", 0, {{"beloc", "PINE AVE"}}, {{"beloc", ""}}},
};
INSTANTIATE_TEST_SUITE_P(SnowRouteSubdivisionLocation, SectionPickers, ::testing::ValuesIn(kFurtherCases));

}  // namespace
