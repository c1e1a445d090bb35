// What one client may take of the web server: so many connections from its address, a few seconds for a
// request's headers, and a request that fits the read buffer; a request too long is answered at once.
// Clients here speak HTTP by hand, so that they can do what no browser does.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>
#include <iostream>

#include "support/QtPrinters.h"
#include "support/WebFixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QHostAddress kOther(u"127.0.0.2"_s);  // loopback too: a second client address

// A client from an address of its own: sends what it is given (and then `more` chunks, as fast as the
// connection takes them, until it is closed), keeps what it hears, and when.
class RawClient {
 public:
  RawClient(quint16 port, const QByteArray& says, const QHostAddress& from = QHostAddress::LocalHost,
            std::function<QByteArray()> more = {})
      : m_more(std::move(more)) {
    QObject::connect(&m_socket, &QTcpSocket::connected, [this, says] {
      m_socket.write(says);
      if (m_more) QObject::connect(&m_socket, &QTcpSocket::bytesWritten, [this] { pump(); });
      pump();
    });
    QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] {
      if (heard.isEmpty()) answeredMs = m_clock.elapsed();
      heard += m_socket.readAll();
    });
    QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { closedMs = m_clock.elapsed(); });
    QObject::connect(&m_socket, &QTcpSocket::errorOccurred, [this] {
      if (closedMs < 0) closedMs = m_clock.elapsed();
    });
    m_clock.start();
    if (from != QHostAddress::LocalHost) m_socket.bind(from);
    m_socket.connectToHost(QHostAddress::LocalHost, port);
  }
  bool waitConnected() {
    return spinUntil([this] { return m_socket.state() == QAbstractSocket::ConnectedState; });
  }
  bool waitClosed(std::chrono::milliseconds timeout = 15s) {
    return spinUntil([this] { return closedMs >= 0; }, timeout);
  }
  void write(const QByteArray& bytes) { m_socket.write(bytes); }
  void close() { m_socket.abort(); }
  bool open() const { return closedMs < 0; }
  QByteArray statusLine() const { return heard.left(heard.indexOf("\r\n")); }

  QByteArray heard;
  qint64 answeredMs = -1;  // since the connection was asked for
  qint64 closedMs = -1;

 private:
  void pump() {
    while (m_more && m_socket.state() == QAbstractSocket::ConnectedState && m_socket.bytesToWrite() < 64 * 1024)
      m_socket.write(m_more());
  }

  QTcpSocket m_socket;
  QElapsedTimer m_clock;
  std::function<QByteArray()> m_more;
};

const QByteArray kBoard = "GET /api/board HTTP/1.1\r\nHost: board\r\n\r\n";
const QByteArray kFeed =
    "GET /api/feed HTTP/1.1\r\nHost: board\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
    "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";

