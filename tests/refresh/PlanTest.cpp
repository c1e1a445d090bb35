// What a refresh reads, level by level, as a function of what the levels before found: without a
// database, the results given as rows in memory. Which rows the database counts, and what the board
// then shows, is tested on every engine in the other refresh tests.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "data/Statements.h"
#include "refresh/Plan.h"
#include "support/QtPrinters.h"
#include "support/RowTable.h"

using namespace Qt::StringLiterals;
using statements::TeamRankTable;
using statements::TeamRound;

namespace {

const LiteralText kAsIs = [](const QString& value) { return value; };

// Rows as the database layer hands them over: a column the result lacks fails as the layer fails.
class ResultTable final : public RowTable {
 public:
  using RowTable::RowTable;
  QString fieldText(const QString& name) const override {
    try {
      return RowTable::fieldText(name);
    } catch (const std::out_of_range&) {
      throw DatabaseError(u"Field '%1' not found"_s.arg(name));
    }
  }
};

// Results by statement text: rows, or a failure.
class FakeResults : public plan::Results {
 public:
  void set(const QStringList& lines, ResultTable rows) {
    m_rows.insert_or_assign(plan::Read{{}, lines, {}}.text(), std::move(rows));
  }
  void fail(const QStringList& lines, const QString& message) {
    m_failures.insert_or_assign(plan::Read{{}, lines, {}}.text(), DatabaseError(message));
  }
  std::unique_ptr<Rows> rows(const plan::Read& read) override {
    if (read.failure) throw *read.failure;
    const QString text = read.text();
    if (const auto failure = m_failures.find(text); failure != m_failures.end()) throw failure->second;
    const auto it = m_rows.find(text);
    if (it == m_rows.end()) throw DatabaseError(u"not read"_s, text);
    return std::make_unique<ResultTable>(it->second);
  }

