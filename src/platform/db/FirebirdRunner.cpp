#include "platform/db/FirebirdRunner.h"

#include <ibase.h>

#include <QDateTime>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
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
int valueSize(const Column& c) {
  return c.type == SQL_VARYING ? c.length + int(sizeof(short)) : c.length;
}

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

// The text of a statement with each value between single quotes taken out: statements alike but for
// their values have the same columns.
QString shapeOf(const QString& statement) {
  QString shape;
  shape.reserve(statement.size());
  bool inLiteral = false;
  for (qsizetype i = 0; i < statement.size(); ++i) {
    const QChar ch = statement.at(i);
    if (!inLiteral) {
      if (ch == u'\'') {
        inLiteral = true;
        shape += QStringLiteral("'?'");
      } else {
        shape += ch;
      }
    } else if (ch == u'\'') {
      if (i + 1 < statement.size() && statement.at(i + 1) == u'\'')
        ++i;  // a quote doubled inside the value
      else
        inLiteral = false;
    }
  }
  return shape;
}

// The type a block's output must have to hand a column's value over with the very bytes the statement
// alone hands over (the client describes text in the attachment's character set, UTF8, except text in
// NONE and OCTETS); empty for a column that must not go in a block.
QString declaredType(const Column& c) {
  const auto numeric = [&c](const char* integer, int precision) {
    return c.scale == 0 ? QString::fromLatin1(integer) : QStringLiteral("NUMERIC(%1,%2)").arg(precision).arg(-c.scale);
  };
  switch (c.type) {
    case SQL_VARYING:
    case SQL_TEXT: {
      static const char* const kSets[] = {"NONE", "OCTETS", "ASCII", "UNICODE_FSS", "UTF8"};
      static const int kBytesPerCharacter[] = {1, 1, 1, 3, 4};
      const int set = c.subtype & 0xff;
      if (set > 4 || c.length <= 0 || c.length % kBytesPerCharacter[set] != 0) return {};
      return QStringLiteral("%1(%2) CHARACTER SET %3")
          .arg(c.type == SQL_VARYING ? QStringLiteral("VARCHAR") : QStringLiteral("CHAR"))
          .arg(c.length / kBytesPerCharacter[set])
          .arg(QString::fromLatin1(kSets[set]));
    }
    case SQL_SHORT:
      return numeric("SMALLINT", 4);
    case SQL_LONG:
      return c.length == 4 ? numeric("INTEGER", 9) : QString();
    case SQL_INT64:
      return numeric("BIGINT", 18);
    case SQL_FLOAT:
      return c.scale == 0 ? QStringLiteral("FLOAT") : QString();
    case SQL_DOUBLE:
      return c.scale == 0 ? QStringLiteral("DOUBLE PRECISION") : QString();
    case SQL_TIMESTAMP:
      return QStringLiteral("TIMESTAMP");
    case SQL_TYPE_DATE:
      return QStringLiteral("DATE");
    case SQL_TYPE_TIME:
      return QStringLiteral("TIME");
    case SQL_BOOLEAN:
      return QStringLiteral("BOOLEAN");
    default:  // blobs (whose bytes are read one more round trip apart), arrays
      return {};
  }
}

bool canGoTogether(const Layout& layout) {
  if (!layout.select || layout.columns.empty()) return false;
  for (const Column& c : layout.columns)
    if (declaredType(c).isEmpty()) return false;
  return true;
}

// A hash of the definitions of the database's own tables and views: their ids and format versions, and
// each column's name, place, type, size, scale, character set and NOT NULL. Any change to the tables
// the board reads changes it.
const char kSchemaHashSelect[] =
    "SELECT COALESCE(HASH(LIST(F, ',')), 0) FROM (SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || "
    "TRIM(RF.RDB$FIELD_NAME) || ':' || COALESCE(RF.RDB$FIELD_POSITION, -1) || ':' || "
    "COALESCE(FS.RDB$FIELD_TYPE, -1) || ':' || COALESCE(FS.RDB$FIELD_SCALE, 0) || ':' || "
    "COALESCE(FS.RDB$FIELD_LENGTH, 0) || ':' || COALESCE(FS.RDB$CHARACTER_SET_ID, -1) || ':' || "
    "COALESCE(FS.RDB$FIELD_SUB_TYPE, 0) || ':' || COALESCE(RF.RDB$NULL_FLAG, FS.RDB$NULL_FLAG, 0) || ':' || "
    "R.RDB$RELATION_ID || ':' || COALESCE(R.RDB$FORMAT, 0) AS F FROM RDB$RELATION_FIELDS RF "
    "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
    "JOIN RDB$FIELDS FS ON FS.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
    "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1)";

