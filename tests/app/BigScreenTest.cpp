// The board on a big screen, as a program on a virtual X display with two screens: `--fullscreen
// --screen 1` fills the second screen with the board scaled and leaves the first alone, a click lands on
// the control drawn under it, F11 gives a window. The same board drawn here on the offscreen platform, at
// the same size, tells where each control must be. Screenshots go to <build>/pictures/bigscreen-*.png.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGraphicsProxyWidget>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <csignal>
#include <memory>

#include "BoardProcess.h"
#include "app/ScaledView.h"
#include "platform/settings/SettingsPaths.h"
#include "support/BoardFixture.h"
#include "support/FigureFit.h"
#include "support/WidestMeeting.h"

using namespace Qt::StringLiterals;

namespace {

const QSize kScreen1(1920, 1080);

QString tool(const char* name) {
  const QString path = QStandardPaths::findExecutable(QString::fromUtf8(name));
  if (path.isEmpty()) ADD_FAILURE() << name << " is missing (scripts/setup installs it)";
  return path;
}

// Xvfb with two screens, each an X screen of its own (:N.0 and :N.1), stopped with the test.
class TwoScreenDisplay {
 public:
  TwoScreenDisplay() {
    for (int n = 70; n < 100 && m_display.isEmpty(); ++n) {
      if (QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(n)) || QFile::exists(u"/tmp/.X%1-lock"_s.arg(n))) continue;
      m_xvfb.start(tool("Xvfb"), {u":%1"_s.arg(n), u"-screen"_s, u"0"_s, u"1280x1024x24"_s, u"-screen"_s, u"1"_s,
                                  u"1920x1080x24"_s, u"-nolisten"_s, u"tcp"_s});
      m_xvfb.waitForStarted();
      const QDeadlineTimer deadline(10000);
      while (!deadline.hasExpired() && m_xvfb.state() == QProcess::Running &&
             !QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(n)))
        QThread::msleep(50);
      if (m_xvfb.state() == QProcess::Running && QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(n)))
        m_display = u":%1"_s.arg(n);
      else
        m_xvfb.kill(), m_xvfb.waitForFinished();
    }
  }
  ~TwoScreenDisplay() {
    m_xvfb.terminate();
    if (!m_xvfb.waitForFinished(5000)) m_xvfb.kill(), m_xvfb.waitForFinished();
  }
  QString name() const { return m_display; }

  QImage screenshot(int screen, const QString& file) const {
    QProcess::execute(tool("import"),
                      {u"-display"_s, u"%1.%2"_s.arg(m_display).arg(screen), u"-window"_s, u"root"_s, file});
    return QImage(file).convertToFormat(QImage::Format_RGB32);
  }
  void xdotool(int screen, const QStringList& arguments) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, u"%1.%2"_s.arg(m_display).arg(screen));
    p.setProcessEnvironment(env);
    p.start(tool("xdotool"), arguments);
    p.waitForFinished();
  }

 private:
  QProcess m_xvfb;
  QString m_display;
};

QColor at(const QImage& image, QPointF p) {
  return image.pixelColor(p.toPoint());
}

int differingPixels(const QImage& a, const QImage& b) {
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 48)
        ++differing;
    }
  return differing;
}

// Polls screenshots until `ready` accepts one.
template <class Ready>
QImage waitForScreen(const TwoScreenDisplay& x, int screen, const QString& file, Ready ready) {
  const QDeadlineTimer deadline(15000);
  QImage image;
  do {
    image = x.screenshot(screen, file);
    if (!image.isNull() && ready(image)) return image;
    QThread::msleep(200);
  } while (!deadline.hasExpired());
  ADD_FAILURE() << "the screen never showed what was expected: " << file.toStdString();
  return image;
}

