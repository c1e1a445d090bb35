/*
 * ResultRows wraps a shared ResultSet and keeps its own row and end flag. Columns are found by a
 * case-blind scan of the result's names. Values are taken from the result only for the current
 * row, or, in locate, for one column.
 */
#include "platform/db/ResultRows.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/ResultSet.h"

ResultRows::ResultRows(std::shared_ptr<ResultSet> result, QString statement)
    : m_result(std::move(result)), m_statement(std::move(statement)), m_eof(m_result->rowCount() == 0) {}

int ResultRows::recordCount() const {
  return m_result->rowCount();
}

int ResultRows::columnIndex(const QString& name) const {
  const QStringList& columns = m_result->columns();
  for (int i = 0; i < columns.size(); ++i) {
    if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
  }
  throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name), m_statement);
}

QString ResultRows::fieldText(const QString& name) const {
  const int column = columnIndex(name);
  // An empty result has no row 0, so any existing column reads as "" without asking the result.
  return m_result->rowCount() == 0 ? QString() : m_result->text(m_row, column);
}

int ResultRows::fieldInt(const QString& name) const {
  const QString text = fieldText(name);
  if (text.isEmpty()) return 0;
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok) throw DatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(text), m_statement);
  return value;
}

bool ResultRows::locate(const QString& column, const QString& value) {
  const int index = columnIndex(column);
  const int rows = m_result->rowCount();
  // The flag is cleared before the search, so even a miss on a result with rows leaves eof false.
  if (rows > 0) m_eof = false;
  for (int row = 0; row < rows; ++row) {
    if (m_result->text(row, index) == value) {
      m_row = row;
      return true;
    }
  }
  return false;
}

void ResultRows::next() {
  // At the last row the row stays and only the flag changes: with 3 rows and m_row 2, 3 < 3 fails,
  // so eof becomes true.
  if (m_row + 1 < m_result->rowCount()) {
    ++m_row;
  } else {
    m_eof = true;
  }
}
