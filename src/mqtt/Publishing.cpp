/*
 * Builds the publisher for --publish or gives the reason it cannot. The URL is parsed before the
 * settings file is read, so a wrong URL ends with status 2 and settings that cannot serve with 1.
 */
#include "mqtt/Publishing.h"

PublishStart startPublishing(const QString& url, const QString& settingsPath) {
  PublishStart start;
  const std::optional<BrokerUrl> broker = parseBrokerUrl(url, &start.error);
  if (!broker) {
    start.exitStatus = 2;
    return start;
  }
  const PublishSettings settings = readPublishSettings(settingsPath);
  start.error = publishSettingsProblem(settings, broker->tls, settingsPath);
  if (!start.error.isEmpty()) {
    start.exitStatus = 1;
    return start;
  }
  start.publisher = std::make_unique<MqttPublisher>(*broker, settings, QStringLiteral(JUMPBOARD_VERSION));
  return start;
}
