#pragma once

// A client of the test's broker, as a viewer's program would be: it logs in (or not), subscribes and keeps
// every message it receives, with the moment it came. libmosquitto runs it in a thread of its own, so
// the test's event loop (the board's window, its timer) goes on while it waits.
//
//   MqttClient viewer(broker->port(), {"viewer", "larch-3"});
//   viewer.subscribe("jumpboard/test/#");
//   auto board = viewer.waitFor("jumpboard/test/board", [](const QJsonObject& b) { return b["state"] == "running"; });

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

struct mosquitto;

class MqttClient {
 public:
  struct Login {
    QString user;
    QString password;
  };
  // Connects and waits for the broker's answer; connack() is 0 when it took the login.
  explicit MqttClient(int port, const Login& login = {});
  ~MqttClient();
  MqttClient(const MqttClient&) = delete;
  MqttClient& operator=(const MqttClient&) = delete;

  int connack() const { return m_connack; }
  bool connected() const { return m_connack == 0; }

  void subscribe(const QString& filter);  // waits for the broker's acknowledgement
  // Publishes with QoS 1 and waits for the acknowledgement; false when none came.
  bool publish(const QString& topic, const QByteArray& payload, bool retain);

  struct Message {
    QString topic;
    QByteArray payload;
    bool retained = false;
    std::chrono::steady_clock::time_point at;
    QJsonObject json() const;
  };
  std::vector<Message> messages() const;
  std::vector<Message> messages(const QString& topic) const;

  // Spins the test's event loop until a message on `topic` (counting from the `from`th on that topic)
  // satisfies `match`; that message, or none at the timeout.
  std::optional<Message> waitFor(const QString& topic, const std::function<bool(const QJsonObject&)>& match,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(15), std::size_t from = 0);

 private:
  static void onConnect(mosquitto*, void* self, int rc);
  static void onMessage(mosquitto*, void* self, const struct mosquitto_message* message);
  static void onSubscribe(mosquitto*, void* self, int mid, int count, const int* granted);
  static void onPublish(mosquitto*, void* self, int mid);
  bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) const;

  mosquitto* m_client = nullptr;
  mutable std::mutex m_mutex;
  int m_connack = -1;
  std::vector<int> m_acknowledged;
  std::vector<Message> m_messages;
};

// Spins the event loop until `done()`; false at the timeout.
bool spinFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);
