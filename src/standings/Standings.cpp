/*
 * Builds the standings table by running each result row through the same refresh steps the board
 * runs for a jumper or team on the hill, on a scratch Board, and reading back the texts those
 * steps leave. rankedRows reads every row, grouping member rows by team number in a team event,
 * and then sorts them with tableOrder. standingsFor adds the head, RankChanges::mark fills
 * previousRank from ranks kept between reads, and the two JSON writers publish the result.
 * standingsReadFor and standingsKey decide whether a board state calls for a read and when the
 * rows must be read again.
 */
#include "standings/Standings.h"

#include <QJsonValue>
#include <algorithm>
#include <map>

#include "board/BoardJson.h"
#include "data/Names.h"
#include "data/StandingsStatements.h"
#include "platform/db/Rows.h"
#include "refresh/Rules.h"

namespace {

namespace counts = statements::standings;

// Only round code "1" counts as the first round; any other code takes the second-round path in
// every function below.
bool firstRound(const Board& board) {
  return board.FHon == QLatin1String("1");
}

bool teamEvent(const Board& board) {
  return board.layout == Layout::Team;
}

// Numbers by value, then anything else by its text: bibs, start orders and ranks as a person orders them.
bool before(const QString& a, const QString& b) {
  bool aNumber = false, bNumber = false;
  const double x = a.toDouble(&aNumber), y = b.toDouble(&bNumber);
  // Numeric values decide only when they differ: "2" sorts before "10", while "1" and "1.0" fall
  // through to the text comparison.
  if (aNumber && bNumber && x != y) return x < y;
  // When exactly one side parses as a number, the number goes first, so "10" precedes "abc".
  if (aNumber != bNumber) return aNumber;
  return a < b;
}

// Comparator for std::sort. Ranked rows come before unranked ones and are ordered by rank.
// Unranked rows are ordered by start order, with an empty start order last. The bib breaks every
// remaining tie, so two rows ranked "3" list by bib.
bool tableOrder(const StandingsRow& a, const StandingsRow& b) {
  if (a.rank.isEmpty() != b.rank.isEmpty()) return !a.rank.isEmpty();
  if (!a.rank.isEmpty() && a.rank != b.rank) return before(a.rank, b.rank);
  if (a.rank.isEmpty() && a.startOrder != b.startOrder) {
    if (a.startOrder.isEmpty() != b.startOrder.isEmpty()) return !a.startOrder.isEmpty();
    return before(a.startOrder, b.startOrder);
  }
  return before(a.bib, b.bib);
}

// A jumper ranked as the board ranks him on the hill: the round's figures from his row, then the rank
// steps with the counts the statement made for him.
StandingsRow jumperRow(const Board& board, Rows& result) {
  // A fresh Board for each row, so no text left by one row's steps can reach the next;
  // ShowRankSecondRound, for one, writes but never clears.
  Board on;  // the board with him on the hill
  on.FHon = board.FHon;
  // A count is taken only for a total the board would show, as the refresh counts only those.
  const auto count = [&result](const QString& total, const QString& alias) -> std::optional<int> {
    // An empty total gives no count, which the rank steps turn into an empty rank; the statement's
    // count column is read only for a total the board shows.
    if (total.isEmpty()) return std::nullopt;
    return result.fieldInt(alias);
  };
  // The steps run in the refresh's order, because later steps read back or overwrite what earlier
  // ones wrote (BlankUnrankedSecondRound clears ranks that the next two steps may set).
  if (firstRound(board)) {
    const Totals totals = firstRoundTotals(result);
    ShowFirstRound(on, result);
    RankFirstRound(on, count(totals.first, counts::ahead1));
    BlankUnjudgedFirstRound(on);
  } else {
    const Totals totals = secondRoundTotals(result);
    ShowSecondRound(on, result);
    RankFirstRound(on, count(totals.first, counts::ahead1));
    BlankUnrankedSecondRound(on);
    ShowRankSecondRound(on, count(totals.second, counts::ahead2));
    ShowRankTotal(on, count(totals.overall, counts::aheadt));
  }
  StandingsRow row;
  row.bib = result.fieldText(race::zek);
  row.team = result.fieldText(race::tno);
  row.name = result.fieldText(race::name);
  row.nameKana = result.fieldText(race::namek);
  row.nameRoman = result.fieldText(race::namee);
  row.affiliation = result.fieldText(race::syozoku);
  row.className = result.fieldText(race::class1);
  // Every figure is read back from the scratch board, blanks included, so the table shows what the
  // board would show for this jumper.
  row.first = on.text(Control::eTotal1);
  row.firstRank = on.text(Control::Erank1);
  row.second = on.text(Control::eTotal2);
  row.secondRank = on.text(Control::Erank2);
  row.total = on.text(Control::eSougou);
  row.totalRank = on.text(Control::Erankt);
  // The first round ranks by the class rank Erank1 and later rounds by the total rank Erankt; an
  // empty one leaves the row unranked for tableOrder.
  row.rank = firstRound(board) ? row.firstRank : row.totalRank;
  row.onHill = row.bib == board.FZek;
  // tableOrder uses the start order only for unranked rows.
  row.startOrder = result.fieldText(firstRound(board) ? QStringLiteral("st1") : QStringLiteral("st2"));
  return row;
}

// One member row of a team event, as read.
struct MemberRow {
  StandingsMember member;
  QString affiliation;
  QString points[3];  // tpoint1, tpoint2, tpointt
  // Teams counted ahead, per round in the order of points; they stay 0 when not read.
  int ahead[3] = {0, 0, 0};
};

MemberRow memberRow(const Board& board, Rows& result) {
  MemberRow m;
  m.member.bib = result.fieldText(race::zek);
  m.member.member = result.fieldText(race::kno);
  m.member.name = result.fieldText(race::name);
  m.member.nameKana = result.fieldText(race::namek);
  m.member.nameRoman = result.fieldText(race::namee);
  m.member.onHill = m.member.bib == board.FZek;
  m.affiliation = result.fieldText(race::syozoku);
  const QString columns[] = {QStringLiteral("tpoint1"), QStringLiteral("tpoint2"), QStringLiteral("tpointt")};
  const QString aliases[] = {counts::teams1, counts::teams2, counts::teamst};
  // The first round reads only the first-round column and count; the other two slots keep empty
  // points and a zero count.
  const int rounds = firstRound(board) ? 1 : 3;
  for (int i = 0; i < rounds; ++i) {
    m.points[i] = result.fieldText(columns[i]);
    m.ahead[i] = result.fieldInt(aliases[i]);
  }
  return m;
}

// Joins the chosen field of each member in list order, skipping empty values so no doubled
// separator appears; no members give an empty string.
QString joined(const std::vector<StandingsMember>& members, QString StandingsMember::*part, const QString& with) {
  QStringList parts;
  for (const StandingsMember& m : members)
    if (!(m.*part).isEmpty()) parts << m.*part;
  return parts.join(with);
}

// A team ranked as the board ranks it while one of its members is on the hill: its points as the board
// reads them from one of its rows (every row of a team carries the same), the team steps with the counts.
StandingsRow teamRow(const Board& board, const QString& team, std::vector<MemberRow> rows) {
  // Member-number order, "2" before "10"; it sets the order of the members list, the joined names
  // and the affiliations, and picks the row whose points are used.
  std::sort(rows.begin(), rows.end(),
            [](const MemberRow& a, const MemberRow& b) { return before(a.member.member, b.member.member); });
  // rows is never empty, because rankedRows creates a team entry only by pushing a member row into
  // it.
  const MemberRow& figures = rows.front();
  // The statement counts a team's teams ahead on each of its rows, or on one of them only.
  int ahead[3] = {0, 0, 0};
  // Keeping the largest count per round lets a count present on any single row reach the team, and
  // equal counts on every row give that same count.
  for (const MemberRow& m : rows)
    for (int i = 0; i < 3; ++i) ahead[i] = std::max(ahead[i], m.ahead[i]);
  // Example: with tpoint1 "250" and counts 2 and 0 on the team's rows, etms1 reads "3"; with
  // tpoint1 empty the points become "0", ShowTeamFirstRound clears both fields, and the team is
  // unranked.
  const auto result = [&figures, &ahead](int i) {
    // As the board's team step: a team without points has the points text "0".
    return TeamResult{figures.points[i].isEmpty() ? QStringLiteral("0") : figures.points[i], ahead[i]};
  };
  Board on;
  on.FHon = board.FHon;
  on.setText(Control::etno, team);
  if (firstRound(board)) {
    ShowTeamFirstRound(on, [&] { return result(0); });
  } else {
    ShowTeamAfterFirstRound(on, [&] { return result(0); });
    ShowTeamSecondRound(on, [&] { return result(1); });
    // ShowTeamTotal reads etmp2 back, so it must follow ShowTeamSecondRound: a team without
    // second-round points gets no total or total rank.
    ShowTeamTotal(on, [&] { return result(2); });
  }
  StandingsRow row;
  // startOrder stays empty for teams, so unranked teams fall to tableOrder's bib tie-break and
  // list by team number.
  row.bib = team;
  row.team = team;
  QStringList affiliations;
  for (const MemberRow& m : rows) {
    row.members.push_back(m.member);
    row.onHill = row.onHill || m.member.onHill;
    // Each non-empty affiliation appears once, in member-number order.
    if (!m.affiliation.isEmpty() && !affiliations.contains(m.affiliation)) affiliations << m.affiliation;
  }
  // The non-empty check keeps rows without a team number from matching a board that shows none.
  row.onHill = row.onHill || (!team.isEmpty() && team == board.FTeamNo);
  row.name = joined(row.members, &StandingsMember::name, QStringLiteral("・"));
  row.nameKana = joined(row.members, &StandingsMember::nameKana, QStringLiteral("・"));
  row.nameRoman = joined(row.members, &StandingsMember::nameRoman, QStringLiteral(", "));
  row.affiliation = affiliations.join(QStringLiteral("・"));
  row.first = on.text(Control::etmp1);
  row.firstRank = on.text(Control::etms1);
  row.second = on.text(Control::etmp2);
  row.secondRank = on.text(Control::etms2);
  row.total = on.text(Control::etmpt);
  row.totalRank = on.text(Control::etmst);
  row.rank = firstRound(board) ? row.firstRank : row.totalRank;
  return row;
}

// The flat row, without members, is shared by both JSON writers; "move" is derived here from rank
// and previousRank.
QJsonObject rowJson(const StandingsRow& row) {
  return {
      {QStringLiteral("rank"), row.rank},
      {QStringLiteral("previousRank"), row.previousRank},
      {QStringLiteral("move"), rankMove(row)},
      {QStringLiteral("bib"), row.bib},
      {QStringLiteral("team"), row.team},
      {QStringLiteral("name"), row.name},
      {QStringLiteral("nameKana"), row.nameKana},
      {QStringLiteral("nameRoman"), row.nameRoman},
      {QStringLiteral("affiliation"), row.affiliation},
      {QStringLiteral("class"), row.className},
      {QStringLiteral("first"), row.first},
      {QStringLiteral("firstRank"), row.firstRank},
      {QStringLiteral("second"), row.second},
      {QStringLiteral("secondRank"), row.secondRank},
      {QStringLiteral("total"), row.total},
      {QStringLiteral("totalRank"), row.totalRank},
      {QStringLiteral("onHill"), row.onHill},
  };
}

}  // namespace

