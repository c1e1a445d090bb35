#include "web/Listener.h"

#include <sys/socket.h>

#include <QHash>
#include <QTcpSocket>
#include <algorithm>

#include "platform/Logging.h"

using namespace std::chrono_literals;

namespace {

// How long a closing connection may still send before it is reset (see closeAfterAnswer).
constexpr auto kLinger = 2s;

// The answers to a request too long to read: Qt's server never saw it whole, so they are written here.
QByteArray tooLong(const char* status, const char* text) {
  const QByteArray body(text);
  return QByteArray("HTTP/1.1 ") + status +
         "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
         "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n" + body;
}
const QByteArray kHeadersTooLong =
    tooLong("431 Request Header Fields Too Large", "The request's line and headers are too long.\n");
const QByteArray kRequestTooLong =
    tooLong("413 Content Too Large", "The request is too long: the board takes no body.\n");

// Ends a connection whose last answer is written, without losing that answer: it goes out, then the end
// of what the server sends; whatever the client still sends is read and thrown away until it closes too,
// or for kLinger at most. Closing with the client's bytes unread would reset the connection at once, and
// the client could lose the answer with it.
void closeAfterAnswer(QTcpSocket* socket) {
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->skip(socket->bytesAvailable()); });
  auto endSending = [socket] {
    if (socket->bytesToWrite() == 0 && socket->state() == QAbstractSocket::ConnectedState)
      ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
  };
  QObject::connect(socket, &QTcpSocket::bytesWritten, socket, endSending);
  socket->flush();
  endSending();
  QTimer::singleShot(kLinger, socket, [socket] { Listener::cutOff(socket); });
}

}  // namespace

Listener::Listener(const WebLimits& limits, QObject* parent) : QTcpServer(parent), m_limits(limits) {}

void Listener::prune() {
  m_open.removeIf([](const Open& o) { return o.socket.isNull(); });
}

int Listener::openConnections() {
  prune();
  return int(m_open.size());
}

int Listener::mostFromOneAddress() {
  prune();
  QHash<QHostAddress, int> from;
  int most = 0;
  for (const Open& o : std::as_const(m_open)) most = std::max(most, ++from[o.from]);
  return most;
}

void Listener::incomingConnection(qintptr handle) {
  auto* socket = new QTcpSocket(this);
  if (!socket->setSocketDescriptor(handle)) {
    delete socket;
    return;
  }
  const QHostAddress from = socket->peerAddress();
  const bool full = openConnections() >= m_limits.maxConnections;
  if (full || std::count_if(m_open.cbegin(), m_open.cend(), [&](const Open& o) { return o.from == from; }) >=
                  m_limits.maxConnectionsPerAddress) {
    ++m_refused;
    qCDebug(lcWeb).noquote() << "refused" << from.toString()
                             << (full ? "- too many connections" : "- too many connections from that address");
    socket->abort();
    socket->deleteLater();
    return;
  }
  m_open.append({socket, from});
  socket->setReadBufferSize(m_limits.maxRequestBytes);
  new ConnectionWatch(socket, m_limits);  // before Qt's server connects to the socket, so it looks first
  addPendingConnection(socket);
}

void Listener::answered(QTcpSocket* socket) {
  if (auto* watch = socket->findChild<ConnectionWatch*>(QString(), Qt::FindDirectChildrenOnly)) watch->answered();
}

void Listener::cutOff(QTcpSocket* socket) {
  // Qt's server may still have a read of this socket queued; with nothing listening it reads nothing
  // from the closed socket (which would only warn).
  disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
  // abort, not disconnectFromHost: a client that reads nothing would hold a graceful close open.
  socket->abort();
}

void Listener::handOver(QTcpSocket* socket, QObject* owner) {
  delete socket->findChild<ConnectionWatch*>(QString(), Qt::FindDirectChildrenOnly);
  socket->setParent(owner);
}

QTcpSocket* Listener::connectionFrom(const QHostAddress& address, quint16 port) {
  prune();
  for (const Open& o : std::as_const(m_open)) {
    if (o.socket->peerPort() == port && o.socket->peerAddress() == address) return o.socket.data();
  }
  return nullptr;
}

ConnectionWatch::ConnectionWatch(QTcpSocket* socket, const WebLimits& limits)
    : QObject(socket), m_socket(socket), m_maxRequestBytes(limits.maxRequestBytes) {
  for (QTimer* deadline : {&m_headers, &m_answer}) {
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [socket] { Listener::cutOff(socket); });
  }
  m_headers.setInterval(limits.headersWithin);
  m_answer.setInterval(limits.answerWithin);
  m_headers.start();
  m_answer.start();
  connect(socket, &QTcpSocket::readyRead, this, &ConnectionWatch::look);
}

void ConnectionWatch::answered() {
  m_headers.start();
  m_answer.start();
}

// Qt's parser reads a request inside a transaction of the socket: what it has read stays in the buffer
// until the request is whole, and with the buffer full the socket reads no further. Between two reads
// of Qt's, the buffer holds the part of a request Qt has read (all there was, when it last read) and what
// came since (which peek shows); with no transaction open, a request starts at the buffer's first byte.
void ConnectionWatch::look() {
  if (!m_socket->isTransactionStarted()) {
    m_head.restart();
    m_held = 0;
  }
  const qint64 fresh = m_socket->bytesAvailable();
  if (!m_head.complete()) {
    m_head.take(m_socket->peek(fresh));
    if (m_head.complete()) m_headers.stop();
  }
  m_held += fresh;
  if (m_held < m_maxRequestBytes) return;
  if (!m_head.complete()) {
    refuse(kHeadersTooLong);
    return;
  }
  // The head is in and the buffer full: once Qt's parser has read it all, if it still waits for more of
  // this request (its body), none can come.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (stalled()) refuse(kRequestTooLong);
      },
      Qt::QueuedConnection);
}

bool ConnectionWatch::stalled() const {
  return m_socket->state() == QAbstractSocket::ConnectedState && m_socket->isTransactionStarted() &&
         m_socket->bytesAvailable() == 0 && m_held >= m_maxRequestBytes;
}

void ConnectionWatch::refuse(const QByteArray& answer) {
  QTcpSocket* socket = m_socket;
  qCDebug(lcWeb).noquote() << "refused a request from" << socket->peerAddress().toString() << "-" << answer.mid(9, 3)
                           << "too long";
  // Neither Qt's parser nor this watch reads it any more; what it holds goes unread.
  disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
  if (socket->isTransactionStarted()) socket->commitTransaction();
  socket->skip(socket->bytesAvailable());
  socket->write(answer);
  closeAfterAnswer(socket);
  m_headers.stop();
  m_answer.stop();
  deleteLater();
}
