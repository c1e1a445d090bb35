#pragma once

#include <QString>
#include <vector>

#include "platform/db/StatementRunner.h"

// Statements on the ODBC connection that Qt's QODBC driver opened, each on a statement handle of the
// layer's own. The driver keeps a result on the client (MariaDB Connector/ODBC reads it whole with the
// execute, one round trip), so the layer reads only the values it is asked for, from a static cursor
// that can stand on any row. A driver without such a cursor or row count has its rows read whole.
//
// Values are read as UTF-16 text whatever the connection's character set. MariaDB Connector/ODBC 3.1
// reports too short a length for some wide texts ("雲海ホーム" comes with a length of 4 characters though
// all 5 are in the buffer, terminator included), which made QODBC cut them: here the terminator the
// driver writes decides.
//
// The statements of a refresh's level run at once on up to `connections` connections: the one Qt
// opened and copies of it, opened at the first level of more than one statement and kept while the
// runner lives. A refresh then waits for its chain of reads rather than for every statement in turn.
// Each statement commits on its own, on whichever connection, as it did on the one connection: a
// refresh on MariaDB never read one snapshot.
class OdbcRunner final : public StatementRunner {
 public:
  // `connectionHandle`: the SQLHDBC of Qt's connection `connectionName`, which the copies copy (none
  // without a name). `connections`: at most this many, Qt's included (AliasConfig::connections).
  explicit OdbcRunner(void* connectionHandle, QString connectionName = {}, int connections = 1);
  ~OdbcRunner() override;
  std::shared_ptr<ResultSet> run(const QString& statement, bool inRefresh) override;
  void runLevel(Level& level) override;

 private:
  void openCopies(qsizetype wanted);
  std::vector<void*> m_connections;  // Qt's first
  QString m_connectionName;
  int m_mostConnections;
  std::vector<QString> m_copies;  // the names of the copies Qt holds
  bool m_copiesFailed = false;
};
