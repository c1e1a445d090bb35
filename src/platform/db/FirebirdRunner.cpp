#include "platform/db/FirebirdRunner.h"

#include <ibase.h>

#include <QDateTime>
#include <QVariant>
#include <cmath>
#include <vector>

#include "platform/Logging.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FirebirdClient.h"
#include "platform/db/ValueText.h"

static_assert(sizeof(isc_tr_handle) == sizeof(unsigned) && sizeof(isc_db_handle) == sizeof(unsigned),
              "the header keeps the client's handles as unsigned");

namespace firebird_runner {

// A read-only snapshot: every statement of a refresh sees the database as it stood at the first.
const char kReadOnlySnapshot[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_nowait};

struct Status {
  ISC_STATUS vector[20] = {};
  QString text() const { return FirebirdClient::errorText(vector); }
};

[[noreturn]] void fail(const Status& status, const QString& statement) {
  throw DatabaseError(status.text(), statement);
}

// One column of a result and where its value and null flag lie in a row as the client fills it.
struct Column {
  QString name;
  short type = 0;  // sqltype without its null bit
  bool nullable = false;
  short scale = 0;
  short length = 0;
  int offset = 0;
  int nullOffset = 0;
};

struct Layout {
  std::vector<Column> columns;
  int rowSize = 0;
};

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
  static qint64 blobKey(int row, int column) { return qint64(row) * 65536 + column; }
};

// QIBASE hands dates and times over as QDate, QTime, QDateTime counted from this day.
const QDate kDayZero(1858, 11, 17);

class FirebirdResult final : public ResultSet {
 public:
  explicit FirebirdResult(std::shared_ptr<const Rows> rows) : m_rows(std::move(rows)) {
    for (const Column& c : m_rows->layout->columns) m_columns.append(c.name);
  }

  int rowCount() const override { return m_rows->count; }

  // The value as QIBASE (QSql::HighPrecision) delivers it and valueText() prints it.
  QString text(int row, int column) override {
    const Column& c = m_rows->layout->columns.at(column);
    const char* const at = m_rows->data.data() + qsizetype(row) * m_rows->layout->rowSize;
    if (c.nullable && *reinterpret_cast<const short*>(at + c.nullOffset) != 0) return {};
    const char* const v = at + c.offset;
    // QIBASE turns a scaled integer into a double and that into text, without trailing zeros.
    const auto scaled = [&c](auto raw) {
      return decimalText(QVariant(raw * std::pow(10.0, c.scale)).toString(), -c.scale);
    };
    switch (c.type) {
      case SQL_VARYING:
        return QString::fromUtf8(v + sizeof(short), *reinterpret_cast<const short*>(v));
      case SQL_TEXT:
        return QString::fromUtf8(v, c.length);
      case SQL_INT64:
        return c.scale < 0 ? scaled(*reinterpret_cast<const qint64*>(v))
                           : QString::number(*reinterpret_cast<const qint64*>(v));
      case SQL_LONG:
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
        return QVariant(QDateTime(kDayZero.addDays(int(stamp->timestamp_date)),
                                  QTime(0, 0).addMSecs(int(stamp->timestamp_time / 10))))
            .toString();
      }
      case SQL_TYPE_TIME:
        return QVariant(QTime(0, 0).addMSecs(int(*reinterpret_cast<const ISC_TIME*>(v) / 10))).toString();
      case SQL_TYPE_DATE:
        return QVariant(kDayZero.addDays(int(*reinterpret_cast<const ISC_DATE*>(v)))).toString();
      case SQL_BLOB:
        return QString::fromUtf8(m_rows->blobs.value(Rows::blobKey(row, column)));
      case SQL_BOOLEAN:
        return QVariant(bool(*reinterpret_cast<const FB_BOOLEAN*>(v))).toString();
      default:  // arrays, which QIBASE hands over as lists that read as no text, and unknown types
        return {};
    }
  }

 private:
  std::shared_ptr<const Rows> m_rows;
};

