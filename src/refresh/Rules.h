#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "board/Board.h"

class Rows;

// The refresh's rules on the board, one function per step, in the order the steps run. What a step
// needs of the database comes in as the rows of its result, or as the count its rank takes: the rules
// decide what is shown, emptied or hidden; what is read is the plan's (Plan.h).

// Team events carry "team-member" in NEWZEK's tstno ("3-2"); the member number is the one character
// after the first hyphen, and without a hyphen the first character.
struct TeamMember {
  QString team;
  QString member;
};
TeamMember splitTeamMember(const QString& tstno);

// The round's own steps by round code: "3" the trial round, "1" the first round, every other code the
// second round.
enum class Branch { Trial, First, Second };
Branch branchOf(const QString& hon);

// Competition code and team number from NEWZEK; etno and tkno show team and member.
void ReadCompetition(Board& board, const QString& tcode, const QString& tstno);
// Team layout when etno holds a team number, individual layout when it is empty.
void ApplyLayout(Board& board);
// HON has no row: the system message, and the results emptied.
void ShowNoRound(Board& board);
// Round code "X": "準備中", and the results and team figures emptied.
void ShowPreparing(Board& board);
// "1", "2" and "3" name their round; any other code keeps the label it had.
void ShowRoundLabel(Board& board);
// First round: the results frame turns green once the jump is complete (NEWZEK.sumi "D").
void ShowPanelColour(Board& board, const QString& sumi);

// The twenty style marks, judge by judge, each row from the column its letter names.
void ShowJudgesMarks(Board& board, const Rows& marks);

// The competitor's identity from his RACE row; a team event shows the team number in the bib's place.
void ShowCompetitor(Board& board, const Rows& race);
// Round "3": the trial jump's speed and distance under its ordinal.
void ShowTrialJump(Board& board, const Rows& race, const QString& trialNo);
// Round "1": the first column only.
void ShowFirstRound(Board& board, const Rows& race);

// The totals of the competitor's RACE row that the board shows and ranks, each empty where none is
// shown. The first round shows the first-round total only. In the second round "0" as the second-round
// total means the second jump has not been made: then neither it nor the two-jump total shows, and the
// two-jump total is not read.
struct Totals {
  QString first;
  QString second;
  QString overall;
  bool noSecondJump = false;
};
Totals firstRoundTotals(const Rows& race);
Totals secondRoundTotals(const Rows& race);
// After the first-round rank: a jump without style points shows neither total nor rank.
void BlankUnjudgedFirstRound(Board& board);
// Every other round code: both columns and the two-jump total.
void ShowSecondRound(Board& board, const Rows& race);

// The ranks: each takes the number of rows the database counts as strictly ahead of the total shown,
// and none where no total is shown (then the plan counted nothing).
// The rank after the first round, within the competitor's class.
void RankFirstRound(Board& board, std::optional<int> aheadInClass);
// Without a second-round total there is neither a second-round nor an overall rank.
void BlankUnrankedSecondRound(Board& board);
void ShowRankSecondRound(Board& board, std::optional<int> ahead);
void ShowRankTotal(Board& board, std::optional<int> ahead);

// A team's points as read from its first RACE row ("0" when it has none) and the teams ahead of them.
struct TeamResult {
  QString points;
  int teamsAhead = 0;
};
// Takes the team's result when the step needs it; empty where the refresh has no team figures (the
// individual layout).
using TeamLookup = std::function<TeamResult()>;
void ShowTeamFirstRound(Board& board, const TeamLookup& lookup);
void ShowTeamAfterFirstRound(Board& board, const TeamLookup& lookup);
void ShowTeamSecondRound(Board& board, const TeamLookup& lookup);
void ShowTeamTotal(Board& board, const TeamLookup& lookup);

// The row after the competitor on the hill in the start list of his class.
void ShowNextCompetitor(Board& board, Rows& list);
