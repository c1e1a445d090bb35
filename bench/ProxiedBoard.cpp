/*
 * Sends a board's database profile through a LatencyProxy by rewriting the server port in the
 * fixture's connection text. serverPort finds the shared server's port. databaseThrough swaps it
 * for the proxy's in a Firebird server name or a MariaDB ODBC connection string. settingsThrough
 * writes the rewritten dblayer.ini beside a settings path.
 */
#include "ProxiedBoard.h"

#include <QFile>
#include <stdexcept>

#include "platform/settings/SettingsPaths.h"
#include "support/TestServers.h"

quint16 serverPort(Engine engine) {
  switch (engine) {
    case Engine::FirebirdServer:
      return quint16(sharedFirebird().port());
    case Engine::MariaDb:
      return quint16(sharedMariaDb().port());
    case Engine::SQLite:
    case Engine::Firebird:
      break;
  }
  // The embedded engines have no server port, so they throw.
  throw std::invalid_argument(std::string(engineName(engine)) + " has no server to put a link in front of");
}

QString databaseThrough(const EngineDb& db, quint16 proxyPort) {
  const QString direct = db.databaseName();
  if (db.engine() == Engine::FirebirdServer) {
    QString name = direct;
    return name.replace(QStringLiteral("127.0.0.1/%1:").arg(serverPort(db.engine())),
                        QStringLiteral("127.0.0.1/%1:").arg(proxyPort));
  }
  // "JumpLocal;DATABASE=jb_..." names the data source, which names the server's own port.
  const QString database = direct.section(QStringLiteral("DATABASE="), 1);
  // The connection string is rebuilt from the database name alone, so its explicit PORT can be
  // swapped for the proxy's.
  QString viaProxy = sharedMariaDb().connectionString(database);
  return viaProxy.replace(QStringLiteral(";PORT=%1;").arg(serverPort(db.engine())),
                          QStringLiteral(";PORT=%1;").arg(proxyPort));
}

QString settingsThrough(const EngineDb& db, const QString& folder, std::optional<quint16> proxyPort) {
  const QString settings = folder + QStringLiteral("/Skycfg.ini");  // none yet: the InterBase local profile
  QString ini = db.dbLayerIniText();
  // Without a proxy port the fixture's dblayer.ini is written unchanged.
  if (proxyPort) ini.replace(db.databaseName(), databaseThrough(db, *proxyPort));
  QFile file(dbLayerConfigPath(settings));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write dblayer.ini");
  file.write(ini.toUtf8());
  return settings;
}
