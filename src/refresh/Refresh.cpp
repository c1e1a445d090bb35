// The refresh: steps 1 to 6 read the state of the competition and decide the layout and the state of
// the board; the round's own steps follow in the order they run.
#include "refresh/Refresh.h"

#include "board/Board.h"
#include "data/Names.h"
#include "platform/Logging.h"
#include "platform/db/Database.h"

namespace {
const QString kNoRound = QStringLiteral("システム異常です。計算室に連絡してください。");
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
  qWork1.addLine(QStringLiteral("select tcode,tstno from newzek"));
  qWork1.open();
  Query1.clearSql();
  Query1.addLine(QStringLiteral("SELECT HON FROM HON"));
  Query1.open();
  Query2.clearSql();
  Query2.addLine(QStringLiteral("SELECT NZEK,tstno,sumi FROM NEWZEK"));
  Query2.open();
}

int Refresh::run(Board& board) {
  Values values;
  try {
    // One scope for all the statements of a refresh: on engines that have it, one consistent snapshot.
    const Database::RefreshScope scope(m_db);
    const int result = RunRefreshSteps(board, values);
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
