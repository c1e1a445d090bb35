/*
 * Turns the [Publish] section of the settings file into PublishSettings and checks them against
 * the broker's scheme before a publisher is built. Values are trimmed, except the password, and an
 * out-of-range heartbeat keeps its default; publishSettingsProblem reports only the first problem
 * it finds.
 */
#include "mqtt/PublishSettings.h"

#include <QFileInfo>

#include "platform/Logging.h"
#include "platform/settings/IniFile.h"

PublishSettings readPublishSettings(const QString& settingsPath) {
  const IniFile file(settingsPath);
  const QString section = QLatin1String(kPublishSection);
  // A missing key reads as an empty string, which leaves that field empty.
  const auto read = [&](const char* key) { return file.readString(section, QLatin1String(key), QString()).trimmed(); };
  PublishSettings settings;
  settings.user = read("User");
  // A password keeps its spaces.
  settings.password = file.readString(section, QStringLiteral("Password"), QString());
  settings.caFile = read("CAFile");
  settings.certFile = read("CertFile");
  settings.keyFile = read("KeyFile");
  const QString heartbeat = read("Heartbeat");
  if (!heartbeat.isEmpty()) {
    bool ok = false;
    const int seconds = heartbeat.toInt(&ok);
    // Heartbeat=1, Heartbeat=4000 or Heartbeat=10s fails this test, so the default stays and a
    // warning names the value.
    if (ok && seconds >= 2 && seconds <= 3600)
      settings.heartbeat = std::chrono::seconds(seconds);
    else
      qCWarning(lcSettings).noquote() << QStringLiteral("Heartbeat=") + heartbeat << "in [Publish] of" << settingsPath
                                      << "is no number of seconds from 2 to 3600; the board uses"
                                      << settings.heartbeat.count();
  }
  return settings;
}

QString publishSettingsProblem(const PublishSettings& settings, bool tls, const QString& settingsPath) {
  const QString where = QStringLiteral(" ([Publish] in %1)").arg(settingsPath);
  // The checks run in this order, and only the first that fails is reported.
  if (!settings.password.isEmpty() && settings.user.isEmpty())
    return QStringLiteral("a Password without a User") + where;
  const bool anyTlsFile = !settings.caFile.isEmpty() || !settings.certFile.isEmpty() || !settings.keyFile.isEmpty();
  if (!tls && anyTlsFile) return QStringLiteral("CAFile, CertFile and KeyFile are for mqtts:// only") + where;
  if (settings.certFile.isEmpty() != settings.keyFile.isEmpty())
    return QStringLiteral("CertFile and KeyFile go together") + where;
  // Only files that are named are tested; a directory or an unreadable file is reported by its
  // path.
  for (const QString& file : {settings.caFile, settings.certFile, settings.keyFile}) {
    if (file.isEmpty()) continue;
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable()) return QStringLiteral("cannot read %1").arg(file) + where;
  }
  return {};
}
