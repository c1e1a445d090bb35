#pragma once

#include <QString>
#include <memory>

#include "mqtt/MqttPublisher.h"

// --publish URL for the board whose settings file is `settingsPath` ([Publish] in it): the publisher,
// connecting already; or, when the URL or the settings are wrong, none and the reason with the exit
// status the program ends with (2 a wrong URL, as any wrong argument; 1 settings that cannot serve).
struct PublishStart {
  std::unique_ptr<MqttPublisher> publisher;
  QString error;
  int exitStatus = 0;
};
PublishStart startPublishing(const QString& url, const QString& settingsPath);
