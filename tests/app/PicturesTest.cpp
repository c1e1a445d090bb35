// Pictures of the board as a spectator sees it, in the individual and the team layout, written into
// the build tree (pictures/) for the README and for looking at a change.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>

#include "platform/ui/Looks.h"
#include "support/BoardFixture.h"
#include "support/FigureFit.h"
#include "support/QtPrinters.h"
#include "support/SampleMeeting.h"
#include "support/WidestMeeting.h"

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

// Every figure field shows the widest text it can hold whole: Qt's layout of the field leaves the text
// room enough, and the picture holds as much of the text's ink as a field wide enough would.
class WidestFigures : public ::testing::TestWithParam<bool> {};

TEST_P(WidestFigures, ShowWholeInEveryField) {
  const bool team = GetParam();
  BoardFixture f{Engine::SQLite};
  widestMeeting(f.schema, team);
  f.start();
  f.click("CuteButton1");
  ASSERT_EQ(f.refresh(), 0);

  const QImage image = f.board().grab().toImage();
  for (const WidestFigure& figure : widestFigures(team)) {
    const auto* edit = qobject_cast<QLineEdit*>(f.control(figure.field));
    ASSERT_NE(edit, nullptr) << figure.field;
    ASSERT_EQ(edit->text(), QString::fromUtf8(figure.text)) << figure.field;
    ASSERT_TRUE(f.visible(figure.field)) << figure.field;
    const int room = textRoom(edit).width();
    const int width = textWidth(edit, edit->text());
    EXPECT_LE(width, room) << figure.field << ": \"" << figure.text << "\" takes " << width << " px, the field has "
                           << room;
    const QRect area = textArea(edit);
    const QRect onBoard(edit->mapTo(&f.board(), area.topLeft()), area.size());
    EXPECT_EQ(inkedColumns(image, onBoard), inkedColumnsWhole(edit))
        << figure.field << ": \"" << figure.text << "\" is cut in the picture";
  }

  const QString dir = QStringLiteral(JUMPBOARD_PICTURES_DIR);
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString file = dir + (team ? u"/board-widest-team.png"_s : u"/board-widest-individual.png"_s);
  ASSERT_TRUE(image.save(file)) << file.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Layouts, WidestFigures, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "Team" : "Individual"; });

INSTANTIATE_TEST_SUITE_P(Layouts, PicturesTest, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "Team" : "Individual"; });

}  // namespace
