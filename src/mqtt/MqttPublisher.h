#pragma once

#include <QJsonObject>
#include <QString>
#include <QThread>
#include <memory>

#include "mqtt/BrokerUrl.h"
#include "mqtt/PublishSettings.h"

class Board;
class BrokerSession;
struct Standings;
struct PublisherMailbox;

// The board published to an MQTT broker (--publish), from a thread of its own: the window hands it each
// board it draws and goes on at once, whether the broker answers, has gone or has stopped. Only the
// newest board waits to be sent, never a backlog: a board that a newer one replaces before the broker has
// taken it is dropped.
//
//   PREFIX/board   the board's JSON with a sequence number, retained, QoS 1, sent when it changes
//   PREFIX/status  online, whether the database can be read, the last refresh, the version; retained,
//                  QoS 1, sent when it changes and at every heartbeat; the last will says "online": false
//   PREFIX/layout  the window's controls, as /api/layout serves them, for the page that draws the board
//   PREFIX/standings  the standings, as /api/standings serves them; retained, QoS 1, sent when they change
//
// After a failure it connects again, waiting longer each time (PublishSettings), and sends the newest
// board, the status and the layout anew on every connection. Each connection made or lost is logged
// (jumpboard.mqtt), a failure to connect once until it changes. Closing says "online": false, waiting a
// bounded time for the broker.
class MqttPublisher {
 public:
  MqttPublisher(const BrokerUrl& broker, const PublishSettings& settings, const QString& version);
  ~MqttPublisher();
  MqttPublisher(const MqttPublisher&) = delete;
  MqttPublisher& operator=(const MqttPublisher&) = delete;

  void publish(const Board& board);                // returns at once; only the newest is kept
  void publishStandings(const Standings& standings);  // the same
  void setWindowLayout(const QJsonObject& layout);  // returns at once

  struct Counts {
    bool connected = false;
    int connections = 0;         // connections the broker accepted
    quint64 boardsSent = 0;      // boards the broker acknowledged
    quint64 boardsReplaced = 0;  // boards replaced by a newer one before they were sent
    quint64 standingsSent = 0;   // standings the broker acknowledged
  };
  Counts counts() const;  // since the start; does not wait for the thread

 private:
  void wake();

  std::shared_ptr<PublisherMailbox> m_mailbox;
  QThread m_thread;
  BrokerSession* m_session = nullptr;  // lives in m_thread
};
