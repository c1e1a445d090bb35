/*
 * Lays out the rows of a Firebird result and turns each raw value into text the way QIBASE does.
 * placeColumns gives every value an offset on an 8-byte boundary, puts the null flags after all
 * the values and rounds the row size up to 8. FirebirdResult keeps the shared rows, takes the
 * column names from their layout and, in text(), reads the bytes at a column's offset by its
 * sqltype, null only where the column is nullable.
 */
#include "platform/db/FirebirdValues.h"

#include <ibase.h>

#include <QDate>
#include <QDateTime>
#include <QVariant>
#include <cmath>

#include "platform/db/ValueText.h"

namespace firebird {

namespace {

// QIBASE hands dates and times over as QDate, QTime, QDateTime counted from this day.
const QDate kDayZero(1858, 11, 17);

}  // namespace

int valueSize(const Column& c) {
  // A varying value has a short holding its length in front of its bytes.
  return c.type == SQL_VARYING ? c.length + int(sizeof(short)) : c.length;
}

void placeColumns(Layout& layout) {
  int at = 0;
  for (Column& c : layout.columns) {
    c.offset = at;
    // With a VARYING of length 10 and a LONG of length 4, the first takes 12, rounded to 16, at
    // offset 0, and the second sits at 16, with the position moving on to 24. Their null flags lie
    // at 24 and 26, so the position ends at 28 and the row size is 32.
    at += (valueSize(c) + 7) & ~7;
  }
  for (Column& c : layout.columns) {
    c.nullOffset = at;
    at += int(sizeof(short));
  }
  layout.rowSize = (at + 7) & ~7;
}

bool isNull(const char* row, const Column& c) {
  // A column that is not nullable never has its flag read.
  return c.nullable && *reinterpret_cast<const short*>(row + c.nullOffset) != 0;
}

FirebirdResult::FirebirdResult(std::shared_ptr<const Rows> rows) : m_rows(std::move(rows)) {
  for (const Column& c : m_rows->layout->columns) m_columns.append(c.name);
}

QString FirebirdResult::text(int row, int column) {
  const Column& c = m_rows->layout->columns.at(column);
  const char* const at = m_rows->row(row);
  if (isNull(at, c)) return {};
  const char* const v = at + c.offset;
  // QIBASE turns a scaled integer into a double and that into text, without trailing zeros.
  const auto scaled = [&c](auto raw) {
    // For raw 12345 with scale -2, the double 123.45 becomes text and goes to decimalText with 2
    // digits.
    return decimalText(QVariant(raw * std::pow(10.0, c.scale)).toString(), -c.scale);
  };
  switch (c.type) {
    case SQL_VARYING:
      // The length comes from the short prefix, not from the column's declared length.
      return QString::fromUtf8(v + sizeof(short), *reinterpret_cast<const short*>(v));
    case SQL_TEXT:
      return QString::fromUtf8(v, c.length);
    case SQL_INT64:
      return c.scale < 0 ? scaled(*reinterpret_cast<const qint64*>(v))
                         : QString::number(*reinterpret_cast<const qint64*>(v));
    case SQL_LONG:
      // A SQL_LONG column whose length is not 4 is read as 64 bits.
      if (c.length != 4) return QString::number(*reinterpret_cast<const qint64*>(v));
      return c.scale < 0 ? scaled(*reinterpret_cast<const qint32*>(v))
                         : QString::number(*reinterpret_cast<const qint32*>(v));
    case SQL_SHORT:
      return c.scale < 0 ? scaled(long(*reinterpret_cast<const short*>(v)))
                         : QString::number(*reinterpret_cast<const short*>(v));
    case SQL_FLOAT:
      return realText(double(*reinterpret_cast<const float*>(v)));
    case SQL_DOUBLE:
      return realText(*reinterpret_cast<const double*>(v));
    case SQL_TIMESTAMP: {
      const auto* stamp = reinterpret_cast<const ISC_TIMESTAMP*>(v);
      // The time counts tenths of milliseconds, so dividing by 10 gives milliseconds: 36000000
      // becomes 3600000 ms, one o'clock.
      return QVariant(QDateTime(kDayZero.addDays(int(stamp->timestamp_date)),
                                QTime(0, 0).addMSecs(int(stamp->timestamp_time / 10))))
          .toString();
    }
    case SQL_TYPE_TIME:
      return QVariant(QTime(0, 0).addMSecs(int(*reinterpret_cast<const ISC_TIME*>(v) / 10))).toString();
    case SQL_TYPE_DATE:
      return QVariant(kDayZero.addDays(int(*reinterpret_cast<const ISC_DATE*>(v)))).toString();
    case SQL_BLOB:
      // A blob missing from the map reads as empty text.
      return QString::fromUtf8(m_rows->blobs.value(Rows::blobKey(row, column)));
    case SQL_BOOLEAN:
      return QVariant(bool(*reinterpret_cast<const FB_BOOLEAN*>(v))).toString();
    default:  // arrays, which QIBASE hands over as lists that read as no text, and unknown types
      return {};
  }
}

}  // namespace firebird
