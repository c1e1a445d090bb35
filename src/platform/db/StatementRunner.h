#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/db/DatabaseError.h"
#include "platform/db/ResultSet.h"

class QSqlDatabase;

// What became of one statement that a refresh read: its result, or the failure it met. Neither: it was
// not run, since a statement before it failed.
struct StatementOutcome {
  std::shared_ptr<ResultSet> result;
  std::optional<DatabaseError> failure;
};

// Runs the board's statements on an open connection, the way that pays on its engine: straight through
// the engine's own client (Firebird, ODBC, SQLite) where Qt's driver would cost round trips or turn every
// value into text, through Qt's driver otherwise.
class StatementRunner {
 public:
  virtual ~StatementRunner() = default;

  // Runs `statement` (text as sent, CR LF included) and returns its whole result. `inRefresh`: the
  // statement belongs to the refresh now running (Database::RefreshScope). Throws DatabaseError with the
  // driver's message.
  virtual std::shared_ptr<ResultSet> run(const QString& statement, bool inRefresh) = 0;
  // The refresh has ended: what was held for it is given back. Never throws.
  virtual void endRefresh() {}

  // Every call that waits on the server within a refresh goes through this, named by the statement it
  // serves: it throws DatabaseError when the refresh has no time left, and bounds the call.
  using ServerCall = std::function<void(const QString& statement, const std::function<void()>& call)>;

  // Statements of a refresh that do not depend on one another (Database::read).
  struct Level {
    QStringList statements;  // none of them read before in this refresh
    // Statements the refresh will probably ask for later (what the last refresh read), which a runner may
    // read along where that costs it nothing more; it puts what it read of them in `readAlong`.
    QStringList ahead;
    std::vector<StatementOutcome> outcomes;  // by statement
    QHash<QString, std::shared_ptr<ResultSet>> readAlong;
    ServerCall serverCall;
  };
  // Reads a level at once where the engine gains by it, each statement's result as it would be alone.
  // A failure goes to its statement; those after it in the level may be left unrun. This one runs the
  // statements one by one, in their order, and stops at the first that fails. Never throws.
  virtual void runLevel(Level& level);

  // The runner for the open connection `db`.
  static std::unique_ptr<StatementRunner> forConnection(const QSqlDatabase& db, int connections = 1);
};
