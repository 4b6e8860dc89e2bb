// A map service on the loopback for the tests of the reverse geocoding: it keeps each request's
// address and answers with the reply it is given, an HTTP status, or nothing at all.
#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <map>
#include <string>
#include <vector>

namespace roadstest {

// The first result as the service sends it, then a second one that must not be read.
inline QByteArray resultReply(const std::string& address) {
  return QByteArray(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GeocodeResponse>\n <status>OK</status>\n <result>\n"
             "  <type>street_address</type>\n  <formatted_address>") +
         QByteArray::fromStdString(address) +
         "</formatted_address>\n  <address_component>\n   <long_name>120</long_name>\n"
         "   <type>street_number</type>\n  </address_component>\n </result>\n <result>\n"
         "  <type>route</type>\n  <formatted_address>9 Second Result Rd, Elsewhere</formatted_address>\n"
         " </result>\n</GeocodeResponse>\n";
}

// A map service on this machine: it keeps each request's address and answers as told.
struct MapService {
  enum class Answer { Reply, Silent, UntilClose };
  QTcpServer server;
  Answer answer = Answer::Reply;
  int status = 200;
  QByteArray body;
  std::vector<QUrl> requests;

  MapService() {
    server.listen(QHostAddress::Any);
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { serve(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  quint16 port() const { return server.serverPort(); }
  void serve(QTcpSocket* socket) {
    QByteArray& got = pendingOf(socket);
    got += socket->readAll();
    if (!got.contains("\r\n\r\n")) return;
    const QList<QByteArray> requestLine = got.left(got.indexOf("\r\n")).split(' ');
    got.clear();
    if (requestLine.size() > 1) requests.push_back(QUrl(QString::fromLatin1(requestLine[1])));
    if (answer == Answer::Silent) return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Forbidden") +
                      "\r\nContent-Type: application/xml; charset=UTF-8\r\nConnection: close\r\n";
    if (answer == Answer::Reply) head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    socket->write(head + "\r\n" + body);
    socket->disconnectFromHost();
  }

 private:
  QByteArray& pendingOf(QTcpSocket* socket) { return buffers_[socket]; }
  std::map<QTcpSocket*, QByteArray> buffers_;  // what each connection has sent so far
};

}  // namespace roadstest
