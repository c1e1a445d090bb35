#pragma once

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

#include "web/RequestHead.h"
#include "web/WebLimits.h"

class QTcpSocket;

// The web server's listening socket, with the limits that Qt's HTTP server leaves to its owner: at most
// so many connections at once, and fewer from any one address (more are closed as they come); a request
// whose line and headers, or whole, do not fit the read buffer is answered 431 or 413 at once and closed;
// and two deadlines: a connection must have sent a request's headers soon after it opened or had its last
// answer (an idle keep-alive, a request sent byte by byte), and be answered a little later (a slow body).
class Listener : public QTcpServer {
  Q_OBJECT

 public:
  Listener(const WebLimits& limits, QObject* parent);

  int openConnections();     // HTTP connections and the feeds made from them
  int mostFromOneAddress();  // of those, from the address that has the most
  int refusedConnections() const { return m_refused; }

  // The connection was answered: its deadlines start again.
  void answered(QTcpSocket* socket);
  // The connection became a feed client, which lives as long as `owner`: no deadline any more.
  void handOver(QTcpSocket* socket, QObject* owner);
  // Closes the connection at once, its unsent answers with it.
  static void cutOff(QTcpSocket* socket);
  // The open connection from that address and port, if any.
  QTcpSocket* connectionFrom(const QHostAddress& address, quint16 port);

 protected:
  void incomingConnection(qintptr handle) override;

 private:
  struct Open {
    QPointer<QTcpSocket> socket;  // null once destroyed
    QHostAddress from;
  };
  void prune();

  const WebLimits m_limits;
  QList<Open> m_open;  // every socket made here and not yet destroyed
  int m_refused = 0;
};

// One connection as the listener watches it while Qt's server reads it (a child of its socket): its two
// deadlines, and how much of the request Qt's parser is reading lies in the socket's buffer. Sees each
// piece of a request before Qt's parser does.
class ConnectionWatch : public QObject {
  Q_OBJECT

 public:
  ConnectionWatch(QTcpSocket* socket, const WebLimits& limits);
  void answered();

 private:
  void look();
  void refuse(const QByteArray& answer);
  bool stalled() const;

  QTcpSocket* const m_socket;
  const qint64 m_maxRequestBytes;
  QTimer m_headers;
  QTimer m_answer;
  RequestHead m_head;
  qint64 m_held = 0;  // bytes of the buffer that belong to the request being read
};
