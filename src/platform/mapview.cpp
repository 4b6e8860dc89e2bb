/*
 * Builds the map page as one HTML string and shows it in an embedded browser whose requests are
 * held to a single tile host. mapPage() checks the place and the host, then fills the bundled
 * template; MapView::show() gives the host to the request filter and loads the page. The page
 * answers through its title, which the view turns into the notice beneath it. In a build without
 * the web engine the same class holds only the notice label, and show() does nothing.
 */
#include "platform/mapview.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMutex>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cmath>
#include <unistd.h>

#ifdef ROADWORK_HAVE_WEBENGINE
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#endif

namespace platform {

namespace {

// Text for a string literal of the page's script: everything but letters, digits and blanks
// as \u escapes, so no text can end the literal or the script.
QString scriptText(const QString& s) {
  QString out;
  for (QChar c : s) {
    if ((c.isLetterOrNumber() && c.unicode() < 128) || c == u' ' || c == u'.' || c == u',' || c == u':')
      out += c;
    else
      out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
  }
  return out;
}

// A number with six decimals and a point, independent of every locale setting.
QString degrees(double v) { return QString::number(v, 'f', 6); }

}  // namespace

bool validTileHost(const QString& host) {
  static const QRegularExpression form(
      QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,62})(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,62}))*(:[0-9]{1,5})?$"));
  return host.size() <= 253 && form.match(host).hasMatch();
}

std::optional<QString> mapPage(const MapPlace& place, const QString& tileHost, QString* why) {
  // The caller may pass no `why`; the reason is then dropped and only nullopt tells of the
  // refusal.
  auto refuse = [why](const QString& text) -> std::optional<QString> {
    if (why) *why = text;
    return std::nullopt;
  };
  // NaN compares false with both bounds and would pass the range test alone, hence isfinite()
  // first. The bounds themselves are valid.
  if (!std::isfinite(place.lat) || place.lat < -90 || place.lat > 90)
    return refuse(QStringLiteral("The latitude %1 is outside -90 to 90 degrees.").arg(degrees(place.lat)));
  if (!std::isfinite(place.lon) || place.lon < -180 || place.lon > 180)
    return refuse(QStringLiteral("The longitude %1 is outside -180 to 180 degrees.").arg(degrees(place.lon)));
  if (place.zoom < 0 || place.zoom > 19) return refuse(QStringLiteral("The map zoom %1 is outside 0 to 19.").arg(place.zoom));
  if (!validTileHost(tileHost))
    return refuse(QStringLiteral("The map tile host \"%1\" is not a host name.").arg(tileHost.left(80)));
  QFile file(QStringLiteral(":/platform/mappage.html"));
  if (!file.open(QIODevice::ReadOnly)) return refuse(QStringLiteral("The map page template is missing from the program."));
  QString page = QString::fromUtf8(file.readAll());
  // Both coordinates must be zero: a place at 0, 12.5 on the equator is still shown.
  const bool shown = !(place.lat == 0 && place.lon == 0);
  // Each value is prepared for the spot it lands in: the mark goes in twice, once escaped for a
  // script literal and once for HTML. The host needs no escaping after validTileHost().
  const std::pair<const char*, QString> fields[] = {
      {"{{MARKJS}}", scriptText(place.mark)},
      {"{{MARK}}", place.mark.toHtmlEscaped()},
      {"{{LAT}}", degrees(place.lat)},
      {"{{LON}}", degrees(place.lon)},
      {"{{ZOOM}}", QString::number(place.zoom)},
      {"{{SHOWN}}", shown ? QStringLiteral("true") : QStringLiteral("false")},
      {"{{NOCOORDS}}", scriptText(QString::fromUtf8(kNoCoordinates))},
      {"{{NOMAP}}", scriptText(QString::fromUtf8(kMapNotLoaded))},
      {"{{TILEHOST}}", tileHost},
  };
  // The braces are part of the searched text, so {{MARK}} does not match inside {{MARKJS}}.
  for (const auto& [field, value] : fields) page.replace(QLatin1String(field), value);
  return page;
}

