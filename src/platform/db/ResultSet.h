#pragma once

#include <QString>
#include <QStringList>

// The result of one statement as the layer holds it: its columns' names, its number of rows, and each
// value as the text the board shows (valueText()), made only when a value is asked for. A result holds
// no transaction and no lock on the server; it must not outlive its Database's connection.
class ResultSet {
 public:
  virtual ~ResultSet() = default;

  const QStringList& columns() const { return m_columns; }
  virtual int rowCount() const = 0;
  // 0 <= row < rowCount(), 0 <= column < columns().size(); throws DatabaseError when the driver fails.
  virtual QString text(int row, int column) = 0;

 protected:
  QStringList m_columns;
};
