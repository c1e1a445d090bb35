// The refresh: its reads level by level, as the plan declares them; then steps 1 to 6, which read the
// state of the competition and decide the layout and the state of the board, and the round's own steps
// in the order they run.
#include "refresh/Refresh.h"

#include <QHash>
#include <optional>
#include <stdexcept>

#include "board/Board.h"
#include "data/Names.h"
#include "platform/Logging.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/ResultRows.h"
#include "refresh/Plan.h"

namespace {
const QString kNoRound = QStringLiteral("システム異常です。計算室に連絡してください。");

// What one refresh has read: each statement's outcome, by text.
class Reads final : public plan::Results {
 public:
  explicit Reads(Database& db) : m_db(db) {}

  // Reads the wanted reads of one level at once, but none that comes after a read that has failed: no
  // step would take it. `ahead`: what the engine may read along (Database::read).
  void read(const std::vector<const plan::Read*>& level, const QStringList& ahead = {}) {
    QStringList texts;
    std::vector<plan::Order> orders;
    for (const plan::Read* r : level) {
      if (!r->wanted() || (m_firstFailure && r->order > *m_firstFailure)) continue;
      if (r->failure) {
        failedAt(r->order);
        continue;
      }
      texts.append(r->text());
      orders.push_back(r->order);
    }
    if (texts.isEmpty()) return;
    const std::vector<StatementOutcome> outcomes = m_db.read(texts, ahead);
    for (qsizetype i = 0; i < texts.size(); ++i) {
      const StatementOutcome& outcome = outcomes[std::size_t(i)];
      if (outcome.result || outcome.failure) m_outcomes.insert(texts.at(i), outcome);
      if (outcome.failure) failedAt(orders[std::size_t(i)]);
    }
  }

  // For the plan: the rows of a read made in an earlier level.
  std::unique_ptr<Rows> rows(const plan::Read& read) override {
    const QString text = textOf(read);
    const auto it = m_outcomes.constFind(text);
    if (it == m_outcomes.cend())
      throw DatabaseError(QStringLiteral("Not read, after an earlier statement failed"), text);
    return rowsOf(*it, text);
  }

  // For a step: the rows of a read, which the step takes in its turn. A read left unrun after a failure
  // runs now.
  std::unique_ptr<Rows> take(const plan::Read& read) {
    const QString text = textOf(read);
    m_taken.append(text);
    auto it = m_outcomes.constFind(text);
    if (it == m_outcomes.cend()) it = m_outcomes.insert(text, m_db.read({text}).front());
    return rowsOf(*it, text);
  }

  // The statements the steps took, in their order, each as often as a step took it.
  const QStringList& taken() const { return m_taken; }

 private:
  static QString textOf(const plan::Read& read) {
    // The steps take only what the plan reads; anything else is a fault of the refresh itself.
    if (!read.wanted()) throw std::logic_error("a step took a read that the plan does not make");
    if (read.failure) throw *read.failure;
    return read.text();
  }

  static std::unique_ptr<Rows> rowsOf(const StatementOutcome& outcome, const QString& text) {
    if (outcome.failure) throw *outcome.failure;
    if (!outcome.result) throw DatabaseError(QStringLiteral("Not read"), text);
    return std::make_unique<ResultRows>(outcome.result, text);
  }

  void failedAt(plan::Order order) {
    if (!m_firstFailure || order < *m_firstFailure) m_firstFailure = order;
  }

