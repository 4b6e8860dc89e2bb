// GPS capture on the road master's GPS page, with the receiver on a pseudo-terminal: only a valid
// fix is written (with the inspection date and the remark, into the form's buffer), silence and
// fixes that are not valid write nothing and say why, the port and speed come from gpsdeflt,
// and the port is closed whatever happens.
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QLocale>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "common/formsite.h"
#include "roads/fakemap.h"
#include "roads/gpspage.h"
#include "xbase/cursor.h"

using formtest::num;
using formtest::text;

namespace {

// "$" + body + "*" + its checksum.
std::string sentence(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X", sum);
  return "$" + body + tail;
}

// What the fake receiver sends: a sentence body ("{t}" stands for the time of the round, so that
// every round is a new reading, as a receiver's are), the same with a checksum that does not
// agree, or bytes as they are.
struct Line {
  enum Kind { Sentence, Corrupted, Raw };
  std::string body;
  Kind kind = Sentence;
};
const Line kRmcFix{"GPRMC,{t},A,4130.7407,N,08130.0000,W,000.0,000.0,150326,,"};
const Line kRmcNoFix{"GPRMC,{t},V,4130.7407,N,08130.0000,W,000.0,000.0,150326,,"};
const Line kGgaFix{"GPGGA,{t},4007.5000,N,08230.1500,W,1,08,0.9,245.4,M,-33.9,M,,"};
const Line kGgaNoFix{"GPGGA,{t},4130.7407,N,08130.0000,W,0,00,,,M,,M,,"};

std::string render(const Line& l, int round) {
  if (l.kind == Line::Raw) return l.body;
  std::string body = l.body;
  char time[16];
  std::snprintf(time, sizeof time, "12%02d%02d", (round / 60) % 60, round % 60);
  if (size_t at = body.find("{t}"); at != std::string::npos) body.replace(at, 3, time);
  std::string out = sentence(body);
  if (l.kind == Line::Corrupted) out[body.find(',', 7) + 2] ^= 1;  // one digit changed in transit
  return out;
}

// A receiver on a pseudo-terminal: the program opens the slave by name (through a link that the
// device pattern names); a thread plays the sentences on the master side, over and over, as a
// receiver sends them every second (here every 20 ms).
struct FakeReceiver {
  int master = -1, slave = -1;
  std::string slaveName;
  std::vector<Line> lines;
  std::atomic<bool> stop{false};
  std::thread player;

