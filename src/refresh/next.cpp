#include "data/Names.h"
#include "platform/db/Rows.h"
#include "refresh/Rules.h"

// Step 23: the row after the competitor on the hill in the start list of his class (ordered by the
// round's start order). The team layout (Panel6 shown) adds the next competitor's team and member number.
void ShowNextCompetitor(Board& board, Rows& list) {
  const bool teamLayout = board.visible(Control::Panel6);
  const auto emptyPanel = [&](bool teamFieldsToo) {
    board.clear({Control::ezeknx, Control::Enamenx, Control::Enameenx, Control::Esyoznx, Control::Enameknx});
    if (teamFieldsToo && teamLayout) board.clear({Control::etnonx, Control::tknonx});
  };

  const bool found = list.locate(race::zek, board.FZek);
  if (list.eof()) {
    emptyPanel(false);
    return;
  }
  // Not in the list at all: an arbitrary row would name the wrong next jumper.
  if (!found) {
    emptyPanel(true);
    return;
  }

  list.next();
  board.setText(Control::ezeknx, list.fieldText(race::zek));
  board.setText(Control::Enamenx, list.fieldText(race::name));
  board.setText(Control::Enameenx, list.fieldText(race::namee));
  board.setText(Control::Esyoznx, list.fieldText(race::syozoku));
  board.setText(Control::Enameknx, list.fieldText(race::namek));
  if (teamLayout) {
    board.setText(Control::etnonx, list.fieldText(race::tno));
    board.setText(Control::tknonx, list.fieldText(race::kno));
  }

  // next() stays on the last row: the competitor on the hill jumps last.
  if (board.text(Control::ezeknx) == board.FZek) emptyPanel(true);
}
