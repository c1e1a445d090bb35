#pragma once

#include <QList>
#include <QPointer>
#include <QTcpServer>

#include "web/WebLimits.h"

class QTcpSocket;

// The web server's listening socket, with the limits that Qt's HTTP server leaves to its owner: at most
// so many connections at once (more are closed as they come), a read buffer the size of the largest
// request (a longer one stalls, unanswered), and a deadline: a connection that has gone without an
// answer for too long (an idle keep-alive, a request sent byte by byte) is cut off.
class Listener : public QTcpServer {
  Q_OBJECT

 public:
  Listener(const WebLimits& limits, QObject* parent);

  int openConnections();  // HTTP connections and the feeds made from them
  int refusedConnections() const { return m_refused; }

  // The connection was answered: its deadline starts again.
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
  void prune();

  const WebLimits m_limits;
  QList<QPointer<QTcpSocket>> m_sockets;  // every socket made here and not yet destroyed
  int m_refused = 0;
};
