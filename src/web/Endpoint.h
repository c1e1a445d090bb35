#pragma once

#include <QHostAddress>
#include <QString>
#include <optional>

// Where the web server listens: "[ADDRESS:]PORT", such as 8080 (loopback), 0.0.0.0:8080 (every IPv4
// address of the machine) or [::]:8080 (IPv6). The address is a literal one, never a name to look up.
struct Endpoint {
  QHostAddress address;
  quint16 port = 0;
};

// Empty with `error` set when `text` is not such an endpoint.
std::optional<Endpoint> parseEndpoint(const QString& text, QString* error);
