/*
 * Reads and prints the broker URLs that --publish takes. parseBrokerUrl first has QUrl read the
 * text in strict mode. It then checks, in turn, the scheme, user info, query and fragment, host,
 * port and topic prefix, and stops at the first failure, handing its reason back through fail.
 * text() puts the parsed fields back together as a URL for messages.
 */
#include "mqtt/BrokerUrl.h"

#include <QUrl>

namespace {

// Writes the reason only when the caller passed somewhere to put it, and always returns false, so
// a check can return its result directly.
bool fail(QString* error, const QString& why) {
  if (error) *error = why;
  return false;
}

// A prefix to publish under: levels joined by slashes, none empty, no wildcard, not one of the broker's
// own ($SYS/...).
bool validPrefix(const QString& prefix, QString* error) {
  if (prefix.isEmpty()) return fail(error, QStringLiteral("the URL names no topic prefix (mqtt://host/PREFIX)"));
  if (prefix.startsWith(u'$')) return fail(error, QStringLiteral("topics that begin with $ are the broker's own"));
  if (prefix.contains(u'+') || prefix.contains(u'#'))
    return fail(error, QStringLiteral("the topic prefix may not hold the wildcards + or #"));
  // Splitting on '/' gives an empty level for a slash at either end or two in a row: "a//b" gives
  // ["a", "", "b"].
  if (prefix.split(u'/').contains(QString()))
    return fail(error, QStringLiteral("the topic prefix has an empty level (a slash at its end, or two in a row)"));
  if (prefix.contains(QChar(0))) return fail(error, QStringLiteral("the topic prefix holds a NUL character"));
  return true;
}

}  // namespace

QString BrokerUrl::text() const {
  const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
  return QStringLiteral("%1://%2:%3/%4").arg(tls ? QStringLiteral("mqtts") : QStringLiteral("mqtt"), shownHost).arg(port).arg(prefix);
}

std::optional<BrokerUrl> parseBrokerUrl(const QString& text, QString* error) {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  if (!url.isValid()) {
    fail(error, QStringLiteral("is no URL (%1)").arg(url.errorString()));
    return std::nullopt;
  }
  BrokerUrl broker;
  if (url.scheme() == QLatin1String("mqtts")) {
    broker.tls = true;
  } else if (url.scheme() != QLatin1String("mqtt")) {
    fail(error, QStringLiteral("the URL must begin with mqtt:// or mqtts://"));
    return std::nullopt;
  }
  if (!url.userInfo().isEmpty()) {
    fail(error, QStringLiteral("user and password do not belong on the command line; put them in the settings "
                               "file's [Publish] section"));
    return std::nullopt;
  }
  if (url.hasQuery() || url.hasFragment()) {
    fail(error, QStringLiteral("the URL may have no ? or # part"));
    return std::nullopt;
  }
  broker.host = url.host();
  if (broker.host.isEmpty()) {
    fail(error, QStringLiteral("the URL names no broker (mqtt://host/PREFIX)"));
    return std::nullopt;
  }
  // The port given to url.port is used only when the URL names none: 1883 for mqtt, 8883 for
  // mqtts.
  const int port = url.port(broker.tls ? 8883 : 1883);
  if (port <= 0 || port > 65535) {
    fail(error, QStringLiteral("the port must lie between 1 and 65535"));
    return std::nullopt;
  }
  broker.port = quint16(port);
  QString path = url.path(QUrl::FullyDecoded);
  if (path.startsWith(u'/')) path.remove(0, 1);
  if (!validPrefix(path, error)) return std::nullopt;
  broker.prefix = path;
  return broker;
}
