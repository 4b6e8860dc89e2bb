/*
 * Talks to the map service in two steps that do not depend on each other: a bare TCP connection
 * tests whether a host can be reached, and an HTTP GET fetches the reverse-geocoding answer. Both
 * block their caller through runFor(), which spins a local event loop until a signal ends it or
 * the time limit passes. After the wait each function reads the outcome from the socket or reply
 * itself, since runFor() does not tell which of the two ended it. Failures are logged and come
 * back as false or nullopt.
 */
#include "platform/mapservice.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(mapLog, "roadwork.mapservice")

// A text that may hold the key (Qt's error texts quote the whole address) with every spelling
// of the key cut out.
QString withoutKey(QString text, const QString& key) {
  // Replacing an empty string would put the placeholder between all the characters of the text.
  if (key.isEmpty()) return text;
  const QString hidden = QStringLiteral("<key>");
  text.replace(key, hidden);
  // The key sits in the address percent-encoded, so a key "a/b" may also be quoted as "a%2Fb".
  text.replace(QString::fromLatin1(QUrl::toPercentEncoding(key)), hidden);
  return text;
}

bool isLoopback(const QString& host) {
  if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
  QHostAddress address;
  return address.setAddress(host) && address.isLoopback();
}

// Runs a local event loop without user input until `quit` is called or `limit` passes.
template <class Setup>
void runFor(std::chrono::milliseconds limit, Setup setup) {
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  // A quit() that comes before exec() is lost, so setup returns false when the work has already
  // ended; waiting then would last the whole limit.
  if (!setup(loop)) return;
  timer.start(limit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

bool hostReachable(const QString& host, std::chrono::milliseconds limit) {
  // The leading "//" makes QUrl read the text as host and port: "maps.example.com:8443" gives port
  // 8443, and a bare name falls back to 443 below.
  const QUrl where(QStringLiteral("//") + host.trimmed());
  if (!where.isValid() || where.host().isEmpty()) {
    qCInfo(mapLog) << "The reachability host is not set or not valid:" << host.trimmed();
    return false;
  }
  QTcpSocket socket;
  socket.setProxy(QNetworkProxy::NoProxy);
  runFor(limit, [&](QEventLoop& loop) {
    QObject::connect(&socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    socket.connectToHost(where.host(), quint16(where.port(443)));
    return socket.state() != QAbstractSocket::UnconnectedState;
  });
  // The state is read before abort(), which resets it.
  const bool reached = socket.state() == QAbstractSocket::ConnectedState;
  if (!reached)
    qCInfo(mapLog).noquote() << "The host" << where.host() << "cannot be reached:"
                             << (socket.error() == QAbstractSocket::UnknownSocketError
                                     ? QStringLiteral("no connection within the time limit")
                                     : socket.errorString());
  socket.abort();
  return reached;
}

std::optional<QByteArray> reverseGeocodeRequest(const QString& serviceUrl, const QString& latlng,
                                                const QString& key, const MapServiceLimits& limits) {
  // Strict parsing rejects a malformed address where the default mode would try to repair it.
  QUrl url(serviceUrl.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty()) {
    qCWarning(mapLog).noquote() << "The map service address is not set or not valid:"
                                << withoutKey(serviceUrl.trimmed(), key);
    return std::nullopt;
  }
  if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && isLoopback(url.host()))) {
    qCWarning(mapLog).noquote() << "The map service address" << url.toString(QUrl::RemoveUserInfo)
                                << "is refused: only https is used, plain http only to the loopback address";
    return std::nullopt;
  }
  QString path = url.path();
  while (path.endsWith(QLatin1Char('/'))) path.chop(1);
  url.setPath(path + QStringLiteral("/maps/api/geocode/xml"));
  url.setQuery(QString());
  // The address for the log is put together before the key joins the query; the messages below use
  // this text and not url.
  const QString shown = url.toString(QUrl::RemoveUserInfo) + QStringLiteral("?latlng=") + latlng;
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("latlng"), latlng);
  query.addQueryItem(QStringLiteral("key"), key);
  url.setQuery(query);

  QNetworkAccessManager manager;
  manager.setProxy(QNetworkProxy::NoProxy);
  QNetworkRequest request(url);
  // A redirect thus ends as an ordinary reply with its 3xx status, which the test for 200 below
  // turns down.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  QNetworkReply* reply = manager.get(request);
  QByteArray body;
  bool tooLarge = false, timedOut = false;
  const auto take = [&] {
    if (tooLarge || !reply->isOpen()) return;
    body += reply->readAll();
    // The size is tested after each piece, which covers replies that declare no length or a wrong
    // one. The abort also finishes the reply and so ends the wait.
    if (body.size() > limits.bytes) {
      tooLarge = true;
      reply->abort();
    }
  };
  runFor(limits.time, [&](QEventLoop& loop) {
    QObject::connect(reply, &QNetworkReply::metaDataChanged, [&] {
      // A declared length above the limit ends the transfer before the body is collected.
      const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
      if (length.isValid() && length.toLongLong() > limits.bytes) {
        tooLarge = true;
        reply->abort();
      }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    return !reply->isFinished();
  });
  if (!reply->isFinished()) {
    timedOut = true;
    reply->abort();
  }
  // Picks up bytes that arrived after the last readyRead. After an abort the reply is closed and
  // this does nothing.
  take();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  std::optional<QByteArray> out;
  // The order matters: abort() leaves an error on the reply, so the size and time limits are
  // tested first to log the real cause.
  if (tooLarge)
    qCWarning(mapLog).noquote() << "The map service's reply to" << shown << "is larger than" << limits.bytes
                                << "bytes and is not read";
  else if (timedOut)
    qCWarning(mapLog).noquote() << "The map service did not answer" << shown << "within"
                                << limits.time.count() << "ms";
  else if (reply->error() != QNetworkReply::NoError)
    qCWarning(mapLog).noquote() << "The map service request" << shown
                                << "failed:" << withoutKey(reply->errorString(), key);
  else if (status != 200)
    qCWarning(mapLog).noquote() << "The map service answered" << shown << "with HTTP status" << status;
  else
    out = std::move(body);
  // The manager would delete its reply too, but only after body and the flags, which the connected
  // lambdas refer to, are gone.
  delete reply;
  return out;
}

}  // namespace platform
