/*
 * Query keeps its statement lines and, once opened, a ResultRows cursor over the runner's result.
 * Every read goes through rows(), which throws while the query is closed. Any change to the lines
 * closes the query first, so the cursor always belongs to the current text.
 */
#include "platform/db/Query.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"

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
  // Every line, the last included, gets CR LF after it: {"a","b"} gives "a\r\nb\r\n", and no lines
  // give an empty text.
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  return text;
}

void Query::open() {
  close();
  if (!m_db.connected()) m_db.connect();
  const QString statement = statementText();
  m_rows.emplace(m_db.run(statement), statement);
}

void Query::close() {
  m_rows.reset();
}

const ResultRows& Query::rows() const {
  if (!m_rows)
    throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed query"), statementText());
  return *m_rows;
}

ResultRows& Query::rows() {
  // The cast removes only the const that the call on the line itself added.
  return const_cast<ResultRows&>(std::as_const(*this).rows());
}

int Query::recordCount() const {
  return rows().recordCount();
}

QString Query::fieldText(const QString& name) const {
  return rows().fieldText(name);
}

int Query::fieldInt(const QString& name) const {
  return rows().fieldInt(name);
}

bool Query::locate(const QString& column, const QString& value) {
  return rows().locate(column, value);
}

void Query::next() {
  rows().next();
}