 private:
  std::map<QString, ResultTable> m_rows;
  std::map<QString, DatabaseError> m_failures;
};

ResultTable oneRow(QStringList columns, QStringList values) {
  return ResultTable{std::move(columns), {std::move(values)}};
}

// The state of a competition: HON's code (none: no row), NEWZEK's tstno and bib (none: no row).
struct StateCase {
  std::optional<QString> hon;
  QString tstno;
  std::optional<QString> zek;
};

void giveState(FakeResults& results, const StateCase& c) {
  const plan::StateReads reads = plan::stateReads();
  results.set(reads.competition.lines, oneRow({u"tcode"_s, u"tstno"_s}, {u"T1"_s, c.tstno}));
  results.set(reads.round.lines, c.hon ? oneRow({u"HON"_s}, {*c.hon}) : ResultTable{{u"HON"_s}, {}});
  results.set(reads.onHill.lines, c.zek ? oneRow({u"NZEK"_s, u"tstno"_s, u"sumi"_s}, {*c.zek, c.tstno, {}})
                                        : ResultTable{{u"NZEK"_s, u"tstno"_s, u"sumi"_s}, {}});
}

plan::State stateFrom(FakeResults& results, const StateCase& c) {
  giveState(results, c);
  const std::optional<plan::State> state = plan::stateOf(results, plan::stateReads());
  if (!state) throw std::logic_error("the state could not be read");
  return *state;
}

TEST(Plan, TheStateIsReadByTheStatementsTheBoardAlwaysSent) {
  const plan::StateReads reads = plan::stateReads();
  EXPECT_EQ(reads.competition.lines, QStringList{u"select tcode,tstno from newzek"_s});
  EXPECT_EQ(reads.round.lines, QStringList{u"SELECT HON FROM HON"_s});
  EXPECT_EQ(reads.onHill.lines, QStringList{u"SELECT NZEK,tstno,sumi FROM NEWZEK"_s});
  EXPECT_EQ(reads.competition.text(), u"select tcode,tstno from newzek\r\n"_s);
}

// The round's own reads are made only when its steps run: a round code other than "X" and a competitor
// on the hill. Otherwise the state is all a refresh reads.
TEST(Plan, WhatTheStateNamesIsReadOnlyWhenTheRoundsStepsRun) {
  struct Case {
    const char* name;
    StateCase state;
    bool running;
  };
  const Case cases[] = {
      {"no round", {std::nullopt, u""_s, u"12"_s}, false},
      {"preparing", {u"X"_s, u""_s, u"12"_s}, false},
      {"waiting", {u"1"_s, u""_s, std::nullopt}, false},
      {"first round", {u"1"_s, u""_s, u"12"_s}, true},
      {"lower-case x is a round code", {u"x"_s, u""_s, u"12"_s}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeResults results;
    const plan::State state = stateFrom(results, c.state);
    EXPECT_EQ(state.roundStepsRun(), c.running);
    const plan::NamedReads named = plan::namedBy(state, kAsIs);
    EXPECT_EQ(named.judges.wanted(), c.running);
    EXPECT_EQ(named.competitor.wanted(), c.running);
    EXPECT_EQ(named.classOf.wanted(), c.running);
    EXPECT_FALSE(named.team.wanted());
    const plan::FigureReads figures = plan::namedByFigures(state, named, results, kAsIs);
    for (const plan::Read* read : figures.all()) EXPECT_EQ(read->wanted(), c.running && read == &figures.next);
  }
}

TEST(Plan, TheStateNamesTheJumpersRowHisClassAndHisTeamsRows) {
  struct Case {
    const char* name;
    const char* hon;
    const char* tstno;
    bool teamRows;
  };
  const Case cases[] = {
      {"individual", "2", "", false},
      {"team, first round", "1", "3-2", true},
      {"team, second round", "2", "3-2", true},
      {"team, trial round: no team figures", "3", "3-2", false},
      {"a member number alone is no team", "2", "2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeResults results;
    const plan::State state = stateFrom(results, {QString::fromUtf8(c.hon), QString::fromUtf8(c.tstno), u"12"_s});
    const plan::NamedReads named = plan::namedBy(state, kAsIs);
    EXPECT_EQ(named.judges.lines, statements::judgesMarks());
    EXPECT_EQ(named.competitor.lines, statements::competitorRow(kAsIs, u"12"_s, u"T1"_s));
    EXPECT_EQ(named.classOf.lines, statements::competitorClass(kAsIs, u"T1"_s, u"12"_s));
    EXPECT_EQ(named.team.wanted(), c.teamRows);
    if (c.teamRows) {
      EXPECT_EQ(named.team.lines, statements::teamPoints(kAsIs, u"T1"_s, u"3"_s));
    }
  }
}

// The jumper's row, class and team as the second level finds them.
struct Found {
  QString totalp1, totalp2, totalpt;
  QString tpoint1 = {}, tpoint2 = {}, tpointt = {};
};

void giveFound(FakeResults& results, const plan::NamedReads& named, const Found& f) {
  results.set(named.competitor.lines,
              oneRow({u"ZEK"_s, u"TOTALP1"_s, u"TOTALP2"_s, u"TOTALPT"_s}, {u"12"_s, f.totalp1, f.totalp2, f.totalpt}));
  results.set(named.classOf.lines, oneRow({u"CLASS1"_s}, {u"A"_s}));
  if (named.team.wanted())
    results.set(named.team.lines, oneRow({u"TNO"_s, u"TPOINT1"_s, u"TPOINT2"_s, u"TPOINTT"_s},
                                         {u"3"_s, f.tpoint1, f.tpoint2, f.tpointt}));
}

// A rank is counted only for a total the board shows, with the total's text as read.
TEST(Plan, TheFiguresNameTheCountsOfTheTotalsShown) {
  struct Case {
    const char* name;
    const char* hon;
    Found found;
    std::optional<QString> first, second, overall;  // the totals counted; none: no count
  };
  const Case cases[] = {
      {"first round", "1", {u"117.0"_s, u"109.5"_s, u"226.5"_s}, u"117.0"_s, std::nullopt, std::nullopt},
      {"first round, no total yet", "1", {{}, {}, {}}, std::nullopt, std::nullopt, std::nullopt},
      {"second round", "2", {u"117.0"_s, u"109.5"_s, u"226.5"_s}, u"117.0"_s, u"109.5"_s, u"226.5"_s},
      {"second jump not made", "2", {u"117.0"_s, u"0"_s, u"117.0"_s}, u"117.0"_s, std::nullopt, std::nullopt},
      {"no second-round total", "2", {u"117.0"_s, {}, u"117.0"_s}, u"117.0"_s, std::nullopt, u"117.0"_s},
      {"trial round", "3", {u"117.0"_s, u"109.5"_s, u"226.5"_s}, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeResults results;
    const QString hon = QString::fromUtf8(c.hon);
    const plan::State state = stateFrom(results, {hon, u""_s, u"12"_s});
    const plan::NamedReads named = plan::namedBy(state, kAsIs);
    giveFound(results, named, c.found);
    const plan::FigureReads figures = plan::namedByFigures(state, named, results, kAsIs);
    const auto expect = [](const plan::Read& read, const std::optional<QStringList>& lines) {
      EXPECT_EQ(read.wanted(), lines.has_value());
      EXPECT_FALSE(read.failure);
      if (lines) {
        EXPECT_EQ(read.lines, *lines);
      }
    };
    const auto count = [](const std::optional<QString>& total, auto make) -> std::optional<QStringList> {
      if (!total) return std::nullopt;
      return make(*total);
    };
    expect(figures.firstCount,
           count(c.first, [](const QString& t) { return statements::firstRoundCount(kAsIs, u"T1"_s, t, u"A"_s); }));
    expect(figures.secondCount,
           count(c.second, [](const QString& t) { return statements::secondRoundCount(kAsIs, u"T1"_s, t); }));
    expect(figures.totalCount,
           count(c.overall, [](const QString& t) { return statements::totalCount(kAsIs, u"T1"_s, t); }));
    for (const plan::Read* team : {&figures.teamFirst, &figures.teamSecond, &figures.teamTotal})
      EXPECT_FALSE(team->wanted());
    expect(figures.next, statements::nextCompetitors(kAsIs, u"T1"_s, u"A"_s, hon));
  }
}

// A team's ranks compare its points as the steps show them ("0" without any); the first-round rank
// during the second round counts DANTAI.
TEST(Plan, TheTeamsPointsNameTheTeamsAhead) {
  for (const char* hon : {"1", "2"}) {
    SCOPED_TRACE(hon);
    FakeResults results;
    const plan::State state = stateFrom(results, {QString::fromUtf8(hon), u"3-2"_s, u"12"_s});
    const plan::NamedReads named = plan::namedBy(state, kAsIs);
    giveFound(results, named, {u"117.0"_s, u"109.5"_s, u"226.5"_s, u"240.0"_s, {}, u"455.5"_s});
    const plan::FigureReads figures = plan::namedByFigures(state, named, results, kAsIs);
    const bool second = *hon == '2';
    EXPECT_EQ(figures.teamFirst.lines, statements::teamRank(kAsIs, second ? TeamRankTable::Dantai : TeamRankTable::Race,
                                                            u"T1"_s, TeamRound::First, u"240.0"_s));
    EXPECT_EQ(figures.teamSecond.wanted(), second);
    EXPECT_EQ(figures.teamTotal.wanted(), second);
    if (second) {
      EXPECT_EQ(figures.teamSecond.lines,
                statements::teamRank(kAsIs, TeamRankTable::Race, u"T1"_s, TeamRound::Second, u"0"_s));
      EXPECT_EQ(figures.teamTotal.lines,
                statements::teamRank(kAsIs, TeamRankTable::Race, u"T1"_s, TeamRound::Total, u"455.5"_s));
    }
  }
}

// What cannot be read or built goes to the reads built from it, and to no other: the step that takes
// such a read meets the failure, and every read the steps take before it is made.
TEST(Plan, AFailureGoesToTheReadsBuiltFromItOnly) {
  FakeResults results;
  const plan::State state = stateFrom(results, {u"2"_s, u"3-2"_s, u"12"_s});
  const plan::NamedReads named = plan::namedBy(state, kAsIs);
  giveFound(results, named, {u"117.0"_s, u"109.5"_s, u"226.5"_s, u"240.0"_s, u"215.5"_s, u"455.5"_s});

  // The class cannot be read: the first-round count and the start list fail with it.
  results.fail(named.classOf.lines, u"class lost"_s);
  // The team's rows lack their second-round points.
  results.set(named.team.lines, oneRow({u"TNO"_s, u"TPOINT1"_s, u"TPOINTT"_s}, {u"3"_s, u"240.0"_s, u"455.5"_s}));
  const plan::FigureReads figures = plan::namedByFigures(state, named, results, kAsIs);
  for (const plan::Read* failed : {&figures.firstCount, &figures.next}) {
    ASSERT_TRUE(failed->failure);
    EXPECT_EQ(failed->failure->message(), u"class lost"_s);
  }
  ASSERT_TRUE(figures.teamSecond.failure);
  EXPECT_TRUE(figures.teamSecond.failure->message().contains(u"tpoint2"_s, Qt::CaseInsensitive));
  for (const plan::Read* made : {&figures.teamFirst, &figures.secondCount, &figures.totalCount, &figures.teamTotal}) {
    EXPECT_TRUE(made->wanted());
    EXPECT_FALSE(made->failure);
  }

  // A value that cannot go between quotes fails the reads it goes into.
  const LiteralText refusesNul = [](const QString& value) {
    if (value.contains(QChar(0))) throw DatabaseError(u"A text value holds a NUL character"_s);
    return value;
  };
  FakeResults nul;
  const plan::State withNul = stateFrom(nul, {u"1"_s, u""_s, u"1\u00002"_s});
  const plan::NamedReads namedNul = plan::namedBy(withNul, refusesNul);
  EXPECT_FALSE(namedNul.judges.failure);
  ASSERT_TRUE(namedNul.competitor.failure);
  ASSERT_TRUE(namedNul.classOf.failure);
  EXPECT_TRUE(namedNul.competitor.wanted());
}

// The state that cannot be read names nothing: the steps meet its failure.
TEST(Plan, AStateThatCannotBeReadIsNone) {
  FakeResults results;
  giveState(results, {u"1"_s, u""_s, u"12"_s});
  results.fail(plan::stateReads().round.lines, u"HON lost"_s);
  EXPECT_FALSE(plan::stateOf(results, plan::stateReads()));
  // NEWZEK's second read is not needed where no round runs.
  FakeResults preparing;
  giveState(preparing, {u"X"_s, u""_s, u"12"_s});
  preparing.fail(plan::stateReads().onHill.lines, u"NEWZEK lost"_s);
  const std::optional<plan::State> state = plan::stateOf(preparing, plan::stateReads());
  ASSERT_TRUE(state);
  EXPECT_FALSE(state->roundStepsRun());
}

}  // namespace
