// The board drawn scaled for a big screen: fitted uniformly and centred, following the layout's height,
// painted at the scale rather than stretched, working under the mouse as unscaled, full screen on the
// chosen screen with F11 to leave it, closing as the board does, the pointer hidden while still.
// This binary runs on an offscreen platform with two screens: LEFT-1 1280x1024, RIGHT-2 1920x1080.
#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGraphicsProxyWidget>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <memory>

#include "app/ScaledView.h"
#include "platform/ui/Looks.h"
#include "platform/ui/RadioGroup.h"
#include "support/BoardFixture.h"
#include "support/FigureFit.h"
#include "support/SampleMeeting.h"
#include "support/WidestMeeting.h"

using namespace Qt::StringLiterals;

namespace {

// Both InterBase profiles lead to the fixture's database, so that either choice on the panel connects.
class ScaledBoard : public ::testing::Test {
 protected:
  ScaledBoard() : f(Engine::SQLite, {}, DbLayerMap{true, true, false, false}) {}

  // The board as main starts it for a big screen: the view first, then the board's own start-up.
  void start(QSize size, bool team = false) {
    sampleMeeting(f.schema, team, "1", "");
    show(size);
  }
  void show(QSize size) {
    f.create();
    view = std::make_unique<ScaledView>(&f.board());
    view->resize(size);
    view->show();
    f.board().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  }

  // Where a control of the board, or the board, lies in the view's window.
  QRectF onScreen(QWidget* control) {
    const QRectF inBoard(control->mapTo(&f.board(), QPoint(0, 0)), control->size());
    return view->viewportTransform().mapRect(view->proxy()->mapRectToScene(inBoard));
  }
  QRectF boardOnScreen() const { return view->viewportTransform().mapRect(view->proxy()->sceneBoundingRect()); }

  void clickOnScreen(QWidget* control) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onScreen(control).center().toPoint());
  }

  BoardFixture f;
  std::unique_ptr<ScaledView> view;
};

TEST_F(ScaledBoard, FillsTheViewUniformlyCentredAndFollowsTheLayoutsHeight) {
  start({1920, 1080});
  const QSize individual = f.board().size();
  EXPECT_EQ(individual.width(), 843);
  const double s1 = std::min(1920.0 / individual.width(), 1080.0 / individual.height());
  EXPECT_DOUBLE_EQ(view->scale(), s1);
  QRectF shown = boardOnScreen();
  // Wide and short: the board spans the width and is centred in the height.
  EXPECT_NEAR(shown.left(), 0, 1.0);
  EXPECT_NEAR(shown.width(), 1920, 1.0);
  EXPECT_NEAR(shown.center().y(), 540, 1.0);
  EXPECT_NEAR(double(shown.height()) / shown.width(), double(individual.height()) / individual.width(), 0.003);

  // A team competitor: the board grows by the team rows (outer 610 instead of 475) and the view follows.
  f.schema.setOnly("newzek", {{"tcode", "T1"}, {"tstno", "3-2"}, {"nzek", "12"}, {"sumi", ""}});
  ASSERT_EQ(f.refresh(), 0);
  const QSize team = f.board().size();
  EXPECT_EQ(team.height() - individual.height(), 610 - 475);
  const double s2 = std::min(1920.0 / team.width(), 1080.0 / team.height());
  EXPECT_DOUBLE_EQ(view->scale(), s2);
  shown = boardOnScreen();
  // Now the height limits it: full height, centred across.
  EXPECT_NEAR(shown.top(), 0, 1.0);
  EXPECT_NEAR(shown.height(), 1080, 1.0);
  EXPECT_NEAR(shown.center().x(), 960, 1.0);
  EXPECT_NEAR(double(shown.height()) / shown.width(), double(team.height()) / team.width(), 0.003);

  // And back.
  f.schema.setOnly("newzek", {{"tcode", "T1"}, {"tstno", ""}, {"nzek", "12"}, {"sumi", ""}});
  ASSERT_EQ(f.refresh(), 0);
  EXPECT_EQ(f.board().size(), individual);
  EXPECT_DOUBLE_EQ(view->scale(), s1);
}

