#include "platform/db/Query.h"

#include <atomic>

#include "platform/Logging.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/ResultSet.h"

namespace {
std::atomic<std::uint64_t> g_statementsSent{0};
}  // namespace

std::uint64_t Query::statementsSent() {
  return g_statementsSent.load(std::memory_order_relaxed);
}

Query::Query(Database& db) : m_db(db) {
  m_db.attach(this);
}

Query::~Query() {
  m_db.detach(this);
}

void Query::setSql(const QStringList& lines) {
  close();
  m_lines = lines;
}

void Query::clearSql() {
  close();
  m_lines.clear();
}

void Query::addLine(const QString& line) {
  close();
  m_lines.append(line);
}

QString Query::statementText() const {
  return textOf(m_lines);
}

QString Query::textOf(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  return text;
}

void Query::open() {
  close();
  if (!m_db.connected()) m_db.connect();
  const QString statement = statementText();
  g_statementsSent.fetch_add(1, std::memory_order_relaxed);
  qCDebug(lcDb).noquote() << "statement" << statement;
  m_result = m_db.run(statement);
  m_row = 0;
  m_eof = m_result->rowCount() == 0;
  m_active = true;
}

void Query::close() {
  m_active = false;
  m_result.reset();
  m_row = 0;
  m_eof = true;
}

void Query::requireActive() const {
  if (!m_active)
    throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed query"), statementText());
}

int Query::recordCount() const {
  requireActive();
  return m_result->rowCount();
}

int Query::columnIndex(const QString& name) const {
  requireActive();
  const QStringList& columns = m_result->columns();
  for (int i = 0; i < columns.size(); ++i) {
    if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
  }
  throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name), statementText());
}

QString Query::fieldText(const QString& name) const {
  const int column = columnIndex(name);
  return m_result->rowCount() == 0 ? QString() : m_result->text(m_row, column);
}

int Query::fieldInt(const QString& name) const {
  const QString text = fieldText(name);
  if (text.isEmpty()) return 0;
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok) throw DatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(text), statementText());
  return value;
}

bool Query::locate(const QString& column, const QString& value) {
  const int index = columnIndex(column);
  const int rows = m_result->rowCount();
  if (rows > 0) m_eof = false;
  for (int row = 0; row < rows; ++row) {
    if (m_result->text(row, index) == value) {
      m_row = row;
      return true;
    }
  }
  return false;
}

void Query::next() {
  requireActive();
  if (m_row + 1 < m_result->rowCount()) {
    ++m_row;
  } else {
    m_eof = true;
  }
}