  FakeReceiver() {
    char name[256];
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    slaveName = name;
    termios t;
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);  // never blocks on a full queue
  }
  ~FakeReceiver() {
    stop = true;
    if (player.joinable()) player.join();
    ::close(master);
    ::close(slave);
  }
  void play(std::vector<Line> l) {
    lines = std::move(l);
    player = std::thread([this] {
      for (int round = 0; !stop; ++round) {
        for (const Line& line : lines) {
          const std::string out = render(line, round) + "\r\n";
          [[maybe_unused]] ssize_t n = ::write(master, out.data(), out.size());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  // The line speed the port is set to now.
  speed_t speed() const {
    termios t;
    ::tcgetattr(slave, &t);
    return ::cfgetospeed(&t);
  }
  // How many descriptors of this process are open on the slave (the test's own is one).
  int openCount() const {
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      if (std::filesystem::read_symlink(e.path(), ec).string() == slaveName) ++count;
    }
    return count;
  }
};

std::string padded(std::string s, size_t width) { return s + std::string(width - s.size(), ' '); }

struct GpsCapture : ::testing::Test {
  formtest::Site site;
  FakeReceiver gps;
  xbase::Cursor* rdmast = nullptr;
  const int32_t workingDay = xbase::julianFromYmd(2026, 3, 15);

  void SetUp() override {
    site.table("gpsdeflt", {{{"portno", text("3 COM")}, {"baudrate", text("4800 baud")}}});
    site.table("rdmast", {{{"recnum", num("7")},
                           {"roadname", text("OAK HILL RD")},
                           {"indate", xbase::Value::date(xbase::julianFromYmd(2026, 5, 1))},
                           {"notes", text("Old note  ")},
                           {"latitude1", num("1.5")}}});
    std::filesystem::create_symlink(gps.slaveName, site.dir / "gps3");
    site.session.setText("cfgpsdev", site.dir / "gps{n}");
    site.session.setNumber("cfgpswait", *xbase::Decimal::parse("2"));  // ample for a fix every 20 ms
    site.session.setDate("cfsysdate", workingDay);
    site.session.setText("cfmaphost", "127.0.0.1:1");  // nothing listens: the geocoding does nothing
    rdmast = &site.session.defaultData().open(site.path("rdmast"));
    rdmast->setBuffering(xbase::Buffering::OptimisticTable);
    rdmast->goTop();
  }
  std::string field(const char* name) {
    const xbase::Value v = rdmast->get(name);
    if (v.isNumeric()) return v.asDecimal().toFixed(8);  // the coordinates, N 20,8
    return v.type() == xbase::Value::Type::Character ? v.str() : v.toText();
  }
};

TEST_F(GpsCapture, AFixIsWrittenWithTheDateAndRemarkIntoTheBuffer) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));  // a decimal comma must not leak in
  gps.play({{"GPGSV,1,1,00"}, kRmcFix});
  speed_t whileOpen = 0;  // when the port is found
  site.notifier.onShow = [&](const runtime::RecordingNotifier::Shown&) {
    if (!whileOpen) whileOpen = gps.speed();
  };

  roads::retrieveGps(site.session, *rdmast, roads::GpsPoint::From);
  EXPECT_EQ(site.notifier.texts(),
            (std::vector<std::string>{"GPS Receiver detected on port        3",
                                      "Latitude          41.51234500 Longitude         -81.50000000"}));
  EXPECT_EQ(whileOpen, B4800);  // "4800 baud": the speed code 48
  EXPECT_EQ(field("latitude1"), "41.51234500");
  EXPECT_EQ(field("longitude1"), "-81.50000000");
  EXPECT_EQ(field("latitude2"), "0.00000000");
  EXPECT_EQ(rdmast->get("indate").julian(), workingDay);  // set back from the later inspection
  // In the buffer only: the table keeps the section as it was until Save.
  EXPECT_EQ(site.field("rdmast", 1, "latitude1"), "1.5");

  // A second FROM capture appends its remark again; the TO capture appends its own.
  roads::retrieveGps(site.session, *rdmast, roads::GpsPoint::From);
  roads::retrieveGps(site.session, *rdmast, roads::GpsPoint::To);
  EXPECT_EQ(field("notes"),
            "Old note GPS FROM COORDINATES ADDED 03/15/2026 GPS FROM COORDINATES ADDED 03/15/2026"
            " GPS TO COORDINATES ADDED 03/15/2026");
  EXPECT_EQ(field("latitude2"), "41.51234500");
  EXPECT_EQ(field("longitude2"), "-81.50000000");
  EXPECT_EQ(gps.openCount(), 1);  // only the test's own descriptor: the port was closed
  QLocale::setDefault(QLocale::c());

  rdmast->tableRevert();  // Revert brings back what the section had
  EXPECT_EQ(field("notes"), "Old note  ");
  EXPECT_EQ(field("latitude1"), "1.50000000");
  EXPECT_EQ(rdmast->get("indate").julian(), xbase::julianFromYmd(2026, 5, 1));
}

// A capture geocodes the point it has just stored; the geocoding buttons use the stored point
// and leave the receiver, the inspection date and the notes alone.
TEST_F(GpsCapture, ACaptureGeocodesThePointItStored) {
  roadstest::MapService map;
  map.body = roadstest::resultReply("120 Oak Hill Rd, Centerville, OH, USA");
  const std::string local = "127.0.0.1:" + std::to_string(map.port());
  site.session.setText("cfmaphost", local);
  site.session.setText("cfmapurl", "http://" + local);
  site.session.setText("cfmapkey", "AIzaSyTestKey-0123456789abcdefghijklmno");
  gps.play({kRmcFix});
  roads::retrieveGps(site.session, *rdmast, roads::GpsPoint::To);
  ASSERT_EQ(map.requests.size(), 1u);
  EXPECT_EQ(QUrlQuery(map.requests[0]).queryItemValue(QStringLiteral("latlng")),
            QStringLiteral("41.512345,-81.500000"));
  EXPECT_EQ(field("address2"), padded("120 OAK HILL RD, CENTERVILLE, OH, USA", 100));
  EXPECT_EQ(field("toloc"), padded("120 OAK HILL RD", 30));
  EXPECT_EQ(field("address"), std::string(100, ' '));
  EXPECT_EQ(field("roadname"), padded("OAK HILL RD", 32));  // the section's own is kept

  rdmast->tableRevert();
  site.notifier.clear();
  rdmast->replace("latitude1", num("40.125"));
  rdmast->replace("longitude1", num("-82.5025"));
  roads::reverseGeocode(site.session, *rdmast, roads::GpsPoint::From);
  ASSERT_EQ(map.requests.size(), 2u);
  EXPECT_EQ(QUrlQuery(map.requests[1]).queryItemValue(QStringLiteral("latlng")),
            QStringLiteral("40.125000,-82.502500"));
  EXPECT_EQ(field("fromloc"), padded("120 OAK HILL RD", 30));
  EXPECT_EQ(field("notes"), "Old note  ");
  EXPECT_EQ(rdmast->get("indate").julian(), xbase::julianFromYmd(2026, 5, 1));
  EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{});
  EXPECT_EQ(gps.openCount(), 1);
}

