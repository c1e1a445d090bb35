#pragma once

// A board fixture on a database server whose board reaches its server through a LatencyProxy, while
// the fixture's own admin connection keeps the direct way (filling a field through a slow link would
// take minutes).
//
//   BoardFixture f{Engine::FirebirdServer};
//   LatencyProxy proxy{serverPort(f.db.engine())};
//   routeThrough(f, proxy.port());                 // before f.start()
//   f.start();

#include <QString>

#include "support/BoardFixture.h"

// The loopback port of the shared server that serves `engine` (FirebirdServer or MariaDb).
quint16 serverPort(Engine engine);

// What the board's profiles lead to when they go through `proxyPort`: a Firebird server name, or an
// ODBC connection string for MariaDB.
QString databaseThrough(const EngineDb& db, quint16 proxyPort);

// Rewrites the fixture's dblayer.ini so that the board connects through `proxyPort`.
void routeThrough(BoardFixture& fixture, quint16 proxyPort);