TEST_F(ScaledBoard, AWindowOfAnySizeScalesTheBoardToFit) {
  start({600, 900});
  const QSize board = f.board().size();
  EXPECT_DOUBLE_EQ(view->scale(), 600.0 / board.width());
  view->resize(2000, 500);
  EXPECT_DOUBLE_EQ(view->scale(), 500.0 / board.height());
  const QRectF shown = boardOnScreen();
  EXPECT_NEAR(shown.center().x(), 1000, 1.0);
  EXPECT_NEAR(shown.height(), 500, 1.0);
}

TEST_F(ScaledBoard, TheSelectionPanelAndTheButtonsWorkUnderTheMouse) {
  start({1920, 1080});
  ASSERT_GT(view->scale(), 2.0);
  ASSERT_TRUE(f.visible("Panel5"));
  EXPECT_EQ(f.board().dbDir(), u"local"_s);

  // The "Server" item of the InterBase group, where it is drawn at this scale.
  auto* group = qobject_cast<RadioGroup*>(f.control("RGdbi"));
  clickOnScreen(group->button(1));
  EXPECT_EQ(group->itemIndex(), 1);
  EXPECT_EQ(f.board().dbDir(), u"server"_s);
  EXPECT_TRUE(f.connected());
  EXPECT_TRUE(f.dialogs.shown.empty());

  clickOnScreen(f.control("CuteButton1"));  // 確認
  EXPECT_FALSE(f.visible("Panel5"));
  EXPECT_EQ(f.text("eName"), u"鷹見 遥斗"_s);

  clickOnScreen(f.control("Button4"));  // 閉じる: the board closes, and the view with it
  EXPECT_TRUE(f.closed());
  EXPECT_FALSE(view->isVisible());
  EXPECT_TRUE(f.readSettings().contains(u"Dbdir=server"_s)) << f.readSettings().toStdString();
}

// At twice the size a picture of the board stretched would show every pixel as a 2x2 block. Painted at
// the scale, the letters have edges finer than that.
TEST_F(ScaledBoard, IsPaintedAtTheScaleNotStretched) {
  start({843 * 2, 700 * 2});
  f.click("CuteButton1");
  const QSize board = f.board().size();
  view->resize(board * 2);
  ASSERT_DOUBLE_EQ(view->scale(), 2.0);
  const QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(image.size(), board * 2);

  const QRect name = onScreen(f.control("eName")).toRect();
  ASSERT_EQ(name.size(), f.control("eName")->size() * 2);
  int inked = 0;
  int finer = 0;
  for (int y = name.top() & ~1; y + 1 <= name.bottom(); y += 2) {
    for (int x = name.left() & ~1; x + 1 <= name.right(); x += 2) {
      const QRgb a = image.pixel(x, y), b = image.pixel(x + 1, y), c = image.pixel(x, y + 1),
                 d = image.pixel(x + 1, y + 1);
      if (qGray(a) > 128 && qGray(b) > 128 && qGray(c) > 128 && qGray(d) > 128) continue;  // background
      ++inked;
      if (a != b || a != c || a != d) ++finer;
    }
  }
  ASSERT_GT(inked, 100) << "no letters in the name field";
  EXPECT_GT(finer, inked / 3) << finer << " of " << inked << " inked blocks have finer detail";

  // The figures' colours are where the layout puts them, scaled.
  const QRect total = onScreen(f.control("eTotal1")).toRect();
  EXPECT_EQ(total.topLeft(), (f.control("eTotal1")->mapTo(&f.board(), QPoint(0, 0))) * 2);
  EXPECT_EQ(QColor(image.pixel(total.left() + 6, total.center().y())), background(f.control("eTotal1")));
}