// The bytes of a blob, read within the statement's transaction.
QByteArray readBlob(isc_db_handle* attachment, isc_tr_handle* transaction, ISC_QUAD* id, const QString& statement) {
  Status status;
  isc_blob_handle blob = 0;
  if (isc_open_blob2(status.vector, attachment, transaction, &blob, id, 0, nullptr) != 0) fail(status, statement);
  QByteArray bytes;
  char buffer[16384];
  for (;;) {
    unsigned short length = 0;
    const ISC_STATUS r = isc_get_segment(status.vector, &blob, &length, sizeof buffer, buffer);
    if (r != 0 && status.vector[1] != isc_segment) break;
    bytes.append(buffer, length);
  }
  const bool atEnd = status.vector[1] == isc_segstr_eof;
  const Status failure = status;
  isc_close_blob(status.vector, &blob);
  if (!atEnd) fail(failure, statement);
  return bytes;
}

}  // namespace firebird_runner

using namespace firebird_runner;

// A statement prepared on the attachment, with the buffer the client fetches its rows into.
struct FirebirdRunner::Prepared {
  isc_stmt_handle handle = 0;
  std::vector<char> descriptor;  // XSQLDA
  XSQLDA* da() { return reinterpret_cast<XSQLDA*>(descriptor.data()); }
  int type = 0;  // isc_info_sql_stmt_*
  std::shared_ptr<Layout> layout;
  std::vector<char> row;
  bool hasBlobs = false;

  ~Prepared() {
    // The client defers the free: it goes to the server with the next call that waits for an answer.
    Status status;
    if (handle != 0) isc_dsql_free_statement(status.vector, &handle, DSQL_drop);
  }
};

FirebirdRunner::FirebirdRunner(unsigned attachment) : m_attachment(attachment) {}

FirebirdRunner::~FirebirdRunner() {
  endRefresh();
}

unsigned FirebirdRunner::startTransaction(const QString& statement) {
  Status status;
  isc_tr_handle transaction = 0;
  isc_db_handle attachment = m_attachment;
  if (isc_start_transaction(status.vector, &transaction, 1, &attachment, short(sizeof kReadOnlySnapshot),
                            kReadOnlySnapshot) != 0)
    fail(status, statement);
  return transaction;
}

std::unique_ptr<FirebirdRunner::Prepared> FirebirdRunner::prepare(const QString& statement, unsigned* transaction) {
  auto p = std::make_unique<Prepared>();
  Status status;
  isc_db_handle attachment = m_attachment;
  if (isc_dsql_allocate_statement(status.vector, &attachment, &p->handle) != 0) fail(status, statement);

  const QByteArray text = statement.toUtf8();  // QIBASE attaches with the UTF8 character set
  const auto describeInto = [&p](short columns) {
    p->descriptor.assign(XSQLDA_LENGTH(columns), 0);
    p->da()->version = SQLDA_VERSION1;
    p->da()->sqln = columns;
  };
  describeInto(32);
  if (isc_dsql_prepare(status.vector, transaction, &p->handle, 0, text.constData(), SQL_DIALECT_V6, p->da()) != 0)
    fail(status, statement);
  if (p->da()->sqld > p->da()->sqln) {  // more columns: the client describes them from what it holds
    describeInto(p->da()->sqld);
    if (isc_dsql_describe(status.vector, &p->handle, SQLDA_VERSION1, p->da()) != 0) fail(status, statement);
  }

  const char typeItem[] = {isc_info_sql_stmt_type};
  char answer[16] = {};
  if (isc_dsql_sql_info(status.vector, &p->handle, sizeof typeItem, typeItem, sizeof answer, answer) != 0)
    fail(status, statement);
  if (answer[0] == isc_info_sql_stmt_type) p->type = isc_vax_integer(answer + 3, isc_vax_integer(answer + 1, 2));

  // One buffer for a whole row: every value at an 8-byte boundary, the null flags behind them.
  p->layout = std::make_shared<Layout>();
  Layout& layout = *p->layout;
  int at = 0;
  for (int i = 0; i < p->da()->sqld; ++i) {
    const XSQLVAR& var = p->da()->sqlvar[i];
    Column c;
    c.name = QString::fromLatin1(var.aliasname, var.aliasname_length).simplified();
    c.type = short(var.sqltype & ~1);
    c.nullable = (var.sqltype & 1) != 0;
    c.scale = var.sqlscale;
    c.length = var.sqllen;
    c.offset = at;
    const int size = c.type == SQL_VARYING ? var.sqllen + int(sizeof(short)) : var.sqllen;
    at += (size + 7) & ~7;
    p->hasBlobs = p->hasBlobs || c.type == SQL_BLOB;
    layout.columns.push_back(c);
  }
  for (Column& c : layout.columns) {
    c.nullOffset = at;
    at += int(sizeof(short));
  }
  layout.rowSize = (at + 7) & ~7;
  p->row.assign(layout.rowSize, 0);
  for (int i = 0; i < p->da()->sqld; ++i) {
    XSQLVAR& var = p->da()->sqlvar[i];
    var.sqldata = p->row.data() + layout.columns[i].offset;
    var.sqlind = reinterpret_cast<short*>(p->row.data() + layout.columns[i].nullOffset);
  }
  return p;
}

