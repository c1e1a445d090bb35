// Bad clients against the web server while the board ticks: random bytes, a header and a body that never
// end, a request sent byte by byte, more idle connections than the server takes, and clients that never
// read, an HTTP one and a feed one. The server cuts each off, never holds more connections than its
// limit, keeps its memory bounded, and every tick of the board still reaches a well-behaved feed client.
// And one address that floods the server with all of these, again and again: the viewers at another
// address are still answered at once, and their feeds keep every tick.
#include <gtest/gtest.h>
#include <malloc.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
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

const QByteArray kFeedHandshake =
    "GET /api/feed HTTP/1.1\r\nHost: board\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
    "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";

// One address that floods the server: connections that each send what they were given (perhaps nothing)
// and connect again a moment after the server closes them, for as long as the flood lives. Only those
// told to read anything read, and they keep the first line of what they hear.
class Flood {
 public:
  Flood(quint16 port, const QHostAddress& from) : m_port(port), m_from(from) {}

  void add(int count, const QByteArray& says, bool reads = false) {
    for (int i = 0; i < count; ++i) {
      m_connections.push_back(std::make_unique<Connection>());
      Connection* c = m_connections.back().get();
      c->says = says;
      if (!reads) c->socket.setReadBufferSize(1);  // and nothing reads that byte
      QObject::connect(&c->socket, &QTcpSocket::connected, [c] { c->socket.write(c->says); });
      QObject::connect(&c->socket, &QTcpSocket::disconnected, [this, c] { again(c); });
      QObject::connect(&c->socket, &QTcpSocket::errorOccurred, [this, c] { again(c); });
      if (reads) {
        QObject::connect(&c->socket, &QTcpSocket::readyRead, [this, c] {
          const QByteArray heard = c->socket.readAll();
          if (!c->heard) m_firstLines.append(heard.left(heard.indexOf('\r')));
          c->heard = true;
        });
      }
      connect(c);
    }
  }
  int connects() const { return m_connects; }
  // How many connections heard this first line.
  qsizetype heard(const QByteArray& firstLine) const { return m_firstLines.count(firstLine); }

 private:
  struct Connection {
    QTcpSocket socket;
    QByteArray says;
    bool heard = false;  // since it last connected
    bool waiting = false;
  };
  void connect(Connection* c) {
    ++m_connects;
    c->heard = false;
    c->socket.bind(m_from);
    c->socket.connectToHost(QHostAddress::LocalHost, m_port);
  }
  void again(Connection* c) {
    if (c->waiting) return;
    c->waiting = true;
    QTimer::singleShot(250ms, &c->socket, [this, c] {
      c->waiting = false;
      c->socket.abort();
      connect(c);
    });
  }

  const quint16 m_port;
  const QHostAddress m_from;
  std::vector<std::unique_ptr<Connection>> m_connections;
  QByteArrayList m_firstLines;
  int m_connects = 0;
};

// A viewer's GET of the board on a connection of its own: the status it got and how long it took.
struct Look {
  std::unique_ptr<QNetworkAccessManager> network = std::make_unique<QNetworkAccessManager>();
  QNetworkReply* reply = nullptr;
  QElapsedTimer clock;
  qint64 ms = -1;  // until the answer, or the failure
  int status = 0;
};

