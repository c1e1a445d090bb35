// The window draws the board: every control the board names shows its text, visibility and colour, and
// the layout sets the heights and tops of the frames. A fresh board is what the stored layout shows.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "platform/ui/Looks.h"
#include "support/BoardFixture.h"
#include "support/QtPrinters.h"

using namespace Qt::StringLiterals;

namespace {

void expectDrawn(BoardFixture& f, const Board& board) {
  for (std::size_t i = 0; i < kControlCount; ++i) {
    const Control c = controlAt(i);
    const char* name = controlName(c);
    QWidget* w = f.control(name);
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QLabel*>(w)) {
      EXPECT_EQ(f.text(name), board.text(c)) << name;
    }
    EXPECT_EQ(!w->isHidden(), board.visible(c)) << name;
    EXPECT_EQ(f.colour(name), shadeColour(board.shade(c), f.colour(name))) << name;
  }
}

TEST(DrawTest, AFreshBoardIsWhatTheStoredLayoutShows) {
  BoardFixture f{Engine::SQLite};
  f.create();
  expectDrawn(f, Board());
}

TEST(DrawTest, EveryControlShowsWhatTheBoardHolds) {
  BoardFixture f{Engine::SQLite};
  f.create();
  for (bool odd : {true, false}) {
    SCOPED_TRACE(odd ? "odd controls changed" : "even controls changed");
    Board board;
    const Shade shades[] = {Shade::LightGreen, Shade::LightYellow, Shade::Window, Shade::TeamArea};
    for (std::size_t i = 0; i < kControlCount; ++i) {
      const Control c = controlAt(i);
      if ((i % 2 == 1) != odd) continue;
      board.setText(c, u"値 "_s + QString::fromLatin1(controlName(c)));
      board.setVisible(c, false);
      if (board.shade(c) != Shade::None && board.shade(c) != Shade::ButtonFace) board.setShade(c, shades[i % 4]);
    }
    f.board().setBoard(board);
    expectDrawn(f, board);
  }
}

TEST(DrawTest, TheLayoutSetsTheFramesAndTheWindowHeight) {
  BoardFixture f{Engine::SQLite};
  f.create();
  f.board().show();
  for (Layout layout : {Layout::Team, Layout::Individual, Layout::Team}) {
    const LayoutGeometry& g = layout == Layout::Team ? kTeamGeometry : kIndividualGeometry;
    Board board = f.board().board();
    board.layout = layout;
    f.board().setBoard(board);
    EXPECT_EQ(f.control("Panel4")->height(), g.resultsFrameHeight);
    EXPECT_EQ(f.control("Panel1")->y(), g.nextPanelTop);
    EXPECT_EQ(f.board().frameGeometry().height(), g.windowOuterHeight);
  }
}

// The unattended board's banner says since when in the window's local time, the hour with two digits,
// as the board's page writes it too.
TEST(DrawTest, TheBannerWritesSinceWhenAsHoursMinutesAndSecondsInLocalTime) {
  const struct {
    QTime local;
    const char* shown;
  } cases[] = {{QTime(3, 5, 9), "（03:05:09 から）"}, {QTime(0, 0, 0), "（00:00:00 から）"},
               {QTime(23, 59, 59), "（23:59:59 から）"}, {QTime(12, 30, 0), "（12:30:00 から）"}};
  for (const auto& c : cases) {
    const QDateTime since = QDateTime(QDate(2026, 3, 2), c.local).toUTC();
    EXPECT_TRUE(databaseDownBanner(since).contains(QString::fromUtf8(c.shown)))
        << databaseDownBanner(since).toStdString();
  }
}

}  // namespace