// These names go into the JSON head and into RankChanges' table identity.
const char* rankedByName(RankedBy by) {
  switch (by) {
    case RankedBy::FirstRound:
      return "first";
    case RankedBy::Total:
      return "total";
    case RankedBy::Nothing:
      break;
  }
  return "";
}

StandingsRead standingsReadFor(const Board& board) {
  // Keep leaves the current table untouched; Empty replaces it with a head without rows; a running
  // round with code "3" reads no rows.
  switch (board.state) {
    case BoardState::NoRound:
    case BoardState::Preparing:
      return StandingsRead::Empty;
    case BoardState::Running:
      return board.FHon == QLatin1String("3") ? StandingsRead::Empty : StandingsRead::Rows;
    case BoardState::Starting:
    case BoardState::Waiting:
    case BoardState::DatabaseDown:
      break;
  }
  return StandingsRead::Keep;
}

// Seven head values are followed by the twelve individual and team figures and ranks in a fixed
// order, so any change of score or rank on the board changes the key.
QStringList standingsKey(const Board& board) {
  QStringList key{QLatin1String(stateName(board.state)), board.FTcode, board.FHon, layoutJsonName(board.layout),
                  board.FClass, board.FZek, board.FTeamNo};
  for (Control c : {Control::eTotal1, Control::eTotal2, Control::eSougou, Control::Erank1, Control::Erank2,
                    Control::Erankt, Control::etmp1, Control::etmp2, Control::etmpt, Control::etms1, Control::etms2,
                    Control::etmst})
    key << board.text(c);
  return key;
}

