// The web server's answers, without a window: its pages and JSON, GET and HEAD only, 404 elsewhere, and
// the feed that sends the board at once and at every change.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QTcpServer>

#include "board/BoardJson.h"
#include "support/QtPrinters.h"
#include "support/WebFixture.h"

using namespace Qt::StringLiterals;

namespace {

// Each test gets its own WebServer on a loopback port chosen by the kernel (port 0); `url` builds
// addresses from the port it actually got.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QString error;
    ASSERT_TRUE(server.start({QHostAddress::LocalHost, 0}, &error)) << error.toStdString();
  }
  QUrl url(const char* path) const {
    return QUrl(u"http://127.0.0.1:%1"_s.arg(server.port()) + QLatin1String(path));
  }
  // A board that says `name` on the hill.
  static Board boardWith(const QString& name) {
    // Only the state and the name on the hill are set; every other field keeps the default Board's
    // value.
    Board b;
    b.state = BoardState::Running;
    b.setText(Control::eName, name);
    return b;
  }

  WebServer server;
};

TEST_F(ServerTest, EveryPageAndItsFilesWithTheirTypes) {
  struct Case {
    const char* path;
    const char* type;
    const char* contains;
  };
  // Each body must hold a marker tying it to the others: a page names its script, and both scripts
  // name the shared feed.
  for (const Case& c : {Case{"/", "text/html", "/board.js"}, Case{"/overlay", "text/html", "/overlay.js"},
                        Case{"/board.css", "text/css", "#board"}, Case{"/board.js", "text/javascript", "followBoard"},
                        Case{"/overlay.css", "text/css", "#third"},
                        Case{"/overlay.js", "text/javascript", "followBoard"},
                        Case{"/feed.js", "text/javascript", "/api/feed"}}) {
    const HttpAnswer a = httpGet(url(c.path));
    EXPECT_EQ(a.status, 200) << c.path;
    EXPECT_TRUE(a.headers.value("content-type").startsWith(c.type)) << c.path << ": " << a.headers.value("content-type").toStdString();
    EXPECT_TRUE(a.body.contains(c.contains)) << c.path;
  }
}

TEST_F(ServerTest, TheBoardAsJsonIsTheLastPublished) {
  // Before any `publish`, the answer equals the JSON of a default-constructed Board.
  EXPECT_EQ(httpJson(url("/api/board")), boardJson(Board())) << "before anything is published: the stored layout";
  const Board b = boardWith(u"鷹見 遥斗"_s);
  server.publish(b);
  // A published board reaches the HTTP answer asynchronously, so this polls until it shows; the
  // checks after it catch a timeout.
  spinUntil([&] { return httpJson(url("/api/board")) == boardJson(b); });
  const HttpAnswer a = httpGet(url("/api/board"));
  EXPECT_EQ(QJsonDocument::fromJson(a.body).object(), boardJson(b));
  EXPECT_EQ(a.headers.value("content-type"), "application/json; charset=utf-8");
  EXPECT_EQ(a.headers.value("cache-control"), "no-store");
  EXPECT_EQ(a.headers.value("access-control-allow-origin"), "*");
}

TEST_F(ServerTest, TheWindowsLayoutOnceTheWindowHasGivenIt) {
  // 503 until `setWindowLayout` has been called at least once.
  EXPECT_EQ(httpGet(url("/api/layout")).status, 503);
  server.setWindowLayout({{u"width"_s, 843}});
  EXPECT_EQ(httpJson(url("/api/layout")).value(u"width"_s).toInt(), 843);
}

TEST_F(ServerTest, HeadAnswersAsGetWithoutTheBody) {
  for (const char* path : {"/", "/api/board", "/overlay.js", "/nothing-here"}) {
    const HttpAnswer get = httpGet(url(path));
    const HttpAnswer head = httpRequest(url(path), "HEAD");
    EXPECT_EQ(head.status, get.status) << path;
    // HEAD gives the length GET's body would have, while sending no body itself.
    EXPECT_EQ(head.headers.value("content-length"), QByteArray::number(get.body.size())) << path;
    EXPECT_EQ(head.headers.value("content-type"), get.headers.value("content-type")) << path;
    EXPECT_TRUE(head.body.isEmpty()) << path;
  }
}

