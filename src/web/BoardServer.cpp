/*
 * Serves the board read-only over HTTP and WebSocket from JSON held as bytes. publish and
 * publishStandings serialize compactly, keep the result only when it differs from what is held,
 * and push it to that feed's clients; handleRequest answers GETs from the same bytes, and
 * servePage answers from compiled-in resources. Every answer goes through reply, which tells the
 * Listener, so the connection's deadlines start again. Upgraded connections reach takeFeedClients,
 * which finds each one's socket in the listener, hands it over so that no deadline cuts it, and
 * adds it to one of two feed lists. A client with too much unsent is cut off instead of written
 * to, and counted.
 */
#include "web/BoardServer.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonArray>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>

#include "board/BoardJson.h"
#include "standings/Standings.h"
#include "platform/Logging.h"
#include "web/Listener.h"

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;

// Also marks JSON answers: reply compares the type with this value to add the CORS header, so the
// JSON routes must pass this very value.
const QByteArray kJson = QByteArrayLiteral("application/json; charset=utf-8");
const QByteArray kText = QByteArrayLiteral("text/plain; charset=utf-8");

// The pages and what they load, compiled in: path, resource, type.
struct Page {
  const char* path;
  const char* resource;
  const char* type;
};
// Matched exactly against the URL's path alone, so "/overlay/" gets a 404 while "/standings?x"
// serves the page.
constexpr Page kPages[] = {
    {"/", ":/web/board.html", "text/html; charset=utf-8"},
    {"/overlay", ":/web/overlay.html", "text/html; charset=utf-8"},
    {"/standings", ":/web/standings.html", "text/html; charset=utf-8"},
    {"/overlay/standings", ":/web/standings-overlay.html", "text/html; charset=utf-8"},
    {"/board.css", ":/web/board.css", "text/css; charset=utf-8"},
    {"/board.js", ":/web/board.js", "text/javascript; charset=utf-8"},
    {"/overlay.css", ":/web/overlay.css", "text/css; charset=utf-8"},
    {"/overlay.js", ":/web/overlay.js", "text/javascript; charset=utf-8"},
    {"/standings.css", ":/web/standings.css", "text/css; charset=utf-8"},
    {"/standings.js", ":/web/standings.js", "text/javascript; charset=utf-8"},
    {"/standings-overlay.css", ":/web/standings-overlay.css", "text/css; charset=utf-8"},
    {"/standings-overlay.js", ":/web/standings-overlay.js", "text/javascript; charset=utf-8"},
    {"/feed.js", ":/web/feed.js", "text/javascript; charset=utf-8"},
    {"/brokerfeed.js", ":/web/brokerfeed.js", "text/javascript; charset=utf-8"},
    {"/mqtt.min.js", ":/web/mqtt.min.js", "text/javascript; charset=utf-8"},
    {"/mqtt.LICENSE.md", ":/web/mqtt.LICENSE.md", "text/markdown; charset=utf-8"},
};

// HEAD is answered like GET with the body left out (see reply).
bool readOnly(const QHttpServerRequest& request) {
  return request.method() == Method::Get || request.method() == Method::Head;
}

// Equal objects give equal bytes, which lets publish spot an unchanged board by comparing bytes.
QByteArray compact(const QJsonObject& json) {
  return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

// "?standings" or "?rows": a query item without a value.
bool asks(const QUrl& url, const QString& item) {
  // True whether or not the item carries a value, so "?rows=1" asks for the rows too.
  return QUrlQuery(url).hasQueryItem(item);
}

bool asksForWebSocket(const QHttpServerRequest& request) {
  // Connection may list several tokens, such as "keep-alive, Upgrade", hence the search in its
  // lowercased value.
  return request.value("connection").toLower().contains("upgrade") &&
         request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
}

}  // namespace

// Starting from an empty board and standings lets /api/board answer before the first publish; a
// first publish of an empty board then sends nothing.
BoardServer::BoardServer(const WebLimits& limits, QObject* parent)
    : QAbstractHttpServer(parent),
      m_limits(limits),
      m_board(compact(boardJson(Board()))),
      m_standings(compact(standingsJson(Standings()))),
      m_standingsRows(QJsonDocument(standingsRowsJson(Standings())).toJson(QJsonDocument::Compact)) {
  connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &BoardServer::takeFeedClients);
}

