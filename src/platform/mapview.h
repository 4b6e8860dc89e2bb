// The local map page and the embedded browser that shows it.
//
// The page is made in memory from the template bundled with the program (no file is written,
// nothing is read from the disk) and holds no key: its own small script lays out the map tiles of
// one tile host around a marked point. The tile host is a plain host name (with ":port" at most);
// the page's content policy and the view's request filter let it reach that host over https and
// nothing else, and local file access is off. Coordinates are checked for range and written with
// a point as decimal separator whatever the user's settings.
#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace platform {

inline constexpr const char* kDefaultTileHost = "tile.openstreetmap.org";
inline constexpr const char* kNoCoordinates = "Sign has no coordinates";
inline constexpr const char* kMapNotLoaded = "The map cannot be loaded: the map service does not answer.";
inline constexpr const char* kMapViewMissing =
    "The map cannot be shown: this computer has no embedded web browser for it.";

struct MapPlace {
  QString mark;  // the marker's name
  double lat = 0;
  double lon = 0;
  int zoom = 14;
};

// The page for `place` on tiles of `tileHost`, or nullopt with the reason in `why` (a
// coordinate outside its range, a zoom outside 0..19, a tile host that is not a host name).
// A place at 0,0 has no coordinates: its page says so and asks for no tile.
std::optional<QString> mapPage(const MapPlace& place, const QString& tileHost, QString* why = nullptr);

// Whether `host` is a host name or address with an optional port, and nothing more.
bool validTileHost(const QString& host);

// Whether the map view lets a request for `url` through: the page itself (about: and data:) and
// https requests to `tileHost` exactly; every other request is blocked.
bool tileRequestAllowed(const QUrl& url, const QString& tileHost);

// Called before the application object exists: the settings the embedded browser needs from the
// start (shared graphics contexts; no sandbox when the program runs as the superuser, which the
// browser's sandbox refuses).
void prepareMapView();

// Whether the embedded browser is in this build.
bool mapViewBuilt();

// The embedded browser, or in its place a label saying why there is none. show() puts a page in
// it; the label beneath the page says what went wrong when the page reports a failure.
class MapView : public QWidget {
 public:
  explicit MapView(QWidget* parent = nullptr);
  ~MapView() override;
  // Shows `html` (from mapPage) with requests allowed to `tileHost` alone.
  void show(const QString& html, const QString& tileHost);
  // What the view says beneath the page (empty while all is well), and a way to say it.
  QString notice() const;
  void setNotice(const QString& text);
  bool hasBrowser() const { return browser_ != nullptr; }
  // Told each time the notice changes.
  std::function<void(const QString&)> onNotice;

 private:
  QWidget* browser_ = nullptr;
  QLabel* notice_ = nullptr;
  class HostFilter* filter_ = nullptr;
};

}  // namespace platform