// Scaled up, every figure still shows its widest text whole, clear of the field's edge.
TEST_F(ScaledBoard, TheWidestFiguresShowWhole) {
  show({1920, 1080});
  f.click("CuteButton1");
  for (const bool team : {false, true}) {
    SCOPED_TRACE(team ? "team" : "individual");
    f.schema.clear("race");
    f.schema.clear("dantai");
    widestMeeting(f.schema, team);
    ASSERT_EQ(f.refresh(), 0);
    ASSERT_GT(view->scale(), 1.8);
    const QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);

    for (const WidestFigure& figure : widestFigures(team)) {
      const auto* edit = qobject_cast<QLineEdit*>(f.control(figure.field));
      ASSERT_NE(edit, nullptr) << figure.field;
      ASSERT_EQ(edit->text(), QString::fromUtf8(figure.text)) << figure.field;
      const QRect area = textArea(edit);
      const QRect shown = view->viewportTransform()
                              .mapRect(view->proxy()->mapRectToScene(
                                  QRectF(edit->mapTo(&f.board(), area.topLeft()), QSizeF(area.size()))))
                              .toRect();
      // Laid out unscaled, the text starts 2 px or more inside its area; drawn at the scale, its ink must keep
      // as clear of the edge. A text too wide is scrolled, and its ink runs into the edge.
      EXPECT_GE(inkGap(image, shown), 2 * view->scale() - 1) << figure.field << ": \"" << figure.text << "\" is cut";
    }
  }
}

TEST_F(ScaledBoard, FullScreenFillsTheChosenScreenAndF11Leaves) {
  sampleMeeting(f.schema, false, "1", "");
  f.create();
  view = std::make_unique<ScaledView>(&f.board());
  QScreen* right = QGuiApplication::screens().at(1);
  view->setScreen(right);
  view->move(right->geometry().center() - view->rect().center());
  const QRect windowed = view->geometry();
  view->setFullScreen(true);
  f.board().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));

  EXPECT_TRUE(view->isFullScreen());
  EXPECT_EQ(view->screen(), right);
  EXPECT_EQ(view->geometry(), right->geometry());
  EXPECT_DOUBLE_EQ(view->scale(), std::min(1920.0 / f.board().width(), 1080.0 / f.board().height()));

  QTest::keyClick(view.get(), Qt::Key_F11);
  EXPECT_FALSE(view->isFullScreen());
  EXPECT_EQ(view->geometry(), windowed);
  EXPECT_EQ(view->screen(), right);
  EXPECT_DOUBLE_EQ(view->scale(), std::min(double(windowed.width()) / f.board().width(),
                                           double(windowed.height()) / f.board().height()));

  // F11 reaches the view also while a field of the board has the keyboard.
  f.control("eName")->setFocus();
  QTest::keyClick(view.get(), Qt::Key_F11);
  EXPECT_TRUE(view->isFullScreen());
  EXPECT_EQ(view->geometry(), right->geometry());
}

TEST_F(ScaledBoard, ClosingTheWindowClosesTheBoardWhichSavesOrRefuses) {
  start({1280, 720});
  // The settings cannot be written: the board refuses to close, says why, and the view stays.
  QFile::remove(f.settingsPath());
  ASSERT_TRUE(QDir().mkpath(f.settingsPath()));  // a folder where the file should be
  EXPECT_FALSE(view->close());
  EXPECT_TRUE(view->isVisible());
  EXPECT_FALSE(f.closed());
  EXPECT_EQ(f.dialogs.texts(Dialogs::Kind::Error).size(), 1);

  ASSERT_TRUE(QDir().rmdir(f.settingsPath()));
  EXPECT_TRUE(view->close());
  EXPECT_TRUE(f.closed());
  EXPECT_TRUE(f.readSettings().contains(u"DbType=Interbase"_s)) << f.readSettings().toStdString();
}

TEST(PointerWhileStill, HidesAfterTheIdleTimeAndComesBackWhenMoved) {
  QWidget window;
  window.resize(400, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  {
    PointerHider pointer(100);
    EXPECT_FALSE(pointer.hidden());
    QTRY_VERIFY(pointer.hidden());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);

    QTest::mouseMove(&window, QPoint(50, 60));
    EXPECT_FALSE(pointer.hidden());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    QTRY_VERIFY(pointer.hidden());
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the pointer comes back with the board's end";
}

}  // namespace
