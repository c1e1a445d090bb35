#include "refresh/Rules.h"

// A rank is one more than the rows the database counts as strictly ahead, by its own comparison of the
// column with the text the board shows (Totals: the first-round total as eTotal1 shows it, the second's
// as eTotal2, the overall as eSougou).
namespace {

QString rank(int ahead) {
  return QString::number(ahead + 1);
}

}  // namespace

// Steps 12 and 17: the first-round rank counts the competitor's own class only.
void RankFirstRound(Board& board, std::optional<int> aheadInClass) {
  if (!aheadInClass) {
    board.clear(Control::Erank1);
    return;
  }
  board.setText(Control::Erank1, rank(*aheadInClass));
}

// Step 17.
void BlankUnrankedSecondRound(Board& board) {
  if (board.text(Control::eTotal2).isEmpty()) board.clear({Control::Erank2, Control::Erankt});
}

// Step 19: all classes together.
void ShowRankSecondRound(Board& board, std::optional<int> ahead) {
  if (!ahead) return;
  board.setText(Control::Erank2, rank(*ahead));
}

// Step 21: all classes together.
void ShowRankTotal(Board& board, std::optional<int> ahead) {
  if (!ahead) {
    board.clear(Control::Erankt);  // rather than keep a rank left by an earlier competitor
    return;
  }
  board.setText(Control::Erankt, rank(*ahead));
}