TEST(BigScreen, FullScreenOnTheSecondOfTwoScreensScaledAndWorkingUnderTheMouse) {
  const QString pictures = QStringLiteral(JUMPBOARD_PICTURES_DIR);
  ASSERT_TRUE(QDir().mkpath(pictures));
  const auto picture = [&](const char* name) {
    return pictures + u"/bigscreen-"_s + QString::fromUtf8(name) + u".png"_s;
  };

  // The expected picture: the same board, scaled to the second screen's size, here. Every figure holds the
  // widest text it can.
  BoardFixture expected{Engine::SQLite};
  widestMeeting(expected.schema, true);
  expected.create();
  ScaledView view(&expected.board());
  view.resize(kScreen1);
  view.show();
  expected.board().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // Where a part of a control (by default the whole of it) lies on the screen.
  const auto onScreen = [&](const char* control, QRect part = {}) {
    QWidget* w = expected.control(control);
    if (part.isNull()) part = w->rect();
    const QRectF inBoard(w->mapTo(&expected.board(), part.topLeft()), part.size());
    return view.viewportTransform().mapRect(view.proxy()->mapRectToScene(inBoard));
  };
  const QPointF confirm = onScreen("CuteButton1").center();
  const QImage withPanel = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
  expected.click("CuteButton1");
  const QImage board = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(board.size(), kScreen1);

  // The program, on the same database.
  TwoScreenDisplay x;
  ASSERT_FALSE(x.name().isEmpty()) << "Xvfb did not start";
  QTemporaryDir home;
  const QString settings = home.filePath(u"Velmon/Skyleaper/Skycfg.ini"_s);
  ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).absolutePath()));
  expected.db.writeDbLayerIni({}, dbLayerConfigPath(settings));
  QProcessEnvironment env = boardEnvironment(home.path(), u"xcb"_s);
  env.insert(u"DISPLAY"_s, x.name());
  BoardProcess program(env, {u"--fullscreen"_s, u"--screen"_s, u"1"_s});
  ASSERT_TRUE(program.waitForLog(u"refreshed: state=running round=2 "_s)) << program.log().toStdString();

  // Up on the second screen, the whole of it, under the selection panel, as drawn here.
  const QImage panel = waitForScreen(x, 1, picture("panel"), [&](const QImage& shot) {
    return shot.size() == kScreen1 && differingPixels(shot, withPanel) < shot.width() * shot.height() / 100;
  });
  EXPECT_EQ(at(panel, {2, 2}), at(withPanel, {2, 2}));
  EXPECT_EQ(at(panel, {1917, 1077}), at(withPanel, {1917, 1077}));

  // A real click where 確認 is drawn uncovers the board.
  x.xdotool(1, {u"mousemove"_s, u"--screen"_s, u"1"_s, QString::number(int(confirm.x())),
                QString::number(int(confirm.y())), u"click"_s, u"1"_s});
  const QImage shown = waitForScreen(x, 1, picture("team"), [&](const QImage& shot) {
    return differingPixels(shot, board) < shot.width() * shot.height() / 100;
  });
  const int differing = differingPixels(shown, board);
  EXPECT_LT(differing, shown.width() * shown.height() / 100) << differing << " pixels differ";
  for (const char* control : {"eSougou", "eTotal1", "Erank1", "etmp1", "Panel4", "Panel2", "eName"}) {
    const QRectF r = onScreen(control);
    const QPointF inside(r.left() + 5, r.center().y());
    EXPECT_EQ(at(shown, inside), at(board, inside)) << control;
  }
  // No figure is cut: each one's ink keeps clear of its field's edge, as the board lays the text out.
  for (const WidestFigure& figure : widestFigures(true)) {
    const auto* edit = qobject_cast<QLineEdit*>(expected.control(figure.field));
    ASSERT_NE(edit, nullptr) << figure.field;
    ASSERT_EQ(edit->text(), QString::fromUtf8(figure.text)) << figure.field;
    EXPECT_GE(inkGap(shown, onScreen(figure.field, textArea(edit)).toRect()), 2 * view.scale() - 1)
        << figure.field << ": \"" << figure.text << "\" is cut";
  }

  // Nothing on the first screen: its root window stays black.
  const QImage first = x.screenshot(0, picture("screen0"));
  ASSERT_EQ(first.size(), QSize(1280, 1024));
  int drawn = 0;
  for (int y = 0; y < first.height(); ++y)
    for (int x0 = 0; x0 < first.width(); ++x0) drawn += first.pixel(x0, y) != qRgb(0, 0, 0);
  EXPECT_EQ(drawn, 0);

  // F11: a window of the board's own size in the middle of the screen, the board at its own scale.
  x.xdotool(1, {u"key"_s, u"F11"_s});
  const QImage window = waitForScreen(x, 1, picture("window"), [](const QImage& shot) {
    return shot.pixel(2, 2) == qRgb(0, 0, 0) && shot.pixel(960, 540) != qRgb(0, 0, 0);
  });
  const QRect boardRect = [&] {
    QRect r;
    for (int y = 0; y < window.height(); ++y)
      for (int x0 = 0; x0 < window.width(); ++x0)
        if (window.pixel(x0, y) != qRgb(0, 0, 0)) r |= QRect(x0, y, 1, 1);
    return r;
  }();
  EXPECT_EQ(boardRect.width(), expected.board().width()) << boardRect.width();
  EXPECT_NEAR(boardRect.center().x(), 960, 2);
  EXPECT_NEAR(boardRect.center().y(), 540, 2);

  program.signal(SIGTERM);
  ASSERT_TRUE(program.waitForEnd()) << program.log().toStdString();
  EXPECT_EQ(program.exitCode(), 0) << program.log().toStdString();
}

}  // namespace
