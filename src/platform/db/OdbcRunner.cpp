#include "platform/db/OdbcRunner.h"

#include <sql.h>
#include <sqlext.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>
#include <algorithm>
#include <array>
#include <exception>
#include <thread>
#include <vector>

#include "platform/Logging.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/ValueText.h"

namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the ODBC driver manager must use UTF-16 wide characters");

QString fromWide(const SQLWCHAR* text, qsizetype units) {
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), units);
}

// The driver's diagnostics of a handle, one line each.
QString diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  QStringList lines;
  for (SQLSMALLINT record = 1; record < 10; ++record) {
    std::array<SQLWCHAR, SQL_SQLSTATE_SIZE + 1> state{};
    std::array<SQLWCHAR, SQL_MAX_MESSAGE_LENGTH> message{};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN r = SQLGetDiagRecW(type, handle, record, state.data(), &native, message.data(),
                                       SQLSMALLINT(message.size()), &length);
    if (!SQL_SUCCEEDED(r)) break;
    const qsizetype units = std::clamp<qsizetype>(length, 0, qsizetype(message.size()) - 1);
    lines.append(fromWide(message.data(), units).trimmed());
  }
  return lines.isEmpty() ? QStringLiteral("The ODBC driver could not run the statement") : lines.join(u'\n');
}

[[noreturn]] void fail(SQLHSTMT stmt, const QString& statement) {
  throw DatabaseError(diagnostics(SQL_HANDLE_STMT, stmt), statement);
}

// A value that is not binary, as text in UTF-16 (so the connection's character set does not matter),
// read in parts when it is longer than the buffer. Null gives a null QVariant. Each part runs to the
// terminator the driver writes, whatever length it reports (see the header); a NUL character inside a
// value would end its part early, and the board's texts hold none.
QVariant readText(SQLHSTMT stmt, SQLUSMALLINT column, const QString& statement) {
  std::array<SQLWCHAR, 2048> buffer;
  QString text;
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN r = SQLGetData(stmt, column, SQL_C_WCHAR, buffer.data(), SQLLEN(sizeof(buffer)), &indicator);
    if (r == SQL_NO_DATA) break;  // the last part was read by the call before
    if (!SQL_SUCCEEDED(r)) fail(stmt, statement);
    if (indicator == SQL_NULL_DATA) return {};
    const auto end = std::find(buffer.begin(), buffer.end() - 1, SQLWCHAR(0));
    text.append(fromWide(buffer.data(), end - buffer.begin()));
    if (r == SQL_SUCCESS) break;
  }
  return text;
}

QVariant readBytes(SQLHSTMT stmt, SQLUSMALLINT column, const QString& statement) {
  std::array<char, 4096> buffer;
  QByteArray bytes;
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN r = SQLGetData(stmt, column, SQL_C_BINARY, buffer.data(), SQLLEN(buffer.size()), &indicator);
    if (r == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(r)) fail(stmt, statement);
    if (indicator == SQL_NULL_DATA) return {};
    const bool cut = r == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > SQLLEN(buffer.size()));
    bytes.append(buffer.data(), cut ? qsizetype(buffer.size()) : qsizetype(indicator));
    if (r == SQL_SUCCESS) break;
  }
  return bytes;
}

// What valueText() needs of a column, as QODBC describes it: binary columns read as bytes, and a
// decimal or floating-point column with decimal digits shows exactly that many.
struct Column {
  bool bytes = false;
  int scale = 0;
};

Column describe(SQLSMALLINT type, SQLSMALLINT digits) {
  Column c;
  switch (type) {
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      c.scale = digits > 0 ? digits : 0;
      break;
    case SQL_REAL:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_BIGINT:
    case SQL_DATE:
    case SQL_TYPE_DATE:
    case SQL_TIME:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_GUID:
    case SQL_LONGVARCHAR:
      break;
    default:  // SQL_BINARY, SQL_VARBINARY, SQL_LONGVARBINARY and every type QODBC does not know
      c.bytes = true;
      break;
  }
  return c;
}

