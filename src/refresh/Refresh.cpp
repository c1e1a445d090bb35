// The refresh: steps 1 to 6 read the state of the competition and decide the layout and the state of
// the board; the round's own steps follow in the order they run.
#include "refresh/Refresh.h"

#include "board/Board.h"
#include "data/Names.h"
#include "platform/Logging.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/ResultSet.h"

namespace {
const QString kNoRound = QStringLiteral("システム異常です。計算室に連絡してください。");

// The state of the competition, read first at every refresh.
const QString kCompetition = QStringLiteral("select tcode,tstno from newzek");
const QString kRound = QStringLiteral("SELECT HON FROM HON");
const QString kOnTheHill = QStringLiteral("SELECT NZEK,tstno,sumi FROM NEWZEK");

// A value of the first row of a result, by column name without regard to case; "" for NULL, for an
// empty result and for a column the result lacks.
QString firstValue(ResultSet& result, const QString& column) {
  if (result.rowCount() == 0) return {};
  for (qsizetype i = 0; i < result.columns().size(); ++i)
    if (result.columns().at(i).compare(column, Qt::CaseInsensitive) == 0) return result.text(0, int(i));
  return {};
}

}  // namespace

TeamMember splitTeamMember(const QString& tstno) {
  const qsizetype p = tstno.indexOf(u'-') + 1;  // 0 without a hyphen
  return {p > 1 ? tstno.left(p - 1) : QString(), tstno.mid(p, 1)};
}

void ReadCompetition(Board& board, const QString& tcode, const QString& tstno) {
  board.FTcode = tcode;
  const TeamMember tm = splitTeamMember(tstno);
  board.FTeamNo = tm.team;
  board.FMemberNo = tm.member;
  board.setText(Control::etno, board.FTeamNo);
  board.setText(Control::tkno, board.FMemberNo);
}

void ApplyLayout(Board& board) {
  const bool team = !board.text(Control::etno).isEmpty();
  board.layout = team ? Layout::Team : Layout::Individual;
  board.setVisible({Control::Panel2, Control::Panel3, Control::Panel6}, team);
  board.setVisible(Control::eCode, !team);
}

void ShowNoRound(Board& board) {
  board.setText(Control::lHon, kNoRound);
  board.ClearDisplay();
  // The second name row is emptied with the rest, so no part of the last jumper's name stays up.
  board.clear({Control::Enamek, Control::Enamee});
}

void ShowPreparing(Board& board) {
  board.setText(Control::lHon, QStringLiteral("準備中"));
  board.ClearDisplay();
  board.clear({Control::Enamee, Control::Erank1, Control::Erank2, Control::etmp1, Control::etmp2, Control::etms1,
               Control::etms2, Control::etmpt, Control::etmst});
  board.clear(Control::Enamek);
}

void ShowRoundLabel(Board& board) {
  if (board.FHon == QLatin1String("1")) {
    board.setText(Control::lHon, QStringLiteral("１本目"));
  } else if (board.FHon == QLatin1String("2")) {
    board.setText(Control::lHon, QStringLiteral("２本目"));
  } else if (board.FHon == QLatin1String("3")) {
    board.setText(Control::lHon, QStringLiteral("試技"));
  }
}

// The other rounds leave the frame's colour as the last first-round refresh set it.
void ShowPanelColour(Board& board, const QString& sumi) {
  board.setShade(Control::Panel4, sumi == QLatin1String("D") ? Shade::ResultsFrameDone : Shade::ResultsFrame);
}

Refresh::Refresh(Database& db)
    : m_db(db), m_lit(literalTextOf(db)), qWork1(db), Query1(db), Query2(db), Qedit(db), Query3(db), Qnext(db) {}

void Refresh::prepare() {
  qWork1.clearSql();
  qWork1.addLine(kCompetition);
  qWork1.open();
  Query1.clearSql();
  Query1.addLine(kRound);
  Query1.open();
  Query2.clearSql();
  Query2.addLine(kOnTheHill);
  Query2.open();
}

int Refresh::run(Board& board) {
  Values values;
  try {
    // One scope for all the statements of a refresh: on engines that have it, one consistent snapshot.
    const Database::RefreshScope scope(m_db);
    SendAhead();
    const int result = RunRefreshSteps(board, values);
    board.FClass = values.classValue;
    m_lastStatements = m_db.refreshStatements();
    board.markRefreshed(QDateTime::currentDateTimeUtc());
    qCDebug(lcRefresh).noquote() << QStringLiteral("refreshed: state=%1 round=%2 bib=%3 name=%4")
                                        .arg(QLatin1String(stateName(board.state)), board.FHon,
                                             board.text(Control::eZek), board.text(Control::eName));
    return result;
  } catch (...) {
    board.markDatabaseDown(QDateTime::currentDateTimeUtc());
    throw;
  }
}

