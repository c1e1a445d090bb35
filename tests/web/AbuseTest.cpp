// Bad clients against the web server while the board ticks: random bytes, a header and a body that never
// end, a request sent byte by byte, more idle connections than the server takes, and clients that never
// read, an HTTP one and a feed one. The server cuts each off, never holds more connections than its
// limit, keeps its memory bounded, and every tick of the board still reaches a well-behaved feed client.
#include <gtest/gtest.h>
#include <malloc.h>

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <iostream>
#include <set>

#include "Meeting.h"
#include "support/QtPrinters.h"
#include "support/WebFixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

qint64 heapBytes() {
  const struct mallinfo2 m = mallinfo2();
  return qint64(m.uordblks + m.hblkhd);
}

// One bad client: connects and sends what `next` gives, a chunk at a time as the socket takes it, until
// `next` gives nothing; never reads unless told. Counts whether the server closed it.
class BadClient {
 public:
  BadClient(quint16 port, std::function<QByteArray()> next, bool reads = true) : m_next(std::move(next)) {
    if (!reads) m_socket.setReadBufferSize(1);  // and nothing reads that byte until drain()
    QObject::connect(&m_socket, &QTcpSocket::connected, [this] { pump(); });
    QObject::connect(&m_socket, &QTcpSocket::bytesWritten, [this] { pump(); });
    QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { m_closed = true; });
    QObject::connect(&m_socket, &QTcpSocket::errorOccurred, [this] { m_closed = true; });
    if (reads) QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_received += m_socket.readAll().size(); });
    m_socket.connectToHost(QHostAddress::LocalHost, port);
  }
  bool closed() const { return m_closed; }
  // Reads from now on, so that a client that read nothing sees the server's close.
  void drain() {
    m_socket.setReadBufferSize(0);
    QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_received += m_socket.readAll().size(); });
    m_received += m_socket.readAll().size();
  }
  qint64 sent() const { return m_sent; }

 private:
  void pump() {
    while (!m_done && m_socket.state() == QAbstractSocket::ConnectedState && m_socket.bytesToWrite() < 64 * 1024) {
      const QByteArray chunk = m_next();
      if (chunk.isEmpty()) {
        m_done = true;
        break;
      }
      m_sent += m_socket.write(chunk);
    }
  }

  QTcpSocket m_socket;
  std::function<QByteArray()> m_next;
  bool m_done = false;
  bool m_closed = false;
  qint64 m_sent = 0;
  qint64 m_received = 0;
};

// `head` once, then `filler` chunks up to `total` bytes.
std::function<QByteArray()> stream(QByteArray head, QByteArray filler, qint64 total) {
  return [head, filler, total, sent = qint64(0)]() mutable {
    QByteArray chunk = sent == 0 ? head : filler;
    if (sent >= total) return QByteArray();
    sent += chunk.size();
    return chunk;
  };
}