BoardServer::~BoardServer() {
  // The feed's clients hear that the board is going, before their sockets go with the listener.
  for (QWebSocket* client : m_feed + m_standingsFeed) client->close(QWebSocketProtocol::CloseCodeGoingAway);
  qDeleteAll(m_feed);
  qDeleteAll(m_standingsFeed);
}

// A failed listen deletes the listener and leaves m_listener null, so the counters read 0.
bool BoardServer::start(const QHostAddress& address, quint16 port, QString* error) {
  auto* listener = new Listener(m_limits, this);
  if (!listener->listen(address, port)) {
    if (error) *error = listener->errorString();
    delete listener;
    return false;
  }
  m_listener = listener;
  bind(listener);
  return true;
}

quint16 BoardServer::port() const {
  return m_listener ? m_listener->serverPort() : 0;
}

int BoardServer::openConnections() const {
  return m_listener ? m_listener->openConnections() : 0;
}

int BoardServer::mostFromOneAddress() const {
  return m_listener ? m_listener->mostFromOneAddress() : 0;
}

int BoardServer::refusedConnections() const {
  return m_listener ? m_listener->refusedConnections() : 0;
}

void BoardServer::setWindowLayout(const QByteArray& json) {
  m_layout = json;
}

// True means dealt with (answered, cut off, or left for the upgrade); false sends the request to
// missingHandler.
bool BoardServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  if (!readOnly(request)) return false;  // 405, from missingHandler
  const QString path = request.url().path();
  // A WebSocket request to another path, or a HEAD, gets false and so a 404.
  if (asksForWebSocket(request)) {
    // Writing nothing lets Qt turn the connection into a WebSocket; anywhere else it is refused.
    return path == QLatin1String("/api/feed") && request.method() == Method::Get;
  }
  // Past maxUnsentBytes waiting to go out the connection is aborted; true keeps missingHandler
  // from writing to it.
  if (cutOffIfNotReading(socket->bytesToWrite(), [socket] { Listener::cutOff(socket); })) return true;

  if (path == QLatin1String("/api/board")) {
    reply(request, socket, Status::Ok, kJson, m_board);
  } else if (path == QLatin1String("/api/standings")) {
    reply(request, socket, Status::Ok, kJson, asks(request.url(), QStringLiteral("rows")) ? m_standingsRows : m_standings);
  } else if (path == QLatin1String("/api/layout")) {
    if (m_layout.isEmpty())
      reply(request, socket, Status::ServiceUnavailable, kText, QByteArrayLiteral("The board is starting.\n"));
    else
      reply(request, socket, Status::Ok, kJson, m_layout);
  } else if (path == QLatin1String("/api/feed")) {
    reply(request, socket, Status::UpgradeRequired, kText,
          QByteArrayLiteral("The feed is a WebSocket: ws://this-host/api/feed\n"));
  } else {
    // Paths not in kPages, and pages whose resource will not open, fall through to
    // missingHandler's 404.
    return servePage(request, socket, path);
  }
  return true;
}

bool BoardServer::servePage(const QHttpServerRequest& request, QTcpSocket* socket, const QString& path) {
  for (const Page& page : kPages) {
    if (path != QLatin1String(page.path)) continue;
    QFile file(QLatin1String(page.resource));
    if (!file.open(QIODevice::ReadOnly)) return false;
    reply(request, socket, Status::Ok, QByteArray(page.type), file.readAll());
    return true;
  }
  return false;
}

// Runs whenever handleRequest returns false, so this alone picks 404 or 405.
void BoardServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  if (readOnly(request))
    reply(request, socket, Status::NotFound, kText, QByteArrayLiteral("Not found.\n"));
  else
    reply(request, socket, Status::MethodNotAllowed, kText,
          QByteArrayLiteral("The board is read only: GET and HEAD.\n"));
}

