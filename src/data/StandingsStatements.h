#pragma once

#include <QString>
#include <QStringList>

#include "data/Statements.h"

// The one statement behind the standings: every row of the competition on the hill with, beside its
// figures, the counts that the board's own rank statements would make for it were that jumper (or his
// team) on the hill. The database ranks the rows by its own order of each compared column, the order in
// which it compares the column with the text the board puts between quotes, so that it decides who is
// ahead as it does for the board; in one sort instead of a count per row.
namespace statements {

enum class StandingsOf {
  FirstRoundClass,   // individual, first round: the rows of one class, ranked within it
  SecondRound,       // individual, second round: every class, the first round within each row's class
  TeamsFirstRound,   // team event, first round: every member row with its team's count
  TeamsSecondRound,  // team event, second round: the first round's count from DANTAI, the others from RACE
};

// The counts as the statement names them: rows (or distinct teams) strictly ahead of this row.
namespace standings {
inline const QString ahead1 = QStringLiteral("ahead1");  // totalp1, within the class
inline const QString ahead2 = QStringLiteral("ahead2");  // totalp2
inline const QString aheadt = QStringLiteral("aheadt");  // totalpt
inline const QString teams1 = QStringLiteral("teams1");  // tpoint1 (DANTAI in the second round)
inline const QString teams2 = QStringLiteral("teams2");  // tpoint2
inline const QString teamst = QStringLiteral("teamst");  // tpointt
}  // namespace standings

// `classValue` is the class of the competitor on the hill, as the board read it (first round only).
QStringList standingsRows(const LiteralText& lit, StandingsOf of, const QString& tcode, const QString& classValue = {});

}  // namespace statements
