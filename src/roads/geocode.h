// Reverse geocoding of a road section's end point (reverse1 for FROM, reverse2 for TO).
//
// When the host cfmaphost can be reached, the point is sent to the map service cfmapurl with the
// key cfmapkey; the first formatted address of the reply, upper-cased and cut to 100
// characters, goes into address (address2), and a blank road name and a blank from (to)
// location are filled from it. Nothing is shown on any path: an unreachable host, a refused or
// failed request and a reply without a result leave the section as it was (failures go to the
// log, never with the key). The reply is read line by line as text, never as XML with entities.
//
// Settings beside cfmaphost, cfmapurl and cfmapkey: cfmapwait, the seconds a reply may take
// (at most, and by default, 10).
#pragma once

#include <string>
#include <vector>

#include "roads/gpspage.h"
#include "xbase/decimal.h"

class QByteArray;

namespace roads {

// The rows of the work cursor resultat: one per type line met before the first formatted
// address, which goes into the row added last.
struct GeocodeRow {
  std::string type;     // typea
  std::string address;  // adresse, as the reply spells it (UTF-8)
};
std::vector<GeocodeRow> parseGeocodeReply(const QByteArray& reply);

// A coordinate as the request writes it: twelve characters with six decimals, leading blanks
// dropped ("41.512346" for 41.5123456).
std::string coordinateText(const xbase::Decimal& degrees);

// The stored address split at its first comma: the text before it, and that text without its
// first word (the house number), or the whole of it when it holds no blank. Both blank when
// there is no comma or the address begins with one.
struct AddressParts {
  std::string firstPart;
  std::string road;
};
AddressParts splitAddress(const std::string& stored);

// reverse1 (From) / reverse2 (To) on the current row of rdmast.
void reverseGeocodePoint(runtime::Session& session, xbase::Cursor& rdmast, GpsPoint point);

}  // namespace roads