  Database& m_db;
  QHash<QString, StatementOutcome> m_outcomes;
  std::optional<plan::Order> m_firstFailure;
  QStringList m_taken;
};

// The reads of one refresh, level by level.
struct Planned {
  plan::StateReads state = plan::stateReads();
  plan::NamedReads named;
  plan::FigureReads figures;
};

std::optional<int> countOf(Reads& reads, const plan::Read& count) {
  if (!count.wanted()) return std::nullopt;
  return reads.take(count)->fieldInt(kCountColumn);
}

// Points from the team's own rows, then the teams ahead of those points; none without team figures.
TeamLookup teamLookup(Reads& reads, const Planned& p, statements::TeamRound round, const plan::Read& rank) {
  if (!p.named.team.wanted()) return {};
  return [&reads, &p, round, &rank] {
    TeamResult result;
    result.points = plan::teamPointsOf(*reads.take(p.named.team), round);
    result.teamsAhead = reads.take(rank)->recordCount();
    return result;
  };
}

// Steps 7 to 23.
void RunRoundSteps(Board& board, Reads& reads, const Planned& p, const plan::OnTheHill& onHill) {
  using statements::TeamRound;
  const plan::NamedReads& named = p.named;
  const plan::FigureReads& figures = p.figures;
  ShowJudgesMarks(board, *reads.take(named.judges));  // step 7
  // Step 8: the competitor's RACE row, for the round's steps.
  const std::unique_ptr<Rows> race = reads.take(named.competitor);
  ShowCompetitor(board, *race);

  // Step 9: the round's own steps.
  const Branch branch = branchOf(board.FHon);
  switch (branch) {
    case Branch::Trial:
      ShowTrialJump(board, *race, onHill.tstno);  // step 10
      break;
    case Branch::First:
      ShowFirstRound(board, *race);  // step 11
      // Step 12. The plan built the count and the start list from the class; the step takes it in its
      // turn, so that a class that cannot be read fails here.
      board.FClass = plan::classOf(*reads.take(named.classOf));
      RankFirstRound(board, countOf(reads, figures.firstCount));
      BlankUnjudgedFirstRound(board);                                                        // step 13
      ShowTeamFirstRound(board, teamLookup(reads, p, TeamRound::First, figures.teamFirst));  // 14
      ShowPanelColour(board, onHill.sumi);                                                   // step 15
      break;
    case Branch::Second:
      ShowSecondRound(board, *race);              // step 16
      board.FClass = plan::classOf(*reads.take(named.classOf));  // step 17
      RankFirstRound(board, countOf(reads, figures.firstCount));
      BlankUnrankedSecondRound(board);
      ShowTeamAfterFirstRound(board, teamLookup(reads, p, TeamRound::First, figures.teamFirst));  // 18
      ShowRankSecondRound(board, countOf(reads, figures.secondCount));                            // 19
      ShowTeamSecondRound(board, teamLookup(reads, p, TeamRound::Second, figures.teamSecond));    // 20
      ShowRankTotal(board, countOf(reads, figures.totalCount));                                   // 21
      ShowTeamTotal(board, teamLookup(reads, p, TeamRound::Total, figures.teamTotal));            // 22
      break;
  }

  // Step 23. The trial round has read no class; without it the list would hold only competitors
  // without a class.
  if (branch == Branch::Trial) board.FClass = plan::classOf(*reads.take(named.classOf));
  ShowNextCompetitor(board, *reads.take(figures.next));
}

// Steps 1 to 6, then the round's own.
int RunRefreshSteps(Board& board, Reads& reads, const Planned& p) {
  // Step 1: competition, team and member.
  const plan::Competition competition = plan::competitionOf(*reads.take(p.state.competition));
  ReadCompetition(board, competition.tcode, competition.tstno);
  // Step 2: the layout follows NEWZEK in every state.
  ApplyLayout(board);

  // Step 3: the round in progress.
  const std::optional<QString> round = plan::roundOf(*reads.take(p.state.round));
  if (!round) {
    ShowNoRound(board);
    board.state = BoardState::NoRound;
    return -1;
  }
  board.FHon = *round;

  // Step 4: preparing.
  if (board.FHon == QLatin1String("X")) {
    ShowPreparing(board);
    board.state = BoardState::Preparing;
    return 0;
  }
  ShowRoundLabel(board);  // step 5

  // Step 6: the competitor on the hill; without one the board waits as it is.
  const std::optional<plan::OnTheHill> onHill = plan::onTheHillOf(*reads.take(p.state.onHill));
  if (!onHill) {
    board.state = BoardState::Waiting;
    return 0;
  }
  board.FZek = onHill->zek;

  RunRoundSteps(board, reads, p, *onHill);  // steps 7 to 23
  board.state = BoardState::Running;
  return 0;
}

}  // namespace

TeamMember splitTeamMember(const QString& tstno) {
  const qsizetype p = tstno.indexOf(u'-') + 1;  // 0 without a hyphen
  return {p > 1 ? tstno.left(p - 1) : QString(), tstno.mid(p, 1)};
}

Branch branchOf(const QString& hon) {
  if (hon == QLatin1String("3")) return Branch::Trial;
  if (hon == QLatin1String("1")) return Branch::First;
  return Branch::Second;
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

Refresh::Refresh(Database& db) : m_db(db), m_lit(literalTextOf(db)) {}

void Refresh::prepare() {
  Query query(m_db);
  const plan::StateReads state = plan::stateReads();
  for (const plan::Read* read : state.all()) {
    query.setSql(read->lines);
    query.open();
  }
}

int Refresh::run(Board& board) {
  try {
    // One scope for all the statements of a refresh: on engines that have it, one consistent snapshot.
    const Database::RefreshScope scope(m_db);
    Reads reads(m_db);
    Planned p;
    // The first level takes along what the last refresh read: while the same jumper stays on the hill
    // that is all the refresh needs.
    reads.read(p.state.all(), m_lastStatements);
    if (const std::optional<plan::State> state = plan::stateOf(reads, p.state)) {
      p.named = plan::namedBy(*state, m_lit);
      reads.read(p.named.all());
      p.figures = plan::namedByFigures(*state, p.named, reads, m_lit);
      reads.read(p.figures.all());
    }
    board.FClass.clear();  // the class the round's steps read, none in the other states
    const int result = RunRefreshSteps(board, reads, p);
    m_lastStatements = m_db.refreshStatements();
    m_stepStatements = reads.taken();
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
