/*
 * Describes the road master form as plain data, without opening a table or creating a control.
 * Small helpers build single field definitions, three page functions group those into frames, and
 * qfroadFormDef joins the pages with the two tables and the lookup keys. Columns of the current
 * section appear on more than one page, so each repeat is read-only and carries an object name of
 * its own. The work is a pure build: each call returns a fresh definition and no state is kept
 * between calls.
 */
#include "roads/qfroaddef.h"

namespace roads {

using formclasses::FieldDef;
using formclasses::FrameDef;
using formclasses::PageDef;

namespace {

// Gives a mask of n free characters, so the number is also the width of the entry: xs(3) yields
// "XXX", three characters for the township.
QString xs(int n) { return QString(n, QLatin1Char('X')); }

// Builds an editable field. The second rule, the format, stays empty, and the object name is left
// unset; a caller that shows the same column twice needs shown() with a name instead. A null
// status leaves the definition's default status in place.
FieldDef field(const char* source, const char* caption, QString mask, const char* status = nullptr) {
  FieldDef f;
  f.source = source;
  f.caption = QString::fromUtf8(caption);
  f.rules = {std::move(mask), {}};
  if (status) f.status = QString::fromUtf8(status);
  return f;
}

// Builds a read-only field under an explicit name. The record number stands on all three pages as
// recnum, recnum2 and recnum3; sharing one name would make a search by object name ambiguous.
FieldDef shown(const char* source, const char* caption, QString mask, std::string name) {
  FieldDef f = field(source, caption, std::move(mask));
  f.readOnly = true;
  f.name = std::move(name);
  return f;
}

// A memo takes free text of any length, hence the empty mask.
FieldDef memo(const char* source, const char* caption) {
  FieldDef f = field(source, caption, {});
  f.kind = FieldDef::Kind::Memo;
  return f;
}

// These masks are objects with static lifetime, so qfroadFormDef should be called once the program
// is running, not from a static initializer in another source file, which might run before they
// are built.
const QString kMeasure = QStringLiteral("9,999,999.99");
const QString kLog = QStringLiteral("999.9999");
const QString kMoney = QStringLiteral("999999999.99");
const QString kRecnum = QStringLiteral("9999999");
const QString kCoordinate = QStringLiteral("99999999999.99999999");

// The page where the section's own columns are edited. The record number is the exception: it is
// shown only, since the form assigns it.
PageDef sectionPage() {
  FieldDef from = field("rdmast.fromloc", "From:", xs(30));
  // Items appear in list order. Notes stands directly on the page, after the five frames, rather
  // than inside one.
  return {QStringLiteral("Road Section"),
          {FrameDef{"fraLocation", {}, {},
                    {shown("rdmast.recnum", "", kRecnum, "recnum"),
                     field("rdmast.route", "Route:", xs(7), kPickStatus),
                     field("rdmast.roadname", "Road Name:", xs(32), kPickStatus),
                     field("rdmast.loccode", "Road Section:", xs(15), kPickStatus),
                     field("rdmast.subdiv", "Subdivision:", xs(30), kPickStatus),
                     field("rdmast.twp", "Township:", xs(3), kTownshipStatus),
                     field("rdmast.snroute", "Snow Route:", xs(7), kSnowRouteStatus),
                     field("rdmast.roaddir", "Road Dir:", xs(2)),
                     field("rdmast.stroadno", "Start House #:", xs(5)),
                     field("rdmast.stateinv", "State Inv#:", xs(10)),
                     field("rdmast.fedaid", "Federal Aid #:", xs(10))}},
           FrameDef{"fraFromTo", QStringLiteral("Location:"), {}, {from, field("rdmast.toloc", "To:", xs(30))}},
           FrameDef{"fraMeasures", {}, {},
                    {field("rdmast.length", "Length:", kMeasure), field("rdmast.width", "Width-ROW:", kMeasure),
                     field("rdmast.width2", "Width-Surface:", kMeasure),
                     field("rdmast.width3", "Width-Road Bed:", kMeasure),
                     field("rdmast.beglog", "Beginning Log Point:", kLog),
                     field("rdmast.endlog", "Ending Log Point:", kLog),
                     field("rdmast.sec", "Section:", QStringLiteral("999")),
                     field("rdmast.distrct", "District:", xs(1))}},
           FrameDef{"fraCondition", {}, {},
                    {field("rdmast.type", "Surface Type:", xs(15)),
                     field("rdmast.class", "Class:", xs(20), kClassStatus),
                     field("rdmast.cond", "Condition:", xs(1)),
                     field("rdmast.surfmat", "Surface Materials:", xs(1)),
                     field("rdmast.factor", "Road Factor", QStringLiteral("99.9")),
                     field("rdmast.pavecond", "Priority", QStringLiteral("999.9")),
                     field("rdmast.adt", "Avg. Daily Traffic", QStringLiteral("999999")),
                     field("rdmast.truckpct", "Pct Truck Traffic", QStringLiteral("999"))}},
           FrameDef{"fraInspection", {}, {},
                    {field("rdmast.indate", "Inspection Date:", {}),
                     field("rdmast.inspdue", "Next Inspection Due:", {}),
                     field("rdmast.resurf", "Improvement Date:", {}),
                     field("rdmast.inspector", "Inspector:", xs(5), kPickStatus),
                     field("rdmast.replacev", "Replace $:", kMoney), field("rdmast.repairv", "Repair $:", kMoney)}},
           memo("rdmast.notes", "Notes:")}};
}

// The section shown only, above the history grid (which the form places under them).
PageDef historyPage() {
  // Each field repeats a column of the first page, so the suffix 2 keeps its name apart from the
  // editable box there. A column added here needs the same treatment.
  return {QStringLiteral("History"),
          {FrameDef{"fraHistSection", {}, {},
                    {shown("rdmast.recnum", "", kRecnum, "recnum2"),
                     shown("rdmast.route", "Route:", xs(7), "route2"),
                     shown("rdmast.roadname", "Road Name:", xs(32), "roadname2"),
                     shown("rdmast.loccode", "Road Section:", xs(15), "loccode2"),
                     shown("rdmast.roaddir", "Road Dir:", xs(2), "roaddir2"),
                     shown("rdmast.snroute", "Snow Route:", xs(7), "snroute2"),
                     shown("rdmast.beglog", "Beginning Log Point:", kLog, "beglog2"),
                     shown("rdmast.endlog", "Ending Log Point:", kLog, "endlog2")}}}};
}

// The coordinates in a From and a To column; the form adds the four buttons under them.
PageDef gpsPage() {
  // The coordinate mask leaves eleven digits before the point and eight after it. The memos and
  // the record number stand outside the two frames.
  return {QStringLiteral("GPS"),
          {FrameDef{"fraGpsFrom", QStringLiteral("From:"), {},
                    {field("rdmast.longitude1", "Longitude:", kCoordinate, "FROM LONGITUDE"),
                     field("rdmast.latitude1", "Latitude:", kCoordinate, "FROM LATITUDE")}},
           FrameDef{"fraGpsTo", QStringLiteral("To:"), {},
                    {field("rdmast.longitude2", "Longitude:", kCoordinate, "TO LONGITUDE"),
                     field("rdmast.latitude2", "Latitude:", kCoordinate, "TO LATITUDE")}},
           shown("rdmast.recnum", "", kRecnum, "recnum3"),
           memo("rdmast.address", "Physical Address (FROM):"),
           memo("rdmast.address2", "Physical Address (TO):")}};
}

}  // namespace

// The main alias must be one of the aliases in the table list, and the field sources above use the
// same aliases as prefixes.
formclasses::FormDef qfroadFormDef() {
  formclasses::FormDef d;
  d.name = "qfroad";
  d.caption = QString::fromUtf8(kRoadCaption);
  d.title = QString::fromUtf8(kRoadTitle);
  d.mainAlias = "rdmast";
  // The last entry of a table is its order: rdmast has none and stays in record order, while
  // rdhist is ordered by recnum, which puts the history rows of one section next to each other.
  d.tables = {{"rdmast", "..\\..\\ZUVL\\DATA\\rdmast.dbf", ""},
              {"rdhist", "..\\..\\ZUVL\\DATA\\rdhist.dbf", "recnum"}};
  // The list order is the page order: section 0, history 1, GPS 2.
  d.pages = {sectionPage(), historyPage(), gpsPage()};
  // The two true arguments switch on both guards, so the key is ignored while viewing and outside
  // a text box.
  d.lookup = formclasses::LookupBehaviour::dispatch("poproad", true, true);
  d.secondLookup = formclasses::LookupBehaviour::dispatch("poproad2", true, true);
  return d;
}

}  // namespace roads
