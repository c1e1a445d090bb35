/*
 * Publishes the board, its status, the window layout and the standings to an MQTT broker from a
 * thread of their own. The board's thread calls publish, publishStandings and setWindowLayout,
 * which keep only the newest value in the shared PublisherMailbox under its mutex. wake then
 * queues at most one take() on the BrokerSession. The session lives in the publisher's thread and
 * drives libmosquitto without blocking, through socket notifiers and timers. It reconnects with
 * growing waits and sends each topic retained at QoS 1, with one message per topic in flight. The
 * destructor blocks until the session has sent its farewell and been deleted.
 */
#include "mqtt/MqttPublisher.h"

#include <mosquitto.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QTimer>
#include <algorithm>
#include <mutex>
#include <optional>

#include "board/Board.h"
#include "board/BoardJson.h"
#include "mqtt/Messages.h"
#include "platform/Logging.h"
#include "standings/Standings.h"

// What the board's thread hands the publisher's: only the newest of each, and at most one wake-up waiting.
struct PublisherMailbox {
  std::mutex mutex;
  std::optional<Board> board;
  std::optional<QByteArray> layout;
  std::optional<Standings> standings;
  // True from the moment wake queues a take() until that take() empties the mailbox.
  bool posted = false;
  // Written by the session under the mutex, read by counts() from other threads.
  MqttPublisher::Counts counts;
};

namespace {

// At QoS 1 the broker acknowledges each message, which onPublish reports; a topic's next message
// waits for that.
constexpr int kQos = 1;

QByteArray compact(const QJsonObject& json) {
  return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

QString libraryError(int rc) {
  // errno is read at once, while it still holds the failure the library reported.
  if (rc == MOSQ_ERR_ERRNO) return QString::fromLocal8Bit(strerror(errno));
  if (rc == MOSQ_ERR_TLS)
    return QStringLiteral("TLS failed: is the broker's certificate signed by the CA in CAFile (without it, by one "
                          "of the system's CAs), and does it name the broker as the URL does?");
  return QString::fromUtf8(mosquitto_strerror(rc));
}

void initLibrary() {
  static std::once_flag once;
  // The library is set up once per process, however many publishers are made.
  std::call_once(once, [] { mosquitto_lib_init(); });
}

}  // namespace

// One broker connection after another, in the publisher's thread, driven by Qt's event loop: the socket's
// readiness and timers call libmosquitto's read, write and keep-alive steps, which never block.
class BrokerSession : public QObject {
 public:
  BrokerSession(const BrokerUrl& broker, const PublishSettings& settings, const QString& version,
                std::shared_ptr<PublisherMailbox> mailbox)
      : m_broker(broker), m_settings(settings), m_version(version), m_mailbox(std::move(mailbox)),
        m_wait(settings.retryFirst) {
    // Host name and process id give each running board its own client id.
    m_clientId = QStringLiteral("jumpboard-%1-%2").arg(QSysInfo::machineHostName()).arg(::getpid()).toUtf8();
  }
  ~BrokerSession() override { closeClient(); }

  // Runs in the publisher's thread, so the timers are made there, with the session as their
  // parent.
  void start() {
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &BrokerSession::connectNow);
    m_keepAlive = new QTimer(this);
    connect(m_keepAlive, &QTimer::timeout, this, [this] {
      // Ticks every second once connectNow starts it, so libmosquitto can send its keep-alive
      // pings.
      if (m_client) afterLoop(mosquitto_loop_misc(m_client));
    });
    m_answer = new QTimer(this);
    m_answer->setSingleShot(true);
    // Started as a connection opens and stopped by connected(), so it fires only when no CONNACK
    // arrives in time.
    connect(m_answer, &QTimer::timeout, this, [this] { lost(QStringLiteral("the broker did not answer")); });
    m_heartbeat = new QTimer(this);
    connect(m_heartbeat, &QTimer::timeout, this, [this] {
      m_heartbeatDue = true;
      sendDue();
    });
    connectNow();
  }

