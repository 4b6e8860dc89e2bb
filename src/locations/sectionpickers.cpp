/*
 * Builds the seven pickers that choose a row of the road master and carry its values into the
 * caller's record. Two tables of copies, one for the road name, section and route pickers and one
 * for the beginning and ending location pickers, say what each work record receives. For each of
 * these pickers sectionCompanions selects the records that have a key field in its slot and turns
 * their copies into guarded assignments through the detail helper. The window settings come from
 * one shared function, and the pieces that differ, such as extra target fields or a row filter,
 * are added before each definition is stored.
 */
#include "locations/sectionpickers.h"

#include "locations/pickertable.h"
#include "runtime/text.h"

namespace locations {

namespace detail {

// Turns one row of a copy table into an assignment the picker can run. For alias "zlog" and the
// copy {"rdname", "roadname"} the target is "zlog.rdname" and the source "roadname". The slot mask
// onlyIn is not looked at here; sectionCompanions has already dropped the copies that do not
// belong to the picker.
lookups::Assignment assignment(const std::string& alias, const SectionCopy& c) {
  using lookups::Guard;
  lookups::Assignment a;
  a.target = alias + "." + c.to;
  a.source = c.from;
  // There is no default branch, so a new When value without a case here would leave the guard as
  // Assignment initialises it, just as Always does.
  switch (c.when) {
    case SectionCopy::When::Always: break;
    // Keeps a blank in the section from wiping out a value already in the caller's record, for
    // example the township of a project.
    case SectionCopy::When::SectionHasIt: a.guard = Guard::SourceNotBlank; break;
    // A section whose number is 0 leaves the caller's value alone; the culvert log_point copies
    // use this, so a beginning log of 0 is not written.
    case SectionCopy::When::SectionAbove0: a.guard = Guard::SourcePositive; break;
    // Tests the caller's field and not the section's, so a township already entered survives a
    // choice by location.
    case SectionCopy::When::RecordBlank: a.guard = Guard::TargetBlank; break;
    // The comparison covers the first ownerChars characters, and 5 is the length of ownerText, so
    // the two must change together. The zlog copies of the road family are the ones that use it.
    case SectionCopy::When::NotOrvex:
      a.guard = Guard::OwnerIsNot;
      a.ownerText = "Orvex";
      a.ownerChars = 5;
      break;
  }
  return a;
}

}  // namespace detail

namespace {

using When = SectionCopy::When;

// Shared by all seven pickers through sectionWindow, so renaming the table or rewording the
// caption or message here changes every one of them.
constexpr const char* kTable = "rdmast.dbf";
constexpr const char* kCaption = "Select Road Section";
constexpr const char* kNotFound = "Road Master File not found";

// The slots of the road name, section and route pickers.
enum : size_t { Road, Section, Route };
// The onlyIn mask for a copy that belongs to one slot: Road gives 1, Section 2 and Route 4. Copies
// that set no mask have all bits on and pass in every slot.
constexpr unsigned only(size_t slot) { return 1u << slot; }

// What the road name, section and route pickers copy into each work record they know.
std::vector<RecordCopies<3>> roadFamilyCopies() {
  // Limits workfile.special to the road name picker. For the section picker the test is 1 & 2,
  // which is 0, so its workfile entry goes without that copy.
  const unsigned roadOnly = only(Road);
  // In each row the key fields stand in the order Road, Section, Route, and each copy names the
  // caller's field first and the section's second: {"priority", "pavecond"} writes pavecond into
  // project.priority. A nullptr key means that picker has no entry for the record, as with
  // workfile and the route picker. The alias sign has two rows because its crossing road fields
  // inter_road and inter_rout are filled separately from road_name and route_no.
  return {
      {"project",
       {"roadname", "loccode", "route"},
       {{"roadname", "roadname"}, {"route", "route"}, {"loccode", "loccode"},
        {"length", "length"}, {"width", "width"}, {"fromloc", "fromloc"}, {"toloc", "toloc"},
        {"twp", "twp", When::SectionHasIt},
        {"beglog", "beglog"}, {"endlog", "endlog"}, {"sec", "sec"}, {"distrct", "distrct"},
        {"indate", "indate"}, {"type", "type"}, {"class", "class"}, {"cond", "cond"}, {"surfmat", "surfmat"},
        {"priority", "pavecond"}, {"adt", "adt"}, {"truckpct", "truckpct"}, {"inspector", "inspector"}}},
      {"zlog",
       {"rdname", "loccode", "route"},
       {{"rdname", "roadname"}, {"route", "route"}, {"loccode", "loccode"}, {"twp", "twp"},
        {"location", "fromloc", When::NotOrvex}, {"toloc", "toloc", When::NotOrvex},
        {"log_point", "beglog", When::NotOrvex}}},
      {"rm3head",
       {"rdname", "roadsec", "rtno"},
       {{"rdname", "roadname"}, {"rtno", "route"}, {"roadsec", "loccode"}, {"bloc", "fromloc"}, {"eloc", "toloc"},
        {"log_point", "beglog"}, {"elog", "endlog"}, {"distrct", "distrct"}, {"sec", "sec"},
        {"twp", "twp", When::SectionHasIt}, {"length", "length"}}},
      {"rm3det",
       {"rdname", "loccode", "route"},
       {{"rdname", "roadname"}, {"route", "route"}, {"loccode", "loccode"}, {"bloc", "fromloc"}, {"eloc", "toloc"},
        {"blog", "beglog"}, {"elog", "endlog"}, {"distrct", "distrct"}, {"sec", "sec"},
        {"twp", "twp", When::SectionHasIt}, {"length", "length"}}},
      {"rm3time",
       {"rdname", "loccode", "route"},
       {{"rdname", "roadname"}, {"route", "route"}, {"loccode", "loccode"}, {"bloc", "fromloc"}, {"eloc", "toloc"},
        {"blog", "beglog"}, {"elog", "endlog"}, {"distrct", "distrct"}, {"sec", "sec"}, {"twp", "twp"},
        {"length", "length"}}},
      {"workfile",
       {"rdname", "loccode", nullptr},
       {{"special", "class", When::SectionHasIt, roadOnly},
        {"rdname", "roadname"}, {"route", "route"}, {"loccode", "loccode"}, {"bloc", "fromloc"}, {"eloc", "toloc"},
        {"blog", "beglog"}, {"elog", "endlog"}, {"distrct", "distrct"}, {"sec", "sec"},
        {"twp", "twp", When::SectionHasIt}, {"length", "length"}}},
      {"culvert",
       {"road_name", "loccode", "route_no"},
       {{"road_name", "roadname"}, {"route_no", "route"}, {"loccode", "loccode"}, {"fromloc", "fromloc"},
        {"toloc", "toloc"}, {"subdiv", "subdiv"}, {"unit", "twp"}, {"log_point", "beglog", When::SectionAbove0}}},
      {"guard",
       {"road_name", "loccode", "route_no"},
       {{"road_name", "roadname"}, {"route_no", "route"}, {"loccode", "loccode"}, {"fromloc", "fromloc"},
        {"toloc", "toloc"}, {"unit", "twp"}, {"log_point", "beglog"}, {"endlog", "endlog"}}},
      {"sign",
       {"road_name", "loccode", "route_no"},
       {{"road_name", "roadname"}, {"route_no", "route"}, {"loccode", "loccode"}, {"fromloc", "fromloc"},
        {"subdiv", "subdiv"}, {"roaddir", "roaddir"}}},
      {"sign2",
       {"road_name", "loccode", nullptr},
       {{"road_name", "roadname"}, {"route_no", "route"}, {"loccode", "loccode"}, {"fromloc", "fromloc"},
        {"subdiv", "subdiv"}, {"roaddir", "roaddir"}}},
      {"signpic",
       {"road_name", nullptr, nullptr},
       {{"road_name", "roadname"}, {"route_no", "route"}, {"loccode", "loccode"}, {"fromloc", "fromloc"},
        {"subdiv", "subdiv"}, {"roaddir", "roaddir"}}},
      {"sign", {"inter_road", nullptr, "inter_rout"}, {{"inter_road", "roadname"}, {"inter_rout", "route"}}},
      {"hinv",
       {"roadname", nullptr, "route"},
       {{"roadname", "roadname"}, {"route", "route"}, {"twp", "twp"}, {"subdiv", "subdiv"}, {"factor", "factor"}}},
      {"permits",
       {"roadname", nullptr, "route"},
       {{"roadname", "roadname"}, {"route", "route"}, {"twp", "twp"}, {"subdiv", "subdiv"}}},
      {"oh1", {"roadname", nullptr, "route"}, {{"roadname", "roadname"}, {"route", "route"}}},
  };
}

// The slots of the beginning and ending location pickers.
enum : size_t { Begin, End };

// What the beginning and ending location pickers copy, with the key fields in the order Begin,
// End. The rows are not interchangeable with the road family's: here the township of project,
// rm3head and rm3det is written only when the caller's is blank, while there it is written
// whenever the section has one.
std::vector<RecordCopies<2>> locationFamilyCopies() {
  // The sign, sign2 and signpic rows have no End key, so the ending location picker gets entries
  // for the other six records only.
  return {
      {"project",
       {"fromloc", "toloc"},
       {{"roadname", "roadname"}, {"route", "route"}, {"length", "length"}, {"width", "width"},
        {"loccode", "loccode"}, {"fromloc", "fromloc"}, {"toloc", "toloc"}, {"twp", "twp", When::RecordBlank},
        {"beglog", "beglog"}, {"endlog", "endlog"}, {"sec", "sec"}, {"distrct", "distrct"}, {"indate", "indate"},
        {"type", "type"}, {"class", "class"}, {"cond", "cond"}, {"surfmat", "surfmat"}, {"priority", "pavecond"},
        {"adt", "adt"}, {"truckpct", "truckpct"}, {"inspector", "inspector"}}},
      {"zlog",
       {"location", "toloc"},
       {{"location", "fromloc"}, {"toloc", "toloc"}, {"route", "route"}, {"rdname", "roadname"}, {"twp", "twp"},
        {"loccode", "loccode"}, {"log_point", "beglog"}}},
      {"rm3head",
       {"bloc", "eloc"},
       {{"rtno", "route"}, {"rdname", "roadname"}, {"roadsec", "loccode"}, {"bloc", "fromloc"}, {"eloc", "toloc"},
        {"log_point", "beglog"}, {"elog", "endlog"}, {"distrct", "distrct"}, {"sec", "sec"},
        {"twp", "twp", When::RecordBlank}, {"length", "length"}}},
      {"rm3det",
       {"bloc", "eloc"},
       {{"route", "route"}, {"rdname", "roadname"}, {"loccode", "loccode"}, {"bloc", "fromloc"}, {"eloc", "toloc"},
        {"blog", "beglog"}, {"elog", "endlog"}, {"distrct", "distrct"}, {"sec", "sec"},
        {"twp", "twp", When::RecordBlank}, {"length", "length"}}},
      {"culvert",
       {"fromloc", "toloc"},
       {{"road_name", "roadname"}, {"route_no", "route"}, {"loccode", "loccode"}, {"fromloc", "fromloc"},
        {"toloc", "toloc"}, {"subdiv", "subdiv"}, {"log_point", "beglog", When::SectionAbove0}, {"unit", "twp"}}},
      {"guard",
       {"fromloc", "toloc"},
       {{"road_name", "roadname"}, {"loccode", "loccode"}, {"fromloc", "fromloc"}, {"toloc", "toloc"},
        {"log_point", "beglog"}, {"endlog", "endlog"}, {"unit", "twp"}}},
      {"sign",
       {"fromloc", nullptr},
       {{"road_name", "roadname"}, {"route_no", "route"}, {"loccode", "loccode"}, {"fromloc", "fromloc"},
        {"subdiv", "subdiv"}, {"roaddir", "roaddir"}}},
      {"sign2",
       {"fromloc", nullptr},
       {{"road_name", "roadname"}, {"route_no", "route"}, {"loccode", "loccode"}, {"fromloc", "fromloc"},
        {"subdiv", "subdiv"}, {"roaddir", "roaddir"}}},
      {"signpic",
       {"fromloc", nullptr},
       {{"road_name", "roadname"}, {"route_no", "route"}, {"loccode", "loccode"}, {"fromloc", "fromloc"},
        {"subdiv", "subdiv"}, {"roaddir", "roaddir"}}},
  };
}

// The snow route picker lists the sections whose route is their snow route.
bool onSnowRoute(const xbase::Cursor& row, const lookups::LookupContext&) {
  // Looks the fields up by name in the row at hand; a negative index means the table has no such
  // field.
  int route = row.fieldIndex("route"), snow = row.fieldIndex("snroute");
  // Without both fields nothing can be compared, so no row is listed.
  if (route < 0 || snow < 0) return false;
  // Trailing blanks are cut from both sides, so fields of different widths still compare equal:
  // "12  " matches "12". Leading blanks count, so " 12" does not.
  std::string r = runtime::rtrim(row.get(route).str());
  // A blank route is refused first; otherwise a section with neither a route nor a snow route
  // would match as blank against blank.
  return !r.empty() && r == runtime::rtrim(row.get(snow).str());
}

// Fills in what the seven pickers share and takes the rest as arguments. It does not set the exact
// target fields, so a picker that needs them adds them to the returned table before calling
// pickerOf.
PickerTable sectionWindow(const char* name, const char* alias, const char* order, const char* title,
                          std::vector<ColumnText> columns, const char* key, std::vector<StemText> stems) {
  PickerTable t;
  t.name = name;
  t.caption = kCaption;
  t.titleLabel = title;
  t.table = kTable;
  t.alias = alias;
  t.order = order;
  t.notFound = kNotFound;
  t.columns = std::move(columns);
  t.key = key;
  t.stems = std::move(stems);
  return t;
}

}  // namespace

// Returns getroad, getrdsec and getroute, in that order. All three draw on one copy table and
// differ in the slot and key they pass to sectionCompanions, which must agree with each other and
// with the picker's own key.
std::vector<lookups::PickerDef> roadSectionPickers() {
  // Built once and only read by the three calls, so each picker sees the full table.
  const auto copies = roadFamilyCopies();
  std::vector<lookups::PickerDef> out;
  PickerTable road = sectionWindow(
      "getroad", "rdmasts", "rr", "Select Road Section By Road Name",
      {{"roadname", "Road Name"}, {"route", "Route"}, {"loccode", "Road Sec."}, {"fromloc", "From Location"},
       {"toloc", "To Location"}, {"class", "Class"}},
      "roadname", {{1, "road"}, {2, "rdnam"}, {2, "road"}, {3, "road"}, {3, "rdname"}});
  // The key "roadname" drops the copy that would write the chosen field again. For oh1 this leaves
  // the entry "oh1.roadname" with one assignment, route; the route picker's entry "oh1.route" is
  // the mirror image and fills roadname.
  out.push_back(pickerOf(road, sectionCompanions(copies, Road, "roadname")));

  PickerTable sec = sectionWindow(
      "getrdsec", "rdmasts", "loccode", "Select Road Section ",
      {{"loccode", "Road Sec."}, {"route", "Route"}, {"roadname", "Road Name"}, {"fromloc", "From Location"},
       {"toloc", "To Location"}, {"type", "Type"}},
      "loccode", {{1, "locc"}, {2, "loc"}, {3, "loc"}, {2, "roadsec"}});
  // Full field names given in addition to the stems; they have to be in place before pickerOf
  // turns the table into a definition.
  sec.fields = {"rm3det.loccode", "rm3time.loccode"};
  // Kept in a variable, unlike the other two pickers' lists, because one more entry is added
  // before it is handed over.
  std::vector<lookups::CompanionEntry> secCompanions = sectionCompanions(copies, Section, "loccode");
  // A township range bound next to a section range takes the section's township when blank.
  lookups::CompanionEntry range;
  // This entry is matched by a stem from the first character of the name, where those from
  // sectionCompanions carry a full alias and field. Its target brtwp has no alias either.
  range.position = 1;
  range.stem = "bloccodei";
  range.assignments = {lookups::Assignment{"brtwp", "twp", lookups::Guard::TargetBlank}};
  // The entry is moved into the list, so range must not be used after this.
  secCompanions.push_back(std::move(range));
  out.push_back(pickerOf(sec, std::move(secCompanions)));

  // Route is keyed by nullptr for workfile, sign2, signpic, so choosing a route there fills no
  // companion fields from this table.
  PickerTable route = sectionWindow(
      "getroute", "rdmasts", "route", "Select Road Section by Route",
      {{"route", "Route"}, {"roadname", "Road Name"}, {"loccode", "Road Sec."}, {"fromloc", "From Location"},
       {"toloc", "To Location"}, {"type", "Type"}},
      "route", {{1, "rout"}, {2, "rout"}, {3, "rout"}});
  out.push_back(pickerOf(route, sectionCompanions(copies, Route, "route")));
  return out;
}

// Returns getsnrte, getsubd, getrdblc and getrdelc, in that order. The first two do not use a copy
// table; the last two share the location family's.
std::vector<lookups::PickerDef> furtherSectionPickers() {
  std::vector<lookups::PickerDef> out;
  // Opens the road master under the alias rdmast2 where the other six use rdmasts. The order is
  // route although the key is snroute; the filter keeps only rows where the two agree, so the list
  // still runs by snow route.
  PickerTable snow = sectionWindow(
      "getsnrte", "rdmast2", "route", "Select Snow Route ",
      {{"snroute", "Snow Route"}, {"roadname", "Road Name"}, {"loccode", "Road Sec."}, {"fromloc", "From Location"},
       {"toloc", "To Location"}, {"type", "Type"}},
      "snroute", {{1, "srout"}, {2, "snrout"}});
  // The empty list means that choosing a snow route fills the target field and no companions.
  lookups::PickerDef snowDef = pickerOf(snow, {});
  // The filter is set on the finished definition, since sectionWindow has no argument for it, and
  // before the definition is moved into the result.
  snowDef.filter = onSnowRoute;
  out.push_back(std::move(snowDef));

  PickerTable subd = sectionWindow(
      "getsubd", "rdmasts", "subdiv", "Select Subdivision ",
      {{"subdiv", "Subdivision"}, {"loccode", "Location"}, {"route", "Route"}, {"roadname", "Road Name"},
       {"fromloc", "From Location"}, {"toloc", ""}},
      "subdiv", {{1, "subdiv"}, {3, "subdiv"}, {2, "subdiv"}});
  // Companions are filled for the permits record alone, written out by hand with full target
  // names. The subdivision itself is not among them because it is the picker's key.
  out.push_back(pickerOf(subd, {lookups::companionOf("permits.subdiv", {{"permits.route", "route"},
                                                                        {"permits.twp", "twp"},
                                                                        {"permits.roadname", "roadname"}})}));

  // Serves both location pickers below; the Begin and End slots select each one's entries.
  const auto copies = locationFamilyCopies();
  PickerTable begin = sectionWindow(
      "getrdblc", "rdmasts", "fromloc", "Select Road Beginning Location",
      {{"fromloc", "From Location"}, {"toloc", "To Location"}, {"loccode", "Road Sec."}, {"route", "Route"},
       {"roadname", "Road Name"}, {"type", "Type"}},
      "fromloc", {{2, "bloc"}});
  // Exact targets besides the stem, which covers names with "bloc" from the second character on.
  begin.fields = {"rm3det.bloc", "rm3head.bloc"};
  // With the key "fromloc" the beginning location is left out of the copies while toloc stays in,
  // so choosing a beginning also fills the ending location of records such as project and culvert.
  out.push_back(pickerOf(begin, sectionCompanions(copies, Begin, "fromloc")));

  PickerTable end = sectionWindow(
      "getrdelc", "rdmasts", "toloc", "Select Road Ending Location",
      {{"toloc", "To Location"}, {"fromloc", "From Location"}, {"loccode", "Road Sec."}, {"route", "Route"},
       {"roadname", "Road Name"}, {"type", "Type"}},
      "toloc", {{2, "eloc"}});
  end.fields = {"rm3det.eloc"};
  // The reverse of the picker above: toloc is the key and is left out, and fromloc is copied, so
  // choosing an ending location replaces the beginning one with that of the same section.
  out.push_back(pickerOf(end, sectionCompanions(copies, End, "toloc")));
  return out;
}

}  // namespace locations