bool tileRequestAllowed(const QUrl& url, const QString& tileHost) {
  if (url.scheme() == QLatin1String("data") || url.scheme() == QLatin1String("about")) return true;
  // An address carrying a user name or password is blocked even when its host is the right one.
  if (url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty()) return false;
  // The port counts when the address names one: with "tile.example.com" as tile host, a request to
  // "tile.example.com:8443" is blocked.
  const QString authority = url.port() < 0 ? url.host() : url.host() + u':' + QString::number(url.port());
  return authority.compare(tileHost, Qt::CaseInsensitive) == 0;
}

void prepareMapView() {
#ifdef ROADWORK_HAVE_WEBENGINE
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // A value already present in the environment is left as it is.
  if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
}

bool mapViewBuilt() {
#ifdef ROADWORK_HAVE_WEBENGINE
  return true;
#else
  return false;
#endif
}

#ifdef ROADWORK_HAVE_WEBENGINE
// Lets through the page itself and https requests to the tile host; blocks every other request.
// The browser asks from a thread of its own, so the host is read and set under a lock.
class HostFilter : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void setHost(const QString& host) {
    QMutexLocker hold(&lock_);
    host_ = host;
  }
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    QMutexLocker hold(&lock_);
    // Until the first setHost() the host is empty and matches no https address, so only about: and
    // data: get through.
    if (!tileRequestAllowed(info.requestUrl(), host_)) info.block(true);
  }

 private:
  QMutex lock_;
  QString host_;
};
#else
class HostFilter {};
#endif

MapView::MapView(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
#ifdef ROADWORK_HAVE_WEBENGINE
  // A profile of the view's own that keeps nothing on the disk.
  auto* profile = new QWebEngineProfile(this);
  profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  // The filter belongs to the view, not to the profile, which only refers to it.
  filter_ = new HostFilter(this);
  profile->setUrlRequestInterceptor(filter_);
  auto* view = new QWebEngineView(this);
  // The page is a child of the browser widget and goes with it; the destructor relies on this.
  auto* page = new QWebEnginePage(profile, view);
  QWebEngineSettings* s = page->settings();
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
  s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  view->setPage(page);
  // The page's script has no other channel back than its title. Titles other than these three,
  // such as one the browser sets by itself while loading, leave the notice alone.
  QObject::connect(view, &QWebEngineView::titleChanged, this, [this](const QString& title) {
    if (title == QLatin1String("nomap")) setNotice(QString::fromUtf8(kMapNotLoaded));
    else if (title == QLatin1String("nocoordinates")) setNotice(QString::fromUtf8(kNoCoordinates));
    else if (title == QLatin1String("map")) setNotice({});
  });
  QObject::connect(view, &QWebEngineView::loadFinished, this, [this](bool ok) {
    if (!ok) setNotice(QString::fromUtf8(kMapNotLoaded));
  });
  browser_ = view;
  column->addWidget(view, 1);
#endif
  notice_ = new QLabel(this);
  notice_->setObjectName(QStringLiteral("mapNotice"));
  notice_->setWordWrap(true);
  column->addWidget(notice_);
  // onNotice cannot be set yet during construction, so a caller learns of this first text from
  // notice() or hasBrowser().
  if (!browser_) setNotice(QString::fromUtf8(kMapViewMissing));
  else notice_->hide();
}

void MapView::show(const QString& html, const QString& tileHost) {
#ifdef ROADWORK_HAVE_WEBENGINE
  if (auto* view = static_cast<QWebEngineView*>(browser_)) {
    // The host must be in the filter before the page loads, or its first tiles would be judged
    // against the previous host. Clearing the notice first also keeps an old failure from standing
    // over a new page.
    filter_->setHost(tileHost);
    setNotice({});
    view->setHtml(html, QUrl(QStringLiteral("about:blank")));
  }
#else
  (void)html;
  (void)tileHost;
#endif
}

// Left to QWidget, the children would go in the order they were made, the profile ahead of the
// browser and its page. Deleting a null browser_ does nothing.
MapView::~MapView() {
  // The page goes before the profile it was made with.
  delete browser_;
}

QString MapView::notice() const { return notice_->text(); }

void MapView::setNotice(const QString& text) {
  // A repeated text stops here, so a page reporting the same failure twice calls onNotice once.
  if (text == notice_->text()) return;
  notice_->setText(text);
  notice_->setVisible(!text.isEmpty());
  if (onNotice) onNotice(text);
}

}  // namespace platform
