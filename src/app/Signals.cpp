/*
 * Blocks SIGTERM, SIGINT and SIGHUP and delivers them through the main event loop: a signalfd
 * watched by a socket notifier reads each pending signal and emits it as received. CloseOnStop
 * turns each request into one call of its close function, but only after ready() has been called,
 * no modal widget is left and the thread is back in its outermost event loop. Until then it closes
 * any modal box and retries every 50 ms.
 */
#include "app/Signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <cstring>

#include "platform/Logging.h"

namespace {

// The one set that hold() blocks and the signalfd reads, so a signal that is blocked is always one
// that gets read.
sigset_t stopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

void StopSignals::hold() {
  const sigset_t set = stopSignalSet();
  // This sets only the calling thread's mask; threads created later inherit it, and threads
  // started earlier do not.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
  const sigset_t set = stopSignalSet();
  // Non-blocking, so the read loop ends once the queue is empty. On failure m_fd stays -1 and no
  // notifier exists: the signals stay blocked and received is never emitted.
  m_fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (m_fd < 0) {
    qCWarning(lcApp) << "cannot read stop signals:" << strerror(errno);
    return;
  }
  m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::read);
}

StopSignals::~StopSignals() {
  if (m_fd >= 0) close(m_fd);
}

void StopSignals::read() {
  signalfd_siginfo info{};
  // One notification may cover several queued signals, so reading goes on until read returns less
  // than a whole record.
  while (::read(m_fd, &info, sizeof info) == ssize_t(sizeof info)) {
    const int number = int(info.ssi_signo);
    qCInfo(lcApp).noquote() << QStringLiteral("SIG%1 from process %2: closing the board")
                                   .arg(QString::fromUtf8(sigabbrev_np(number)))
                                   .arg(info.ssi_pid);
    emit received(number);
  }
}

CloseOnStop::CloseOnStop(std::function<void()> close, QObject* parent)
    : QObject(parent), m_close(std::move(close)), m_retry(new QTimer(this)) {
  m_retry->setInterval(50);
  m_retry->setSingleShot(true);
  connect(m_retry, &QTimer::timeout, this, &CloseOnStop::attempt);
}

void CloseOnStop::request() {
  m_pending = true;
  attempt();
}

void CloseOnStop::ready() {
  m_ready = true;
  if (m_pending) attempt();
}

void CloseOnStop::attempt() {
  if (!m_pending) return;
  // A box waits in an event loop of its own, inside the handler that opened it: acknowledge it, and
  // close once that handler has finished and the main loop runs again.
  if (QWidget* box = QApplication::activeModalWidget()) box->close();
  // A level above 1 means a nested loop, such as a box's exec, is still running; the single-shot
  // timer tries again in 50 ms.
  if (!m_ready || QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1) {
    m_retry->start();
    return;
  }
  m_pending = false;
  m_close();
}
