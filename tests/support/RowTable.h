#pragma once

// Rows of a result held in memory, for the board's rules without a database: columns by name without
// regard to case, the same cursor as the database's queries (locate keeps the current row when nothing
// matches; next stays on the last row and then reports the end).
//
//   RowTable race{{"zek", "name", "tno"}, {{"12", "山田", "3"}, {"14", "白峰", "4"}}};
//   RowTable nothing{{"zek"}, {}};      // an empty result: every column reads ""

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

#include "platform/db/Rows.h"

class RowTable : public Rows {
 public:
  RowTable(QStringList columns, std::vector<QStringList> rows) : m_columns(std::move(columns)), m_rows(std::move(rows)) {
    for (const QStringList& row : m_rows)
      if (row.size() != m_columns.size()) throw std::invalid_argument("a row of another width than its columns");
    m_eof = m_rows.empty();
  }

  int recordCount() const override { return int(m_rows.size()); }
  QString fieldText(const QString& name) const override {
    const qsizetype column = index(name);
    return m_rows.empty() ? QString() : m_rows.at(m_row).at(column);
  }
  int fieldInt(const QString& name) const override { return fieldText(name).toInt(); }
  bool locate(const QString& column, const QString& value) override {
    const qsizetype c = index(column);
    if (!m_rows.empty()) m_eof = false;
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
      if (m_rows.at(r).at(c) == value) {
        m_row = r;
        return true;
      }
    }
    return false;
  }
  bool eof() const override { return m_eof; }
  void next() override {
    if (m_row + 1 < m_rows.size())
      ++m_row;
    else
      m_eof = true;
  }

  std::size_t currentRow() const { return m_row; }

 private:
  qsizetype index(const QString& name) const {
    for (qsizetype i = 0; i < m_columns.size(); ++i)
      if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    throw std::out_of_range("no column " + name.toStdString());
  }

  QStringList m_columns;
  std::vector<QStringList> m_rows;
  std::size_t m_row = 0;
  bool m_eof = true;
};
