#pragma once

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
class OdbcRunner final : public StatementRunner {
 public:
  explicit OdbcRunner(void* connectionHandle);  // the SQLHDBC
  std::shared_ptr<ResultSet> run(const QString& statement, bool inRefresh) override;

 private:
  void* m_connection;
};
