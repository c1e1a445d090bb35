#pragma once

#include <QString>
#include <optional>

// Where --publish sends the board: mqtt://host[:port]/PREFIX, or mqtts:// for TLS. The prefix is the topic
// under which the board's topics lie ("jumpboard/v1/large-hill" gives jumpboard/v1/large-hill/board).
struct BrokerUrl {
  bool tls = false;
  QString host;      // a name or an IP address (IPv6 without brackets)
  quint16 port = 0;  // 1883, or 8883 with TLS, unless the URL names one
  QString prefix;    // topic levels, without a slash at either end

  QString topic(const char* name) const { return prefix + u'/' + QLatin1String(name); }
  QString text() const;  // the URL again, for messages: mqtts://broker.local:8883/jumpboard/v1/large-hill
};

// Null with `error` set when `text` is no such URL. User and password are refused: the command line is
// for everyone on the machine to read (ps), so they belong in the settings file.
std::optional<BrokerUrl> parseBrokerUrl(const QString& text, QString* error);