std::unique_ptr<ResultSet> FirebirdRunner::run(const QString& statement, bool inRefresh) {
  if (!inRefresh) {
    isc_tr_handle transaction = startTransaction(statement);
    // The statement's own transaction ends with it, whatever happens to it; the statement's free goes
    // to the server with the commit.
    struct End {
      isc_tr_handle* handle;
      ~End() {
        Status status;
        if (isc_commit_transaction(status.vector, handle) != 0) isc_rollback_transaction(status.vector, handle);
      }
    } end{&transaction};
    return std::make_unique<FirebirdResult>(fetch(statement, &transaction));
  }
  // Within the refresh's snapshot a text that comes again has the same rows.
  std::shared_ptr<const Rows>& rows = m_refreshRows[statement];
  if (!rows) {
    if (m_refreshTransaction == 0) m_refreshTransaction = startTransaction(statement);
    try {
      rows = fetch(statement, &m_refreshTransaction);
    } catch (...) {
      m_refreshRows.remove(statement);
      throw;
    }
  }
  return std::make_unique<FirebirdResult>(rows);
}

std::shared_ptr<const Rows> FirebirdRunner::fetch(const QString& statement, unsigned* transaction) {
  const std::unique_ptr<Prepared> p = prepare(statement, transaction);
  auto rows = std::make_shared<Rows>();
  rows->layout = p->layout;
  Status status;
  isc_db_handle attachment = m_attachment;
  if (p->type == isc_info_sql_stmt_exec_procedure) {
    // A procedure hands its one row of outputs back with the execute.
    if (isc_dsql_execute2(status.vector, transaction, &p->handle, SQLDA_VERSION1, nullptr,
                          p->da()->sqld > 0 ? p->da() : nullptr) != 0)
      fail(status, statement);
    if (p->da()->sqld > 0) rows->append(p->row);
    return rows;
  }
  if (isc_dsql_execute(status.vector, transaction, &p->handle, SQLDA_VERSION1, nullptr) != 0) fail(status, statement);
  if (p->da()->sqld == 0) return rows;  // no result set

  for (;;) {
    const ISC_STATUS r = isc_dsql_fetch(status.vector, &p->handle, SQLDA_VERSION1, p->da());
    if (r == 100) break;
    if (r != 0) fail(status, statement);
    if (p->hasBlobs) {
      for (int i = 0; i < p->da()->sqld; ++i) {
        const Column& c = p->layout->columns[i];
        if (c.type == SQL_BLOB && !(c.nullable && *p->da()->sqlvar[i].sqlind != 0))
          rows->blobs.insert(
              Rows::blobKey(rows->count, i),
              readBlob(&attachment, transaction, reinterpret_cast<ISC_QUAD*>(p->da()->sqlvar[i].sqldata), statement));
      }
    }
    rows->append(p->row);
  }
  return rows;
}

void FirebirdRunner::endRefresh() {
  m_refreshRows.clear();
  if (m_refreshTransaction == 0) return;
  Status status;
  isc_tr_handle transaction = m_refreshTransaction;
  m_refreshTransaction = 0;
  // The frees of the statements go with the commit.
  if (isc_commit_transaction(status.vector, &transaction) != 0) {
    qCWarning(lcDb).noquote() << "ending the refresh's transaction failed:" << status.text();
    if (isc_rollback_transaction(status.vector, &transaction) != 0)
      qCWarning(lcDb).noquote() << "and rolling it back too:" << status.text();
  }
}
