/*
 * Builds SQL text for a competition's tables and runs it on the Database it was given, connecting
 * on first use. Every statement goes through exec, which turns a failure into a DatabaseError with
 * the driver's message and the statement. transaction wraps a callback in one database transaction
 * and folds nested calls into the outermost one; setOnly relies on it to replace a table's content
 * with a single row. value and text make literals, figure turns tenths into one-decimal numbers,
 * and insertRows packs many prepared rows into each statement.
 */
#include "CompetitionWriter.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"

CompetitionWriter::CompetitionWriter(Database& db) : m_db(db) {}

void CompetitionWriter::exec(const QString& sql) {
  if (!m_db.connected()) m_db.connect();
  QSqlQuery query(m_db.handle());
  if (!query.exec(sql)) throw DatabaseError(query.lastError().text().trimmed(), sql);
}

void CompetitionWriter::transaction(const std::function<void()>& writes) {
  // Inside an open transaction the writes simply join it, so only the outermost call commits or
  // rolls back. A setOnly called within a caller's transaction therefore joins that transaction.
  if (m_inTransaction) {
    writes();
    return;
  }
  if (!m_db.connected()) m_db.connect();
  QSqlDatabase handle = m_db.handle();
  if (!handle.transaction()) {
    throw DatabaseError(QStringLiteral("cannot start a transaction: %1").arg(handle.lastError().text().trimmed()));
  }
  m_inTransaction = true;
  try {
    writes();
  } catch (...) {
    // The flag is reset before the rollback and rethrow, so the writer can start a new transaction
    // after the exception.
    m_inTransaction = false;
    handle.rollback();
    throw;
  }
  m_inTransaction = false;
  if (!handle.commit()) {
    // The message is read before rollback(), which may replace lastError().
    const QString message = handle.lastError().text().trimmed();
    handle.rollback();
    throw DatabaseError(QStringLiteral("cannot commit: %1").arg(message));
  }
}

void CompetitionWriter::insert(const QString& table, const Values& row) {
  QStringList columns;
  QStringList values;
  for (const auto& [column, v] : row) {
    columns << column;
    values << value(v);
  }
  exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(u','), values.join(u',')));
}

void CompetitionWriter::clear(const QString& table) {
  exec(QStringLiteral("delete from %1").arg(table));
}

void CompetitionWriter::setOnly(const QString& table, const Values& row) {
  transaction([&] {
    clear(table);
    insert(table, row);
  });
}

QString CompetitionWriter::conditions(const Values& values, const QString& separator) const {
  QStringList parts;
  for (const auto& [column, v] : values) parts << column + u'=' + value(v);
  return parts.join(separator);
}

void CompetitionWriter::update(const QString& table, const Values& set, const Values& where) {
  QString sql = QStringLiteral("update %1 set %2").arg(table, conditions(set, QStringLiteral(", ")));
  // With an empty where, every row of the table is updated.
  if (!where.empty()) sql += QStringLiteral(" where ") + conditions(where, QStringLiteral(" and "));
  exec(sql);
}

void CompetitionWriter::insertRows(const QString& table, const QStringList& columns, const QList<QStringList>& rows) {
  const QString head = QStringLiteral("insert into %1 (%2) values ").arg(table, columns.join(u','));
  // Firebird has no multi-row VALUES: one EXECUTE BLOCK per batch, kept under its 64 KB statement limit.
  const bool firebird = driver() == QLatin1String("QIBASE");
  // 450 rows give statements of 200, 200 and 50 on most engines. On Firebird they give seven
  // blocks of 60 and one of 30.
  const int batch = firebird ? 60 : 200;
  for (qsizetype first = 0; first < rows.size(); first += batch) {
    QStringList values;
    for (qsizetype i = first; i < std::min<qsizetype>(first + batch, rows.size()); ++i) {
      values << u'(' + rows.at(i).join(u',') + u')';
    }
    if (firebird) {
      // Each row becomes its own insert statement, repeated with head and ended by ";", inside a
      // single execute block.
      exec(QStringLiteral("execute block as begin\n") + head + values.join(QStringLiteral(";\n") + head) +
           QStringLiteral(";\nend"));
    } else {
      exec(head + values.join(u','));
    }
  }
}

QString CompetitionWriter::figure(int tenths) {
  // Working on the magnitude keeps the sign in one place: -5 gives "-0.5", where -5 / 10 alone
  // would lose it. 1245 gives "124.5".
  const QString sign = tenths < 0 ? QStringLiteral("-") : QString();
  const int magnitude = std::abs(tenths);
  return sign + QString::number(magnitude / 10) + u'.' + QString::number(magnitude % 10);
}

void CompetitionWriter::skipDiskSync() {
  if (driver() == QLatin1String("QSQLITE")) exec(QStringLiteral("PRAGMA synchronous=OFF"));
}

QString CompetitionWriter::text(const QString& value) const {
  // MariaDB's Connector/ODBC (3.1, under Qt 6.4's QODBC) now and then refuses a statement whose text
  // holds characters beyond ASCII (SQLSTATE 22018, an invalid character value for a cast), at random rows
  // of a start list. Written as bytes with their character set, the Japanese names keep it ASCII.
  const QString driver = m_db.driverName();
  // ASCII values, and any value on other drivers, go through literalText inside single quotes.
  // Non-ASCII values on QODBC and QMYSQL become hex bytes with the _utf8mb4 introducer.
  const bool ascii = std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() < 0x80; });
  if (!ascii && (driver == QLatin1String("QODBC") || driver == QLatin1String("QMYSQL"))) {
    return QStringLiteral("_utf8mb4 X'%1'").arg(QString::fromLatin1(value.toUtf8().toHex()));
  }
  return u'\'' + m_db.literalText(value) + u'\'';
}

QString CompetitionWriter::driver() const {
  return m_db.driverName();
}
