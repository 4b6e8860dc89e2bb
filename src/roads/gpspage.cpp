// The GPS page's captures. A capture reads gpsdeflt for the port and speed, opens the receiver,
// and writes only a position from a valid fix that came within the time limit; the receiver is
// closed on every way out. Settings read beside gpsdeflt: cfgpsdev, the device-name pattern of
// the port numbers (by default "/dev/ttyUSB{n-1}"), and cfgpswait, the seconds the receiver has
// to answer and then to give a fix (5 when not set).
#include "roads/gpspage.h"

#include <chrono>
#include <optional>
#include <string>

#include "platform/gpsreceiver.h"
#include "roads/geocode.h"
#include "runtime/appnames.h"
#include "runtime/session.h"
#include "runtime/text.h"
#include "xbase/cursor.h"
#include "xbase/error.h"
#include "xbase/table.h"

namespace roads {

namespace {

constexpr std::chrono::milliseconds kDefaultWait{5000};

// VAL() of the first two characters of a gpsdeflt field: leading blanks skipped, then an
// optional sign and the digits; 0 when no digit comes.
int leadingNumber(const std::string& field) {
  const std::string two = field.substr(0, 2);
  size_t i = two.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  int sign = 1;
  if (two[i] == '-' || two[i] == '+') sign = two[i++] == '-' ? -1 : 1;
  int n = 0;
  for (; i < two.size() && two[i] >= '0' && two[i] <= '9'; ++i) n = n * 10 + (two[i] - '0');
  return sign * n;
}

// STR(n, width): right-aligned in `width` characters.
std::string rightAligned(std::string text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

struct GpsDefaults {
  int port = 0;
  int speed = 0;
};

// The first row of gpsdeflt, or the message that says why there is none.
std::optional<GpsDefaults> readDefaults(runtime::Session& s) {
  const std::string folder = s.dataFolder();
  const std::string path = runtime::Session::findFile(folder, "gpsdeflt.dbf");
  if (path.empty()) {
    s.notifier().wait("The GPS receiver's port and speed table gpsdeflt.dbf is not in " + folder +
                          " Check System Variables",
                      runtime::WaitKind::UntilKey);
    return std::nullopt;
  }
  try {
    auto table = xbase::Table::open(path, xbase::Table::Options{.readOnly = true});
    const int portField = table->fieldIndex("portno"), speedField = table->fieldIndex("baudrate");
    if (portField < 0 || speedField < 0) {
      s.notifier().wait("The GPS receiver's port and speed table " + path + " lacks the field " +
                            (portField < 0 ? "portno" : "baudrate") + " Check System Variables",
                        runtime::WaitKind::UntilKey);
      return std::nullopt;
    }
    GpsDefaults d;
    for (uint32_t r = 1; r <= table->recordCount(); ++r) {
      const xbase::Table::Record rec = table->read(r);
      if (rec.deleted()) continue;
      d.port = leadingNumber(table->get(rec, portField).str());
      d.speed = leadingNumber(table->get(rec, speedField).str());
      break;
    }
    return d;
  } catch (const xbase::error& e) {
    s.notifier().wait("The GPS receiver's port and speed table " + path + " cannot be read: " + e.what(),
                      runtime::WaitKind::UntilKey);
    return std::nullopt;
  }
}

std::chrono::milliseconds waitLimit(const runtime::Session& s) {
  if (!s.vars().has("cfgpswait")) return kDefaultWait;
  const double seconds = s.number("cfgpswait").toDouble();
  return seconds > 0 ? std::chrono::milliseconds(std::max<int64_t>(1, int64_t(seconds * 1000))) : kDefaultWait;
}

QString devicePattern(const runtime::Session& s) {
  const std::string pattern = runtime::alltrim(s.text("cfgpsdev"));
  return pattern.empty() ? QString::fromLatin1(platform::kDefaultGpsDevicePattern) : runtime::fromTable(pattern);
}

}  // namespace

void retrieveGps(runtime::Session& session, xbase::Cursor& rdmast, GpsPoint point) {
  if (rdmast.eof()) return;
  runtime::Notifier& n = session.notifier();
  const std::optional<GpsDefaults> defaults = readDefaults(session);
  if (!defaults) return;

  const std::chrono::milliseconds limit = waitLimit(session);
  platform::GpsReceiver receiver(platform::gpsDeviceName(devicePattern(session), defaults->port),
                                 platform::gpsBaudRate(defaults->speed));
  const std::string port = rightAligned(std::to_string(defaults->port), 8);
  if (!receiver.open() || !receiver.answers(limit)) {
    receiver.close();
    n.wait("GPS Receiver not communicating on port " + port + " Check System Variables", runtime::WaitKind::UntilKey);
    return;
  }
  n.wait("GPS Receiver detected on port " + port, runtime::WaitKind::UntilKey, 1000);
  const std::optional<platform::GpsFix> fix = receiver.fix(limit);
  receiver.close();
  if (!fix) {
    n.wait("GPS Receiver has no position fix", runtime::WaitKind::UntilKey);
    return;
  }

  const xbase::Decimal latitude = fix->latitude.round(8);
  const xbase::Decimal longitude = fix->longitude.round(8);
  n.wait("Latitude " + rightAligned(latitude.toFixed(8), 20) + " Longitude " + rightAligned(longitude.toFixed(8), 20),
         runtime::WaitKind::UntilKey, 1000);

  const bool from = point == GpsPoint::From;
  const int32_t today = session.date("cfsysdate");
  const std::string remark = std::string(from ? " GPS FROM COORDINATES ADDED " : " GPS TO COORDINATES ADDED ") +
                             runtime::dateText(today).toStdString();
  try {
    rdmast.replace("indate", xbase::Value::date(today));
    rdmast.replace("notes", xbase::Value::character(runtime::rtrim(rdmast.get("notes").str()) + remark));
    rdmast.replace(from ? "latitude1" : "latitude2", xbase::Value::number(latitude));
    rdmast.replace(from ? "longitude1" : "longitude2", xbase::Value::number(longitude));
  } catch (const xbase::error& e) {
    n.message(std::string("The GPS position could not be put into the road section: ") + e.what(), runtime::kCaption,
              runtime::Icon::Exclamation);
    return;
  }
  reverseGeocodePoint(session, rdmast, point);
}

void reverseGeocode(runtime::Session& session, xbase::Cursor& rdmast, GpsPoint point) {
  reverseGeocodePoint(session, rdmast, point);
}

}  // namespace roads
