/*
 * Runs one statement through a forward-only QSqlQuery and copies every row into text at once, so
 * the returned result needs no open query or cursor afterwards. Column names come from the query's
 * record, and each value passes through valueText with its field, so numbers print as the database
 * prints them.
 */
#include "platform/db/QtRunner.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVector>

#include "platform/db/DatabaseError.h"
#include "platform/db/ValueText.h"

namespace {

class TextRows final : public ResultSet {
 public:
  TextRows(QStringList columns, QVector<QStringList> rows) : m_rows(std::move(rows)) { m_columns = std::move(columns); }
  int rowCount() const override { return int(m_rows.size()); }
  QString text(int row, int column) override { return m_rows.at(row).at(column); }

 private:
  QVector<QStringList> m_rows;
};

}  // namespace

std::shared_ptr<ResultSet> QtRunner::run(const QString& statement, bool) {
  QSqlQuery q(m_db);
  q.setForwardOnly(true);
  // With HighPrecision, Qt can hand numbers over exactly rather than as rounded doubles, which
  // lets valueText keep a decimal's digits.
  q.setNumericalPrecisionPolicy(QSql::HighPrecision);
  if (!q.exec(statement)) throw DatabaseError(q.lastError().text().trimmed(), statement);
  const QSqlRecord record = q.record();
  QStringList columns;
  for (int i = 0; i < record.count(); ++i) columns.append(record.fieldName(i));
  QVector<QStringList> rows;
  while (q.next()) {
    QStringList row;
    row.reserve(record.count());
    for (int i = 0; i < record.count(); ++i) row.append(valueText(q.value(i), record.field(i)));
    rows.append(row);
  }
  // The error is checked again after the loop because a fetch can fail partway, and a shortened
  // result must not pass for a whole one.
  if (q.lastError().isValid()) throw DatabaseError(q.lastError().text().trimmed(), statement);
  return std::make_unique<TextRows>(columns, rows);
}