TEST(WebAbuse, BadClientsAreCutOffAndTheBoardKeepsTicking) {
  WebLimits limits;
  limits.maxConnections = 24;
  limits.maxConnectionsPerAddress = limits.maxConnections;  // every client here comes from 127.0.0.1
  limits.answerWithin = 1500ms;
  limits.maxUnsentBytes = 256 * 1024;
  WebFixture f{Engine::SQLite, limits};
  meeting::individualFirstRound(f.board.schema);
  f.start();
  const quint16 port = f.server().port();

  // The board ticks every 100 ms here; each tick's time must reach the healthy client.
  std::set<QString> ticks;
  QObject::connect(&f.board.board(), &TFedit::boardChanged,
                   [&] { ticks.insert(f.board.board().board().lastRefresh.toString(Qt::ISODateWithMs)); });
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { f.board.refresh(); });
  // The healthy client keeps only each board's time, so that its own memory stays out of the figures.
  std::set<QString> seen;
  QWebSocket healthy;
  QObject::connect(&healthy, &QWebSocket::textMessageReceived, [&](const QString& m) {
    seen.insert(QJsonDocument::fromJson(m.toUtf8()).object().value(u"lastRefresh"_s).toString());
  });
  healthy.open(QUrl(u"ws://127.0.0.1:%1/api/feed"_s.arg(port)));
  ASSERT_TRUE(spinUntil([&] { return !seen.empty(); }));
  tick.start(100);

  const qint64 heapBefore = heapBytes();
  qint64 heapPeak = heapBefore;
  int connectionsPeak = 0;
  auto watch = [&] {
    heapPeak = std::max(heapPeak, heapBytes());
    connectionsPeak = std::max(connectionsPeak, f.server().counts().connections);
  };
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, watch);
  watcher.start(50);

  std::vector<std::unique_ptr<BadClient>> clients;
  QRandomGenerator random(14);
  // Random bytes.
  for (int i = 0; i < 4; ++i) {
    clients.push_back(std::make_unique<BadClient>(port, [&random, left = 64] () mutable {
      if (left-- == 0) return QByteArray();
      QByteArray bytes(4096, Qt::Uninitialized);
      random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
      return bytes;
    }));
  }
  // A header that never ends, a body far beyond any request, a header line byte by byte.
  for (int i = 0; i < 3; ++i) {
    clients.push_back(std::make_unique<BadClient>(
        port, stream("GET / HTTP/1.1\r\nHost: board\r\nX-Long: ", QByteArray(16 * 1024, 'a'), 8 << 20)));
    clients.push_back(std::make_unique<BadClient>(
        port, stream("POST /api/board HTTP/1.1\r\nHost: board\r\nContent-Length: 1073741824\r\n\r\n",
                     QByteArray(16 * 1024, '{'), 8 << 20)));
  }
  clients.push_back(std::make_unique<BadClient>(port, stream("GET / HTTP/1.1\r\n", "X", 64)));
  // An HTTP client that asks and asks and never reads the answers.
  QByteArray asks;
  for (int i = 0; i < 200; ++i) asks += "GET /api/board HTTP/1.1\r\nHost: board\r\n\r\n";
  clients.push_back(std::make_unique<BadClient>(port, stream(asks, asks, 40 << 20), false));
  // A feed client that never reads, while boards of 64 KiB each go out.
  clients.push_back(std::make_unique<BadClient>(
      port,
      stream("GET /api/feed HTTP/1.1\r\nHost: board\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
             "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n",
             {}, 1),
      false));
  // More idle connections than the server takes.
  for (int i = 0; i < 60; ++i) clients.push_back(std::make_unique<BadClient>(port, [] { return QByteArray(); }));

  // Boards of some 100 KB, one every 20 ms, for the feed client that never reads.
  int bigBoards = 0;
  QTimer big;
  QObject::connect(&big, &QTimer::timeout, [&] {
    Board b = f.board.board().board();
    b.setText(Control::Linfo, QString(32 * 1024, QChar(u'あ' + bigBoards % 64)));
    f.server().publish(b);
    if (++bigBoards == 100) big.stop();
  });
  big.start(20);

  // Every bad client is cut off; the server keeps no connection but the healthy feed's.
  spinUntil([&] { return bigBoards == 100 && f.server().counts().connections == 1; }, 30s);
  for (const auto& c : clients) c->drain();
  const bool allClosed =
      spinUntil([&] { return std::all_of(clients.begin(), clients.end(), [](const auto& c) { return c->closed(); }); },
                30s);
  EXPECT_TRUE(allClosed);
  EXPECT_TRUE(spinUntil([&] { return f.server().counts().connections == 1; }));
  tick.stop();
  watcher.stop();
  watch();

  qint64 sent = 0;
  for (const auto& c : clients) sent += c->sent();
  const WebServer::Counts counts = f.server().counts();
  std::cout << "abuse: " << clients.size() << " bad clients sent " << sent / 1024 << " KiB; heap before "
            << heapBefore / 1024 << " KiB, peak " << heapPeak / 1024 << " KiB (+" << (heapPeak - heapBefore) / 1024
            << " KiB); connections at most " << connectionsPeak << "; refused " << counts.refused << ", dropped "
            << counts.dropped << "; " << ticks.size() << " ticks" << std::endl;

  EXPECT_LE(connectionsPeak, limits.maxConnections);
  EXPECT_GT(counts.refused, 0) << "more connections came than the server takes";
  EXPECT_GE(counts.dropped, 2) << "both clients that never read";
  EXPECT_LT(heapPeak - heapBefore, qint64(24) << 20) << "memory bounded, whatever was sent";

  // Every tick reached the healthy client, and the server still answers.
  ASSERT_FALSE(ticks.empty());
  ASSERT_TRUE(spinUntil([&] { return std::includes(seen.begin(), seen.end(), ticks.begin(), ticks.end()); }));
  EXPECT_EQ(healthy.state(), QAbstractSocket::ConnectedState);
  EXPECT_EQ(httpGet(f.url(u"/api/board"_s)).status, 200);
}

}  // namespace
