/*
 * Wires a BoardFixture's window to a WebServer on loopback and gives the tests HTTP and WebSocket
 * clients that run Qt's event loop while they wait. start() brings up the server first, then the
 * window, then hands the window's layout to the server. From then on the window's board and
 * standings signals go to whichever server currently exists. stopServer() and startServer() can
 * take the server down and bring it back while the window keeps running, and m_port keeps the
 * server on the same port. Every wait in the file goes through spinUntil, so replies and socket
 * messages arrive while a helper is waiting.
 */
#include "support/WebFixture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <stdexcept>

#include "app/WindowLayout.h"

WebFixture::WebFixture(Engine engine, const WebLimits& limits) : board(engine), m_limits(limits) {}

// The server goes before the board ends, so the lambdas connected in start() find m_server null if
// the board emits anything while ending.
WebFixture::~WebFixture() {
  m_server.reset();
  board.end();
}

void WebFixture::startServer() {
  m_server = std::make_unique<WebServer>(m_limits);
  QString error;
  // m_port is 0 on the first call, which asks for any free port; later calls reuse the port
  // remembered on the next line.
  if (!m_server->start({QHostAddress::LocalHost, m_port}, &error))
    throw std::runtime_error("web server: " + error.toStdString());
  m_port = m_server->port();
  // A server that comes back finds the window as it stands.
  if (board.hasWindow()) {
    m_server->setWindowLayout(windowLayout(board.board()));
    m_server->publish(board.board().board());
    m_server->publishStandings(board.board().reader().standings());
  }
}

void WebFixture::stopServer() {
  m_server.reset();
}

void WebFixture::start() {
  startServer();
  board.create();
  board.board().setKeepRunning(keepRunning);
  board.board().reader().setStandings(true);
  // The lambdas check m_server because stopServer() can reset it while these connections stay in
  // place.
  QObject::connect(&board.board(), &TFedit::boardChanged, [this] {
    if (m_server) m_server->publish(board.board().board());
  });
  QObject::connect(&board.board().reader(), &BoardReader::standingsChanged, [this](const Standings& standings) {
    if (m_server) m_server->publishStandings(standings);
  });
  board.board().show();
  // Delivers the queued method calls already posted to the window, so the layout read on the next
  // line reflects them.
  QCoreApplication::sendPostedEvents(&board.board(), QEvent::MetaCall);
  m_server->setWindowLayout(windowLayout(board.board()));
}

QUrl WebFixture::url(const QString& path) const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  QDeadlineTimer deadline(timeout);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    // Sleeps until an event arrives or 20 ms pass, so done() and the deadline are checked at least
    // every 20 ms without busy waiting.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

FeedClient::FeedClient(quint16 port, const QString& path) {
  QObject::connect(&socket, &QWebSocket::textMessageReceived,
                   [this](const QString& m) { boards.append(QJsonDocument::fromJson(m.toUtf8()).object()); });
  QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
  socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(port).arg(path)));
}

bool FeedClient::waitConnected() {
  // The loop also ends on a close, so the state is checked again: a socket that closed instead of
  // connecting gives false.
  return spinUntil([this] { return socket.state() == QAbstractSocket::ConnectedState || closed; }) &&
         socket.state() == QAbstractSocket::ConnectedState;
}

bool FeedClient::waitForBoards(int count, std::chrono::milliseconds timeout) {
  return spinUntil([&] { return boards.size() >= count; }, timeout);
}

bool FeedClient::waitClosed(std::chrono::milliseconds timeout) {
  return spinUntil([this] { return closed; }, timeout);
}

HttpAnswer httpRequest(const QUrl& url, const QByteArray& method, const QByteArray& body) {
  QNetworkAccessManager network;
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  QBuffer data;
  data.setData(body);
  // A custom "HEAD" would wait for a body; Qt's own head() knows there is none.
  QNetworkReply* reply =
      method == "HEAD" ? network.head(request) : network.sendCustomRequest(request, method, &data);
  // On the 20 s timeout the reply is unfinished and its status attribute converts to 0, the
  // header's "no answer".
  spinUntil([reply] { return reply->isFinished(); }, std::chrono::seconds(20));
  HttpAnswer answer;
  answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  answer.body = reply->readAll();
  for (const auto& [name, value] : reply->rawHeaderPairs()) answer.headers.insert(name.toLower(), value);
  // abort() ends a request still running after a timeout before the reply is deleted; the local
  // manager goes on return.
  reply->abort();
  delete reply;
  return answer;
}

QJsonObject httpJson(const QUrl& url) {
  // A body that is not JSON gives a null document, whose object() is empty.
  return QJsonDocument::fromJson(httpGet(url).body).object();
}