TEST(WebAbuse, OneAddressFloodingLeavesEveryOtherAddressServedAndTheBoardTicking) {
  WebFixture f{Engine::SQLite};  // the limits as the program has them
  const WebLimits limits;
  meeting::individualFirstRound(f.board.schema);
  f.start();
  const quint16 port = f.server().port();

  std::set<QString> ticks;
  QObject::connect(&f.board.board(), &TFedit::boardChanged,
                   [&] { ticks.insert(f.board.board().board().lastRefresh.toString(Qt::ISODateWithMs)); });
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { f.board.refresh(); });
  std::set<QString> seen;
  QWebSocket viewer;
  QObject::connect(&viewer, &QWebSocket::textMessageReceived, [&](const QString& m) {
    seen.insert(QJsonDocument::fromJson(m.toUtf8()).object().value(u"lastRefresh"_s).toString());
  });
  viewer.open(QUrl(u"ws://127.0.0.1:%1/api/feed"_s.arg(port)));
  ASSERT_TRUE(spinUntil([&] { return !seen.empty(); }));
  tick.start(100);

  int fromOnePeak = 0;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout,
                   [&] { fromOnePeak = std::max(fromOnePeak, f.server().counts().fromOneAddress); });
  watcher.start(50);

  // The flood, from 127.0.0.2: idle connections, requests that stop after a header line, requests with
  // a header of 20 KB, and feeds that never read.
  Flood flood(port, QHostAddress(u"127.0.0.2"_s));
  flood.add(20, "GET / HTTP/1.1\r\nHost: board\r\nX-Long: " + QByteArray(20 * 1024, 'a') + "\r\n\r\n", true);
  flood.add(50, kFeedHandshake);
  flood.add(200, {});
  flood.add(200, "GET /api/board HTTP/1.1\r\nHost: board\r\n");

  // Meanwhile a viewer at 127.0.0.1 asks for the board twice a second, each time on a new connection, and
  // another viewer's page opens the feed.
  std::vector<std::unique_ptr<Look>> looks;
  auto look = [&] {
    auto l = std::make_unique<Look>();
    QNetworkRequest request(f.url(u"/api/board"_s));
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    l->clock.start();
    l->reply = l->network->get(request);
    QObject::connect(l->reply, &QNetworkReply::finished, [l = l.get()] {
      l->ms = l->clock.elapsed();
      l->status = l->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      l->network.release()->deleteLater();  // and its connection with it
    });
    looks.push_back(std::move(l));
  };
  QTimer looking;
  QObject::connect(&looking, &QTimer::timeout, look);
  looking.start(500);
  std::unique_ptr<FeedClient> late;
  QTimer::singleShot(4s, [&] { late = std::make_unique<FeedClient>(port); });

  spinUntil([] { return false; }, 8s);  // the flood goes on: longer than a header's deadline, twice over
  looking.stop();
  spinUntil([&] { return std::all_of(looks.begin(), looks.end(), [](const auto& l) { return l->ms >= 0; }); }, 12s);
  tick.stop();
  watcher.stop();

  qint64 slowest = 0;
  int answered = 0;
  for (const auto& l : looks) {
    slowest = std::max(slowest, l->ms);
    if (l->status == 200) ++answered;
  }
  const WebServer::Counts counts = f.server().counts();
  std::cout << "flood: " << flood.connects() << " connections from one address, " << counts.refused << " refused, "
            << flood.heard("HTTP/1.1 431 Request Header Fields Too Large")
            << " oversized requests answered 431; the other address's " << looks.size() << " requests: " << answered
            << " answered 200, the slowest after " << slowest << " ms; at most " << fromOnePeak
            << " connections from one address; " << ticks.size() << " ticks" << std::endl;

  for (const auto& l : looks) {
    EXPECT_EQ(l->status, 200);
    EXPECT_LT(l->ms, 3000) << "answered at once, not after the flood's connections time out";
  }
  // The flood held its address's share, and no more.
  EXPECT_EQ(fromOnePeak, limits.maxConnectionsPerAddress);
  ASSERT_TRUE(late);
  EXPECT_TRUE(late->waitForBoards(1, 3s)) << "a page opened during the flood gets the board";
  ASSERT_FALSE(ticks.empty());
  EXPECT_TRUE(spinUntil([&] { return std::includes(seen.begin(), seen.end(), ticks.begin(), ticks.end()); }));
  EXPECT_EQ(viewer.state(), QAbstractSocket::ConnectedState);
}

}  // namespace
