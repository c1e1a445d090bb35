#pragma once

#include <QString>
#include <memory>

#include "platform/db/Rows.h"

class ResultSet;

// A cursor over a result the layer holds: it stands on the first row, and reads each value as text when
// asked. Several cursors may share one result, each with its own place in it. Errors name `statement`.
class ResultRows final : public Rows {
 public:
  ResultRows(std::shared_ptr<ResultSet> result, QString statement);

  int recordCount() const override;
  QString fieldText(const QString& name) const override;  // throws DatabaseError for a column the result lacks
  int fieldInt(const QString& name) const override;
  bool locate(const QString& column, const QString& value) override;
  bool eof() const override { return m_eof; }
  void next() override;

 private:
  int columnIndex(const QString& name) const;

  std::shared_ptr<ResultSet> m_result;
  QString m_statement;
  int m_row = 0;
  bool m_eof = true;
};
