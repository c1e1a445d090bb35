#pragma once

// A board on a fixture's database server that reaches its server through a LatencyProxy, while the
// fixture's own admin connection keeps the direct way (filling a field through a slow link would take
// minutes).
//
//   EngineDb db{Engine::FirebirdServer};
//   LatencyProxy proxy{serverPort(db.engine())};
//   QTemporaryDir folder;
//   HeadlessBoard board{settingsThrough(db, folder.path(), proxy.port())};

#include <QString>
#include <optional>

#include "support/EngineDb.h"

// The loopback port of the shared server that serves `engine` (FirebirdServer or MariaDb).
quint16 serverPort(Engine engine);

// What the board's profiles lead to when they go through `proxyPort`: a Firebird server name, or an
// ODBC connection string for MariaDB.
QString databaseThrough(const EngineDb& db, quint16 proxyPort);

// A settings file in `folder` for a board on the fixture's database, with dblayer.ini beside it sending
// the board through `proxyPort` (or the direct way without one). Returns the settings file's path.
QString settingsThrough(const EngineDb& db, const QString& folder, std::optional<quint16> proxyPort);
