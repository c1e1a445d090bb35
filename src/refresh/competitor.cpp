#include "data/Names.h"
#include "platform/db/Rows.h"
#include "refresh/Rules.h"

// Step 8. In a team event the bib's place shows the team number; Panel3 covers it with team and member.
void ShowCompetitor(Board& board, const Rows& race) {
  board.setText(Control::eZek, board.FTeamNo.isEmpty() ? board.FZek : board.FTeamNo);
  board.setText(Control::eCode, race.fieldText(race::CODE));
  board.setText(Control::eName, race.fieldText(race::NAME));
  board.setText(Control::Enamek, race.fieldText(race::namek));
  board.setText(Control::Enamee, race.fieldText(race::namee));
  board.setText(Control::eSyoz, race.fieldText(race::SYOZOKU));
}

// Step 10. NEWZEK's tstno carries the trial jump's number in the trial round; any other value
// leaves the first column as it was.
void ShowTrialJump(Board& board, const Rows& race, const QString& trialNo) {
  static const QString kOrdinals[] = {QStringLiteral("1st"), QStringLiteral("2nd"), QStringLiteral("3rd")};
  const int jump = trialNo == QLatin1String("1")   ? 0
                   : trialNo == QLatin1String("2") ? 1
                   : trialNo == QLatin1String("3") ? 2
                                                   : -1;
  if (jump >= 0) {
    board.setText(Control::eSpeed1, race.fieldText(race::tspeed(trialNo)));
    board.setText(Control::eDist1, race.fieldText(race::tdist(trialNo)));
    board.setText(Control::Lbhon1, kOrdinals[jump]);
  }

  board.setVisible({Control::Lb2hon, Control::eSpeed2, Control::eDist2, Control::eDistP2, Control::eJudge2,
                    Control::eTotal2, Control::lSou, Control::eSougou},
                   false);
  board.clear({Control::eTotal2, Control::eSougou});
  // The trial round shows no third name form and no rank; Erank2 and Erankt keep their visibility.
  board.clear({Control::Enamee, Control::Erank1, Control::Erank2, Control::Erankt});
}

// Step 11. The rank after it (step 12) reads eTotal1 back.
void ShowFirstRound(Board& board, const Rows& race) {
  board.setText(Control::Lbhon1, QStringLiteral("1st"));

  board.setText(Control::eSpeed1, race.fieldText(race::SPEED1));
  board.setText(Control::eDist1, race.fieldText(race::DIST1));
  board.setText(Control::eDistP1, race.fieldText(race::DISTP1));
  board.setText(Control::eJudge1, race.fieldText(race::H1T));
  board.setText(Control::eTotal1, race.fieldText(race::TOTALP1));
  // The second jump's column and the two-jump total are empty and hidden.
  const auto second = {Control::eSpeed2, Control::eDist2, Control::eDistP2, Control::eJudge2, Control::eTotal2,
                       Control::eSougou};
  board.clear(second);
  board.setVisible(second, false);

  board.setVisible({Control::Lb2hon, Control::lSou, Control::Erank2, Control::Erankt}, false);
  board.setShade(Control::Erank1, Shade::LightYellow);
  board.setShade(Control::eTotal1, Shade::LightYellow);
}

// Step 13, after the first-round rank: a jump without style points shows neither total nor rank.
void BlankUnjudgedFirstRound(Board& board) {
  if (board.text(Control::eJudge1).isEmpty()) board.clear({Control::eTotal1, Control::Erank1});
  board.clear({Control::eTotal2, Control::Erank2});
}

Totals firstRoundTotals(const Rows& race) {
  return {race.fieldText(race::TOTALP1), {}, {}, false};
}

// The filling program writes exactly "0" for a second jump not yet made; no other spelling counts.
Totals secondRoundTotals(const Rows& race) {
  Totals totals{race.fieldText(race::TOTALP1), race.fieldText(race::TOTALP2), {}, false};
  if (totals.second == QLatin1String("0")) {
    totals.second.clear();
    totals.noSecondJump = true;
  } else {
    totals.overall = race.fieldText(race::TOTALPT);
  }
  return totals;
}

// Step 16, for every round code but "X", "1" and "3". The ranks after it read the three totals back.
void ShowSecondRound(Board& board, const Rows& race) {
  board.setText(Control::Lbhon1, QStringLiteral("1st"));

  board.setText(Control::eSpeed1, race.fieldText(race::SPEED1));
  board.setText(Control::eSpeed2, race.fieldText(race::SPEED2));
  board.setText(Control::eDist1, race.fieldText(race::DIST1));
  board.setText(Control::eDist2, race.fieldText(race::DIST2));
  board.setText(Control::eDistP1, race.fieldText(race::DISTP1));
  board.setText(Control::eDistP2, race.fieldText(race::DISTP2));
  board.setText(Control::eJudge1, race.fieldText(race::H1T));
  board.setText(Control::eJudge2, race.fieldText(race::H2T));
  board.setVisible({Control::eSpeed2, Control::eDist2, Control::eDistP2, Control::eJudge2}, true);
  board.setText(Control::eTotal1, race.fieldText(race::TOTALP1));
  board.setText(Control::eTotal2, race.fieldText(race::TOTALP2));
  const Totals totals = secondRoundTotals(race);
  if (totals.noSecondJump) {
    board.clear({Control::eTotal2, Control::eSougou, Control::Erankt});
  } else {
    board.setText(Control::eSougou, totals.overall);
  }

  board.setVisible({Control::eTotal2, Control::eSougou, Control::Lb2hon, Control::lSou, Control::Erank2,
                    Control::Erankt},
                   true);
  board.setShade(Control::Erank1, Shade::Window);
  board.setShade(Control::eTotal1, Shade::Window);
}