// An EXECUTE BLOCK that runs `statements` in turn, their texts unchanged: a first row with the hash of
// the tables' definitions (JB$H), then each statement's rows, told apart by the statement's number (JB$Q).
// Statements share the outputs: each column takes an output of its type that no other column of its
// statement holds, and the outputs a statement leaves alone are null (a null costs nothing on the wire),
// so a row is about as wide as the widest statement's.
struct Block {
  QString text;
  std::vector<std::vector<int>> outputOf;  // by statement and column: the output it takes

  static constexpr std::size_t kFirstOutput = 2;  // the block's own columns come first: JB$Q, JB$H
  std::size_t columnOf(qsizetype statement, std::size_t column) const {
    return kFirstOutput + std::size_t(outputOf[std::size_t(statement)][column]);
  }
};

Block blockFor(const QStringList& statements, const std::vector<std::shared_ptr<const Layout>>& layouts) {
  Block block;
  QStringList types;  // of the outputs, by number
  for (const auto& layout : layouts) {
    std::vector<int>& outputs = block.outputOf.emplace_back();
    for (const Column& c : layout->columns) {
      const QString type = declaredType(c);
      int k = 0;
      while (k < types.size() && (types[k] != type || std::find(outputs.begin(), outputs.end(), k) != outputs.end()))
        ++k;
      if (k == types.size()) types.append(type);
      outputs.push_back(k);
    }
  }

  QString declarations = QStringLiteral("JB$Q SMALLINT, JB$H BIGINT");
  for (qsizetype k = 0; k < types.size(); ++k) declarations += QStringLiteral(", JB$%1 ").arg(k) + types[k];
  QString body = QStringLiteral("JB$Q = -1;\r\n") + QString::fromLatin1(kSchemaHashSelect) +
                 QStringLiteral("\r\nINTO :JB$H;\r\nSUSPEND;\r\nJB$H = NULL;\r\n");
  for (qsizetype i = 0; i < statements.size(); ++i) {
    const std::vector<int>& outputs = block.outputOf[std::size_t(i)];
    body += QStringLiteral("JB$Q = %1;\r\n").arg(i);
    for (int k = 0; k < types.size(); ++k)
      if (std::find(outputs.begin(), outputs.end(), k) == outputs.end()) body += QStringLiteral("JB$%1 = NULL;\r\n").arg(k);
    QStringList into;
    for (const int k : outputs) into.append(QStringLiteral(":JB$%1").arg(k));
    body += QStringLiteral("FOR ") + statements[i].trimmed() + QStringLiteral("\r\nINTO ") +
            into.join(QStringLiteral(", ")) + QStringLiteral(" DO SUSPEND;\r\n");
  }
  block.text = QStringLiteral("EXECUTE BLOCK RETURNS (") + declarations + QStringLiteral(")\r\nAS\r\nBEGIN\r\n") +
               body + QStringLiteral("END");
  return block;
}

std::atomic<std::uint64_t> g_sentInBlocks{0};
std::atomic<std::uint64_t> g_ranAlone{0};

// A block's result must stay well inside the server's limit on the size of one row (64 KiB).
constexpr int kMostBytesPerBlockRow = 32 * 1024;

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

FirebirdRunner::FirebirdRunner(unsigned attachment, bool overNetwork)
    : m_attachment(attachment), m_together(overNetwork) {}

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
    c.subtype = var.sqlsubtype;
    c.offset = at;
    at += (valueSize(c) + 7) & ~7;
    p->hasBlobs = p->hasBlobs || c.type == SQL_BLOB;
    layout.columns.push_back(c);
  }
  for (Column& c : layout.columns) {
    c.nullOffset = at;
    at += int(sizeof(short));
  }
  layout.rowSize = (at + 7) & ~7;
  layout.select = p->type == isc_info_sql_stmt_select;
  p->row.assign(layout.rowSize, 0);
  for (int i = 0; i < p->da()->sqld; ++i) {
    XSQLVAR& var = p->da()->sqlvar[i];
    var.sqldata = p->row.data() + layout.columns[i].offset;
    var.sqlind = reinterpret_cast<short*>(p->row.data() + layout.columns[i].nullOffset);
  }
  return p;
}