// Where the engine can send several statements together, this refresh's statements go ahead in three
// exchanges, each naming what the next needs: the state of the competition with everything the last
// refresh ran (the same jumper stays on the hill for many refreshes, and then nothing more is sent);
// what the state names (the competitor's row and class, his team's rows); what his figures name (the
// counts behind the ranks, the teams ahead, the start list). The steps below then find their results
// waiting. A guess that does not hold costs nothing but that statement running on its own when its
// step comes; what is read here decides nothing on the board.
void Refresh::SendAhead() {
  using namespace statements;
  const auto text = &Query::textOf;
  try {
    QStringList first{text({kCompetition}), text({kRound}), text({kOnTheHill}), text(judgesMarks())};
    for (const QString& statement : std::as_const(m_lastStatements))
      if (!first.contains(statement)) first.append(statement);
    m_db.prefetch(first);

    const auto competition = m_db.held(first[0]);
    const auto round = m_db.held(first[1]);
    const auto onHill = m_db.held(first[2]);
    if (!competition || !round || !onHill) return;  // the engine sends nothing ahead
    const QString hon = firstValue(*round, QStringLiteral("HON"));
    if (round->rowCount() == 0 || hon == QLatin1String("X") || onHill->rowCount() == 0) return;
    const QString tcode = firstValue(*competition, QStringLiteral("tcode"));
    const QString teamNo = splitTeamMember(firstValue(*competition, QStringLiteral("tstno"))).team;
    const QString zek = firstValue(*onHill, QStringLiteral("NZEK"));

    const QString row = text(competitorRow(m_lit, zek, tcode));
    const QString classOfRow = text(competitorClass(m_lit, tcode, zek));
    // The team's figures have no place in the trial round.
    const bool teamFigures = !teamNo.isEmpty() && hon != QLatin1String("3");
    const QString teamRows = teamFigures ? text(teamPoints(m_lit, tcode, teamNo)) : QString();
    QStringList second{row, classOfRow};
    if (!teamRows.isEmpty()) second.append(teamRows);
    m_db.prefetch(second);

    const auto race = m_db.held(row);
    const auto classRow = m_db.held(classOfRow);
    const auto team = teamRows.isEmpty() ? nullptr : m_db.held(teamRows);
    if (!race || !classRow || (!teamRows.isEmpty() && !team)) return;
    const QString classValue = firstValue(*classRow, race::class1);
    const auto teamsAhead = [&](TeamRankTable table, TeamRound teamRound) {
      QString points = firstValue(*team, teamPointsColumn(teamRound));
      if (points.isEmpty()) points = QStringLiteral("0");
      return text(teamRank(m_lit, table, tcode, teamRound, points));
    };
    QStringList third;
    const QString total1 = firstValue(*race, race::TOTALP1);
    if (hon == QLatin1String("1")) {
      if (!total1.isEmpty()) third.append(text(firstRoundCount(m_lit, tcode, total1, classValue)));
      if (team) third.append(teamsAhead(TeamRankTable::Race, TeamRound::First));
    } else if (hon != QLatin1String("3")) {
      if (!total1.isEmpty()) third.append(text(firstRoundCount(m_lit, tcode, total1, classValue)));
      if (team) third.append(teamsAhead(TeamRankTable::Dantai, TeamRound::First));
      const QString total2 = firstValue(*race, race::TOTALP2);
      if (!total2.isEmpty() && total2 != QLatin1String("0")) third.append(text(secondRoundCount(m_lit, tcode, total2)));
      if (team) third.append(teamsAhead(TeamRankTable::Race, TeamRound::Second));
      const QString total = total2 == QLatin1String("0") ? QString() : firstValue(*race, race::TOTALPT);
      if (!total.isEmpty()) third.append(text(totalCount(m_lit, tcode, total)));
      if (team) third.append(teamsAhead(TeamRankTable::Race, TeamRound::Total));
    }
    third.append(text(nextCompetitors(m_lit, tcode, classValue, hon)));
    m_db.prefetch(third);
  } catch (const DatabaseError&) {
    // A value that cannot go between quotes: its step fails with it.
  }
}

