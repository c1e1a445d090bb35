#include "platform/db/SqliteRunner.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QUtf8StringView>
#include <vector>

#include "platform/Logging.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/ValueText.h"

namespace {

// Prepared statements kept at most; the texts carry the values of the jumper on the hill, so old ones
// pile up over a competition.
constexpr qsizetype kKeptAtMost = 64;

[[noreturn]] void fail(sqlite3* db, const QString& statement) {
  throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)), statement);
}

// One value as SQLite holds it: a number, or where its bytes lie in the result's store.
struct Cell {
  int type = SQLITE_NULL;
  int size = 0;
  union {
    sqlite3_int64 integer;
    double real;
    qsizetype offset;
  };
};

}  // namespace

namespace sqlite_runner {

// The rows of a result as SQLite held them.
struct Rows {
  QStringList columns;
  std::vector<Cell> cells;  // row by row
  QByteArray bytes;
  int count = 0;

  explicit Rows(sqlite3_stmt* stmt) {
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) {
      // As QSQLITE names a column: without quotes, and without a table's name before a dot.
      QString name = QString::fromUtf8(sqlite3_column_name(stmt, i)).remove(u'"');
      columns.append(name.mid(name.lastIndexOf(u'.') + 1));
    }
  }

  void append(sqlite3_stmt* stmt) {
    for (int i = 0; i < columns.size(); ++i) {
      Cell cell;
      cell.type = sqlite3_column_type(stmt, i);
      switch (cell.type) {
        case SQLITE_INTEGER:
          cell.integer = sqlite3_column_int64(stmt, i);
          break;
        case SQLITE_FLOAT:
          cell.real = sqlite3_column_double(stmt, i);
          break;
        case SQLITE_NULL:
          break;
        default: {  // text and blobs: their bytes
          const void* data = cell.type == SQLITE_BLOB ? sqlite3_column_blob(stmt, i) : sqlite3_column_text(stmt, i);
          cell.size = sqlite3_column_bytes(stmt, i);
          cell.offset = bytes.size();
          bytes.append(static_cast<const char*>(data), cell.size);
        }
      }
      cells.push_back(cell);
    }
    ++count;
  }
};

}  // namespace sqlite_runner

using sqlite_runner::Rows;

namespace {

class SqliteResult final : public ResultSet {
 public:
  SqliteResult(sqlite3* db, std::shared_ptr<const Rows> rows) : m_db(db), m_rows(std::move(rows)) {
    m_columns = m_rows->columns;
  }

  int rowCount() const override { return m_rows->count; }

  // As QSQLITE hands the value over and valueText() prints it.
  QString text(int row, int column) override {
    const Cell& cell = m_rows->cells.at(size_t(row) * size_t(m_columns.size()) + size_t(column));
    switch (cell.type) {
      case SQLITE_INTEGER:
        return QString::number(cell.integer);
      case SQLITE_FLOAT:
        return realText(cell.real);
      case SQLITE_NULL:
        return {};
      default:
        break;
    }
    const QByteArrayView bytes(m_rows->bytes.constData() + cell.offset, cell.size);
    if (cell.type == SQLITE_BLOB || QUtf8StringView(bytes).isValidUtf8()) return QString::fromUtf8(bytes);
    return sqliteUtf16(bytes);
  }

 private:
  // Bytes in a text column that are no UTF-8, as SQLite itself turns them into UTF-16 for QSQLITE.
  QString sqliteUtf16(QByteArrayView utf8) const {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, "select ?", -1, &stmt, nullptr) != SQLITE_OK) fail(m_db, {});
    QString text;
    if (sqlite3_bind_text(stmt, 1, utf8.data(), int(utf8.size()), SQLITE_STATIC) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      text = QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(stmt, 0)),
                     sqlite3_column_bytes16(stmt, 0) / qsizetype(sizeof(QChar)));
    }
    sqlite3_finalize(stmt);
    return text;
  }

  sqlite3* m_db;
  std::shared_ptr<const Rows> m_rows;
};

}  // namespace

SqliteRunner::SqliteRunner(sqlite3* db) : m_db(db) {}

SqliteRunner::~SqliteRunner() {
  endRefresh();
  for (sqlite3_stmt* stmt : std::as_const(m_kept)) sqlite3_finalize(stmt);
}

sqlite3_stmt* SqliteRunner::prepared(const QString& statement) {
  if (sqlite3_stmt* stmt = m_kept.value(statement)) return stmt;
  if (m_kept.size() >= kKeptAtMost) {
    for (sqlite3_stmt* stmt : std::as_const(m_kept)) sqlite3_finalize(stmt);
    m_kept.clear();
  }
  const QByteArray text = statement.toUtf8();
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, &tail) != SQLITE_OK) fail(m_db, statement);
  // One statement at a time, as QSQLITE runs them.
  if (stmt == nullptr || !QByteArrayView(tail, text.constData() + text.size() - tail).trimmed().isEmpty()) {
    sqlite3_finalize(stmt);
    throw DatabaseError(QStringLiteral("Unable to execute multiple statements at a time"), statement);
  }
  m_kept.insert(statement, stmt);
  return stmt;
}

std::shared_ptr<ResultSet> SqliteRunner::run(const QString& statement, bool inRefresh) {
  // The refresh reads one snapshot: a read transaction from its first statement to its end.
  if (inRefresh && !m_inTransaction) {
    fetch(QStringLiteral("BEGIN"));
    m_inTransaction = true;
  }
  return std::make_shared<SqliteResult>(m_db, fetch(statement));
}

std::shared_ptr<const Rows> SqliteRunner::fetch(const QString& statement) {
  sqlite3_stmt* stmt = prepared(statement);
  std::shared_ptr<Rows> rows;
  for (;;) {
    const int r = sqlite3_step(stmt);
    if (r != SQLITE_ROW && r != SQLITE_DONE) {
      const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
      sqlite3_reset(stmt);
      throw DatabaseError(message, statement);
    }
    // The columns as the first step found them: it prepares the statement anew when a table has changed.
    if (!rows) rows = std::make_shared<Rows>(stmt);
    if (r == SQLITE_DONE) break;
    rows->append(stmt);
  }
  sqlite3_reset(stmt);  // outside a transaction this gives the read lock back
  return rows;
}

void SqliteRunner::endRefresh() {
  if (!m_inTransaction) return;
  m_inTransaction = false;
  try {
    fetch(QStringLiteral("COMMIT"));
  } catch (const DatabaseError& e) {
    qCWarning(lcDb).noquote() << "ending the refresh's read transaction failed:" << e.message();
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
}
