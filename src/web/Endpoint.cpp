#include "web/Endpoint.h"

std::optional<Endpoint> parseEndpoint(const QString& text, QString* error) {
  auto fail = [&](const QString& why) -> std::optional<Endpoint> {
    if (error) *error = why;
    return std::nullopt;
  };
  const qsizetype colon = text.lastIndexOf(u':');
  QString address = colon < 0 ? QStringLiteral("127.0.0.1") : text.left(colon);
  const QString portText = colon < 0 ? text : text.mid(colon + 1);

  bool ok = false;
  const uint port = portText.toUInt(&ok);
  if (!ok || port == 0 || port > 65535 || portText.startsWith(u'+'))
    return fail(QStringLiteral("'%1' is no port: give a number from 1 to 65535").arg(portText));

  // An IPv6 address stands in brackets, so that its colons are not taken for the port's.
  if (address.startsWith(u'[') && address.endsWith(u']')) {
    // "[::1]:8080" gives "[::1]", then "::1"; unbracketed "::1:8080" is refused below.
    address = address.mid(1, address.size() - 2);
    if (!address.contains(u':')) return fail(QStringLiteral("'[%1]' is no IPv6 address").arg(address));
  } else if (address.contains(u':')) {
    return fail(QStringLiteral("write an IPv6 address in brackets: [%1]:%2").arg(address, portText));
  }
  QHostAddress host;
  if (!host.setAddress(address)) return fail(QStringLiteral("'%1' is no IP address").arg(address));
  return Endpoint{host, quint16(port)};
}
