#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "data/Statements.h"
#include "platform/db/DatabaseError.h"
#include "refresh/Rules.h"

class Rows;

// The reads of one refresh, declared in the levels their inputs allow: the state of the competition;
// what the state names (the jumper's RACE row, his class, his team's rows, the judges' marks); what his
// figures name (the counts behind his ranks, the teams ahead of his team, the start list of his class).
// Each level is a function of the results of the levels before it, so the reads of a level can go to the
// database at once; the steps then take the results and write the board. This is the one place that
// decides what a refresh reads.
namespace plan {

// The reads in the order the steps take their results. A read is built from reads taken before it, so
// once a read has failed no step needs a read that comes after it.
enum class Order {
  Competition,  // step 1
  Round,        // step 3
  OnTheHill,    // step 6
  Judges,       // step 7
  Competitor,   // step 8
  Class,        // steps 12 and 17; 23 in the trial round
  FirstCount,   // 12, 17
  Team,         // 14, 18
  TeamFirst,    // 14, 18
  SecondCount,  // 19
  TeamSecond,   // 20
  TotalCount,   // 21
  TeamTotal,    // 22
  Next,         // 23
};

// One read: its statement, or the failure that building it met (a value that cannot go between quotes,
// or a value of an earlier read that could not be read). A read with neither is not made in this refresh.
struct Read {
  Order order;
  QStringList lines;
  std::optional<DatabaseError> failure;

  bool wanted() const { return !lines.isEmpty() || failure.has_value(); }
  QString text() const;  // as sent
};

// What the refresh has read so far.
class Results {
 public:
  virtual ~Results() = default;
  // A cursor on the first row of `read`'s result; throws the failure the read met.
  virtual std::unique_ptr<Rows> rows(const Read& read) = 0;
};

// Level 0: the state of the competition, read at every refresh.
struct StateReads {
  Read competition{Order::Competition, {}, {}};  // qWork1
  Read round{Order::Round, {}, {}};              // Query1
  Read onHill{Order::OnTheHill, {}, {}};         // Query2
  std::vector<const Read*> all() const { return {&competition, &round, &onHill}; }
};
StateReads stateReads();

// What the state says, as steps 1 to 6 take it.
struct Competition {
  QString tcode;
  QString tstno;
};
Competition competitionOf(const Rows& newzek);
std::optional<QString> roundOf(const Rows& hon);  // HON's code; none when HON has no row
struct OnTheHill {
  QString zek;
  QString tstno;  // in the trial round the trial jump's number
  QString sumi;
};
std::optional<OnTheHill> onTheHillOf(const Rows& newzek);

struct State {
  Competition competition;
  std::optional<QString> round;
  std::optional<OnTheHill> onHill;
  // The round's own steps (7 to 23) run: a round code other than "X", and a competitor on the hill.
  bool roundStepsRun() const;
  QString teamNo() const { return splitTeamMember(competition.tstno).team; }
};
// None when a value of the state cannot be read: the steps meet that failure where it belongs.
std::optional<State> stateOf(Results& results, const StateReads& reads);

// Level 1: what the state names, when the round's steps run.
struct NamedReads {
  Read judges{Order::Judges, {}, {}};
  Read competitor{Order::Competitor, {}, {}};  // Qedit's RACE row
  Read classOf{Order::Class, {}, {}};
  Read team{Order::Team, {}, {}};  // the team's RACE rows, for its points: team layout, first and second round
  std::vector<const Read*> all() const { return {&judges, &competitor, &classOf, &team}; }
};
NamedReads namedBy(const State& state, const LiteralText& lit);

// Level 2: what the competitor's figures name.
struct FigureReads {
  Read firstCount{Order::FirstCount, {}, {}};  // a first-round total: his rank in his class
  Read teamFirst{Order::TeamFirst, {}, {}};
  Read secondCount{Order::SecondCount, {}, {}};
  Read teamSecond{Order::TeamSecond, {}, {}};
  Read totalCount{Order::TotalCount, {}, {}};
  Read teamTotal{Order::TeamTotal, {}, {}};
  Read next{Order::Next, {}, {}};
  std::vector<const Read*> all() const {
    return {&firstCount, &teamFirst, &secondCount, &teamSecond, &totalCount, &teamTotal, &next};
  }
};
FigureReads namedByFigures(const State& state, const NamedReads& named, Results& results, const LiteralText& lit);

// The team's points of one round from its rows, as a step shows them and a rank compares them: "0" where
// the first row holds none, or there is no row.
QString teamPointsOf(const Rows& team, statements::TeamRound round);
// The class of the competitor on the hill.
QString classOf(const Rows& classRow);

}  // namespace plan
