/*
 * Starts an Xvfb server on the first free display number from 70 to 99, one X screen per requested
 * size, and keeps it in m_xvfb until destruction. Screenshots and xdotool address one screen as
 * "<display>.<screen>". differingPixels and waitForScreen compare or poll those screenshots. When
 * no number could be started, m_display stays empty and the screen calls have no display to reach.
 */
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <cstdlib>

using namespace Qt::StringLiterals;

QString installedTool(const char* name) {
  const QString path = QStandardPaths::findExecutable(QString::fromUtf8(name));
  if (path.isEmpty()) ADD_FAILURE() << name << " is missing (scripts/setup installs it)";
  return path;
}

VirtualDisplay::VirtualDisplay(const QList<QSize>& screens) {
  for (int n = 70; n < 100 && m_display.isEmpty(); ++n) {
    // A socket or lock file for :n means another server holds the number, so it is skipped without
    // starting Xvfb.
    if (QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(n)) || QFile::exists(u"/tmp/.X%1-lock"_s.arg(n))) continue;
    QStringList arguments{u":%1"_s.arg(n)};
    for (qsizetype i = 0; i < screens.size(); ++i)
      arguments << u"-screen"_s << QString::number(i) << u"%1x%2x24"_s.arg(screens[i].width()).arg(screens[i].height());
    arguments << u"-nolisten"_s << u"tcp"_s;
    m_xvfb.start(installedTool("Xvfb"), arguments);
    m_xvfb.waitForStarted();
    // Ready means the socket file appears, polled every 50 ms for up to 10 s; the wait also ends
    // if Xvfb exits, e.g. after losing the number to another server.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && m_xvfb.state() == QProcess::Running &&
           !QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(n)))
      QThread::msleep(50);
    if (m_xvfb.state() == QProcess::Running && QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(n))) {
      m_display = u":%1"_s.arg(n);
    } else {
      // Killed and reaped so the same QProcess can start again on the next number.
      m_xvfb.kill();
      m_xvfb.waitForFinished();
    }
  }
}

VirtualDisplay::~VirtualDisplay() {
  // The server gets up to 5 s to stop on SIGTERM before it is killed.
  m_xvfb.terminate();
  if (!m_xvfb.waitForFinished(5000)) {
    m_xvfb.kill();
    m_xvfb.waitForFinished();
  }
}

QImage VirtualDisplay::screenshot(int screen, const QString& file) const {
  QProcess::execute(installedTool("import"),
                    {u"-display"_s, u"%1.%2"_s.arg(m_display).arg(screen), u"-window"_s, u"root"_s, file});
  // A capture that wrote nothing readable gives a null image, which waitForScreen skips.
  return QImage(file).convertToFormat(QImage::Format_RGB32);
}

void VirtualDisplay::xdotool(int screen, const QStringList& arguments) const {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(u"DISPLAY"_s, u"%1.%2"_s.arg(m_display).arg(screen));
  p.setProcessEnvironment(env);
  p.start(installedTool("xdotool"), arguments);
  p.waitForFinished();
}

int differingPixels(const QImage& a, const QImage& b) {
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      // The three channel differences are summed, so black against (20, 20, 20) gives 60 and
      // counts, while against (16, 16, 16) it gives 48 and does not.
      if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 48)
        ++differing;
    }
  return differing;
}

QImage waitForScreen(const VirtualDisplay& x, int screen, const QString& file,
                     const std::function<bool(const QImage&)>& ready, int ms) {
  const QDeadlineTimer deadline(ms);
  QImage image;
  do {
    image = x.screenshot(screen, file);
    if (!image.isNull() && ready(image)) return image;
    QThread::msleep(100);
  } while (!deadline.hasExpired());
  // On a timeout the failure is non-fatal and the last image is still returned, possibly null.
  ADD_FAILURE() << "the screen never showed what was expected: " << file.toStdString();
  return image;
}
