#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHttpServerResponder>
#include <QList>
#include <functional>

#include "web/WebLimits.h"

class Board;
class Listener;
class QWebSocket;
struct Standings;

// The board over HTTP, read only: its pages, the board as JSON, and a feed (WebSocket) that sends the
// board again whenever it changes. Lives in one thread: the one that made it (WebServer gives it one of
// its own, so that no client can hold up the board's window).
//
//   GET /             the whole board          GET /api/board    the board as JSON
//   GET /overlay      a lower third for video   GET /api/layout   the window's controls, for the page
//   GET /api/feed     WebSocket: the board's JSON now and at every change
//   GET /standings    the standings, for the speaker     GET /api/standings  as JSON (?rows: the rows alone)
//   GET /overlay/standings  the leaders, for video     GET /api/feed?standings  WebSocket: the standings
//
// GET and HEAD only (405 for any other method), 404 for any other path.
class BoardServer : public QAbstractHttpServer {
  Q_OBJECT

 public:
  explicit BoardServer(const WebLimits& limits = {}, QObject* parent = nullptr);
  ~BoardServer() override;

  // Listens; false with `error` set when the address cannot be had.
  bool start(const QHostAddress& address, quint16 port, QString* error);
  quint16 port() const;

  void publish(const Board& board);             // sends it to the feed's clients when it changed
  void publishStandings(const Standings& standings);  // the same for the standings' feed
  void setWindowLayout(const QByteArray& json);  // what /api/layout serves

  int openConnections() const;
  int mostFromOneAddress() const;
  int feedClients() const { return int(m_feed.size() + m_standingsFeed.size()); }
  int refusedConnections() const;
  int droppedClients() const { return m_dropped; }

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  void reply(const QHttpServerRequest& request, QTcpSocket* socket, QHttpServerResponder::StatusCode status,
             const QByteArray& type, const QByteArray& body);
  bool servePage(const QHttpServerRequest& request, QTcpSocket* socket, const QString& path);
  void takeFeedClients();
  void send(QWebSocket* client, const QByteArray& json);
  bool cutOffIfNotReading(qint64 unsent, const std::function<void()>& cut);

  const WebLimits m_limits;
  Listener* m_listener = nullptr;
  QByteArray m_board;   // the board's JSON as last published
  QByteArray m_layout;  // the window's controls
  QByteArray m_standings;      // the standings' JSON as last published
  QByteArray m_standingsRows;  // their rows alone
  QList<QWebSocket*> m_feed;
  QList<QWebSocket*> m_standingsFeed;
  int m_dropped = 0;
};