TEST(WebLimits, ARequestTooLongIsAnsweredAtOnceAndClosed) {
  const WebLimits limits;  // as the program has them: 16 KiB, an answer within 10 s
  WebServer server(limits);
  ASSERT_TRUE(server.start({QHostAddress::LocalHost, 0}, nullptr));
  const QByteArray filler(16 * 1024, 'a');
  struct Case {
    const char* what;
    QByteArray says;
    bool endless;  // and `filler` after it, until closed
    const char* status;
  };
  const Case cases[] = {
      {"a header of 20 KB", "GET / HTTP/1.1\r\nHost: board\r\nX-Long: " + QByteArray(20'000, 'a') + "\r\n\r\n", false,
       "HTTP/1.1 431 Request Header Fields Too Large"},
      {"a header that never ends", "GET / HTTP/1.1\r\nHost: board\r\nX-Long: ", true,
       "HTTP/1.1 431 Request Header Fields Too Large"},
      {"a request line of 20 KB", "GET /" + QByteArray(20'000, 'a') + " HTTP/1.1\r\nHost: board\r\n\r\n", false,
       "HTTP/1.1 431 Request Header Fields Too Large"},
      {"a body of 64 KiB",
       "POST /api/board HTTP/1.1\r\nHost: board\r\nContent-Length: 65536\r\n\r\n" + filler.repeated(4), false,
       "HTTP/1.1 413 Content Too Large"},
      {"a body that never ends", "POST /api/board HTTP/1.1\r\nHost: board\r\nContent-Length: 1073741824\r\n\r\n", true,
       "HTTP/1.1 413 Content Too Large"},
  };
  std::vector<std::unique_ptr<RawClient>> clients;
  for (const Case& c : cases) {
    clients.push_back(std::make_unique<RawClient>(
        server.port(), c.says, QHostAddress::LocalHost,
        c.endless ? std::function<QByteArray()>([&] { return filler; }) : std::function<QByteArray()>()));
  }
  // And one that fits: a header just short of the limit.
  RawClient fits(server.port(), "GET /api/board HTTP/1.1\r\nHost: board\r\nX-Long: " +
                                    QByteArray(limits.maxRequestBytes - 100, 'a') + "\r\n\r\n");

  for (std::size_t i = 0; i < clients.size(); ++i) {
    RawClient& client = *clients[i];
    EXPECT_TRUE(client.waitClosed()) << cases[i].what;
    std::cout << cases[i].what << ": answered after " << client.answeredMs << " ms, closed after " << client.closedMs
              << " ms" << std::endl;
    EXPECT_EQ(client.statusLine(), cases[i].status) << cases[i].what;
    EXPECT_TRUE(client.heard.contains("\r\nConnection: close\r\n")) << cases[i].what;
    EXPECT_TRUE(client.heard.endsWith(" too long.\n") || client.heard.endsWith("takes no body.\n")) << cases[i].what;
    // At once: not when the connection's deadline cuts it off, with nothing said.
    EXPECT_LT(client.closedMs, 3000) << cases[i].what;
  }
  ASSERT_TRUE(spinUntil([&] { return !fits.heard.isEmpty(); }));
  EXPECT_EQ(fits.statusLine(), "HTTP/1.1 200 OK");
  EXPECT_TRUE(fits.open());
  EXPECT_TRUE(spinUntil([&] { return server.counts().connections == 1; })) << "only the one that fits";
}

TEST(WebLimits, AConnectionWithoutARequestsHeadersIsClosedAtItsDeadline) {
  WebLimits limits;
  limits.headersWithin = 1s;  // the answer's deadline stays at 10 s
  WebServer server(limits);
  ASSERT_TRUE(server.start({QHostAddress::LocalHost, 0}, nullptr));
  const quint16 port = server.port();
  struct Case {
    const char* what;
    QByteArray says;
  };
  int trickled = 0;
  const Case cases[] = {
      {"nothing sent", {}},
      {"a header line, then nothing", "GET /api/board HTTP/1.1\r\nHost: board\r\n"},
      {"a header a byte at a time, never ending", "GET /api/board HTTP/1.1\r\nX-Slow: "},
  };
  std::vector<std::unique_ptr<RawClient>> clients;
  for (const Case& c : cases) clients.push_back(std::make_unique<RawClient>(port, c.says));
  QTimer trickle;
  QObject::connect(&trickle, &QTimer::timeout, [&] {
    clients[2]->write("a");
    ++trickled;
  });
  trickle.start(100);
  // An idle keep-alive: answered, then nothing; its deadline runs from the answer.
  RawClient idle(port, kBoard);
  // A request in three pieces, well within the deadline.
  RawClient slowButInTime(port, "GET /api/board HTTP/1.1\r\n");
  QTimer::singleShot(200ms, [&] { slowButInTime.write("Host: board\r\n"); });
  QTimer::singleShot(400ms, [&] { slowButInTime.write("\r\n"); });
  // A feed that says nothing after its handshake: a feed has no deadline.
  FeedClient feed(port);

  for (std::size_t i = 0; i < clients.size(); ++i) {
    EXPECT_TRUE(clients[i]->waitClosed()) << cases[i].what;
    std::cout << cases[i].what << ": closed after " << clients[i]->closedMs << " ms" << std::endl;
    EXPECT_TRUE(clients[i]->heard.isEmpty()) << cases[i].what;
    // Given its time, and closed at the header's deadline, not the answer's.
    EXPECT_GE(clients[i]->closedMs, 500) << cases[i].what;
    EXPECT_LT(clients[i]->closedMs, 3000) << cases[i].what;
  }
  EXPECT_GT(trickled, 5);
  ASSERT_TRUE(idle.waitClosed());
  EXPECT_EQ(idle.statusLine(), "HTTP/1.1 200 OK");
  EXPECT_GE(idle.closedMs - idle.answeredMs, 500);
  EXPECT_LT(idle.closedMs - idle.answeredMs, 3000);
  EXPECT_EQ(slowButInTime.statusLine(), "HTTP/1.1 200 OK");
  ASSERT_TRUE(feed.waitForBoards(1));
  spinUntil([] { return false; }, 1500ms);
  EXPECT_FALSE(feed.closed);
  EXPECT_EQ(server.counts().connections, 1) << "the feed's";
}

TEST(WebLimits, OneAddressHoldsItsShareOfConnectionsAndTheOthersStillComeIn) {
  WebLimits limits;
  limits.maxConnectionsPerAddress = 4;
  WebServer server(limits);
  ASSERT_TRUE(server.start({QHostAddress::LocalHost, 0}, nullptr));
  const quint16 port = server.port();

  // Two idle connections and two feeds from the other address: its share, the feeds counted.
  std::vector<std::unique_ptr<RawClient>> held;
  for (const QByteArray& says : {QByteArray(), QByteArray(), kFeed, kFeed})
    held.push_back(std::make_unique<RawClient>(port, says, kOther));
  ASSERT_TRUE(spinUntil([&] { return server.counts().feedClients == 2 && server.counts().connections == 4; }));
  EXPECT_EQ(server.counts().fromOneAddress, 4);

  // One more from there is closed at once, without a word.
  RawClient refused(port, kBoard, kOther);
  ASSERT_TRUE(refused.waitClosed(3s));
  EXPECT_TRUE(refused.heard.isEmpty());
  EXPECT_EQ(server.counts().refused, 1);
  // 127.0.0.1 is served as ever: a page and its feed.
  EXPECT_EQ(httpGet(QUrl(u"http://127.0.0.1:%1/api/board"_s.arg(port))).status, 200);
  FeedClient feed(port);
  EXPECT_TRUE(feed.waitForBoards(1));

  // Once one of the other address's connections is gone, it may open another.
  held[0]->close();
  ASSERT_TRUE(spinUntil([&] { return server.counts().connections == 4; }));  // three of its and the feed
  RawClient again(port, kBoard, kOther);
  ASSERT_TRUE(spinUntil([&] { return !again.heard.isEmpty(); }));
  EXPECT_EQ(again.statusLine(), "HTTP/1.1 200 OK");
  EXPECT_EQ(server.counts().fromOneAddress, 4);
  for (std::size_t i = 1; i < held.size(); ++i) EXPECT_TRUE(held[i]->open());
  EXPECT_EQ(server.counts().refused, 1);
}

}  // namespace
