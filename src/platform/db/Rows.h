#pragma once

#include <QString>

// The rows of an open result as the refresh reads them: one row current at a time, columns by name
// without regard to case, every value as text (NULL and any column of an empty result read as "").
// Query is the database's; tests give the rules rows of their own.
class Rows {
 public:
  virtual ~Rows() = default;

  virtual int recordCount() const = 0;
  virtual QString fieldText(const QString& name) const = 0;  // throws DatabaseError for a missing column
  virtual int fieldInt(const QString& name) const = 0;       // the same as an integer; "" -> 0
  // The first row whose column equals `value` exactly (case respected) becomes current; when none does,
  // the current row stays. Either way a result with rows is no longer at its end.
  virtual bool locate(const QString& column, const QString& value) = 0;
  virtual bool eof() const = 0;  // true on an empty result, and after next() at the last row
  virtual void next() = 0;       // stays on the last row
};
