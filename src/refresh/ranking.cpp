#include "refresh/Rules.h"

// A rank is one more than the rows the database counts as strictly ahead, by its own comparison of the
// column with the text the board shows. The ranks read the totals back from the board, as the round's
// step left them: eTotal1 the first round's points (empty without them), eTotal2 the second round's
// (empty where it was "0"), eSougou the total of both (empty where the second round's was "0").
namespace {

QString rank(int ahead) {
  return QString::number(ahead + 1);
}

}  // namespace

// Steps 12 and 17: the first-round rank counts the competitor's own class only.
void RankFirstRound(Board& board, const CountAhead& countInClass) {
  const QString total1 = board.text(Control::eTotal1);
  if (total1.isEmpty()) {
    board.clear(Control::Erank1);
    return;
  }
  board.setText(Control::Erank1, rank(countInClass(total1)));
}

// Step 17.
void BlankUnrankedSecondRound(Board& board) {
  if (board.text(Control::eTotal2).isEmpty()) board.clear({Control::Erank2, Control::Erankt});
}

// Step 19: all classes together.
void ShowRankSecondRound(Board& board, const CountAhead& count) {
  const QString total2 = board.text(Control::eTotal2);
  if (total2.isEmpty()) return;
  board.setText(Control::Erank2, rank(count(total2)));
}

// Step 21: all classes together.
void ShowRankTotal(Board& board, const CountAhead& count) {
  const QString total = board.text(Control::eSougou);
  if (total.isEmpty()) {
    board.clear(Control::Erankt);  // rather than keep a rank left by an earlier competitor
    return;
  }
  board.setText(Control::Erankt, rank(count(total)));
}
