#pragma once

#include <QString>
#include <QStringList>

// The database choice the board remembers in the suite's settings file, from one run to the next: the
// section, its two entries and their defaults, and the connection profile the choice stands for.
namespace Remembered {

inline const QString kSection = QStringLiteral("Skylpr");
inline const QString kDbType = QStringLiteral("DbType");
// Read as "DbDir" (names match without regard to case); a new entry is written as "Dbdir".
inline const QString kDbDir = QStringLiteral("DbDir");
inline const QString kDbDirWritten = QStringLiteral("Dbdir");
inline const QString kDefaultDbType = QStringLiteral("Interbase");
inline const QString kDefaultDbDir = QStringLiteral("local");

struct Choice {
  QString dbType = kDefaultDbType;  // exactly "MySQL" selects the MySQL profiles
  QString dbDir = kDefaultDbDir;    // exactly "local" selects the local variant

  bool mySql() const { return dbType == QLatin1String("MySQL"); }
  bool local() const { return dbDir == QLatin1String("local"); }
};

// The remembered choice; the defaults where the file or an entry is missing or cannot be read.
Choice read(const QString& settingsPath);
// Writes both entries; throws SettingsError (which names the file) when the file cannot be written.
void write(const QString& settingsPath, const Choice& choice);

// The connection profile the choice selects: its alias and its parameter lines.
QString alias(const Choice& choice);
QStringList params(const Choice& choice);

}  // namespace Remembered
