/*
 * Runs the board's executable as a child process with a given environment, keeps its standard
 * error as a growing log, and lets a test wait for text there, send a signal and wait for the
 * exit.
 */
#include "BoardProcess.h"

#include <QDeadlineTimer>
#include <csignal>
#include <stdexcept>

QProcessEnvironment boardEnvironment(const QString& configHome, const QString& platform) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
  // Sends the refresh category's debug lines to standard error, where waitForLog finds the
  // "refreshed:" lines.
  env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("jumpboard.refresh.debug=true"));
  return env;
}

BoardProcess::BoardProcess(const QProcessEnvironment& environment, const QStringList& arguments) {
  m_process.setProcessEnvironment(environment);
  m_process.setProgram(QStringLiteral(JUMPBOARD_EXE));
  m_process.setArguments(arguments);
  m_process.start();
  if (!m_process.waitForStarted()) throw std::runtime_error("jumpboard did not start");
}

BoardProcess::~BoardProcess() {
  if (running()) {
    m_process.kill();
    m_process.waitForFinished();
  }
}

QString BoardProcess::log() {
  // Reading drains the process's buffer, so everything read is kept in m_log and every reader goes
  // through here.
  m_log += QString::fromLocal8Bit(m_process.readAllStandardError());
  return m_log;
}

bool BoardProcess::waitForLog(const QString& text, int ms) {
  const QDeadlineTimer deadline(ms);
  while (!log().contains(text)) {
    // One last read on timeout or exit catches text written just before the process ended.
    if (deadline.hasExpired() || !running()) return log().contains(text);
    m_process.waitForReadyRead(100);
  }
  return true;
}

void BoardProcess::signal(int number) {
  ::kill(pid_t(m_process.processId()), number);
}

bool BoardProcess::waitForEnd(int ms) {
  const bool ended = m_process.waitForFinished(ms);
  // Picks up what the process wrote before exiting, so later log() calls show its final lines.
  log();
  return ended;
}

int BoardProcess::exitCode() const {
  return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}
