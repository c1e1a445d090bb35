#pragma once

// The statements the database layer sends while a StatementLog lives, taken from its debug log
// (category jumpboard.db), texts as sent. One log at a time; not thread-safe.
//
//   StatementLog log;
//   board.UpdateDisplay();
//   log.statements();   // the refresh's statements, in order

#include <QStringList>
#include <QtGlobal>

class StatementLog {
 public:
  StatementLog();
  ~StatementLog();
  StatementLog(const StatementLog&) = delete;
  StatementLog& operator=(const StatementLog&) = delete;

  const QStringList& statements() const { return m_statements; }

 private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

  QStringList m_statements;
};
