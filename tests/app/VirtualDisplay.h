#pragma once

// A virtual X display (Xvfb) for the board run as a program, each screen an X screen of its own (:N.0,
// :N.1, ...), stopped with the test; screenshots with ImageMagick's import, input with xdotool.
//
//   VirtualDisplay x{{QSize(1280, 1024), QSize(1920, 1080)}};
//   env.insert(u"DISPLAY"_s, x.name());
//   x.xdotool(1, {u"key"_s, u"F11"_s});
//   QImage shot = waitForScreen(x, 1, file, [](const QImage& s) { return s.pixel(2, 2) == qRgb(0, 0, 0); });

#include <QImage>
#include <QList>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class VirtualDisplay {
 public:
  explicit VirtualDisplay(const QList<QSize>& screens);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  QString name() const { return m_display; }  // ":N", empty when Xvfb did not start
  QImage screenshot(int screen, const QString& file) const;
  void xdotool(int screen, const QStringList& arguments) const;

 private:
  QProcess m_xvfb;
  QString m_display;
};

// The path of a program that scripts/setup installs; a test failure when it is missing.
QString installedTool(const char* name);

// Pixels whose colours differ by more than a little, between two pictures of one size.
int differingPixels(const QImage& a, const QImage& b);

// Polls screenshots until `ready` accepts one, for `ms` at most; the last one either way (a test failure
// when none was accepted).
QImage waitForScreen(const VirtualDisplay& x, int screen, const QString& file,
                     const std::function<bool(const QImage&)>& ready, int ms = 15000);
