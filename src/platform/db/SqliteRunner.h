#pragma once

#include <QHash>

#include "platform/db/StatementRunner.h"

struct sqlite3;
struct sqlite3_stmt;
namespace sqlite_runner {
struct Rows;
}

// Statements on the SQLite connection that Qt's QSQLITE driver opened, through SQLite itself. A text
// that comes again finds its statement prepared (SQLite prepares it anew by itself when a table has
// changed; a prepared statement that is not running holds no lock). The statements of one refresh read
// in one read transaction, so they see one state of the file and take its lock once. The rows are
// copied as SQLite holds them and a value becomes text only when it is read, as QSQLITE and valueText()
// make it.
class SqliteRunner final : public StatementRunner {
 public:
  explicit SqliteRunner(sqlite3* db);
  ~SqliteRunner() override;

  std::shared_ptr<ResultSet> run(const QString& statement, bool inRefresh) override;
  void endRefresh() override;

 private:
  using Rows = sqlite_runner::Rows;
  sqlite3_stmt* prepared(const QString& statement);
  std::shared_ptr<const Rows> fetch(const QString& statement);

  sqlite3* m_db;
  QHash<QString, sqlite3_stmt*> m_kept;
  bool m_inTransaction = false;
};
