#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

#include "platform/db/ResultSet.h"

// What a Firebird result holds, as the client fills it, and how each value reads as text.
namespace firebird {

// One column of a result and where its value and null flag lie in a row.
struct Column {
  QString name;
  short type = 0;  // the client's sqltype without its null bit (SQL_VARYING, SQL_LONG, ...)
  bool nullable = false;
  short scale = 0;
  short length = 0;
  short subtype = 0;  // of text: the character set in the low byte
  int offset = 0;
  int nullOffset = 0;
};

struct Layout {
  std::vector<Column> columns;
  int rowSize = 0;
  bool select = false;  // the statement was a select
};

// Bytes of a column's value in a row.
int valueSize(const Column& c);
// Places the columns in a row: every value at an 8-byte boundary, the null flags behind them.
void placeColumns(Layout& layout);
bool isNull(const char* row, const Column& c);

// The rows of a result, one after another as the client filled them, and the bytes of its blobs.
struct Rows {
  std::shared_ptr<const Layout> layout;
  std::vector<char> data;
  int count = 0;
  QHash<qint64, QByteArray> blobs;  // by row and column

  void append(const std::vector<char>& row) {
    data.insert(data.end(), row.begin(), row.end());
    ++count;
  }
  const char* row(int r) const { return data.data() + qsizetype(r) * layout->rowSize; }
  static qint64 blobKey(int row, int column) { return qint64(row) * 65536 + column; }
};

// Each value made into text only when it is read, exactly as QIBASE with QSql::HighPrecision and
// valueText() make it.
class FirebirdResult final : public ResultSet {
 public:
  explicit FirebirdResult(std::shared_ptr<const Rows> rows);
  int rowCount() const override { return m_rows->count; }
  QString text(int row, int column) override;

 private:
  std::shared_ptr<const Rows> m_rows;
};

}  // namespace firebird
