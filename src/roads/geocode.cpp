/*
 * Looks up the street address of a road section's end point and fills the section from it.
 * reverseGeocodePoint drives the rest: it works out the time limit, tests that the host answers,
 * sends the coordinates, has the reply parsed and writes the result to the current row. Each step
 * that yields nothing ends the run before the row is touched. The parsing, formatting and
 * splitting functions keep no state and can be used without a session or table.
 */
#include "roads/geocode.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/mapservice.h"
#include "runtime/session.h"
#include "runtime/text.h"
#include "xbase/cursor.h"
#include "xbase/error.h"

namespace roads {

namespace {

constexpr size_t kTypeWidth = 50;      // resultat.typea
constexpr size_t kAddressWidth = 100;  // resultat.adresse, rdmast.address
constexpr size_t kRoadWidth = 32;      // rdmast.roadname
constexpr size_t kLocationWidth = 30;  // rdmast.fromloc, rdmast.toloc
constexpr std::chrono::milliseconds kReplyLimit{10000};
// Bounds only the test for the host; the request that follows gets its own full limit.
constexpr std::chrono::milliseconds kReachLimit{5000};

// The text after `tag` on the line up to the next "</" (or the line's end).
std::string afterTag(const QByteArray& line, qsizetype at, const char* tag) {
  const qsizetype from = at + qsizetype(std::strlen(tag));
  // The value ends before any closing tag: "<type>route</type>" gives "route". Without one, the
  // length -1 makes mid() take the rest of the line.
  const qsizetype end = line.indexOf("</", from);
  return line.mid(from, end < 0 ? -1 : end - from).toStdString();
}

// The time a reply may take: cfmapwait seconds when set and shorter, else ten seconds.
std::chrono::milliseconds replyLimit(const runtime::Session& s) {
  if (!s.vars().has("cfmapwait")) return kReplyLimit;
  const double seconds = s.number("cfmapwait").toDouble();
  // Written as a negation so that zero, negative numbers and NaN all fall back to the default. A
  // setting of 2.5 gives 2500 ms, 30 is held to ten seconds, and a tiny fraction is raised to 1
  // ms.
  if (!(seconds > 0)) return kReplyLimit;
  return std::min(kReplyLimit, std::chrono::milliseconds(std::max<qint64>(1, qint64(seconds * 1000))));
}

bool blankField(const xbase::Cursor& c, const char* field) { return runtime::isBlank(c.get(field).str()); }

}  // namespace

std::vector<GeocodeRow> parseGeocodeReply(const QByteArray& reply) {
  std::vector<GeocodeRow> rows;
  qsizetype pos = 0;
  // Lines may end in CR, LF or CR LF, the pair counting as one end. Since pos moves past the line
  // end each time, the loop also finishes on an empty reply, after one empty line.
  while (pos <= reply.size()) {
    qsizetype end = pos;
    while (end < reply.size() && reply[end] != '\r' && reply[end] != '\n') ++end;
    const QByteArray line = reply.mid(pos, end - pos);
    if (end < reply.size() && reply[end] == '\r' && end + 1 < reply.size() && reply[end + 1] == '\n') ++end;
    pos = end + 1;
    if (const qsizetype at = line.indexOf("<type>"); at >= 0)
      rows.push_back({runtime::cutTo(afterTag(line, at, "<type>"), kTypeWidth), {}});
    // An address met before any type line has no row to go into and is dropped, leaving the result
    // empty. The scan stops here either way, so later addresses are never read.
    if (const qsizetype at = line.indexOf("<formatted_address>"); at >= 0) {
      if (!rows.empty()) rows.back().address = afterTag(line, at, "<formatted_address>");
      break;
    }
  }
  return rows;
}

std::string coordinateText(const xbase::Decimal& degrees) {
  // STR(x, 12, 6): fewer decimals when the number needs the room, asterisks when even none fit.
  for (int decimals = 6; decimals >= 0; --decimals) {
    // Coordinates keep all six decimals, "-179.123456" being 11 characters. A value such as
    // 1234567.5 would need 14 and comes out as "1234567.5000".
    std::string text = degrees.toFixed(decimals);
    if (text.size() <= 12) return text;
  }
  return std::string(12, '*');
}

AddressParts splitAddress(const std::string& stored) {
  const std::string s = runtime::rtrim(stored);
  const size_t comma = s.find(',');
  if (comma == std::string::npos || comma == 0) return {};
  AddressParts parts;
  parts.firstPart = s.substr(0, comma);
  const size_t blank = s.find(' ');
  // "12 MAIN ST, ALBANY" gives the road "MAIN ST". In "BROADWAY, ALBANY" the first blank lies
  // after the comma, so the road is the whole first part; the same test covers an address without
  // blanks, as npos is larger than any position.
  parts.road = blank < comma ? s.substr(blank + 1, comma - blank - 1) : parts.firstPart;
  return parts;
}

void reverseGeocodePoint(runtime::Session& session, xbase::Cursor& rdmast, GpsPoint point) {
  if (rdmast.eof()) return;
  const bool from = point == GpsPoint::From;
  const char* latitudeField = from ? "latitude1" : "latitude2";
  const char* longitudeField = from ? "longitude1" : "longitude2";
  const char* addressField = from ? "address" : "address2";
  const char* locationField = from ? "fromloc" : "toloc";

  const std::chrono::milliseconds limit = replyLimit(session);
  const QString host = runtime::fromTable(runtime::alltrim(session.text("cfmaphost")));
  // The smaller limit applies: with cfmapwait at 3 the host gets three seconds, with 8 it gets
  // five.
  if (!platform::hostReachable(host, std::min(limit, kReachLimit))) return;

  const std::string latlng = coordinateText(rdmast.get(latitudeField).asDecimal()) + "," +
                             coordinateText(rdmast.get(longitudeField).asDecimal());
  QString key = runtime::fromTable(runtime::alltrim(session.text("cfmapkey")));
  const std::optional<QByteArray> reply = platform::reverseGeocodeRequest(
      runtime::fromTable(runtime::alltrim(session.text("cfmapurl"))), QString::fromStdString(latlng), key,
      {limit, platform::MapServiceLimits{}.bytes});
  key.fill(QLatin1Char(' '));
  if (!reply) return;

  const std::vector<GeocodeRow> rows = parseGeocodeReply(*reply);
  if (rows.empty()) return;
  // Capitals are made on the Unicode text, so accented letters change too. The cut comes last
  // because upper-casing can lengthen a text.
  const std::string stored = runtime::cutTo(
      runtime::toTable(QString::fromUtf8(rows.back().address.data(), qsizetype(rows.back().address.size())).toUpper()),
      kAddressWidth);
  try {
    rdmast.replace(addressField, xbase::Value::character(stored));
    const AddressParts parts = splitAddress(stored);
    // Only blank fields are filled, so what the user entered stays. The road name is shared by
    // both end points: once one has filled it, the other leaves it alone.
    if (blankField(rdmast, "roadname") && !parts.road.empty())
      rdmast.replace("roadname", xbase::Value::character(runtime::cutTo(parts.road, kRoadWidth)));
    if (blankField(rdmast, locationField) && !parts.firstPart.empty())
      rdmast.replace(locationField, xbase::Value::character(runtime::cutTo(parts.firstPart, kLocationWidth)));
  } catch (const xbase::error& e) {
    qWarning("The geocoded address could not be put into the road section: %s", e.what());
  }
}

}  // namespace roads
