#include "refresh/Rules.h"

// Team figures run only in the team layout (a team number in etno, step 2): there the refresh hands each
// step a lookup. A team's rank is one more than the distinct teams of the competition whose points the
// database finds strictly greater.
namespace {

bool isZero(const QString& points) {
  return points == QLatin1String("0");
}

QString rank(const TeamResult& r) {
  return QString::number(r.teamsAhead + 1);
}

const std::initializer_list<Control> kSecondAndTotalColumns{Control::Label38, Control::Label39, Control::etmp2,
                                                            Control::etms2,   Control::etmpt,   Control::etmst};

}  // namespace

// Step 14: in the first round a team that has not jumped shows nothing.
void ShowTeamFirstRound(Board& board, const TeamLookup& lookup) {
  if (!lookup) return;
  board.setVisible(kSecondAndTotalColumns, false);
  const TeamResult r = lookup();
  if (isZero(r.points)) {
    board.clear({Control::etms1, Control::etmp1});
    return;
  }
  board.setText(Control::etms1, rank(r));
  board.setText(Control::etmp1, r.points);
}

// Step 18: during the second round the first-round result always shows; its rank is counted in DANTAI,
// its points come from RACE.
void ShowTeamAfterFirstRound(Board& board, const TeamLookup& lookup) {
  if (!lookup) return;
  board.setVisible(kSecondAndTotalColumns, true);
  const TeamResult r = lookup();
  board.setText(Control::etms1, rank(r));
  board.setText(Control::etmp1, r.points);
}

// Step 20.
void ShowTeamSecondRound(Board& board, const TeamLookup& lookup) {
  if (!lookup) return;
  const TeamResult r = lookup();
  if (isZero(r.points)) {
    board.clear({Control::etms2, Control::etmp2});
    return;
  }
  board.setText(Control::etms2, rank(r));
  board.setText(Control::etmp2, r.points);
}

// Step 22: the total shows only once the team has second-round points, whatever tpointt holds.
void ShowTeamTotal(Board& board, const TeamLookup& lookup) {
  if (!lookup) return;
  const TeamResult r = lookup();
  if (board.text(Control::etmp2).isEmpty()) {
    board.clear({Control::etmst, Control::etmpt});
    return;
  }
  board.setText(Control::etmst, rank(r));
  board.setText(Control::etmpt, r.points);
}
