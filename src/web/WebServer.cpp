/*
 * Runs a BoardServer in a thread of its own, reached through m_context, a plain object moved to
 * that thread. start, counts and the destructor wait for their work to run there, while the
 * publish calls queue it and return. Each queued call checks m_server, so publishing before start,
 * or after a failed one, does nothing.
 */
#include "web/WebServer.h"

#include <QJsonDocument>

#include "board/Board.h"
#include "standings/Standings.h"
#include "web/BoardServer.h"

WebServer::WebServer(const WebLimits& limits) : m_limits(limits) {
  m_thread.setObjectName(QStringLiteral("jumpboard.web"));
  m_thread.start();
  m_context = new QObject;
  m_context->moveToThread(&m_thread);
}

WebServer::~WebServer() {
  // Deleted in its own thread, where it was made, and before that thread stops.
  inServerThread([this] {
    delete m_server;
    m_server = nullptr;
  });
  m_thread.quit();
  m_thread.wait();
  delete m_context;
}

void WebServer::inServerThread(const std::function<void()>& work) const {
  // Blocks until the work has run there; called from the server's own thread, it would wait on
  // itself.
  QMetaObject::invokeMethod(m_context, work, Qt::BlockingQueuedConnection);
}

bool WebServer::start(const Endpoint& endpoint, QString* error) {
  bool listening = false;
  // Made in its thread: Qt's server keeps objects of its own that must live where it lives.
  inServerThread([&] {
    m_server = new BoardServer(m_limits);
    listening = m_server->start(endpoint.address, endpoint.port, error);
    if (listening) {
      m_port = m_server->port();
    } else {
      delete m_server;
      m_server = nullptr;
    }
  });
  return listening;
}

void WebServer::publish(const Board& board) {
  // The lambda holds its own copy of the board, so the caller may change theirs once this returns.
  QMetaObject::invokeMethod(m_context, [this, board] {
    if (m_server) m_server->publish(board);
  });
}

void WebServer::publishStandings(const Standings& standings) {
  QMetaObject::invokeMethod(m_context, [this, standings] {
    if (m_server) m_server->publishStandings(standings);
  });
}

void WebServer::setWindowLayout(const QJsonObject& layout) {
  QMetaObject::invokeMethod(m_context, [this, json = QJsonDocument(layout).toJson(QJsonDocument::Compact)] {
    if (m_server) m_server->setWindowLayout(json);
  });
}

WebServer::Counts WebServer::counts() const {
  Counts counts;
  inServerThread([&] {
    // Without a server, the counts stay default-constructed.
    if (!m_server) return;
    counts = {m_server->openConnections(), m_server->mostFromOneAddress(), m_server->feedClients(),
              m_server->refusedConnections(), m_server->droppedClients()};
  });
  return counts;
}
