#pragma once

#include <QString>
#include <memory>

#include "platform/db/ResultSet.h"

class QSqlDatabase;

// Runs the board's statements on an open connection, the way that pays on its engine: straight through
// the engine's own client (Firebird, ODBC, SQLite) where Qt's driver would cost round trips or turn every
// value into text, through Qt's driver otherwise.
class StatementRunner {
 public:
  virtual ~StatementRunner() = default;

  // Runs `statement` (text as sent, CR LF included) and returns its whole result. `inRefresh`: the
  // statement belongs to the refresh now running (Database::RefreshScope). Throws DatabaseError with the
  // driver's message.
  virtual std::unique_ptr<ResultSet> run(const QString& statement, bool inRefresh) = 0;
  // The refresh has ended: what was held for it is given back. Never throws.
  virtual void endRefresh() {}

  // The runner for the open connection `db`.
  static std::unique_ptr<StatementRunner> forConnection(const QSqlDatabase& db);
};