TEST_F(ServerTest, EveryOtherMethodIsRefusedAndChangesNothing) {
  const Board b = boardWith(u"北原 拓真"_s);
  server.publish(b);
  spinUntil([&] { return httpJson(url("/api/board")) == boardJson(b); });
  // An unknown method such as "BREW" gets the same 405 and Allow header; each request carries a
  // body that tries to change the name, which the final check shows had no effect.
  for (const char* method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS", "CONNECT", "TRACE", "BREW"}) {
    for (const char* path : {"/", "/api/board", "/api/feed", "/elsewhere"}) {
      const HttpAnswer a = httpRequest(url(path), method, R"({"fields":{"eName":{"text":"x"}}})");
      EXPECT_EQ(a.status, 405) << method << " " << path;
      EXPECT_EQ(a.headers.value("allow"), "GET, HEAD") << method << " " << path;
    }
  }
  EXPECT_EQ(httpJson(url("/api/board")), boardJson(b));
}

TEST_F(ServerTest, UnknownPathsAreNotFound) {
  // Near misses of real paths: a trailing slash, a bare prefix, an extra segment, a traversal and
  // the files' source folder.
  for (const char* path : {"/index.html", "/api", "/api/board/", "/api/boards", "/overlay/", "/../etc/passwd",
                           "/web/board.js", "/api/feed/x"}) {
    EXPECT_EQ(httpGet(url(path)).status, 404) << path;
  }
}

TEST_F(ServerTest, TheFeedIsAWebSocketOnlyAtItsPath) {
  // 426 asks for an upgrade: the feed answers WebSocket handshakes only.
  EXPECT_EQ(httpGet(url("/api/feed")).status, 426) << "a plain GET of the feed";
  FeedClient elsewhere(server.port(), u"/api/board"_s);
  EXPECT_FALSE(elsewhere.waitConnected()) << "a WebSocket anywhere else";
  FeedClient feed(server.port());
  EXPECT_TRUE(feed.waitConnected());
}

TEST_F(ServerTest, TheFeedSendsTheBoardAtOnceAndThenOnceForEachChange) {
  FeedClient feed(server.port());
  ASSERT_TRUE(feed.waitForBoards(1));
  EXPECT_EQ(feed.boards[0], boardJson(Board()));

  const Board first = boardWith(u"一"_s);
  const Board second = boardWith(u"二"_s);
  server.publish(first);
  // Publishing a board equal to the last one sends nothing, so the feed gets three boards in all:
  // the default one, `first` and `second`.
  server.publish(first);  // drawn again, unchanged: nothing to send
  server.publish(second);
  ASSERT_TRUE(feed.waitForBoards(3));
  FeedClient late(server.port());
  ASSERT_TRUE(late.waitForBoards(1));
  EXPECT_EQ(late.boards[0], boardJson(second)) << "a client that comes later gets the board as it is";
  // Counted after the late client's first board has arrived.
  EXPECT_EQ(feed.boards.size(), 3);
  EXPECT_EQ(feed.boards[1], boardJson(first));
  EXPECT_EQ(feed.boards[2], boardJson(second));
  // Both `feed` and `late` are still connected.
  EXPECT_EQ(server.counts().feedClients, 2);
}

TEST_F(ServerTest, WhatAFeedClientSaysIsIgnoredAndTooMuchOfItEndsThatClientOnly) {
  FeedClient talker(server.port());
  FeedClient listener(server.port());
  ASSERT_TRUE(talker.waitForBoards(1));
  ASSERT_TRUE(listener.waitForBoards(1));
  talker.socket.sendTextMessage(u"{\"fields\":{\"eName\":{\"text\":\"x\"}}}"_s);
  // A 64 KiB message is expected to close the talker's connection, while the first message is
  // simply ignored.
  talker.socket.sendTextMessage(QString(64 * 1024, u'x'));
  EXPECT_TRUE(talker.waitClosed());
  server.publish(boardWith(u"三"_s));
  ASSERT_TRUE(listener.waitForBoards(2));
  EXPECT_EQ(listener.boards[1], boardJson(boardWith(u"三"_s)));
  // The listener keeps its connection and the board stays as published, untouched by the talker's
  // JSON.
  EXPECT_FALSE(listener.closed);
  EXPECT_EQ(httpJson(url("/api/board")), boardJson(boardWith(u"三"_s)));
}

TEST_F(ServerTest, FeedClientsHearTheServerGo) {
  auto gone = std::make_unique<WebServer>();
  ASSERT_TRUE(gone->start({QHostAddress::LocalHost, 0}, nullptr));
  FeedClient feed(gone->port());
  ASSERT_TRUE(feed.waitForBoards(1));
  // Destroying the server is expected to close the connections of its feed clients.
  gone.reset();
  EXPECT_TRUE(feed.waitClosed());
}

TEST_F(ServerTest, APortInUseIsReported) {
  WebServer second;
  QString error;
  // A second server on the port the fixture holds fails to start and fills `error` with a reason.
  EXPECT_FALSE(second.start({QHostAddress::LocalHost, server.port()}, &error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