std::vector<StandingsRow> rankedRows(const Board& board, Rows& result) {
  std::vector<StandingsRow> rows;
  std::map<QString, std::vector<MemberRow>> teams;
  const int count = result.recordCount();
  for (int i = 0; i < count; ++i) {
    // The loop reads the row the cursor is on first, then advances; recordCount bounds it, so an
    // empty result reads nothing.
    if (i > 0) result.next();
    // In a team event every row is a member row; std::map groups them by tno.
    if (teamEvent(board))
      teams[result.fieldText(race::tno)].push_back(memberRow(board, result));
    else
      rows.push_back(jumperRow(board, result));
  }
  for (auto& [team, members] : teams) rows.push_back(teamRow(board, team, std::move(members)));
  // Sorting after the teams are built puts team and jumper rows under one tableOrder.
  std::sort(rows.begin(), rows.end(), tableOrder);
  return rows;
}

Standings standingsFor(const Board& board, std::vector<StandingsRow> rows) {
  Standings s;
  s.competition = board.FTcode;
  s.roundCode = board.FHon;
  s.round = board.text(Control::lHon);
  s.layout = board.layout;
  s.read = board.lastRefresh;
  // rankedBy and className are set only for a state that reads rows; an Empty table keeps Nothing
  // and no class.
  if (standingsReadFor(board) == StandingsRead::Rows) {
    s.rankedBy = firstRound(board) ? RankedBy::FirstRound : RankedBy::Total;
    if (firstRound(board) && !teamEvent(board)) s.className = board.FClass;
  }
  s.rows = std::move(rows);
  return s;
}

