#pragma once

#include <QString>
#include <QStringList>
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

  // Within a refresh: the statements the refresh is about to run, which the runner may send ahead
  // together, where its engine lets several statements share one exchange with the server, and answer
  // from the refresh's snapshot when they are run. What cannot go ahead, or fails, is left to run() as
  // before, so that a failure reaches the statement it belongs to. Never throws.
  virtual void prefetch(const QStringList& statements) { Q_UNUSED(statements); }
  // The result of `statement` that the refresh already holds, or null; sends nothing.
  virtual std::unique_ptr<ResultSet> held(const QString& statement) {
    Q_UNUSED(statement);
    return nullptr;
  }

  // The runner for the open connection `db`.
  static std::unique_ptr<StatementRunner> forConnection(const QSqlDatabase& db);
};