struct Statement {
  SQLHSTMT handle = nullptr;
  ~Statement() {
    if (handle != nullptr) SQLFreeHandle(SQL_HANDLE_STMT, handle);
  }
};

class OdbcResult final : public ResultSet {
 public:
  OdbcResult(std::unique_ptr<Statement> stmt, QString statement)
      : m_stmt(std::move(stmt)), m_statement(std::move(statement)) {}

  // Reads the columns' names and kinds; the rows stay with the driver when it can go to any of them.
  void describeColumns(SQLSMALLINT count) {
    for (SQLSMALLINT i = 1; i <= count; ++i) {
      std::array<SQLWCHAR, 256> name{};
      SQLSMALLINT nameLength = 0;
      SQLSMALLINT type = 0;
      SQLULEN size = 0;
      SQLSMALLINT digits = 0;
      SQLSMALLINT nullable = 0;
      if (!SQL_SUCCEEDED(SQLDescribeColW(handle(), SQLUSMALLINT(i), name.data(), SQLSMALLINT(name.size()), &nameLength,
                                         &type, &size, &digits, &nullable)))
        fail(handle(), m_statement);
      m_columns.append(fromWide(name.data(), std::clamp<qsizetype>(nameLength, 0, qsizetype(name.size()) - 1)));
      m_kinds.push_back(describe(type, digits));
    }
  }

  void keepWithTheDriver(int rows) { m_rows = rows; }

  // Every value now, for a driver whose cursor only goes forward.
  void readAll() {
    for (;;) {
      const SQLRETURN r = SQLFetch(handle());
      if (r == SQL_NO_DATA) break;
      if (!SQL_SUCCEEDED(r)) fail(handle(), m_statement);
      QStringList row;
      for (int c = 0; c < m_columns.size(); ++c) row.append(read(c));
      m_read.append(row);
    }
    m_rows = int(m_read.size());
    m_stmt.reset();
  }

  int rowCount() const override { return m_rows; }

  QString text(int row, int column) override {
    if (!m_stmt) return m_read.at(row).at(column);
    // Stand on the row, and again when a column before the last one read is wanted: the driver hands a
    // row's columns over in their order.
    if (row != m_positioned || column <= m_lastColumn) {
      const SQLRETURN r = SQLFetchScroll(handle(), SQL_FETCH_ABSOLUTE, SQLLEN(row) + 1);
      if (!SQL_SUCCEEDED(r)) fail(handle(), m_statement);
      m_positioned = row;
    }
    m_lastColumn = column;
    return read(column);
  }

 private:
  SQLHSTMT handle() const { return m_stmt->handle; }

  QString read(int column) {
    const Column& c = m_kinds.at(column);
    const auto number = SQLUSMALLINT(column + 1);
    const QVariant value = c.bytes ? readBytes(handle(), number, m_statement) : readText(handle(), number, m_statement);
    if (value.isNull()) return {};
    if (c.bytes) return QString::fromUtf8(value.toByteArray());
    return c.scale > 0 ? decimalText(value.toString(), c.scale) : value.toString();
  }

  std::unique_ptr<Statement> m_stmt;
  QString m_statement;
  std::vector<Column> m_kinds;
  int m_rows = 0;
  int m_positioned = -1;
  int m_lastColumn = -1;
  QVector<QStringList> m_read;  // the rows of a forward-only cursor
};

}  // namespace

namespace {

std::shared_ptr<ResultSet> runOn(void* connection, const QString& statement);

}  // namespace

OdbcRunner::OdbcRunner(void* connectionHandle, QString connectionName, int connections)
    : m_connections{connectionHandle}, m_connectionName(std::move(connectionName)),
      m_mostConnections(std::max(connections, 1)) {}

OdbcRunner::~OdbcRunner() {
  for (const QString& name : m_copies) {
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
  }
}

std::shared_ptr<ResultSet> OdbcRunner::run(const QString& statement, bool) {
  return runOn(m_connections.front(), statement);
}