void RankChanges::mark(Standings& standings) {
  // The table's identity is the competition, round, layout, class and what ranks it. A new
  // identity sets before equal to now, so no row shows a move.
  const QString table = QStringList{standings.competition, standings.roundCode, layoutJsonName(standings.layout),
                                    standings.className, QLatin1String(rankedByName(standings.rankedBy))}
                            .join(u'\n');
  QHash<QString, QString> now;
  // Keyed by bib, which is the team number in a team event; a repeated bib keeps the last row's
  // rank.
  for (const StandingsRow& row : standings.rows) now.insert(row.bib, row.rank);
  if (table != m_table) {
    m_table = table;
    m_before = now;
    m_now = now;
  } else if (now != m_now) {
    m_before = m_now;
    m_now = now;
  }
  // A bib absent before gets an empty previousRank, which rankMove reports as "new" once the row
  // is ranked.
  for (StandingsRow& row : standings.rows) row.previousRank = m_before.value(row.bib);
}

QString rankMove(const StandingsRow& row) {
  if (row.rank.isEmpty()) return {};
  if (row.previousRank.isEmpty()) return QStringLiteral("new");
  // The comparison uses before, so a numerically smaller rank is "up"; equal ranks give "".
  if (before(row.rank, row.previousRank)) return QStringLiteral("up");
  if (before(row.previousRank, row.rank)) return QStringLiteral("down");
  return {};
}

QJsonArray standingsRowsJson(const Standings& standings) {
  QJsonArray rows;
  for (const StandingsRow& row : standings.rows) rows.append(rowJson(row));
  return rows;
}

QJsonObject standingsJson(const Standings& standings) {
  QJsonArray rows;
  for (const StandingsRow& row : standings.rows) {
    QJsonObject json = rowJson(row);
    // Members are written only in the team layout; otherwise each row matches standingsRowsJson.
    if (standings.layout == Layout::Team) {
      QJsonArray members;
      for (const StandingsMember& m : row.members) {
        members.append(QJsonObject{{QStringLiteral("bib"), m.bib},
                                   {QStringLiteral("member"), m.member},
                                   {QStringLiteral("name"), m.name},
                                   {QStringLiteral("nameKana"), m.nameKana},
                                   {QStringLiteral("nameRoman"), m.nameRoman},
                                   {QStringLiteral("onHill"), m.onHill}});
      }
      json.insert(QStringLiteral("members"), members);
    }
    rows.append(json);
  }
  // read is written in UTC ISO form with milliseconds, or as null before any read.
  return {
      {QStringLiteral("format"), kStandingsJsonFormat},
      {QStringLiteral("competition"), standings.competition},
      {QStringLiteral("roundCode"), standings.roundCode},
      {QStringLiteral("round"), standings.round},
      {QStringLiteral("layout"), layoutJsonName(standings.layout)},
      {QStringLiteral("rankedBy"), QLatin1String(rankedByName(standings.rankedBy))},
      {QStringLiteral("class"), standings.className},
      {QStringLiteral("read"), standings.read.isValid() ? QJsonValue(standings.read.toUTC().toString(Qt::ISODateWithMs))
                                                        : QJsonValue()},
      {QStringLiteral("rows"), rows},
  };
}
