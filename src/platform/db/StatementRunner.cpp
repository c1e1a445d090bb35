/*
 * Picks the runner for a Qt connection by its driver name and the native handle the driver hands
 * out. It also gives runLevel's default of one statement at a time. A handle of an unexpected
 * type, a zero handle, or a missing driver falls back to QtRunner on the same QSqlDatabase.
 */
#include "platform/db/StatementRunner.h"

#include <sqlite3.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include "platform/db/FirebirdClient.h"
#include "platform/db/FirebirdRunner.h"
#include "platform/db/OdbcRunner.h"
#include "platform/db/QtRunner.h"
#include "platform/db/SqliteRunner.h"

namespace {

// The native handle a Qt driver hands out, by the name of its type ("sqlite3*"), or null when it is of
// another type.
template <typename Handle>
Handle nativeHandle(const QSqlDatabase& db, const char* typeName) {
  const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
  // The type name is compared before the data is read as Handle, so a variant of any other type is
  // never reinterpreted.
  return qstrcmp(handle.typeName(), typeName) == 0 ? *static_cast<const Handle*>(handle.constData()) : Handle{};
}

}  // namespace

void StatementRunner::runLevel(Level& level) {
  level.outcomes.resize(std::size_t(level.statements.size()));
  for (qsizetype i = 0; i < level.statements.size(); ++i) {
    const QString& statement = level.statements.at(i);
    StatementOutcome& outcome = level.outcomes[std::size_t(i)];
    try {
      level.serverCall(statement, [&] { outcome.result = run(statement, true); });
    } catch (const DatabaseError& e) {
      outcome.failure = e;
      // The loop returns at the first failure, so later outcomes keep neither a result nor a
      // failure, which marks them as not run.
      return;
    }
  }
}

std::unique_ptr<StatementRunner> StatementRunner::forConnection(const QSqlDatabase& db, int connections) {
  const QString driver = db.driverName();
  if (driver == QLatin1String("QIBASE")) {
    if (const auto attachment = nativeHandle<unsigned>(db, "uint"))
      return std::make_unique<FirebirdRunner>(attachment, FirebirdClient::namesServer(db.databaseName()));
  } else if (driver == QLatin1String("QODBC")) {
    if (void* const connection = nativeHandle<void*>(db, "void*"))
      return std::make_unique<OdbcRunner>(connection, db.connectionName(), connections);
  } else if (driver == QLatin1String("QSQLITE")) {
    if (sqlite3* const connection = nativeHandle<sqlite3*>(db, "sqlite3*"))
      return std::make_unique<SqliteRunner>(connection);
  }
  return std::make_unique<QtRunner>(db);
}
