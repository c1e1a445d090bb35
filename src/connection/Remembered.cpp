/*
 * Reads and writes the remembered database choice through IniFile, and maps a Choice to a Profiles
 * alias and parameter lines. Any dbType other than "MySQL" selects Interbase.
 */
#include "connection/Remembered.h"

#include <QFileInfo>

#include "connection/Profiles.h"
#include "platform/Logging.h"
#include "platform/settings/IniFile.h"

namespace Remembered {

Choice read(const QString& settingsPath) {
  const QFileInfo file(settingsPath);
  // An existing but unreadable file is only logged; reading carries on, and the defaults apply.
  if (file.exists() && !file.isReadable())
    qCWarning(lcSettings).noquote() << "cannot read the settings file" << settingsPath << "- the defaults apply";
  const IniFile ini(settingsPath);
  return {ini.readString(kSection, kDbType, kDefaultDbType), ini.readString(kSection, kDbDir, kDefaultDbDir)};
}

void write(const QString& settingsPath, const Choice& choice) {
  IniFile ini(settingsPath);
  try {
    ini.writeString(kSection, kDbType, choice.dbType);
    // Written as "Dbdir", although read as "DbDir".
    ini.writeString(kSection, kDbDirWritten, choice.dbDir);
  } catch (const SettingsError& e) {
    qCWarning(lcSettings).noquote() << e.what();
    // Rethrown after logging so that the caller still sees the failure.
    throw;
  }
}

QString alias(const Choice& choice) {
  return choice.mySql() ? Profiles::kMySqlAlias : Profiles::kInterbaseAlias;
}

QStringList params(const Choice& choice) {
  // Item 0 is local and item 1 is server, as in the selection panel's MySQL group.
  if (choice.mySql()) return Profiles::mySql(choice.local() ? 0 : 1);
  QStringList lines = Profiles::interbase();
  // The first parameter line is the database file, replaced by the local or server path.
  lines[0] = choice.local() ? Profiles::kInterbaseLocalFile : Profiles::kInterbaseServerFile;
  return lines;
}

}  // namespace Remembered
