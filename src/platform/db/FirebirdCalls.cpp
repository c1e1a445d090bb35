/*
 * Wraps the Firebird client's C calls for running a statement whole on an attachment that is given
 * as a raw handle. Transactions start from one of two read-only parameter buffers and end with a
 * commit that falls back to a rollback. fetch uses prepare to get a Layout and a single row buffer
 * that the XSQLDA points into, then executes the statement and appends a row after each fetch,
 * reading blob contents by id within the same transaction. Client failures become DatabaseError
 * carrying the client's message and the statement. Prepared frees its handle when destroyed,
 * whether fetch returns or throws.
 */
#include "platform/db/FirebirdCalls.h"

#include <ibase.h>

#include "platform/Logging.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FirebirdClient.h"

// Handles pass through the API as unsigned and are converted back, so the sizes must match.
static_assert(sizeof(isc_tr_handle) == sizeof(unsigned) && sizeof(isc_db_handle) == sizeof(unsigned),
              "the header keeps the client's handles as unsigned");

namespace firebird {

namespace {

// Read-only and concurrency give a snapshot. With nowait, a lock conflict fails at once instead of
// waiting.
const char kReadOnlySnapshot[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_nowait};
// Read committed with record versions reads the latest committed version of a row instead of
// failing on a record that is still uncommitted.
const char kReadOnlyCommitted[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                   isc_tpb_nowait};

struct Status {
  ISC_STATUS vector[20] = {};
  QString text() const { return FirebirdClient::errorText(vector); }
};

[[noreturn]] void fail(const Status& status, const QString& statement) {
  throw DatabaseError(status.text(), statement);
}

// A statement prepared on the attachment, with the buffer the client fetches its rows into.
struct Prepared {
  isc_stmt_handle handle = 0;
  std::vector<char> descriptor;  // XSQLDA
  XSQLDA* da() { return reinterpret_cast<XSQLDA*>(descriptor.data()); }
  int type = 0;  // isc_info_sql_stmt_*
  std::shared_ptr<Layout> layout;
  std::vector<char> row;
  bool hasBlobs = false;

  // The status of the free is ignored, so a failed free throws nothing from the destructor.
  ~Prepared() {
    // The client defers the free: it goes to the server with the next call that waits for an answer.
    Status status;
    if (handle != 0) isc_dsql_free_statement(status.vector, &handle, DSQL_drop);
  }
};

// The first describe has room for 32 columns. When a statement has 40, the prepare reports sqld
// 40, and the descriptor is grown to 40 and described again.
std::unique_ptr<Prepared> prepare(unsigned attachment, unsigned* transaction, const QString& statement) {
  auto p = std::make_unique<Prepared>();
  Status status;
  isc_db_handle db = attachment;
  if (isc_dsql_allocate_statement(status.vector, &db, &p->handle) != 0) fail(status, statement);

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
  // The answer holds the item byte, then a 2-byte length, then a value of that length, all read
  // little-endian. If the first byte is not the item, the type stays 0 and the layout is not
  // treated as a select.
  if (answer[0] == isc_info_sql_stmt_type) p->type = isc_vax_integer(answer + 3, isc_vax_integer(answer + 1, 2));

  // One buffer for a whole row, which the client fills value by value.
  p->layout = std::make_shared<Layout>();
  Layout& layout = *p->layout;
  for (int i = 0; i < p->da()->sqld; ++i) {
    const XSQLVAR& var = p->da()->sqlvar[i];
    Column c;
    // Names come back padded with spaces; simplified trims them.
    c.name = QString::fromLatin1(var.aliasname, var.aliasname_length).simplified();
    // The low bit of sqltype flags a nullable column and is stripped from the type.
    c.type = short(var.sqltype & ~1);
    c.nullable = (var.sqltype & 1) != 0;
    c.scale = var.sqlscale;
    c.length = var.sqllen;
    c.subtype = var.sqlsubtype;
    p->hasBlobs = p->hasBlobs || c.type == SQL_BLOB;
    layout.columns.push_back(c);
  }
  placeColumns(layout);
  layout.select = p->type == isc_info_sql_stmt_select;
  p->row.assign(std::size_t(layout.rowSize), 0);
  // Each value and null indicator points into the one row buffer, so every fetch overwrites it in
  // place at the offsets placeColumns left in the layout.
  for (int i = 0; i < p->da()->sqld; ++i) {
    XSQLVAR& var = p->da()->sqlvar[i];
    var.sqldata = p->row.data() + layout.columns[std::size_t(i)].offset;
    var.sqlind = reinterpret_cast<short*>(p->row.data() + layout.columns[std::size_t(i)].nullOffset);
  }
  return p;
}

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

}  // namespace

namespace {

unsigned start(unsigned attachment, const char* tpb, short tpbLength, const QString& statement) {
  Status status;
  isc_tr_handle transaction = 0;
  isc_db_handle db = attachment;
  if (isc_start_transaction(status.vector, &transaction, 1, &db, tpbLength, tpb) != 0) fail(status, statement);
  return transaction;
}

}  // namespace

unsigned startSnapshot(unsigned attachment, const QString& statement) {
  return start(attachment, kReadOnlySnapshot, short(sizeof kReadOnlySnapshot), statement);
}

unsigned startReadCommitted(unsigned attachment, const QString& statement) {
  return start(attachment, kReadOnlyCommitted, short(sizeof kReadOnlyCommitted), statement);
}

// The caller's variable is zeroed before the commit, so it reads 0 even when both the commit and
// the rollback fail.
void endTransaction(unsigned& transaction) {
  if (transaction == 0) return;
  Status status;
  isc_tr_handle handle = transaction;
  transaction = 0;
  // The frees of the statements go with the commit.
  if (isc_commit_transaction(status.vector, &handle) != 0) {
    qCWarning(lcDb).noquote() << "ending a transaction failed:" << status.text();
    if (isc_rollback_transaction(status.vector, &handle) != 0)
      qCWarning(lcDb).noquote() << "and rolling it back too:" << status.text();
  }
}

std::shared_ptr<const Rows> fetch(unsigned attachment, unsigned* transaction, const QString& statement) {
  return fetch(attachment, transaction, transaction, statement);
}

// `compileIn` is used only for the prepare. A procedure's single row of outputs arrives with
// execute2; a statement with no columns returns empty Rows. Fetch result 100 means the cursor has
// ended. A non-null blob is read at once and keyed by rows->count, which is the index the row gets
// when appended; the row itself keeps the blob id.
std::shared_ptr<const Rows> fetch(unsigned attachment, unsigned* compileIn, unsigned* transaction,
                                  const QString& statement) {
  const std::unique_ptr<Prepared> p = prepare(attachment, compileIn, statement);
  auto rows = std::make_shared<Rows>();
  rows->layout = p->layout;
  Status status;
  isc_db_handle db = attachment;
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
        const Column& c = p->layout->columns[std::size_t(i)];
        if (c.type == SQL_BLOB && !(c.nullable && *p->da()->sqlvar[i].sqlind != 0))
          rows->blobs.insert(
              Rows::blobKey(rows->count, i),
              readBlob(&db, transaction, reinterpret_cast<ISC_QUAD*>(p->da()->sqlvar[i].sqldata), statement));
      }
    }
    rows->append(p->row);
  }
  return rows;
}

}  // namespace firebird
