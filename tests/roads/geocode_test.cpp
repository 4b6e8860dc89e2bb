// Reverse geocoding of a road section's end points against a map service on the loopback that
// serves recorded replies: the first formatted address fills the address and only the blank
// road name and location; replies without a result, refused, too large or too slow change
// nothing; nothing is shown on any path, and the key is in no log line.
#include <QNetworkInterface>
#include <functional>

#include "common/formsite.h"
#include "roads/fakemap.h"
#include "roads/gpspage.h"
#include "runtime/text.h"
#include "xbase/cursor.h"

using formtest::num;
using formtest::text;

namespace {

constexpr const char* kKey = "AIzaSyTestKey-0123456789abcdefghijklmno";  // 39 characters, as issued

std::vector<QString> logged;
void keepMessage(QtMsgType, const QMessageLogContext& context, const QString& text) {
  logged.push_back(QString::fromUtf8(context.category ? context.category : "") + QStringLiteral(": ") + text);
}

struct Geocoding : ::testing::Test {
  formtest::Site site;
  roadstest::MapService map;
  xbase::Cursor* rdmast = nullptr;
  QtMessageHandler previous = nullptr;

  void SetUp() override {
    site.table("rdmast", {{{"recnum", num("7")},
                           {"latitude1", num("41.5123456")},
                           {"longitude1", num("-81.5")},
                           {"latitude2", num("40.1")},
                           {"longitude2", num("-82.2")},
                           {"address", text("OLD ADDRESS")},
                           {"address2", text("OLD ADDRESS 2")}}});
    rdmast = &site.session.defaultData().open(site.path("rdmast"));
    rdmast->setBuffering(xbase::Buffering::OptimisticTable);
    rdmast->goTop();
    const std::string local = "127.0.0.1:" + std::to_string(map.port());
    site.session.setText("cfmaphost", local);
    site.session.setText("cfmapurl", "http://" + local);
    site.session.setText("cfmapkey", kKey);
    site.session.setNumber("cfmapwait", *xbase::Decimal::parse("5"));
    logged.clear();
    previous = qInstallMessageHandler(keepMessage);
  }
  void TearDown() override {
    qInstallMessageHandler(previous);
    for (const QString& line : logged) EXPECT_FALSE(line.contains(QLatin1String(kKey))) << line.toStdString();
    EXPECT_EQ(site.notifier.texts(), std::vector<std::string>{});  // nothing shown on any path
  }
  std::string field(const char* name) {
    return runtime::fromTable(runtime::rtrim(rdmast->get(name).str())).toStdString();
  }
  std::string sentLatlng(size_t i = 0) {
    return i < map.requests.size() ? QUrlQuery(map.requests[i]).queryItemValue(QStringLiteral("latlng")).toStdString()
                                   : std::string("(no request)");
  }
};

// The first result's address fills the address field, and the road name and location only
// when they are blank.
TEST_F(Geocoding, TheFirstAddressFillsOnlyBlankFields) {
  const std::string longName = "120 " + std::string(120, 'x') + " Rd, Centerville";
  struct Case {
    roads::GpsPoint point;
    std::string reply;  // the formatted address served
    const char* roadBefore;
    const char* locationBefore;
    std::string address, road, location;  // afterwards
  };
  const auto from = roads::GpsPoint::From, to = roads::GpsPoint::To;
  const Case cases[] = {
      {from, "120 Oak Hill Rd, Centerville, OH, USA", "", "", "120 OAK HILL RD, CENTERVILLE, OH, USA", "OAK HILL RD",
       "120 OAK HILL RD"},
      {from, "Main St, Centerville, OH", "", "", "MAIN ST, CENTERVILLE, OH", "ST", "MAIN ST"},  // first word: number
      {to, "US-30, Mansfield, OH 44903, USA", "", "", "US-30, MANSFIELD, OH 44903, USA", "US-30", "US-30"},
      {from, "Centerville OH", "", "", "CENTERVILLE OH", "", ""},  // no comma: nothing to split
      {from, "120 Oak Hill Rd, Centerville", "ELM ST", "5 ELM ST", "120 OAK HILL RD, CENTERVILLE", "ELM ST",
       "5 ELM ST"},
      {from, longName, "", "", "120 " + std::string(96, 'X'), "", ""},  // cut to 100: no comma left
      {to, "12 Bäckerstraße, Köln", "", "", "12 BÄCKERSTRASSE, KÖLN", "BÄCKERSTRASSE", "12 BÄCKERSTRASSE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    rdmast->tableRevert();
    rdmast->replace("roadname", text(c.roadBefore));
    rdmast->replace(c.point == from ? "fromloc" : "toloc", text(c.locationBefore));
    map.requests.clear();
    map.body = roadstest::resultReply(c.reply);
    roads::reverseGeocode(site.session, *rdmast, c.point);
    const bool isFrom = c.point == from;
    EXPECT_EQ(field(isFrom ? "address" : "address2"), c.address);
    EXPECT_EQ(field(isFrom ? "address2" : "address"), isFrom ? "OLD ADDRESS 2" : "OLD ADDRESS");
    EXPECT_EQ(field("roadname"), c.road);
    EXPECT_EQ(field(isFrom ? "fromloc" : "toloc"), c.location);
    EXPECT_EQ(field(isFrom ? "toloc" : "fromloc"), "");
    ASSERT_EQ(map.requests.size(), 1u);
    EXPECT_EQ(map.requests[0].path().toStdString(), "/maps/api/geocode/xml");
    EXPECT_EQ(sentLatlng(), isFrom ? "41.512346,-81.500000" : "40.100000,-82.200000");  // six decimals
    EXPECT_EQ(QUrlQuery(map.requests[0]).queryItemValue(QStringLiteral("key")).toStdString(), kKey);
  }
  // A result with types but no formatted address blanks the address and changes nothing else.
  rdmast->tableRevert();
  map.body = "<GeocodeResponse>\n <result>\n  <type>route</type>\n </result>\n</GeocodeResponse>\n";
  roads::reverseGeocode(site.session, *rdmast, from);
  EXPECT_EQ(field("address"), "");
  EXPECT_EQ(field("roadname"), "");
  EXPECT_EQ(field("fromloc"), "");
}

// Whatever goes wrong, the section keeps what it had, and the failures that are faults are
// logged (without the key).
TEST_F(Geocoding, RepliesWithoutAResultChangeNothing) {
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost);
  const std::string closedHost = "127.0.0.1:" + std::to_string(closed.serverPort());
  closed.close();
  QString outside;  // an address of this machine that is not the loopback
  for (const QHostAddress& a : QNetworkInterface::allAddresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) outside = a.toString();
  const QByteArray padding = "<!--" + QByteArray(2 << 20, 'x') + "-->\n";
  const std::string local = "127.0.0.1:" + std::to_string(map.port());

  struct Case {
    const char* what;
    std::function<void()> setUp;
    bool requested;
    bool logs;
  };
  const Case cases[] = {
      {"no result",
       [&] { map.body = "<GeocodeResponse>\n <status>ZERO_RESULTS</status>\n</GeocodeResponse>\n"; }, true, false},
      {"key denied",
       [&] {
         map.body = "<GeocodeResponse>\n <status>REQUEST_DENIED</status>\n"
                    " <error_message>The provided API key is invalid.</error_message>\n</GeocodeResponse>\n";
       },
       true, false},
      {"HTTP 403",
       [&] {
         map.status = 403;
         map.body = "<GeocodeResponse><status>REQUEST_DENIED</status></GeocodeResponse>";
       },
       true, true},
      {"over the size cap", [&] { map.body = roadstest::resultReply("1 Big Rd, Town") + padding; }, true, true},
      {"over the size cap, no length",
       [&] {
         map.answer = roadstest::MapService::Answer::UntilClose;
         map.body = roadstest::resultReply("1 Big Rd, Town") + padding;
       },
       true, true},
      {"slow reply",
       [&] {
         map.answer = roadstest::MapService::Answer::Silent;
         site.session.setNumber("cfmapwait", *xbase::Decimal::parse("0.4"));
       },
       true, true},
      {"host unreachable", [&] { site.session.setText("cfmaphost", closedHost); }, false, true},
      {"plain http away from the loopback",
       [&] {
         map.body = roadstest::resultReply("1 Plain Rd, Town");
         const std::string away = outside.isEmpty() ? std::string("192.0.2.1") : outside.toStdString();
         site.session.setText("cfmapurl", "http://" + away + ":" + std::to_string(map.port()));
       },
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    map.answer = roadstest::MapService::Answer::Reply;
    map.status = 200;
    map.requests.clear();
    site.session.setText("cfmaphost", local);
    site.session.setText("cfmapurl", "http://" + local);
    site.session.setNumber("cfmapwait", *xbase::Decimal::parse("5"));
    c.setUp();
    logged.clear();
    roads::reverseGeocode(site.session, *rdmast, roads::GpsPoint::From);
    EXPECT_EQ(field("address"), "OLD ADDRESS");
    EXPECT_FALSE(rdmast->hasPending());
    EXPECT_EQ(!map.requests.empty(), c.requested);  // (the client may send a GET again on a new connection)
    EXPECT_EQ(!logged.empty(), c.logs);
    for (const QString& line : logged) EXPECT_FALSE(line.contains(QLatin1String(kKey))) << line.toStdString();
  }
}

}  // namespace
