#pragma once

#include <QString>
#include <chrono>

// What --publish takes from the board's settings file, section [Publish], beside the remembered database
// choice: what must not stand on the command line (ps shows it to every user) and how often to say that
// the board lives. Every key is optional.
//
//   [Publish]
//   User=hill1
//   Password=...
//   CAFile=/etc/jumpboard/broker-ca.pem     ; mqtts: the CA that signed the broker's certificate
//                                           ; (without it, the system's CAs)
//   CertFile=/etc/jumpboard/hill1.pem       ; mqtts: a client certificate, with KeyFile
//   KeyFile=/etc/jumpboard/hill1.key
//   Heartbeat=10                            ; seconds between status messages; the broker's keep-alive
struct PublishSettings {
  QString user;
  QString password;
  QString caFile;
  QString certFile;
  QString keyFile;
  std::chrono::seconds heartbeat{10};

  // Waits before connecting again after a failure: the first, doubled at each failure up to the last.
  std::chrono::milliseconds retryFirst{1000};
  std::chrono::milliseconds retryLast{30000};
  // How long closing waits for the broker to take the board's last status ("online": false).
  std::chrono::milliseconds farewell{1000};
};

inline constexpr const char* kPublishSection = "Publish";

// The section of `settingsPath`; defaults where the file, the section or a key is missing. A Heartbeat
// that is no number from 2 to 3600 keeps the default and is logged.
PublishSettings readPublishSettings(const QString& settingsPath);

// What is wrong with the settings for this broker, for a message at start-up ("" when nothing): a file
// named that cannot be read, a certificate without its key, a password without a user.
QString publishSettingsProblem(const PublishSettings& settings, bool tls, const QString& settingsPath);