void BoardServer::reply(const QHttpServerRequest& request, QTcpSocket* socket, Status status, const QByteArray& type,
                        const QByteArray& body) {
  // The socket may already have been cut off; then nothing is written and its deadlines are left
  // alone.
  if (socket->state() != QAbstractSocket::ConnectedState) return;
  QHttpServerResponder responder = makeResponder(request, socket);
  responder.writeStatusLine(status);
  responder.writeHeader("Content-Type", type);
  // The whole body's length even for HEAD, which reports what a GET would receive.
  responder.writeHeader("Content-Length", QByteArray::number(body.size()));
  responder.writeHeader("Cache-Control", "no-store");
  responder.writeHeader("X-Content-Type-Options", "nosniff");
  if (status == Status::MethodNotAllowed) responder.writeHeader("Allow", "GET, HEAD");
  // Anyone may read the board, from any page.
  if (type == kJson) responder.writeHeader("Access-Control-Allow-Origin", "*");
  if (request.method() == Method::Head)
    responder.writeBody("", 0);
  else
    responder.writeBody(body);
  // Restarts both deadlines, so a kept-alive connection gets a fresh headersWithin for its next
  // request.
  m_listener->answered(socket);
}

void BoardServer::takeFeedClients() {
  while (hasPendingWebSocketConnections()) {
    // Owned by the server from here.
    QWebSocket* client = nextPendingWebSocketConnection().release();
    client->setParent(this);
    // The WebSocket runs over one of the listener's sockets; its peer address and port find which.
    QTcpSocket* socket = m_listener->connectionFrom(client->peerAddress(), client->peerPort());
    if (!socket) {  // not one of the listener's: no limits apply to it, so it may not stay
      delete client;
      continue;
    }
    // Drops the ConnectionWatch, whose deadlines would cut off a feed that sends no requests; the
    // socket still counts as open while it lives.
    m_listener->handOver(socket, client);
    client->setMaxAllowedIncomingFrameSize(quint64(m_limits.maxFeedMessageBytes));
    client->setMaxAllowedIncomingMessageSize(quint64(m_limits.maxFeedMessageBytes));
    // The feed brings the board, or with ?standings the standings.
    const bool standings = asks(client->requestUrl(), QStringLiteral("standings"));
    // Removed from both lists, as it is in only one; deleteLater because it is still emitting.
    connect(client, &QWebSocket::disconnected, this, [this, client] {
      m_feed.removeOne(client);
      m_standingsFeed.removeOne(client);
      client->deleteLater();
    });
    (standings ? m_standingsFeed : m_feed).append(client);
    // A new client gets the current state at once, not only at the next change.
    send(client, standings ? m_standings : m_board);
  }
}

void BoardServer::publish(const Board& board) {
  const QByteArray json = compact(boardJson(board));
  // Unchanged JSON sends nothing, so refreshing an unchanged board costs the clients nothing.
  if (json == m_board) return;
  m_board = json;
  // Iterates a copy, in case a client aborted in send leaves m_feed through its disconnected
  // handler during the loop.
  for (QWebSocket* client : QList<QWebSocket*>(m_feed)) send(client, m_board);
}

void BoardServer::publishStandings(const Standings& standings) {
  const QByteArray json = compact(standingsJson(standings));
  if (json == m_standings) return;
  m_standings = json;
  // Rebuilt only in the same step as m_standings, so both come from one standings.
  m_standingsRows = QJsonDocument(standingsRowsJson(standings)).toJson(QJsonDocument::Compact);
  for (QWebSocket* client : QList<QWebSocket*>(m_standingsFeed)) send(client, m_standings);
}

void BoardServer::send(QWebSocket* client, const QByteArray& json) {
  if (cutOffIfNotReading(client->bytesToWrite(), [client] { client->abort(); })) return;
  client->sendTextMessage(QString::fromUtf8(json));
}

// With the default 1 MiB limit, 1,048,576 unsent bytes still pass and 1,048,577 cut the client;
// true tells the caller to write nothing.
bool BoardServer::cutOffIfNotReading(qint64 unsent, const std::function<void()>& cut) {
  if (unsent <= m_limits.maxUnsentBytes) return false;
  ++m_dropped;
  qCDebug(lcWeb) << "dropped a client that does not read:" << unsent << "bytes unsent";
  cut();
  return true;
}