std::shared_ptr<ResultSet> FirebirdRunner::run(const QString& statement, bool inRefresh) {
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
    return std::make_shared<FirebirdResult>(fetch(statement, &transaction));
  }
  beginRefresh(statement);
  // The hash of the tables' definitions comes before the first columns learned under it.
  if (m_together && m_schemaHash.isEmpty()) readSchemaHash();
  std::shared_ptr<const Rows> rows = fetch(statement, &m_refreshTransaction);
  g_ranAlone.fetch_add(1, std::memory_order_relaxed);
  if (m_together && !m_schemaHash.isEmpty()) m_shapes.insert(shapeOf(statement), rows->layout);
  return std::make_shared<FirebirdResult>(rows);
}

void FirebirdRunner::beginRefresh(const QString& statement) {
  if (m_refreshTransaction == 0) m_refreshTransaction = startTransaction(statement);
}

void FirebirdRunner::readSchemaHash() {
  const QString select = QString::fromLatin1(kSchemaHashSelect);
  try {
    FirebirdResult result(fetch(select, &m_refreshTransaction));
    m_schemaHash = result.rowCount() == 1 ? result.text(0, 0) : QString();
  } catch (const DatabaseError& e) {
    // The statements still run, each on its own.
    qCInfo(lcDb).noquote() << "the tables' definitions cannot be read; statements will not be sent together:"
                           << e.message();
    m_together = false;
  }
  if (m_schemaHash.isEmpty()) m_together = false;
}

void FirebirdRunner::forgetShapes(const char* why) {
  qCDebug(lcDb) << "columns learned so far forgotten:" << why;
  m_shapes.clear();
  m_schemaHash.clear();
}

void FirebirdRunner::runLevel(Level& level) {
  if (!m_together || m_schemaHash.isEmpty()) {
    StatementRunner::runLevel(level);
    return;
  }
  // The statements whose columns are known go in blocks, with those read along; the others run alone.
  QHash<QString, std::shared_ptr<const Rows>> fromBlocks;
  QStringList together;
  std::vector<std::shared_ptr<const Layout>> layouts;
  int rowBytes = 0;
  const auto send = [&] {
    if (together.isEmpty()) return;
    try {
      level.serverCall(together.first(), [&] {
        beginRefresh(together.first());
        sendTogether(together, layouts, fromBlocks);
      });
    } catch (const DatabaseError&) {
      // Each statement runs on its own, and fails there if it fails.
    }
    together.clear();
    layouts.clear();
    rowBytes = 0;
  };
  for (const QString& statement : level.statements + level.ahead) {
    if (together.contains(statement)) continue;
    const std::shared_ptr<const Layout> layout = m_shapes.value(shapeOf(statement));
    if (!layout || !canGoTogether(*layout)) continue;
    if (!together.isEmpty() && rowBytes + layout->rowSize > kMostBytesPerBlockRow) send();
    together.append(statement);
    layouts.push_back(layout);
    rowBytes += layout->rowSize;
  }
  send();

  level.outcomes.resize(std::size_t(level.statements.size()));
  for (qsizetype i = 0; i < level.statements.size(); ++i) {
    const QString& statement = level.statements.at(i);
    StatementOutcome& outcome = level.outcomes[std::size_t(i)];
    if (const std::shared_ptr<const Rows> rows = fromBlocks.value(statement)) {
      outcome.result = std::make_shared<FirebirdResult>(rows);
      continue;
    }
    try {
      level.serverCall(statement, [&] { outcome.result = run(statement, true); });
    } catch (const DatabaseError& e) {
      outcome.failure = e;
      break;
    }
  }
  for (const QString& statement : std::as_const(level.ahead))
    if (const std::shared_ptr<const Rows> rows = fromBlocks.value(statement))
      level.readAlong.insert(statement, std::make_shared<FirebirdResult>(rows));
}

