// The board on a big screen, as a program on a virtual X display with two screens: `--fullscreen
// --screen 1` fills the second screen with the board scaled and leaves the first alone, a click lands on
// the control drawn under it, F11 gives a window. The same board drawn here on the offscreen platform, at
// the same size, tells where each control must be. Screenshots go to <build>/pictures/bigscreen-*.png.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGraphicsProxyWidget>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <csignal>
#include <memory>

#include "BoardProcess.h"
#include "VirtualDisplay.h"
#include "app/ScaledView.h"
#include "platform/settings/SettingsPaths.h"
#include "support/BoardFixture.h"
#include "support/FigureFit.h"
#include "support/WidestMeeting.h"

using namespace Qt::StringLiterals;

namespace {

const QSize kScreen1(1920, 1080);

QColor at(const QImage& image, QPointF p) {
  return image.pixelColor(p.toPoint());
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
  VirtualDisplay x{{QSize(1280, 1024), kScreen1}};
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
