#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;
class QTimer;

// SIGTERM, SIGINT and SIGHUP, taken by the event loop. Firebird's client library installs handlers of
// its own for SIGTERM and SIGINT when it attaches and answers them by cutting every connection; a handler
// of ours could be replaced that way, or run on one of the library's threads. So the signals are blocked
// in every thread (hold() comes first in main, and threads inherit the mask) and read here, through a
// signalfd, on the main thread.
class StopSignals : public QObject {
  Q_OBJECT

 public:
  static void hold();  // call before any thread starts
  explicit StopSignals(QObject* parent = nullptr);
  ~StopSignals() override;
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 signals:
  void received(int signalNumber);

 private:
  void read();

  int m_fd = -1;
  QSocketNotifier* m_notifier = nullptr;
};

// Closes the board as its close button does once the program is back in its main event loop: a box
// that is up (a failure message, an error) is acknowledged first, and start-up runs to its end.
class CloseOnStop : public QObject {
  Q_OBJECT

 public:
  explicit CloseOnStop(std::function<void()> close, QObject* parent = nullptr);

  void request();  // a stop signal came
  void ready();    // the main event loop runs; main posts this after showing the board

 private:
  void attempt();

  std::function<void()> m_close;
  QTimer* m_retry = nullptr;
  bool m_ready = false;
  bool m_pending = false;
};