int Refresh::RunRefreshSteps(Board& board, Values& values) {
  // Step 1: competition, team and member.
  qWork1.close();
  qWork1.open();
  ReadCompetition(board, qWork1.fieldText(QStringLiteral("tcode")), qWork1.fieldText(QStringLiteral("tstno")));
  // Step 2: the layout follows NEWZEK in every state.
  ApplyLayout(board);

  // Step 3: the round in progress.
  Query1.close();
  Query1.open();
  if (Query1.recordCount() == 0) {
    ShowNoRound(board);
    board.state = BoardState::NoRound;
    return -1;
  }
  board.FHon = Query1.fieldText(QStringLiteral("HON"));

  // Step 4: preparing.
  if (board.FHon == QLatin1String("X")) {
    ShowPreparing(board);
    board.state = BoardState::Preparing;
    return 0;
  }
  // Step 5.
  ShowRoundLabel(board);
  Query1.close();

  // Step 6: the competitor on the hill; without one the board waits as it is.
  Query2.close();
  Query2.open();
  const bool onHill = Query2.recordCount() > 0;
  if (onHill) {
    board.FZek = Query2.fieldText(QStringLiteral("NZEK"));
    values.trialNo = Query2.fieldText(QStringLiteral("tstno"));
    values.sumiValue = Query2.fieldText(QStringLiteral("sumi"));
  }
  Query2.close();
  if (!onHill) {
    board.state = BoardState::Waiting;
    return 0;
  }

  RunRoundSteps(board, values);  // steps 7 to 23
  board.state = BoardState::Running;
  return 0;
}

void Refresh::RunRoundSteps(Board& board, Values& values) {
  using statements::TeamRankTable;
  using statements::TeamRound;
  // Step 7: the judges' marks.
  Qedit.setSql(statements::judgesMarks());
  Qedit.open();
  ShowJudgesMarks(board, Qedit);
  Qedit.close();

  // Step 8: the competitor's RACE row; Qedit stays on it for the round's steps.
  Qedit.setSql(statements::competitorRow(m_lit, board.FZek, board.FTcode));
  Qedit.open();
  ShowCompetitor(board, Qedit);

  const QString& tcode = board.FTcode;
  // Step 9: the round's own steps.
  if (board.FHon == QLatin1String("3")) {
    ShowTrialJump(board, Qedit, values.trialNo);  // step 10
  } else if (board.FHon == QLatin1String("1")) {
    ShowFirstRound(board, Qedit);  // step 11
    ReadClass(board, values);      // step 12
    RankFirstRound(board, [&](const QString& total) {
      return countRows(statements::firstRoundCount(m_lit, tcode, total, values.classValue));
    });
    BlankUnjudgedFirstRound(board);  // step 13
    ShowTeamFirstRound(board, [&] { return teamResult(board, TeamRound::First, TeamRankTable::Race); });  // 14
    ShowPanelColour(board, values.sumiValue);  // step 15
  } else {
    ShowSecondRound(board, Qedit);  // step 16
    ReadClass(board, values);       // step 17
    RankFirstRound(board, [&](const QString& total) {
      return countRows(statements::firstRoundCount(m_lit, tcode, total, values.classValue));
    });
    BlankUnrankedSecondRound(board);
    ShowTeamAfterFirstRound(board, [&] { return teamResult(board, TeamRound::First, TeamRankTable::Dantai); });  // 18
    ShowRankSecondRound(board, [&](const QString& total) {  // step 19
      return countRows(statements::secondRoundCount(m_lit, tcode, total));
    });
    ShowTeamSecondRound(board, [&] { return teamResult(board, TeamRound::Second, TeamRankTable::Race); });  // 20
    ShowRankTotal(board, [&](const QString& total) {  // step 21
      return countRows(statements::totalCount(m_lit, tcode, total));
    });
    ShowTeamTotal(board, [&] { return teamResult(board, TeamRound::Total, TeamRankTable::Race); });  // 22
  }

  // Step 23. The trial round has read no class; without it the list would hold only competitors
  // without a class.
  if (board.FHon == QLatin1String("3")) ReadClass(board, values);
  Qnext.setSql(statements::nextCompetitors(m_lit, tcode, values.classValue, board.FHon));
  Qnext.open();
  ShowNextCompetitor(board, Qnext);
}

void Refresh::ReadClass(const Board& board, Values& values) {
  Query3.setSql(statements::competitorClass(m_lit, board.FTcode, board.FZek));
  Query3.open();
  values.classValue = Query3.fieldText(race::class1);
}

int Refresh::countRows(const QStringList& countStatement) {
  Query3.setSql(countStatement);
  Query3.open();
  return Query3.fieldInt(kCountColumn);
}

// Points from the team's own rows, then the teams ahead of those points.
TeamResult Refresh::teamResult(const Board& board, statements::TeamRound round, statements::TeamRankTable table) {
  TeamResult result;
  Query3.setSql(statements::teamPoints(m_lit, board.FTcode, board.FTeamNo));
  Query3.open();
  result.points = Query3.fieldText(statements::teamPointsColumn(round));
  if (result.points.isEmpty()) result.points = QStringLiteral("0");

  Query3.setSql(statements::teamRank(m_lit, table, board.FTcode, round, result.points));
  Query3.open();
  result.teamsAhead = Query3.recordCount();
  return result;
}