void OdbcRunner::openCopies(qsizetype wanted) {
  const QSqlDatabase original = QSqlDatabase::database(m_connectionName, false);
  while (!m_copiesFailed && qsizetype(m_connections.size()) < std::min<qsizetype>(wanted, m_mostConnections)) {
    const QString name = m_connectionName + QStringLiteral("/%1").arg(m_connections.size());
    QSqlDatabase copy = QSqlDatabase::cloneDatabase(original, name);
    m_copies.push_back(name);
    const QVariant handle = copy.open() && copy.driver() ? copy.driver()->handle() : QVariant();
    if (qstrcmp(handle.typeName(), "void*") != 0 || !*static_cast<void* const*>(handle.constData())) {
      // The levels go on the connections there are.
      qCInfo(lcDb).noquote() << "a further connection could not be opened; statements run on" << m_connections.size()
                             << "connections:" << copy.lastError().text();
      m_copiesFailed = true;
      break;
    }
    m_connections.push_back(*static_cast<void* const*>(handle.constData()));
  }
}

void OdbcRunner::runLevel(Level& level) {
  if (level.statements.size() < 2 || m_connectionName.isEmpty() || m_mostConnections < 2) {
    StatementRunner::runLevel(level);
    return;
  }
  level.outcomes.resize(std::size_t(level.statements.size()));
  try {
    level.serverCall(level.statements.first(), [&] {
      openCopies(level.statements.size());
      // Connection k runs statements k, k + n, ...: each connection one statement at a time.
      const std::size_t n = std::min(m_connections.size(), std::size_t(level.statements.size()));
      // Anything but a statement's failure goes on to the caller, as from a statement run alone.
      std::vector<std::exception_ptr> unexpected(n);
      const auto runShare = [&](std::size_t k) {
        try {
          for (std::size_t i = k; i < std::size_t(level.statements.size()); i += n) {
            try {
              level.outcomes[i].result = runOn(m_connections[k], level.statements.at(qsizetype(i)));
            } catch (const DatabaseError& e) {
              level.outcomes[i].failure = e;
            }
          }
        } catch (...) {
          unexpected[k] = std::current_exception();
        }
      };
      std::vector<std::thread> others;
      for (std::size_t k = 1; k < n; ++k) others.emplace_back(runShare, k);
      runShare(0);
      for (std::thread& t : others) t.join();
      for (const std::exception_ptr& e : unexpected)
        if (e) std::rethrow_exception(e);
    });
  } catch (const DatabaseError& e) {
    for (StatementOutcome& outcome : level.outcomes)
      if (!outcome.result && !outcome.failure) {
        outcome.failure = e;
        break;
      }
  }
}

namespace {

std::shared_ptr<ResultSet> runOn(void* connection, const QString& statement) {
  auto stmt = std::make_unique<Statement>();
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(connection), &stmt->handle)))
    throw DatabaseError(diagnostics(SQL_HANDLE_DBC, static_cast<SQLHDBC>(connection)), statement);
  // A static cursor on a result the driver holds: any row at any time, no further round trip.
  const bool scrollable = SQLSetStmtAttr(stmt->handle, SQL_ATTR_CURSOR_TYPE,
                                         reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0) == SQL_SUCCESS;

  const SQLHSTMT handle = stmt->handle;
  const SQLRETURN r =
      SQLExecDirectW(handle, const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(statement.utf16())),
                     SQLINTEGER(statement.size()));
  if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA) fail(handle, statement);
  SQLSMALLINT columns = 0;
  if (!SQL_SUCCEEDED(SQLNumResultCols(handle, &columns))) fail(handle, statement);

  auto result = std::make_unique<OdbcResult>(std::move(stmt), statement);
  if (columns == 0) return result;  // no result set
  result->describeColumns(columns);
  SQLLEN rows = -1;
  if (scrollable && SQL_SUCCEEDED(SQLRowCount(handle, &rows)) && rows >= 0) {
    result->keepWithTheDriver(int(rows));
  } else {
    result->readAll();
  }
  return result;
}

}  // namespace
