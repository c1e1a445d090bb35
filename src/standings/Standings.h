#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <vector>

#include "board/Board.h"

class Rows;

// The standings of the competition on the hill, for the speaker and the broadcast: every jumper (in a
// team event every team) with the rank the board itself shows for him when he is on the hill, and the
// figures beside it. In the first round the jumpers of the class on the hill, ranked within it by the
// first round; from the second round every class, ranked by the total of both rounds; in a team event
// the teams, ranked by the first round and then by the total. A value, handed to the outputs by copy.

struct StandingsMember {
  QString bib;
  QString member;
  QString name;
  QString nameKana;
  QString nameRoman;
  bool onHill = false;
  friend bool operator==(const StandingsMember&, const StandingsMember&) = default;
};

struct StandingsRow {
  QString rank;          // what the table ranks by; "" while unranked
  QString previousRank;  // the rank before the last change of the ranking ("" when unranked then)
  QString bib;           // the bib; in a team event the team number
  QString team;          // the team number ("" in an individual event)
  QString name;          // in a team event the members' names
  QString nameKana;
  QString nameRoman;
  QString affiliation;
  QString className;
  // The points and ranks the board shows for him: after the first round, the second, and in total.
  QString first, firstRank;
  QString second, secondRank;
  QString total, totalRank;
  bool onHill = false;
  std::vector<StandingsMember> members;  // a team's, by member number
  // The order of the round (st1 or st2) for those not ranked yet; not published.
  QString startOrder;
  friend bool operator==(const StandingsRow&, const StandingsRow&) = default;
};

// What the rank counts.
enum class RankedBy { Nothing, FirstRound, Total };
const char* rankedByName(RankedBy by);  // "", "first", "total"

struct Standings {
  QString competition;  // NEWZEK's tcode
  QString roundCode;    // HON
  QString round;        // the round as the board names it ("１本目")
  QString className;    // the class ranked (first round of an individual event), else ""
  Layout layout = Layout::Stored;
  RankedBy rankedBy = RankedBy::Nothing;
  QDateTime read;  // the refresh that read the rows; invalid before any
  std::vector<StandingsRow> rows;
  friend bool operator==(const Standings&, const Standings&) = default;
};
Q_DECLARE_METATYPE(Standings)

// What the standings ask of the database for the board as a refresh left it.
enum class StandingsRead {
  Keep,   // nothing to read: the board waits, starts or cannot read its database
  Empty,  // no ranking: no round, preparing, the trial round
  Rows,   // the rows of the competition on the hill
};
StandingsRead standingsReadFor(const Board& board);
// What a read for `board` depends on: the competition, round, layout and class, the jumper on the hill
// and the figures and ranks the board shows for him. Rows are read again only when this changes.
QStringList standingsKey(const Board& board);

// The rows of a standings result (statements::standingsRows for the board's round and layout), each ranked
// by the board's own rules for a jumper on the hill, in the table's order: ranked rows by rank (ties by
// bib), then the others in the round's start order (a team event: by team number). Reads every row.
std::vector<StandingsRow> rankedRows(const Board& board, Rows& result);

// The table's head for the board, with `rows`.
Standings standingsFor(const Board& board, std::vector<StandingsRow> rows);

// The ranks before the last change of the ranking, kept from one read to the next, so that a table
// shows how the last jump moved it until the next one does. A table of something else (another
// competition, round, layout or class) starts afresh, without marks.
class RankChanges {
 public:
  void mark(Standings& standings);  // sets every row's previousRank

 private:
  QString m_table;
  QHash<QString, QString> m_now;     // rank by bib, as the table stands
  QHash<QString, QString> m_before;  // before its last change
};

// "up", "down", "new" (ranked now, not before the last change) or "".
QString rankMove(const StandingsRow& row);

// Format 1, as /api/standings serves it: the table's head and its rows. Members may be added within a
// format; any other change takes a new format number.
inline constexpr int kStandingsJsonFormat = 1;
QJsonObject standingsJson(const Standings& standings);
// The rows alone, a plain array of flat objects, for graphics systems that read such a table as it is.
QJsonArray standingsRowsJson(const Standings& standings);