// Runs `statements` in one block and puts each one's rows in `into`, when the block's answer can be read
// as each statement's own.
void FirebirdRunner::sendTogether(const QStringList& statements,
                                  const std::vector<std::shared_ptr<const Layout>>& layouts,
                                  QHash<QString, std::shared_ptr<const Rows>>& into) {
  const Block block = blockFor(statements, layouts);
  qCDebug(lcDb).noquote() << "sending together:" << statements.size() << "statements";
  std::shared_ptr<const Rows> rows;
  try {
    rows = fetch(block.text, &m_refreshTransaction);
  } catch (const DatabaseError& e) {
    // Each statement runs on its own when the refresh comes to it, and fails there if it fails.
    qCDebug(lcDb).noquote() << "statements sent together failed:" << e.message();
    forgetShapes("a block failed");
    if (++m_blocksFailed >= 3) {
      qCInfo(lcDb).noquote() << "statements are no longer sent together on this connection:" << e.message();
      m_together = false;
    }
    return;
  }

  const Layout& blockLayout = *rows->layout;
  const auto rowAt = [&](int r) { return rows->data.data() + qsizetype(r) * blockLayout.rowSize; };
  const auto isNull = [](const char* row, const Column& c) {
    return c.nullable && *reinterpret_cast<const short*>(row + c.nullOffset) != 0;
  };
  const auto shortAt = [](const char* row, const Column& c) { return *reinterpret_cast<const short*>(row + c.offset); };
  // Each output must be described as the statement's column was, or the bytes would not read alike.
  for (qsizetype i = 0; i < statements.size(); ++i) {
    for (std::size_t j = 0; j < layouts[i]->columns.size(); ++j) {
      const Column& want = layouts[i]->columns[j];
      const Column& got = blockLayout.columns.at(block.columnOf(i, j));
      if (got.type != want.type || got.scale != want.scale || got.length != want.length ||
          (got.subtype & 0xff) != (want.subtype & 0xff)) {
        qCInfo(lcDb).noquote() << "a block's output is not described as its column; statements are no longer sent"
                                  " together on this connection:"
                               << want.name;
        m_together = false;
        return;
      }
    }
  }
  m_blocksFailed = 0;
  if (rows->count == 0 || shortAt(rowAt(0), blockLayout.columns[0]) != -1 || isNull(rowAt(0), blockLayout.columns[1]) ||
      QString::number(*reinterpret_cast<const qint64*>(rowAt(0) + blockLayout.columns[1].offset)) != m_schemaHash) {
    forgetShapes("the tables' definitions have changed");
    return;
  }

  std::vector<std::shared_ptr<Rows>> results;
  for (const auto& layout : layouts) {
    results.push_back(std::make_shared<Rows>());
    results.back()->layout = layout;
  }
  std::vector<char> row;
  for (int r = 1; r < rows->count; ++r) {
    const char* const from = rowAt(r);
    const short i = shortAt(from, blockLayout.columns[0]);
    if (i < 0 || i >= statements.size()) return;
    const Layout& layout = *layouts[std::size_t(i)];
    row.assign(std::size_t(layout.rowSize), 0);
    for (std::size_t j = 0; j < layout.columns.size(); ++j) {
      const Column& to = layout.columns[j];
      const Column& got = blockLayout.columns[block.columnOf(i, j)];
      if (isNull(from, got)) {
        if (!to.nullable) {  // the column was NOT NULL when learned: not the same table any more
          forgetShapes("a value is null where its column was not nullable");
          return;
        }
        *reinterpret_cast<short*>(row.data() + to.nullOffset) = -1;
        continue;
      }
      std::memcpy(row.data() + to.offset, from + got.offset, std::size_t(valueSize(to)));
    }
    results[std::size_t(i)]->append(row);
  }
  for (qsizetype i = 0; i < statements.size(); ++i) into.insert(statements[i], results[std::size_t(i)]);
  g_sentInBlocks.fetch_add(std::uint64_t(statements.size()), std::memory_order_relaxed);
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

std::uint64_t FirebirdRunner::ranAlone() {
  return g_ranAlone.load(std::memory_order_relaxed);
}

std::uint64_t FirebirdRunner::sentInBlocks() {
  return g_sentInBlocks.load(std::memory_order_relaxed);
}

void FirebirdRunner::endRefresh() {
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
