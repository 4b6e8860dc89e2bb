// A GPS receiver on a serial port, speaking NMEA 0183.
//
// The port's bytes are cut into sentences; a sentence counts only when it is well formed and its
// checksum is right. Every such sentence shows that the receiver answers; a position is taken
// only from a sentence of a valid fix: RMC with status A (and no mode indicator N), or GGA with a
// quality above 0, with both coordinates well formed. Coordinates are read as exact decimals,
// never through the user's locale.
//
// One receiver serves one capture: open, wait for an answer, wait for a fix, close. The waits
// run a local event loop that takes no user input and ends at its time limit; the port is closed
// by close() or, at the latest, by the destructor, on every way out.
#pragma once

#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

#include "xbase/decimal.h"

namespace platform {

struct GpsFix {
  xbase::Decimal latitude;   // decimal degrees, north positive
  xbase::Decimal longitude;  // decimal degrees, east positive
};

// The device of serial port `port` under a naming pattern: "{n}" stands for the number and
// "{n-1}" for one less (the default pattern "/dev/ttyUSB{n-1}" puts port 1 on /dev/ttyUSB0).
// A pattern without a placeholder names one device for every port.
inline constexpr const char* kDefaultGpsDevicePattern = "/dev/ttyUSB{n-1}";
QString gpsDeviceName(const QString& pattern, int port);

// The line speed of a two-digit speed code, the leading digits of the speed (48 is 4800 baud,
// 96 is 9600, 19 is 19200, 11 is 115200); a code that is none of those gives NMEA's own 4800.
int gpsBaudRate(int speedCode);

// Whether `sentence` (without its line end) is "$" or "!", a body and "*" with the two-digit
// hexadecimal XOR of the body's bytes.
bool nmeaSentenceValid(std::string_view sentence);

// The position a sentence reports, when it is a checked RMC or GGA sentence of a valid fix.
std::optional<GpsFix> nmeaFix(std::string_view sentence);

class GpsReceiver {
 public:
  GpsReceiver(QString device, int baudRate);
  ~GpsReceiver();
  GpsReceiver(const GpsReceiver&) = delete;
  GpsReceiver& operator=(const GpsReceiver&) = delete;

  // Opens the port for reading at the speed given; false when it cannot be opened (absent,
  // refused, in use), with errorText() saying why.
  bool open();
  // Waits up to `limit` for the first well-formed sentence; false when none comes (or the port
  // is not open).
  bool answers(std::chrono::milliseconds limit);
  // Waits up to `limit` for a position from a valid fix. Sentences read while waiting for the
  // answer count too.
  std::optional<GpsFix> fix(std::chrono::milliseconds limit);
  void close();
  bool isOpen() const;
  QString errorText() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace platform
