#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/db/ResultRows.h"

class Database;

// A statement on the "DB" connection, given as text lines that are joined with CR LF after each line.
// Opening runs it and stands on the first row; the whole result comes from the server at once, so row
// counts, locate and next work on every engine alike and no cursor stays open on the server. A value
// is made into text only when it is read (and locate reads only its column).
// A query registers with its Database and must not outlive it.
class Query : public Rows {
 public:
  explicit Query(Database& db);
  ~Query() override;
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // Replacing the statement closes the query.
  void setSql(const QStringList& lines);
  void clearSql();
  void addLine(const QString& line);
  const QStringList& sql() const { return m_lines; }
  QString statementText() const;  // lines joined, as sent
  static QString textOf(const QStringList& lines);  // the text a query of these lines sends

  // Connects the database first when needed; throws DatabaseError. Within a refresh a text that the
  // refresh has read already has the result it had (Database::RefreshScope).
  void open();
  void close();
  bool active() const { return m_rows.has_value(); }

  // Reading a closed query, or a column that the result lacks, throws DatabaseError.
  int recordCount() const override;                       // rows of the open result
  QString fieldText(const QString& name) const override;  // current row, column by name (case-blind); NULL -> ""
  int fieldInt(const QString& name) const override;       // the same as an integer; "" -> 0
  // First row whose column text equals `value` exactly (case respected) becomes current; when none
  // does, the current row stays. Either way a result with rows is no longer at its end.
  bool locate(const QString& column, const QString& value) override;
  // True on an empty or closed result, and after next() at the last row.
  bool eof() const override { return !m_rows || m_rows->eof(); }
  void next() override;  // stays on the last row

 private:
  const ResultRows& rows() const;  // throws DatabaseError when closed
  ResultRows& rows();

  Database& m_db;
  QStringList m_lines;
  std::optional<ResultRows> m_rows;
};
