/*
 * Runs the proxy's Qt objects on a thread of their own. A loopback QTcpServer accepts clients and
 * opens a socket to the target port for each. Each direction passes through a DelayedPipe that
 * holds data until it is due. The owning thread touches only the worker's atomics, for the delay
 * and the counters. Construction blocks until the listen attempt returns, and destruction stops
 * the thread, whose finished signal deletes the worker.
 */
#include "LatencyProxy.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <deque>
#include <stdexcept>
#include <thread>

using Clock = std::chrono::steady_clock;

// Data of one direction of one connection, each piece held until it is due.
class DelayedPipe : public QObject {
 public:
  DelayedPipe(QTcpSocket* to, QObject* parent) : QObject(parent), m_to(to) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DelayedPipe::sendDue);
  }

  void push(QByteArray data, std::chrono::microseconds delay) {
    // Data goes straight through only when nothing is queued; otherwise it joins the queue even at
    // zero delay, so bytes never overtake earlier ones.
    if (delay.count() == 0 && m_pending.empty()) {
      m_to->write(data);
      return;
    }
    // Pieces are sent in arrival order. A piece whose due time is earlier than the front's, after
    // the delay is lowered, still waits behind the front.
    m_pending.push_back({Clock::now() + delay, std::move(data)});
    if (!m_timer.isActive()) arm();
  }

  // The far side closes once what is held for it has gone.
  void closeWhenSent() {
    m_closing = true;
    // If data is still queued, sendDue disconnects after the last piece has gone.
    if (m_pending.empty()) m_to->disconnectFromHost();
  }

 private:
  struct Piece {
    Clock::time_point due;
    QByteArray data;
  };

  void arm() {
    // The wait is truncated to whole milliseconds and clamped at zero, so the timer never fires
    // late for that reason. For a piece due in 10.8 ms, the timer runs 10 ms and sendDue sleeps
    // the remaining 0.8 ms.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(m_pending.front().due - Clock::now());
    m_timer.start(std::max<int>(0, int(wait.count())));
  }

  void sendDue() {
    while (!m_pending.empty()) {
      const auto left = m_pending.front().due - Clock::now();
      // The timer counts whole milliseconds; the last fraction is waited here, so a delay is not rounded up.
      if (left > std::chrono::microseconds(1500)) break;
      // The sleep blocks the worker thread, and with it every connection, for at most 1.5 ms.
      if (left.count() > 0) std::this_thread::sleep_for(left);
      m_to->write(m_pending.front().data);
      m_pending.pop_front();
    }
    if (!m_pending.empty()) {
      arm();
    } else if (m_closing) {
      m_to->disconnectFromHost();
    }
  }

  QTcpSocket* m_to;
  std::deque<Piece> m_pending;
  QTimer m_timer;
  bool m_closing = false;
};

class LatencyProxyWorker : public QObject {
 public:
  explicit LatencyProxyWorker(quint16 targetPort) : m_targetPort(targetPort) {}

  quint16 listen() {
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &LatencyProxyWorker::accept);
    return m_server->listen(QHostAddress::LocalHost, 0) ? m_server->serverPort() : 0;
  }

  // Half the set round trip, read afresh for each push.
  std::atomic<std::int64_t> delayMicros{0};  // one way
  std::atomic<std::uint64_t> roundTrips{0};
  std::atomic<std::uint64_t> connections{0};

 private:
  void accept() {
    while (QTcpSocket* client = m_server->nextPendingConnection()) {
      ++connections;
      // The server socket is a child of the client socket, as are both pipes, so deleting the
      // client socket deletes all of them.
      auto* server = new QTcpSocket(client);
      // Both ways pass small requests and answers at once, never held back for a fuller segment.
      client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
      connect(server, &QTcpSocket::connected, server,
              [server] { server->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
      auto* up = new DelayedPipe(server, client);
      auto* down = new DelayedPipe(client, client);
      // Shared by this connection's two handlers: set by client data, cleared by the first server
      // data after it.
      auto awaitingAnswer = std::make_shared<bool>(false);

      connect(client, &QTcpSocket::readyRead, client, [this, client, up, awaitingAnswer] {
        *awaitingAnswer = true;
        up->push(client->readAll(), delay());
      });
      // Server data that comes with no client data pending, such as a greeting sent before any
      // request, counts no round trip.
      connect(server, &QTcpSocket::readyRead, client, [this, server, down, awaitingAnswer] {
        if (*awaitingAnswer) {
          ++roundTrips;
          *awaitingAnswer = false;
        }
        down->push(server->readAll(), delay());
      });
      connect(client, &QTcpSocket::disconnected, up, &DelayedPipe::closeWhenSent);
      connect(server, &QTcpSocket::disconnected, down, &DelayedPipe::closeWhenSent);
      // An error on the server socket, such as a refused connect to the target, also closes the
      // client's side once held data has gone.
      connect(server, &QTcpSocket::errorOccurred, down, &DelayedPipe::closeWhenSent);
      // Both sides gone: the client socket owns the rest.
      const auto endIfDone = [client, server] {
        if (client->state() == QAbstractSocket::UnconnectedState &&
            server->state() == QAbstractSocket::UnconnectedState)
          client->deleteLater();
      };
      connect(client, &QTcpSocket::disconnected, client, endIfDone);
      connect(server, &QTcpSocket::disconnected, client, endIfDone);
      server->connectToHost(QHostAddress::LocalHost, m_targetPort);
    }
  }

  std::chrono::microseconds delay() const { return std::chrono::microseconds(delayMicros.load()); }

  quint16 m_targetPort;
  QTcpServer* m_server = nullptr;
};

LatencyProxy::LatencyProxy(quint16 targetPort)
    : m_thread(std::make_unique<QThread>()), m_worker(new LatencyProxyWorker(targetPort)) {
  m_worker->moveToThread(m_thread.get());
  QObject::connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
  m_thread->start();
  // The blocking call waits for listen to run on the worker thread, so m_port is set before the
  // check below. Listening on port 0 lets the system pick a free port; 0 back means listen failed.
  QMetaObject::invokeMethod(
      m_worker, [this] { m_port = m_worker->listen(); }, Qt::BlockingQueuedConnection);
  if (m_port == 0) {
    m_thread->quit();
    m_thread->wait();
    throw std::runtime_error("the latency proxy cannot listen on loopback");
  }
}

LatencyProxy::~LatencyProxy() {
  m_thread->quit();
  m_thread->wait();
}

void LatencyProxy::setRoundTrip(std::chrono::microseconds roundTrip) {
  // The round trip is halved for each direction, and an odd microsecond is lost: 10001 µs gives
  // 5000 µs each way, and roundTrip() then reports 10000.
  m_worker->delayMicros = roundTrip.count() / 2;
}

std::chrono::microseconds LatencyProxy::roundTrip() const {
  return std::chrono::microseconds(m_worker->delayMicros.load() * 2);
}

std::uint64_t LatencyProxy::roundTrips() const {
  return m_worker->roundTrips.load();
}

std::uint64_t LatencyProxy::connections() const {
  return m_worker->connections.load();
}