  void take() {
    std::optional<Board> board;
    std::optional<QByteArray> layout;
    std::optional<Standings> standings;
    {
      // posted is cleared under the same lock that empties the mailbox, so a value stored while
      // this call is working queues a fresh take().
      const std::lock_guard lock(m_mailbox->mutex);
      board.swap(m_mailbox->board);
      layout.swap(m_mailbox->layout);
      standings.swap(m_mailbox->standings);
      m_mailbox->posted = false;
    }
    if (m_closing) return;
    if (layout && *layout != m_layout) {
      m_layout = *layout;
      m_layoutSent = false;
    }
    if (standings) {
      const QByteArray payload = compact(standingsJson(*standings));
      if (payload != m_standings) {
        m_standings = payload;
        m_standingsSent = false;
      }
    }
    if (board) {
      // The board is kept even when only its refresh time changed, so the next status carries the
      // newest lastRefresh.
      m_board = *board;
      const QJsonObject json = boardJson(*board);
      const QByteArray content = withoutRefreshTime(json);
      if (content != m_boardContent) {
        // A newer board is arriving while the previous one was never sent on this connection: with
        // sequence 4 unsent when board 5 comes, boardsReplaced grows by one.
        if (m_sequence > 0 && m_sentSequence != m_sequence) count([](auto& c) { ++c.boardsReplaced; });
        m_boardContent = content;
        ++m_sequence;
        QJsonObject message = json;
        message.insert(QStringLiteral("sequence"), qint64(m_sequence));
        m_boardPayload = compact(message);
      }
    }
    sendDue();
  }

  // The board's last status, "online": false, before the connection closes; waits for the broker's
  // acknowledgement no longer than the settings say.
  void farewell() {
    // From here on, take, sendDue and lost neither send anything nor connect again.
    m_closing = true;
    if (m_connected) {
      QEventLoop wait;
      // The nested loop ends on the broker's acknowledgement of the farewell, through
      // acknowledged(), or when the farewell timer runs out.
      m_farewellDone = [&wait] { wait.quit(); };
      m_farewellMid = send(m_broker.topic("status"), compact(statusJson(m_board, false, m_version)));
      // Enables the write notifier so that the queued status is written while the nested loop
      // runs.
      afterLoop(MOSQ_ERR_SUCCESS);
      // There is no waiting when the status could not be queued, or when the connection dropped
      // while it was being written.
      if (m_farewellMid != 0 && m_connected) {
        QTimer::singleShot(m_settings.farewell, &wait, &QEventLoop::quit);
        wait.exec();
      }
      m_farewellDone = nullptr;
      if (m_client && m_connected) {
        mosquitto_disconnect(m_client);
        // The disconnect is only queued; one write pushes it out before closeClient destroys the
        // client.
        mosquitto_loop_write(m_client, 1);
      }
    }
    closeClient();
  }

 private:
  // libmosquitto passes back the session pointer given to mosquitto_new; these run inside the read
  // and write calls, in this thread.
  static void onConnect(mosquitto*, void* self, int rc) { static_cast<BrokerSession*>(self)->connected(rc); }
  static void onPublish(mosquitto*, void* self, int mid) { static_cast<BrokerSession*>(self)->acknowledged(mid); }

  template <class F>
  void count(F change) {
    const std::lock_guard lock(m_mailbox->mutex);
    change(m_mailbox->counts);
  }