// What the receiver sends decides: only a checked sentence from a valid fix is written.
TEST_F(GpsCapture, OnlyAValidFixIsWritten) {
  const std::string notCommunicating = "GPS Receiver not communicating on port        3 Check System Variables";
  const std::string detected = "GPS Receiver detected on port        3";
  const std::string noFix = "GPS Receiver has no position fix";
  const Line corrupted{kRmcFix.body, Line::Corrupted};
  struct Case {
    const char* what;
    std::vector<Line> lines;
    std::vector<std::string> shown;  // the texts shown; a fix adds its "Latitude" line
    const char* latitude;            // latitude1 afterwards
  };
  const Case cases[] = {
      {"RMC status V", {kRmcNoFix}, {detected, noFix}, "1.50000000"},
      {"GGA quality 0", {kGgaNoFix}, {detected, noFix}, "1.50000000"},
      {"fix sentence corrupted", {kRmcNoFix, corrupted}, {detected, noFix}, "1.50000000"},
      {"silence", {}, {notCommunicating}, "1.50000000"},
      {"noise at a wrong speed", {{"\x93\xf1\x02\xa7\x7f$G\xe0\x81P", Line::Raw}}, {notCommunicating}, "1.50000000"},
      {"sentence without a checksum", {{"$GPRMC,123521,A,4130.7407,N,08130.0000,W,0,0,150326,,", Line::Raw}},
       {notCommunicating}, "1.50000000"},
      {"GGA quality 1", {kGgaFix},
       {detected, "Latitude          40.12500000 Longitude         -82.50250000"}, "40.12500000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeReceiver receiver;
    std::filesystem::remove(site.dir / "gps3");
    std::filesystem::create_symlink(receiver.slaveName, site.dir / "gps3");
    receiver.play(c.lines);
    const bool writes = std::string(c.latitude) != "1.50000000";
    site.session.setNumber("cfgpswait", *xbase::Decimal::parse(writes ? "2" : "0.3"));  // waits it out
    site.notifier.clear();
    roads::retrieveGps(site.session, *rdmast, roads::GpsPoint::From);
    EXPECT_EQ(site.notifier.texts(), c.shown);
    EXPECT_EQ(field("latitude1"), c.latitude);
    if (!writes) {
      EXPECT_FALSE(rdmast->hasPending());  // nothing at all written
    }
    EXPECT_EQ(receiver.openCount(), 1);
    rdmast->tableRevert();
  }
}

// The port number is the first two characters of gpsdeflt.portno, put into the device pattern;
// the speed code the first two of gpsdeflt.baudrate.
TEST_F(GpsCapture, PortAndSpeedComeFromGpsdeflt) {
  std::filesystem::remove(site.path("gpsdeflt"));
  site.table("gpsdeflt", {{{"portno", text("12")}, {"baudrate", text("9600")}}});
  std::filesystem::create_symlink(gps.slaveName, site.dir / "ttyS11");
  site.session.setText("cfgpsdev", site.dir / "ttyS{n-1}");
  gps.play({kRmcFix});
  speed_t whileOpen = 0;  // when the port is found
  site.notifier.onShow = [&](const runtime::RecordingNotifier::Shown&) {
    if (!whileOpen) whileOpen = gps.speed();
  };
  roads::retrieveGps(site.session, *rdmast, roads::GpsPoint::To);
  EXPECT_EQ(site.notifier.texts().at(0), "GPS Receiver detected on port       12");
  EXPECT_EQ(whileOpen, B9600);
  EXPECT_EQ(field("latitude2"), "41.51234500");
  rdmast->tableRevert();

  // Without a pattern the port is /dev/ttyUSB{n-1}; without gpsdeflt there is no port at all.
  site.notifier.clear();
  site.session.setText("cfgpsdev", "");
  std::filesystem::remove(site.path("gpsdeflt"));
  site.table("gpsdeflt", {{{"portno", text("99")}}});
  roads::retrieveGps(site.session, *rdmast, roads::GpsPoint::From);
  EXPECT_EQ(site.notifier.texts(),
            std::vector<std::string>{"GPS Receiver not communicating on port       99 Check System Variables"});
  std::filesystem::remove(site.path("gpsdeflt"));
  site.notifier.clear();
  roads::retrieveGps(site.session, *rdmast, roads::GpsPoint::From);
  EXPECT_EQ(site.notifier.texts(),
            std::vector<std::string>{"The GPS receiver's port and speed table gpsdeflt.dbf is not in " + site.data() +
                                     "/ Check System Variables"});
  EXPECT_FALSE(rdmast->hasPending());
}

}  // namespace
