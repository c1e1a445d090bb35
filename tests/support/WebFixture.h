#pragma once

// The board's window with its web server, wired as `jumpboard --serve` wires them, on a fresh
// competition database of one engine; and a plain HTTP client for the tests.
//
//   WebFixture f{Engine::SQLite};
//   f.board.schema.setOnly("hon", {{"hon", "1"}});
//   f.start();                                     // server on a free loopback port, the window shown
//   HttpAnswer a = httpGet(f.url("/api/board"));

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QUrl>
#include <QWebSocket>
#include <chrono>
#include <functional>
#include <memory>

#include "support/BoardFixture.h"
#include "web/WebServer.h"

class WebFixture {
 public:
  explicit WebFixture(Engine engine, const WebLimits& limits = {});
  ~WebFixture();

  void start();        // the server, then the window (start-up runs), then the window's layout to the server
  void stopServer();   // the server goes, as when the program ends; the window stays
  void startServer();  // a server (again, on the same port), given the window's layout and board

  QUrl url(const QString& path) const;
  WebServer& server() { return *m_server; }

  BoardFixture board;
  bool keepRunning = false;  // the window as `jumpboard --keep-running` runs it; before start()

 private:
  WebLimits m_limits;
  std::unique_ptr<WebServer> m_server;
  quint16 m_port = 0;
};

struct HttpAnswer {
  int status = 0;  // 0: no answer
  QByteArray body;
  QMap<QByteArray, QByteArray> headers;  // names in lower case
};
HttpAnswer httpRequest(const QUrl& url, const QByteArray& method = "GET", const QByteArray& body = {});
inline HttpAnswer httpGet(const QUrl& url) { return httpRequest(url); }
QJsonObject httpJson(const QUrl& url);  // GET, parsed; empty when not JSON

// A client of the feed that keeps every board it receives.
class FeedClient {
 public:
  explicit FeedClient(quint16 port, const QString& path = QStringLiteral("/api/feed"));
  bool waitConnected();
  bool waitForBoards(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10));  // at least
  bool waitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  QWebSocket socket;
  QList<QJsonObject> boards;
  bool closed = false;
};

// Runs the event loop until `done()` or the timeout; false on the timeout.
bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));
