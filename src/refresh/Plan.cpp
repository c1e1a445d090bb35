/*
 * Builds the reads of one refresh in three levels: `stateReads` gives the fixed statements of the
 * state, `stateOf` turns their rows into a `State`, `namedBy` builds the reads that state names,
 * and `namedByFigures` builds further reads from the rows of that second level, fetched through
 * `Results`. Each `Read` holds either its statement lines or the `DatabaseError` met while
 * building them. A failed read does not stop the rest of its level from being built.
 */
#include "refresh/Plan.h"

#include "data/Names.h"
#include "platform/db/Query.h"
#include "platform/db/Rows.h"

namespace plan {

namespace {

// The statements of the state, given once at start-up.
const QString kCompetition = QStringLiteral("select tcode,tstno from newzek");
const QString kRound = QStringLiteral("SELECT HON FROM HON");
const QString kOnTheHill = QStringLiteral("SELECT NZEK,tstno,sumi FROM NEWZEK");

// Builds `read` from `lines`: what building it throws is the read's failure, which the step that takes
// the read meets.
template <typename Build>
void build(Read& read, Build lines) {
  // Catching here keeps a failed build local to its own read, so the other reads of the same level
  // are still built.
  try {
    read.lines = lines();
  } catch (const DatabaseError& e) {
    read.failure = e;
  }
}

}  // namespace

QString Read::text() const {
  return Query::textOf(lines);
}

StateReads stateReads() {
  StateReads reads;
  reads.competition.lines = {kCompetition};
  reads.round.lines = {kRound};
  reads.onHill.lines = {kOnTheHill};
  return reads;
}

Competition competitionOf(const Rows& newzek) {
  return {newzek.fieldText(QStringLiteral("tcode")), newzek.fieldText(QStringLiteral("tstno"))};
}

std::optional<QString> roundOf(const Rows& hon) {
  // An empty HON gives no round, which the step that takes it shows as the no-round state.
  if (hon.recordCount() == 0) return std::nullopt;
  return hon.fieldText(QStringLiteral("HON"));
}

std::optional<OnTheHill> onTheHillOf(const Rows& newzek) {
  if (newzek.recordCount() == 0) return std::nullopt;
  return OnTheHill{newzek.fieldText(QStringLiteral("NZEK")), newzek.fieldText(QStringLiteral("tstno")),
                   newzek.fieldText(QStringLiteral("sumi"))};
}

bool State::roundStepsRun() const {
  return round && *round != QLatin1String("X") && onHill;
}

std::optional<State> stateOf(Results& results, const StateReads& reads) {
  try {
    State state;
    state.competition = competitionOf(*results.rows(reads.competition));
    state.round = roundOf(*results.rows(reads.round));
    // The hill is read only for a real round: with round "X" `onHill` stays empty, so
    // `roundStepsRun` is false and no later level is planned.
    if (state.round && *state.round != QLatin1String("X")) state.onHill = onTheHillOf(*results.rows(reads.onHill));
    return state;
  } catch (const DatabaseError&) {
    // No state means no later level gets built; the steps take the state reads again and meet the
    // failure themselves.
    return std::nullopt;
  }
}

NamedReads namedBy(const State& state, const LiteralText& lit) {
  NamedReads reads;
  // Returning early leaves every read unwanted (no lines, no failure), so `read` sends nothing for
  // this level.
  if (!state.roundStepsRun()) return reads;
  const QString& tcode = state.competition.tcode;
  const QString& zek = state.onHill->zek;
  reads.judges.lines = statements::judgesMarks();
  build(reads.competitor, [&] { return statements::competitorRow(lit, zek, tcode); });
  // Every round reads the class: the trial round for its start list only.
  build(reads.classOf, [&] { return statements::competitorClass(lit, tcode, zek); });
  // The trial round shows no team figures.
  const QString teamNo = state.teamNo();
  // An empty team number (individual layout) builds no team read, so `named.team.wanted()` is
  // false and every team rank below is skipped.
  if (!teamNo.isEmpty() && branchOf(*state.round) != Branch::Trial)
    build(reads.team, [&] { return statements::teamPoints(lit, tcode, teamNo); });
  return reads;
}

QString teamPointsOf(const Rows& team, statements::TeamRound round) {
  const QString points = team.fieldText(statements::teamPointsColumn(round));
  // A team without points in the first row compares as "0", e.g. an empty column gives "0".
  return points.isEmpty() ? QStringLiteral("0") : points;
}

QString classOf(const Rows& classRow) {
  return classRow.fieldText(race::class1);
}

FigureReads namedByFigures(const State& state, const NamedReads& named, Results& results, const LiteralText& lit) {
  using statements::TeamRankTable;
  using statements::TeamRound;
  FigureReads reads;
  if (!state.roundStepsRun()) return reads;
  const QString& tcode = state.competition.tcode;
  const QString& hon = *state.round;
  const Branch branch = branchOf(hon);
  // Kept as a lambda so the class is fetched inside `build`: a class that cannot be read becomes
  // the failure of the count or list that needs it.
  const auto classValue = [&] { return classOf(*results.rows(named.classOf)); };
  const auto teamRank = [&](TeamRankTable table, TeamRound round) {
    return statements::teamRank(lit, table, tcode, round, teamPointsOf(*results.rows(named.team), round));
  };

  if (branch != Branch::Trial) {
    // A rank is counted only for a total the board shows. Without the totals (a row that cannot be read)
    // the round's step fails before any rank is taken.
    Totals totals;
    // A competitor row that fails leaves `totals` empty, so none of the counts below is built.
    try {
      const std::unique_ptr<Rows> race = results.rows(named.competitor);
      totals = branch == Branch::First ? firstRoundTotals(*race) : secondRoundTotals(*race);
    } catch (const DatabaseError&) {
    }
    if (!totals.first.isEmpty())
      build(reads.firstCount, [&] { return statements::firstRoundCount(lit, tcode, totals.first, classValue()); });
    // The first-round team rank during the second round counts DANTAI.
    if (named.team.wanted())
      build(reads.teamFirst, [&] {
        // Race in the first round, Dantai in the second.
        return teamRank(branch == Branch::First ? TeamRankTable::Race : TeamRankTable::Dantai, TeamRound::First);
      });
    if (branch == Branch::Second) {
      if (!totals.second.isEmpty())
        build(reads.secondCount, [&] { return statements::secondRoundCount(lit, tcode, totals.second); });
      if (named.team.wanted())
        build(reads.teamSecond, [&] { return teamRank(TeamRankTable::Race, TeamRound::Second); });
      if (!totals.overall.isEmpty())
        build(reads.totalCount, [&] { return statements::totalCount(lit, tcode, totals.overall); });
      if (named.team.wanted()) build(reads.teamTotal, [&] { return teamRank(TeamRankTable::Race, TeamRound::Total); });
    }
  }
  // The start list is built in every branch, the trial round included.
  build(reads.next, [&] { return statements::nextCompetitors(lit, tcode, classValue(), hon); });
  return reads;
}

}  // namespace plan
