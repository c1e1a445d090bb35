#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class Database;

// Writes a competition into its tables as the results program does, for jumpsim and the benchmarks'
// fields (the board itself only reads). Every statement is checked; a failure becomes a DatabaseError
// with the driver's message and the statement. Outside `transaction` every statement commits on its own,
// so a board sees each write as soon as it is made. Values go in as text literals that the engine
// converts to the column's type; std::nullopt is NULL.
//
//   CompetitionWriter w{db};
//   w.setOnly("hon", {{"hon", "1"}});
//   w.update("race", {{"totalp1", CompetitionWriter::figure(1175)}}, {{"tcode", "T1"}, {"zek", "12"}});
class CompetitionWriter {
 public:
  using Values = std::vector<std::pair<QString, std::optional<QString>>>;

  explicit CompetitionWriter(Database& db);

  void exec(const QString& sql);
  // Runs `writes` in one transaction: a board sees all of them or none.
  void transaction(const std::function<void()>& writes);

  void insert(const QString& table, const Values& row);
  void clear(const QString& table);
  void setOnly(const QString& table, const Values& row);  // clear, then insert this one row
  void update(const QString& table, const Values& set, const Values& where = {});
  // Many rows at once, each value a literal as text() or figure() make it ("NULL" for none).
  void insertRows(const QString& table, const QStringList& columns, const QList<QStringList>& rows);

  // SQL for a value: a quoted text literal; a figure in tenths with one decimal (1245 -> 124.5); NULL.
  QString text(const QString& value) const;
  QString value(const std::optional<QString>& value) const { return value ? text(*value) : QStringLiteral("NULL"); }
  static QString figure(int tenths);
  static QString figure(std::optional<int> tenths) { return tenths ? figure(*tenths) : QStringLiteral("NULL"); }

  // SQLite waits for the disk at every commit; a simulated meeting is no record worth that wait, and
  // a test playing a whole meeting would take half a minute. Other engines are left as they are.
  void skipDiskSync();

  QString driver() const;
  Database& database() { return m_db; }

 private:
  QString conditions(const Values& values, const QString& separator) const;

  Database& m_db;
  bool m_inTransaction = false;
};
