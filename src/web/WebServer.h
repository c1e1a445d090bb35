#pragma once

#include <QJsonObject>
#include <QString>
#include <QThread>

#include "web/Endpoint.h"
#include "web/WebLimits.h"

class Board;
class BoardServer;
struct Standings;

// The board's web server in a thread of its own: however many clients come and whatever they send, the
// board's window only hands it each board it draws. Callable from the board's thread.
class WebServer {
 public:
  explicit WebServer(const WebLimits& limits = {});
  ~WebServer();  // closes every connection and ends the thread
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Listens; false with `error` set when the address cannot be had (port 0: any free port).
  bool start(const Endpoint& endpoint, QString* error);
  quint16 port() const { return m_port; }

  void publish(const Board& board);  // queued: returns at once
  void publishStandings(const Standings& standings);  // queued: returns at once
  void setWindowLayout(const QJsonObject& layout);

  // What the server holds now (waits for its thread to answer).
  struct Counts {
    int connections = 0;  // open, the feed's included
    int fromOneAddress = 0;  // of those, from the address that has the most
    int feedClients = 0;  // the standings' feed included
    int refused = 0;  // connections closed at once since the start: too many open, or from their address
    int dropped = 0;  // clients cut off since the start: they did not read
  };
  Counts counts() const;

 private:
  void inServerThread(const std::function<void()>& work) const;  // runs `work` there and waits

  const WebLimits m_limits;
  QThread m_thread;
  QObject* m_context = nullptr;  // lives in m_thread
  BoardServer* m_server = nullptr;  // lives in m_thread
  quint16 m_port = 0;
};