  void connectNow() {
    closeClient();
    // A fresh client for every attempt, with a clean session, since closeClient has destroyed the
    // last one.
    m_client = mosquitto_new(m_clientId.constData(), true, this);
    if (!m_client) return lost(QStringLiteral("out of memory"));
    mosquitto_int_option(m_client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(m_client, &BrokerSession::onConnect);
    mosquitto_publish_callback_set(m_client, &BrokerSession::onPublish);
    if (!m_settings.user.isEmpty()) {
      mosquitto_username_pw_set(m_client, m_settings.user.toUtf8().constData(),
                                m_settings.password.isEmpty() ? nullptr : m_settings.password.toUtf8().constData());
    }
    const QByteArray will = compact(lastWillJson(m_version));
    // The last will is retained on the status topic, so the broker replaces the retained status
    // with "online": false when the board vanishes without a farewell.
    mosquitto_will_set(m_client, m_broker.topic("status").toUtf8().constData(), int(will.size()), will.constData(),
                       kQos, true);
    if (m_broker.tls) {
      const auto file = [](const QString& path) { return path.isEmpty() ? QByteArray() : path.toLocal8Bit(); };
      const QByteArray ca = file(m_settings.caFile), cert = file(m_settings.certFile), key = file(m_settings.keyFile);
      // Without a CA of its own the broker's certificate must come from one of the system's CAs.
      if (ca.isEmpty()) mosquitto_int_option(m_client, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
      const int rc = mosquitto_tls_set(m_client, ca.isEmpty() ? nullptr : ca.constData(),
                                       ca.isEmpty() ? "/etc/ssl/certs" : nullptr,
                                       cert.isEmpty() ? nullptr : cert.constData(),
                                       key.isEmpty() ? nullptr : key.constData(), nullptr);
      if (rc != MOSQ_ERR_SUCCESS) return lost(QStringLiteral("TLS files: %1").arg(libraryError(rc)));
    }
    // The keep-alive is the heartbeat's count, never below 5; it also sets how long m_answer waits
    // for the broker.
    const int keepAlive = int(std::max<qint64>(5, m_settings.heartbeat.count()));
    const int rc = mosquitto_connect_async(m_client, m_broker.host.toUtf8().constData(), m_broker.port, keepAlive);
    if (rc != MOSQ_ERR_SUCCESS) return lost(libraryError(rc));
    const int socket = mosquitto_socket(m_client);
    // A negative socket means the asynchronous connect opened none.
    if (socket < 0) return lost(QStringLiteral("no connection"));
    m_readable = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    connect(m_readable, &QSocketNotifier::activated, this, [this] { afterLoop(mosquitto_loop_read(m_client, 1)); });
    // The write notifier is enabled only while libmosquitto has something to write; afterLoop and
    // sendDue switch it.
    m_writable = new QSocketNotifier(socket, QSocketNotifier::Write, this);
    connect(m_writable, &QSocketNotifier::activated, this, [this] { afterLoop(mosquitto_loop_write(m_client, 1)); });
    m_keepAlive->start(1000);
    // A broker that takes the connection but never answers it (stopped, or overloaded) counts as gone.
    m_answer->start(std::chrono::seconds(keepAlive));
    afterLoop(MOSQ_ERR_SUCCESS);
  }

  void connected(int rc) {
    m_answer->stop();
    // A refusal is kept for lost() to report, in place of the bare closed connection that follows
    // it.
    if (rc != 0) {
      m_refusal = QStringLiteral("the broker refused the board's login (%1); check User and Password in the "
                                 "[Publish] section of the settings file")
                      .arg(QString::fromUtf8(mosquitto_connack_string(rc)));
      return;  // libmosquitto ends the connection; lost() follows
    }
    m_connected = true;
    m_refusal.clear();
    m_problem.clear();
    // A successful login starts the retry waits again from the first one.
    m_wait = m_settings.retryFirst;
    count([](auto& c) {
      c.connected = true;
      ++c.connections;
    });
    qCInfo(lcMqtt).noquote() << QStringLiteral("connected to %1%2")
                                    .arg(m_broker.text(), m_settings.user.isEmpty() ? QString()
                                                                                    : QStringLiteral(" as ") + m_settings.user);
    // Whatever the broker kept may be old or gone with it: everything is sent anew.
    m_sentSequence = 0;
    m_sentStatusContent.clear();
    m_layoutSent = false;
    m_standingsSent = false;
    m_heartbeat->start(m_settings.heartbeat);
    sendDue();
  }

  void acknowledged(int mid) {
    // The farewell is checked first: its id may also be m_statusMid, and both are handled.
    if (mid == m_farewellMid && m_farewellDone) m_farewellDone();
    if (mid == m_boardMid) {
      m_boardMid = 0;
      count([](auto& c) { ++c.boardsSent; });
    }
    if (mid == m_statusMid) m_statusMid = 0;
    if (mid == m_layoutMid) m_layoutMid = 0;
    if (mid == m_standingsMid) {
      m_standingsMid = 0;
      count([](auto& c) { ++c.standingsSent; });
    }
    // Freeing a topic's slot may let its waiting message go out.
    sendDue();
  }

  // After every call into libmosquitto: a lost connection, or what is left to write.
  void afterLoop(int rc) {
    // Once closeClient has run there is no client left to inspect.
    if (!m_client) return;
    // Success with no socket means libmosquitto closed the connection itself.
    if (rc != MOSQ_ERR_SUCCESS || mosquitto_socket(m_client) < 0) {
      lost(rc == MOSQ_ERR_SUCCESS ? QStringLiteral("the connection closed") : libraryError(rc));
      return;
    }
    if (m_writable) m_writable->setEnabled(mosquitto_want_write(m_client));
  }

  void lost(const QString& why) {
    const bool wasConnected = m_connected;
    // A login refusal explains the loss better than the closed connection that reports it.
    const QString problem = m_refusal.isEmpty() ? why : m_refusal;
    m_refusal.clear();
    closeClient();
    if (m_closing) return;
    // The wait shown is the one about to be used, before it doubles: with 1 s first and 60 s last,
    // the waits are 1, 2, 4, 8, 16, 32, 60, 60 s.
    const qint64 seconds = qMax<qint64>(1, m_wait.count() / 1000);
    if (wasConnected) {
      qCWarning(lcMqtt).noquote() << QStringLiteral("lost the broker %1: %2. Connecting again.").arg(m_broker.text(), problem);
      m_problem = problem;
    } else if (problem != m_problem) {
      // Once until something changes: a board that cannot reach its broker for hours logs one line.
      qCWarning(lcMqtt).noquote() << QStringLiteral("cannot publish to %1: %2. Trying again in %3 s, then less often, "
                                                    "up to every %4 s.")
                                         .arg(m_broker.text(), problem)
                                         .arg(seconds)
                                         .arg(m_settings.retryLast.count() / 1000);
      m_problem = problem;
    }
    m_retry->start(m_wait);
    // Capped at retryLast, so a broker that is down for hours is tried at that steady pace.
    m_wait = std::min(m_wait * 2, m_settings.retryLast);
  }

  void closeClient() {
    // Often called from the notifier's own signal: disabled now, deleted once the signal has returned.
    for (QSocketNotifier** notifier : {&m_readable, &m_writable}) {
      if (!*notifier) continue;
      (*notifier)->setEnabled(false);
      (*notifier)->deleteLater();
      *notifier = nullptr;
    }
    if (m_keepAlive) m_keepAlive->stop();
    if (m_answer) m_answer->stop();
    if (m_heartbeat) m_heartbeat->stop();
    if (m_client) mosquitto_destroy(m_client);
    m_client = nullptr;
    // Only a connection that was up is counted as going down.
    if (m_connected) count([](auto& c) { c.connected = false; });
    m_connected = false;
    // All ids go back to 0, so no topic waits for an acknowledgement that can no longer come, and
    // the next connection sends every topic again.
    m_boardMid = m_statusMid = m_layoutMid = m_standingsMid = m_farewellMid = 0;
  }

  // Sends what the broker does not have yet, one message of each topic in flight at a time, so that
  // nothing piles up in front of a broker that is slow to acknowledge.
  void sendDue() {
    if (!m_connected || m_closing) return;
    if (m_statusMid == 0) {
      const QJsonObject status = statusJson(m_board, true, m_version);
      const QByteArray content = withoutRefreshTime(status);
      // Status goes out on every heartbeat, or when anything but its refresh time has changed. The
      // heartbeat stays due until a status is actually queued.
      if (m_heartbeatDue || content != m_sentStatusContent) {
        m_statusMid = send(m_broker.topic("status"), compact(status));
        if (m_statusMid != 0) {
          m_sentStatusContent = content;
          m_heartbeatDue = false;
        }
      }
    }
    if (m_layoutMid == 0 && !m_layoutSent && !m_layout.isEmpty()) {
      m_layoutMid = send(m_broker.topic("layout"), m_layout);
      m_layoutSent = m_layoutMid != 0;
    }
    // A board goes out only once one exists, and only when the newest has not been sent on this
    // connection.
    if (m_boardMid == 0 && m_sequence > 0 && m_sentSequence != m_sequence) {
      m_boardMid = send(m_broker.topic("board"), m_boardPayload);
      if (m_boardMid != 0) m_sentSequence = m_sequence;
    }
    // Sent at every connection, empty before the first read: the broker keeps no table of an earlier run.
    if (m_standingsMid == 0 && !m_standingsSent) {
      // The standings are sent even when empty, so a fresh connection replaces whatever table the
      // broker kept.
      m_standingsMid = send(m_broker.topic("standings"), m_standings);
      m_standingsSent = m_standingsMid != 0;
    }
    // Queued messages need the write notifier to reach the socket.
    if (m_client && m_writable) m_writable->setEnabled(mosquitto_want_write(m_client));
  }

  // The message's id, or 0 when it could not be queued (the connection is going; its loss follows).
  int send(const QString& topic, const QByteArray& payload) {
    int mid = 0;
    // Every message is retained, so a client that subscribes later gets the latest of each topic
    // at once.
    const int rc = mosquitto_publish(m_client, &mid, topic.toUtf8().constData(), int(payload.size()),
                                     payload.constData(), kQos, true);
    if (rc != MOSQ_ERR_SUCCESS) {
      qCDebug(lcMqtt).noquote() << "not sent to" << topic + u':' << libraryError(rc);
      return 0;
    }
    return mid;
  }

  const BrokerUrl m_broker;
  const PublishSettings m_settings;
  const QString m_version;
  const std::shared_ptr<PublisherMailbox> m_mailbox;
  QByteArray m_clientId;

  mosquitto* m_client = nullptr;
  QSocketNotifier* m_readable = nullptr;
  QSocketNotifier* m_writable = nullptr;
  QTimer* m_retry = nullptr;
  QTimer* m_keepAlive = nullptr;
  QTimer* m_answer = nullptr;
  QTimer* m_heartbeat = nullptr;
  // The wait before the next connection attempt, from retryFirst doubling up to retryLast.
  std::chrono::milliseconds m_wait;
  bool m_connected = false;
  bool m_closing = false;
  QString m_refusal;  // why the broker refused the login, until the connection's loss is handled
  QString m_problem;  // the failure last logged

  Board m_board;  // the newest
  // The newest board's JSON without its refresh time, compared to tell a new board from a repeat.
  QByteArray m_boardContent;
  // The newest board as sent, with its sequence number.
  QByteArray m_boardPayload;
  quint64 m_sequence = 0;      // of the newest board
  quint64 m_sentSequence = 0;  // sent on this connection (acknowledged or in flight)
  // The ids of the messages in flight, one per topic; 0 means none is waiting for an
  // acknowledgement.
  int m_boardMid = 0;
  QByteArray m_sentStatusContent;
  bool m_heartbeatDue = false;
  int m_statusMid = 0;
  QByteArray m_layout;
  bool m_layoutSent = false;
  int m_layoutMid = 0;
  // Starts as the JSON of empty standings, so the first connection has a table to send before any
  // read.
  QByteArray m_standings = compact(standingsJson(Standings()));
  bool m_standingsSent = false;
  int m_standingsMid = 0;
  int m_farewellMid = 0;
  std::function<void()> m_farewellDone;
};

MqttPublisher::MqttPublisher(const BrokerUrl& broker, const PublishSettings& settings, const QString& version)
    : m_mailbox(std::make_shared<PublisherMailbox>()) {
  initLibrary();
  m_thread.setObjectName(QStringLiteral("jumpboard.mqtt"));
  // The session is made here and moved to the thread before it starts, so that start() and all of
  // its timers run there.
  m_session = new BrokerSession(broker, settings, version, m_mailbox);
  m_session->moveToThread(&m_thread);
  m_thread.start();
  QMetaObject::invokeMethod(m_session, [session = m_session] { session->start(); });
}

MqttPublisher::~MqttPublisher() {
  // Blocks until the publisher's thread has sent the farewell and deleted the session. Calling
  // this from that same thread would deadlock.
  QMetaObject::invokeMethod(
      m_session,
      [session = m_session] {
        session->farewell();
        delete session;
      },
      Qt::BlockingQueuedConnection);
  m_thread.quit();
  m_thread.wait();
}

void MqttPublisher::publish(const Board& board) {
  {
    const std::lock_guard lock(m_mailbox->mutex);
    // Replaces any board that has not been taken yet; only the newest reaches the session.
    m_mailbox->board = board;
  }
  wake();
}

void MqttPublisher::publishStandings(const Standings& standings) {
  {
    const std::lock_guard lock(m_mailbox->mutex);
    m_mailbox->standings = standings;
  }
  wake();
}

void MqttPublisher::setWindowLayout(const QJsonObject& layout) {
  {
    const std::lock_guard lock(m_mailbox->mutex);
    m_mailbox->layout = compact(layout);
  }
  wake();
}

void MqttPublisher::wake() {
  {
    const std::lock_guard lock(m_mailbox->mutex);
    // One queued take() empties the whole mailbox, so a second one would find nothing to do.
    if (m_mailbox->posted) return;
    m_mailbox->posted = true;
  }
  QMetaObject::invokeMethod(m_session, [session = m_session] { session->take(); });
}

MqttPublisher::Counts MqttPublisher::counts() const {
  // Returns a copy taken under the lock, since the session updates the counts from its own thread.
  const std::lock_guard lock(m_mailbox->mutex);
  return m_mailbox->counts;
}
