#include "platform/gpsreceiver.h"

#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>
#include <functional>
#include <vector>

namespace platform {

namespace {

// A sentence longer than this is no NMEA sentence (the standard allows 82 bytes): what piles up
// without a line end (noise at a wrong speed) is dropped rather than kept growing.
constexpr qsizetype kMaxSentence = 256;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A field of digits with at most one decimal point, as NMEA writes its numbers.
bool plainNumber(std::string_view f) {
  if (f.empty() || f.size() > 16) return false;
  bool point = false;
  for (char c : f) {
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return f.front() != '.';
}

// "ddmm.mmmm" (latitude, two degree digits) or "dddmm.mmmm" (longitude, three) with its
// hemisphere, as signed decimal degrees; nullopt when it is no such coordinate.
std::optional<xbase::Decimal> coordinate(std::string_view value, std::string_view hemisphere, bool latitude) {
  const size_t degreeDigits = latitude ? 2 : 3;
  const size_t point = value.find('.');
  if (!plainNumber(value) || (point == std::string_view::npos ? value.size() : point) != degreeDigits + 2)
    return std::nullopt;
  const auto degrees = xbase::Decimal::parse(value.substr(0, degreeDigits));
  const auto minutes = xbase::Decimal::parse(value.substr(degreeDigits));
  if (!degrees || !minutes || *minutes >= xbase::Decimal(60)) return std::nullopt;
  xbase::Decimal d = *degrees + *minutes / xbase::Decimal(60);
  if (d > xbase::Decimal(latitude ? 90 : 180)) return std::nullopt;
  if (hemisphere == (latitude ? "S" : "W")) return -d;
  if (hemisphere == (latitude ? "N" : "E")) return d;
  return std::nullopt;
}

std::vector<std::string_view> fieldsOf(std::string_view sentence) {
  std::vector<std::string_view> out;
  std::string_view body = sentence.substr(1, sentence.find('*') - 1);
  for (;;) {
    const size_t comma = body.find(',');
    out.push_back(body.substr(0, comma));
    if (comma == std::string_view::npos) return out;
    body.remove_prefix(comma + 1);
  }
}

}  // namespace

QString gpsDeviceName(const QString& pattern, int port) {
  QString name = pattern;
  name.replace(QStringLiteral("{n-1}"), QString::number(port - 1));
  name.replace(QStringLiteral("{n}"), QString::number(port));
  return name;
}

int gpsBaudRate(int speedCode) {
  switch (speedCode) {
    case 12: return 1200;
    case 24: return 2400;
    case 48: return 4800;
    case 96: return 9600;
    case 19: return 19200;
    case 38: return 38400;
    case 57: return 57600;
    case 11: return 115200;
    default: return 4800;
  }
}

bool nmeaSentenceValid(std::string_view s) {
  if (s.size() < 4 || (s[0] != '$' && s[0] != '!')) return false;
  const size_t star = s.find('*');
  if (star == std::string_view::npos || star + 3 != s.size() || star < 2) return false;
  unsigned sum = 0;
  for (size_t i = 1; i < star; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c > 0x7e) return false;
    sum ^= c;
  }
  const int hi = hexDigit(s[star + 1]), lo = hexDigit(s[star + 2]);
  return hi >= 0 && lo >= 0 && unsigned(hi * 16 + lo) == sum;
}

std::optional<GpsFix> nmeaFix(std::string_view sentence) {
  if (!nmeaSentenceValid(sentence)) return std::nullopt;
  const std::vector<std::string_view> f = fieldsOf(sentence);
  if (f[0].size() != 5) return std::nullopt;
  const std::string_view type = f[0].substr(2);  // after the talker (GP, GN, GL, ...)
  size_t at = 0;
  if (type == "RMC") {
    // Status A; from NMEA 2.3 on, a mode indicator N also says the data are not valid.
    if (f.size() < 7 || f[2] != "A" || (f.size() > 12 && f[12] == "N")) return std::nullopt;
    at = 3;
  } else if (type == "GGA") {
    if (f.size() < 7 || !plainNumber(f[6]) || f[6].find_first_not_of('0') == std::string_view::npos)
      return std::nullopt;
    at = 2;
  } else {
    return std::nullopt;
  }
  const auto latitude = coordinate(f[at], f[at + 1], true);
  const auto longitude = coordinate(f[at + 2], f[at + 3], false);
  if (!latitude || !longitude) return std::nullopt;
  return GpsFix{*latitude, *longitude};
}

struct GpsReceiver::Impl {
  QSerialPort port;
  int baud = 4800;
  QString error;
  QByteArray pending;  // bytes after the last line end
  bool answered = false;
  std::optional<GpsFix> fix;
  std::function<void()> progress;  // set while a wait runs

  void read() {
    pending += port.readAll();
    for (;;) {
      const qsizetype end = pending.indexOf('\n');
      if (end < 0) break;
      QByteArray line = pending.left(end);
      pending.remove(0, end + 1);
      while (!line.isEmpty() && (line.back() == '\r' || line.back() == ' ')) line.chop(1);
      // A line may begin with the tail of noise; the sentence starts at its last '$' or '!'.
      const qsizetype start = std::max(line.lastIndexOf('$'), line.lastIndexOf('!'));
      if (start < 0) continue;
      const std::string_view sentence(line.constData() + start, size_t(line.size() - start));
      if (!nmeaSentenceValid(sentence)) continue;
      answered = true;
      if (auto f = nmeaFix(sentence)) fix = f;
    }
    if (pending.size() > kMaxSentence) pending.clear();
    if (progress) progress();
  }

  // Runs the event loop, without user input, until `done` holds or `limit` has passed.
  bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    if (done()) return true;
    if (!port.isOpen() || limit.count() <= 0) return false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    progress = [&] {
      if (done()) loop.quit();
    };
    timer.start(limit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    progress = nullptr;
    return done();
  }
};

GpsReceiver::GpsReceiver(QString device, int baudRate) : d_(std::make_unique<Impl>()) {
  d_->port.setPortName(device);
  d_->baud = baudRate;
  QObject::connect(&d_->port, &QSerialPort::readyRead, [impl = d_.get()] { impl->read(); });
}

GpsReceiver::~GpsReceiver() { close(); }

bool GpsReceiver::open() {
  close();
  Impl& d = *d_;
  d.answered = false;
  d.fix.reset();
  d.pending.clear();
  if (!d.port.open(QIODevice::ReadOnly)) {
    d.error = d.port.errorString();
    return false;
  }
  if (!d.port.setBaudRate(d.baud) || !d.port.setDataBits(QSerialPort::Data8) ||
      !d.port.setParity(QSerialPort::NoParity) || !d.port.setStopBits(QSerialPort::OneStop) ||
      !d.port.setFlowControl(QSerialPort::NoFlowControl)) {
    d.error = d.port.errorString();
    d.port.close();
    return false;
  }
  return true;
}

bool GpsReceiver::answers(std::chrono::milliseconds limit) {
  return d_->waitFor([this] { return d_->answered; }, limit);
}

std::optional<GpsFix> GpsReceiver::fix(std::chrono::milliseconds limit) {
  d_->waitFor([this] { return d_->fix.has_value(); }, limit);
  return d_->fix;
}

void GpsReceiver::close() {
  if (d_->port.isOpen()) d_->port.close();
}

bool GpsReceiver::isOpen() const { return d_->port.isOpen(); }

QString GpsReceiver::errorText() const { return d_->error; }

}  // namespace platform
