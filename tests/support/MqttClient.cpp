/*
 * A test's MQTT client over libmosquitto: the library's network thread runs the callbacks, which
 * record the CONNACK code, incoming messages and acknowledged message ids under m_mutex, while the
 * test thread spins Qt's event loop until that state shows what it waits for. Subscriptions and
 * publishes use QoS 1 and wait for the broker's acknowledgement of their mid; messages are kept in
 * arrival order, and waitFor scans them from an index so a test can skip ones already seen.
 */
#include "support/MqttClient.h"

#include <mosquitto.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QThread>
#include <algorithm>
#include <stdexcept>

using namespace std::chrono_literals;

// Checks `done` before the deadline, so a condition already true returns true even with a zero
// timeout; between checks it runs Qt events for up to 10 ms and sleeps 5 ms.
bool spinFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  QDeadlineTimer deadline(timeout);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  return true;
}

QJsonObject MqttClient::Message::json() const {
  // A payload that is not a JSON object gives an empty object, which a match predicate sees like
  // any other.
  return QJsonDocument::fromJson(payload).object();
}

MqttClient::MqttClient(int port, const Login& login) {
  // A function-local static, so the library is initialised once, by the first client constructed.
  static const int initialised = mosquitto_lib_init();
  (void)initialised;
  // A null id with a clean session lets the library pick a random client id; `this` reaches every
  // callback as its user data.
  m_client = mosquitto_new(nullptr, true, this);
  if (!m_client) throw std::runtime_error("mosquitto_new failed");
  mosquitto_connect_callback_set(m_client, &MqttClient::onConnect);
  mosquitto_message_callback_set(m_client, &MqttClient::onMessage);
  mosquitto_subscribe_callback_set(m_client, &MqttClient::onSubscribe);
  mosquitto_publish_callback_set(m_client, &MqttClient::onPublish);
  if (!login.user.isEmpty())
    mosquitto_username_pw_set(m_client, login.user.toUtf8().constData(), login.password.toUtf8().constData());
  // Not connecting again: a test sees what the broker did to this client.
  if (mosquitto_connect(m_client, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS)
    throw std::runtime_error("cannot connect to the test's broker");
  // From here the callbacks run on the library's own thread, hence the mutex around every member
  // they write.
  mosquitto_loop_start(m_client);
  // A refused connection also ends the wait, since any return code the broker sends is stored; the
  // test can then see it.
  if (!waitUntil([this] { return m_connack >= 0; }, 10s)) throw std::runtime_error("the broker did not answer");
}

MqttClient::~MqttClient() {
  mosquitto_disconnect(m_client);
  // With force set, the network thread is cancelled rather than waited for.
  mosquitto_loop_stop(m_client, true);
  mosquitto_destroy(m_client);
}

void MqttClient::onConnect(mosquitto*, void* self, int rc) {
  auto* client = static_cast<MqttClient*>(self);
  const std::lock_guard lock(client->m_mutex);
  client->m_connack = rc;
}

void MqttClient::onMessage(mosquitto*, void* self, const mosquitto_message* message) {
  auto* client = static_cast<MqttClient*>(self);
  Message m{QString::fromUtf8(message->topic),
            QByteArray(static_cast<const char*>(message->payload), message->payloadlen), message->retain,
            std::chrono::steady_clock::now()};
  const std::lock_guard lock(client->m_mutex);
  client->m_messages.push_back(std::move(m));
}

void MqttClient::onSubscribe(mosquitto*, void* self, int mid, int, const int*) {
  auto* client = static_cast<MqttClient*>(self);
  const std::lock_guard lock(client->m_mutex);
  client->m_acknowledged.push_back(mid);
}

void MqttClient::onPublish(mosquitto*, void* self, int mid) {
  // Publish acknowledgements share m_acknowledged with subscriptions; each wait looks only for its
  // own mid.
  onSubscribe(nullptr, self, mid, 0, nullptr);
}

bool MqttClient::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) const {
  return spinFor(
      [&] {
        // The predicate runs under m_mutex, so it may read the callback-written members directly.
        const std::lock_guard lock(m_mutex);
        return done();
      },
      timeout);
}

void MqttClient::subscribe(const QString& filter) {
  int mid = 0;
  // Sending failures and a missing SUBACK after 10 s both throw.
  if (mosquitto_subscribe(m_client, &mid, filter.toUtf8().constData(), 1) != MOSQ_ERR_SUCCESS ||
      !waitUntil([&] { return std::count(m_acknowledged.begin(), m_acknowledged.end(), mid) > 0; }, 10s))
    throw std::runtime_error("the broker did not take the subscription");
}

bool MqttClient::publish(const QString& topic, const QByteArray& payload, bool retain) {
  int mid = 0;
  // Unlike subscribe, this returns false when the message cannot be sent or no PUBACK comes within
  // 10 s.
  return mosquitto_publish(m_client, &mid, topic.toUtf8().constData(), int(payload.size()), payload.constData(), 1,
                           retain) == MOSQ_ERR_SUCCESS &&
         waitUntil([&] { return std::count(m_acknowledged.begin(), m_acknowledged.end(), mid) > 0; }, 10s);
}

std::vector<MqttClient::Message> MqttClient::messages() const {
  const std::lock_guard lock(m_mutex);
  // A copy, so callers can iterate while the callbacks keep appending.
  return m_messages;
}

std::vector<MqttClient::Message> MqttClient::messages(const QString& topic) const {
  std::vector<Message> on;
  for (const Message& m : messages())
    if (m.topic == topic) on.push_back(m);
  return on;
}

std::optional<MqttClient::Message> MqttClient::waitFor(const QString& topic,
                                                       const std::function<bool(const QJsonObject&)>& match,
                                                       std::chrono::milliseconds timeout, std::size_t from) {
  std::optional<Message> found;
  // Counts within the messages on `topic` only and persists across polls, so each message is
  // matched once; from = 2 skips the first two on that topic.
  std::size_t checked = from;
  spinFor(
      [&] {
        const std::vector<Message> on = messages(topic);
        for (; checked < on.size(); ++checked) {
          if (match(on[checked].json())) {
            found = on[checked];
            return true;
          }
        }
        return false;
      },
      timeout);
  // Empty when the timeout passed with no match.
  return found;
}
