/*
 * Builds jumpsim's command-line options for reaching a test fixture's database: MariaDB through
 * QODBC as the server's admin, every other engine through the board's dblayer.ini and its
 * interbase-local profile.
 */
#include "SimTarget.h"

#include "Jumpsim.h"
#include "platform/db/Database.h"
#include "support/EngineDb.h"
#include "support/TestServers.h"

namespace {

// The admin's connection string with the fixture's database ("JumpLocal;DATABASE=jb_..." names it).
QString mariaDbWriter(const EngineDb& db) {
  // section returns everything after the first "DATABASE=", i.e. the fixture's own database name.
  const QString database = db.databaseName().section(QStringLiteral("DATABASE="), 1);
  return sharedMariaDb().adminConnectionString() + QStringLiteral(";DATABASE=") + database;
}

}  // namespace

QStringList jumpsimTarget(const EngineDb& db, const QString& dbLayerIni) {
  if (db.engine() == Engine::MariaDb) {
    return {QStringLiteral("--driver"), QStringLiteral("QODBC"),  QStringLiteral("--database"),
            mariaDbWriter(db),          QStringLiteral("--user"), QString()};
  }
  return {QStringLiteral("--dblayer"), dbLayerIni, QStringLiteral("--profile"), QStringLiteral("interbase-local")};
}
