#pragma once

// The board run as a program, the way an operator, a desktop session or a service manager starts it.
//
//   BoardProcess board(boardEnvironment(configHome), {"--fullscreen"});
//   ASSERT_TRUE(board.waitForLog("refreshed: state=running"));
//   board.signal(SIGTERM);
//   ASSERT_TRUE(board.waitForEnd());

#include <QProcess>
#include <QString>
#include <QStringList>

// The environment for a board whose settings and dblayer.ini lie in <configHome>/Velmon/Skyleaper:
// this process's own (the test servers' ODBC files, Firebird's configuration), on the offscreen platform
// unless `platform` names another, with every refresh logged.
QProcessEnvironment boardEnvironment(const QString& configHome, const QString& platform = QStringLiteral("offscreen"));

class BoardProcess {
 public:
  BoardProcess(const QProcessEnvironment& environment, const QStringList& arguments = {});
  ~BoardProcess();  // kills the board if it still runs
  BoardProcess(const BoardProcess&) = delete;
  BoardProcess& operator=(const BoardProcess&) = delete;

  bool waitForLog(const QString& text, int ms = 30000);  // its standard error holds `text` by then
  void signal(int number);
  bool waitForEnd(int ms = 20000);
  bool running() const { return m_process.state() != QProcess::NotRunning; }
  qint64 pid() const { return m_process.processId(); }
  // Exit status once ended: the code of a normal exit, -1 for a crash or a signal's death.
  int exitCode() const;
  QString log();  // standard error so far

 private:
  QProcess m_process;
  QString m_log;
};
