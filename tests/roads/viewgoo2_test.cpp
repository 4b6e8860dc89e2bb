// The sign map window viewgoo2: the page made in memory for the sign's place with its
// coordinates written with a point whatever the locale, a sign at 0,0, what is refused, nothing
// written to the data folder, one window at a time holding the values it opened with, reached
// from the sign record form's button, and the window offscreen with a map service that does not
// answer.
#include <QLocale>
#include <QTest>
#include <clocale>
#include <filesystem>
#include <set>

#include "formclasses/formtest.h"
#include "roads/install.h"
#include "roads/signa.h"
#include "roads/viewgoo2.h"

using formtest::num;
using formtest::text;

namespace {

struct ViewGoo2 : ::testing::Test {
  formtest::Site site;
  xbase::DataSession& data = site.session.defaultData();
  lookups::Lookups set;
  roads::SignMaps maps;

  void SetUp() override {
    site.table("sign", {{{"sign_id", text("                   4")}, {"latitude", num("41.123456")},
                         {"longitude", num("-83.654321")}},
                        {{"sign_id", text("                   5")}, {"latitude", num("-33.5")},
                         {"longitude", num("151.25")}},
                        {{"sign_id", text("                   6")}}});
    data.open(site.path("sign"), "sign2");
    set.addForm("viewgoo2", [this](const lookups::LookupContext& ctx, const std::string&) { roads::viewgoo2(ctx, maps); });
  }
  void TearDown() override {
    delete maps.omiform.data();
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, "C");
  }
  xbase::Cursor& sign() { return data.get("sign2"); }
  void at(uint32_t recno) { sign().go(recno); }
  lookups::LookupContext ctx() { return {&site.session, &data, nullptr, "SIGNA"}; }
  roads::MiForm& open() {
    roads::viewgoo2(ctx(), maps);
    EXPECT_TRUE(maps.omiform);
    return *maps.omiform;
  }
  std::set<std::filesystem::path> files() {
    std::set<std::filesystem::path> all;
    for (const auto& e : std::filesystem::recursive_directory_iterator(site.dir.path())) all.insert(e.path());
    return all;
  }
};

// Under a decimal comma (the program's locale and the C library's), each sign's page carries its
// own coordinates with a point, and no comma form of them.
TEST_F(ViewGoo2, EachSignsPageHoldsItsCoordinatesWithAPoint) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // where the machine has it
  const struct {
    uint32_t recno;
    const char *lat, *lon;
  } cases[] = {{1, "41.123456", "-83.654321"}, {2, "-33.500000", "151.250000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recno);
    at(c.recno);
    roads::MiForm& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Example with Google Maps"));
    EXPECT_EQ(w.cboDescrip->currentText(), QStringLiteral("Mark1"));
    QTest::mouseClick(w.cmdMostrar, Qt::LeftButton);
    const QString page = w.page();
    EXPECT_TRUE(page.contains(QStringLiteral("lat: %1, lon: %2, zoom: 14").arg(c.lat, c.lon))) << page.toStdString();
    EXPECT_FALSE(page.contains(QString::fromLatin1(c.lat).replace(u'.', u',')));
    EXPECT_FALSE(page.contains(QStringLiteral("{{")));  // every merge field filled
    EXPECT_TRUE(page.contains(QStringLiteral("img-src https://tile.openstreetmap.org;")));
    EXPECT_NE(w.notice(), QString::fromUtf8(platform::kNoCoordinates));
    w.close();
  }
  // The user's decimal setting is as it was.
  EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
}

TEST_F(ViewGoo2, ASignAtZeroZeroHasNoCoordinatesAndAsksForNoTile) {
  at(3);
  roads::MiForm& w = open();
  w.showMap();
  EXPECT_EQ(w.notice(), QStringLiteral("Sign has no coordinates"));
  EXPECT_TRUE(w.page().contains(QStringLiteral("shown: false")));
}

// What cannot make a page is said, and no page is made.
TEST_F(ViewGoo2, OutOfRangeCoordinatesAndBadTileHostsAreRefused) {
  const struct {
    double lat, lon;
    const char* host;
    const char* why;
  } cases[] = {
      {90.5, 10, "tile.example.org", "The latitude 90.500000 is outside -90 to 90 degrees."},
      {10, -180.25, "tile.example.org", "The longitude -180.250000 is outside -180 to 180 degrees."},
      {std::nan(""), 10, "tile.example.org", "The latitude nan is outside -90 to 90 degrees."},
      {10, 10, "tile.example.org/x", "The map tile host \"tile.example.org/x\" is not a host name."},
      {10, 10, "evil\"><script>", "The map tile host \"evil\"><script>\" is not a host name."},
      {10, 10, "", "The map tile host \"\" is not a host name."},
  };
  for (const auto& c : cases) {
    QString why;
    EXPECT_FALSE(platform::mapPage({QStringLiteral("Mark1"), c.lat, c.lon, 14}, QString::fromLatin1(c.host), &why));
    EXPECT_EQ(why, QString::fromLatin1(c.why));
  }
  // The edges themselves are places.
  EXPECT_TRUE(platform::mapPage({QStringLiteral("Mark1"), -90, 180, 14}, QStringLiteral("127.0.0.1:8443")));
  // The window says why beneath an empty view.
  site.session.setText("cfmaptile", "tiles.example.org/../x");
  at(1);
  roads::MiForm& w = open();
  w.showMap();
  EXPECT_EQ(w.notice(), QStringLiteral("The map tile host \"tiles.example.org/../x\" is not a host name."));
  EXPECT_TRUE(w.page().isEmpty());
}

