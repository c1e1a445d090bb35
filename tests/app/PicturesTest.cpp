// Pictures of the board as a spectator sees it, in the individual and the team layout, written into
// the build tree (pictures/) for the README and for looking at a change.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>

#include "platform/ui/Looks.h"
#include "support/BoardFixture.h"
#include "support/SampleMeeting.h"

using namespace Qt::StringLiterals;

namespace {

class PicturesTest : public ::testing::TestWithParam<bool> {};

TEST_P(PicturesTest, BoardIsDrawnWithItsFiguresAndColours) {
  const bool team = GetParam();
  BoardFixture f{Engine::SQLite};
  sampleMeeting(f.schema, team);
  f.start();
  f.click("CuteButton1");
  ASSERT_EQ(f.refresh(), 0);
  ASSERT_EQ(f.text("eTotal1"), u"138.0"_s);

  const QImage image = f.board().grab().toImage();
  EXPECT_EQ(image.size(), f.board().size());
  // The frame of the results keeps its design colour in the second round; the total is light yellow.
  const QWidget* frame = f.control("Panel4");
  EXPECT_EQ(QColor(image.pixel(frame->x() + 4, frame->y() + frame->height() - 4)), BoardColor::ResultsFrame);
  const QWidget* total = f.control("eSougou");
  const QPoint inside = total->mapTo(&f.board(), QPoint(4, total->height() / 2));
  EXPECT_EQ(QColor(image.pixel(inside)), BoardColor::LightYellow);

  const QString dir = QStringLiteral(JUMPBOARD_PICTURES_DIR);
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString file = dir + (team ? u"/board-team.png"_s : u"/board-individual.png"_s);
  ASSERT_TRUE(image.save(file)) << file.toStdString();
}

// Unattended, a database that cannot be read puts a red banner over the top of the results frame; the
// figures stay below it.
TEST(PicturesOfAnUnattendedBoard, TheBannerLiesOverTheBoardAndTheFiguresStay) {
  BoardFixture f{Engine::SQLite};
  sampleMeeting(f.schema, true);
  f.create();
  f.board().setKeepRunning(true);
  f.board().show();
  f.click("CuteButton1");
  f.db.exec("drop table hon");
  f.refresh();
  ASSERT_EQ(f.board().board().state, BoardState::DatabaseDown);

  const QImage image = f.board().grab().toImage();
  const QWidget* frame = f.control("Panel4");
  EXPECT_EQ(QColor(image.pixel(frame->x() + 4, frame->y() + 4)), QColor(0xc0, 0, 0));
  const QWidget* total = f.control("eSougou");
  EXPECT_EQ(QColor(image.pixel(total->mapTo(&f.board(), QPoint(4, total->height() / 2)))), BoardColor::LightYellow);
  EXPECT_EQ(f.text("eSougou"), u"268.5"_s);

  const QString dir = QStringLiteral(JUMPBOARD_PICTURES_DIR);
  ASSERT_TRUE(QDir().mkpath(dir));
  ASSERT_TRUE(image.save(dir + u"/board-database-down.png"_s));
}

INSTANTIATE_TEST_SUITE_P(Layouts, PicturesTest, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "Team" : "Individual"; });

}  // namespace
