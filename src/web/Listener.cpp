#include "web/Listener.h"

#include <QTcpSocket>
#include <QTimer>

#include "platform/Logging.h"

namespace {
const QString kDeadline = QStringLiteral("jumpboard.deadline");
}

Listener::Listener(const WebLimits& limits, QObject* parent) : QTcpServer(parent), m_limits(limits) {}

void Listener::prune() {
  m_sockets.removeIf([](const QPointer<QTcpSocket>& s) { return s.isNull(); });
}

int Listener::openConnections() {
  prune();
  return int(m_sockets.size());
}

void Listener::incomingConnection(qintptr handle) {
  auto* socket = new QTcpSocket(this);
  if (!socket->setSocketDescriptor(handle)) {
    delete socket;
    return;
  }
  if (openConnections() >= m_limits.maxConnections) {
    ++m_refused;
    qCDebug(lcWeb).noquote() << "refused" << socket->peerAddress().toString() << "- too many connections";
    socket->abort();
    socket->deleteLater();
    return;
  }
  m_sockets.append(socket);
  socket->setReadBufferSize(m_limits.maxRequestBytes);

  auto* deadline = new QTimer(socket);
  deadline->setObjectName(kDeadline);
  deadline->setSingleShot(true);
  deadline->setInterval(m_limits.answerWithin);
  connect(deadline, &QTimer::timeout, socket, [socket] { cutOff(socket); });
  deadline->start();

  addPendingConnection(socket);
}

void Listener::answered(QTcpSocket* socket) {
  if (auto* deadline = socket->findChild<QTimer*>(kDeadline, Qt::FindDirectChildrenOnly)) deadline->start();
}

void Listener::cutOff(QTcpSocket* socket) {
  // Qt's server may still have a read of this socket queued; with nothing listening it reads nothing
  // from the closed socket (which would only warn).
  disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
  // abort, not disconnectFromHost: a client that reads nothing would hold a graceful close open.
  socket->abort();
}

void Listener::handOver(QTcpSocket* socket, QObject* owner) {
  delete socket->findChild<QTimer*>(kDeadline, Qt::FindDirectChildrenOnly);
  socket->setParent(owner);
}

QTcpSocket* Listener::connectionFrom(const QHostAddress& address, quint16 port) {
  prune();
  for (const QPointer<QTcpSocket>& s : std::as_const(m_sockets)) {
    if (s->peerPort() == port && s->peerAddress() == address) return s.data();
  }
  return nullptr;
}