// The page reaches the tile host over https and nothing else.
TEST(MapRequests, OnlyThePageAndTheTileHostOverHttpsGoThrough) {
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://tile.example.org/14/4370/6000.png", true},
      {"https://TILE.example.org/1/0/0.png", true},
      {"about:blank", true},
      {"data:text/html,x", true},
      {"http://tile.example.org/14/4370/6000.png", false},
      {"https://tile.example.org:8443/1/0/0.png", false},
      {"https://tile.example.org.evil.net/1/0/0.png", false},
      {"https://user@tile.example.org/1/0/0.png", false},
      {"https://maps.example.com/maps/api/js?key=x", false},
      {"file:///etc/passwd", false},
      {"qrc:/platform/mappage.html", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::tileRequestAllowed(QUrl(QString::fromLatin1(c.url)), QStringLiteral("tile.example.org")), c.allowed)
        << c.url;
  EXPECT_TRUE(platform::tileRequestAllowed(QUrl(QStringLiteral("https://127.0.0.1:9/1/0/0.png")), QStringLiteral("127.0.0.1:9")));
}

// A marker name cannot end the script's string nor the title.
TEST_F(ViewGoo2, TheMarkerNameStaysText) {
  auto page = platform::mapPage({QStringLiteral("</script>\"x"), 1, 1, 14}, QStringLiteral("tile.example.org"));
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->contains(QStringLiteral("</script>\"x")));
  EXPECT_TRUE(page->contains(QStringLiteral("mark: \"\\u003c\\u002fscript\\u003e\\u0022x\"")));
  EXPECT_TRUE(page->contains(QStringLiteral("<title>&lt;/script&gt;&quot;x</title>")));
}

TEST_F(ViewGoo2, ShowingTheMapWritesNoFile) {
  at(1);
  const auto before = files();
  const auto cwd = std::filesystem::current_path();
  std::set<std::filesystem::path> here(std::filesystem::directory_iterator(cwd), {});
  roads::MiForm& w = open();
  w.showMap();
  w.showMap();
  QTest::qWait(50);
  EXPECT_EQ(files(), before);
  EXPECT_EQ(std::set<std::filesystem::path>(std::filesystem::directory_iterator(cwd), {}), here);
}

// A second opening replaces the window; a window keeps the place it opened with.
TEST_F(ViewGoo2, OneWindowAtATimeWithTheValuesItOpenedWith) {
  at(1);
  QPointer<roads::MiForm> first = &open();
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(first->isWindow());
  sign().replace("latitude", num("12.5"));
  first->showMap();
  EXPECT_TRUE(first->page().contains(QStringLiteral("lat: 41.123456,")));
  at(2);
  roads::MiForm& second = open();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(second.place().lat, -33.5);
  EXPECT_TRUE(second.isVisible());
}

TEST_F(ViewGoo2, ANoSignCallIsToldAndOpensNothing) {
  sign().goBottom();
  sign().skip();
  roads::viewgoo2(ctx(), maps);
  EXPECT_FALSE(maps.omiform);
  ASSERT_EQ(site.notifier.shown.size(), 1u);
  EXPECT_EQ(site.notifier.shown[0].text, "There is no sign to show on the map: sign2 has no current row.");
}

// The sign record form's button opens the window for the form's sign, which stays open after
// the form has closed.
TEST_F(ViewGoo2, TheSignFormsButtonOpensItAndItOutlivesTheForm) {
  at(2);
  {
    roads::SignaForm form(site.env(&data), set);
    formtest::showActive(&form);
    QTest::mouseClick(form.mapButton, Qt::LeftButton);
    ASSERT_TRUE(maps.omiform);
    EXPECT_EQ(maps.omiform->place().lon, 151.25);
    EXPECT_NE(maps.omiform->parentWidget(), &form);
    form.endRevert();
  }
  EXPECT_TRUE(maps.omiform && maps.omiform->isVisible());
}

// By name, as a program over the session's tables, into the run's one window.
TEST_F(ViewGoo2, TheProgramRunsByName) {
  roads::install(site.session.registry());
  at(2);
  ASSERT_TRUE(site.session.registry().open("viewgoo2"));
  QPointer<roads::MiForm> first = site.session.registry().part<roads::SignMaps>().omiform;
  ASSERT_TRUE(first);
  EXPECT_EQ(first->place().lat, -33.5);
  ASSERT_TRUE(site.session.registry().open("viewgoo2"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  delete site.session.registry().part<roads::SignMaps>().omiform.data();
}

// Offscreen, with a tile host that refuses every connection: the window opens, its browser
// takes the page, and the window says the map cannot be loaded.
TEST_F(ViewGoo2, WithoutTheMapServiceTheWindowSaysTheMapCannotBeLoaded) {
  site.session.setText("cfmaptile", "127.0.0.1:9");
  at(1);
  roads::MiForm& w = open();
  if (!w.oleIE->hasBrowser()) {
    EXPECT_EQ(w.notice(), QString::fromUtf8(platform::kMapViewMissing));
    GTEST_SKIP() << "this build has no embedded browser";
  }
  QTest::mouseClick(w.cmdMostrar, Qt::LeftButton);
  for (int i = 0; i < 300 && w.notice().isEmpty(); ++i) QTest::qWait(50);
  EXPECT_EQ(w.notice(), QString::fromUtf8(platform::kMapNotLoaded));
}

}  // namespace
