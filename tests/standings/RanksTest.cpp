// The standings rank every jumper and team as the board itself ranks him when he is on the hill, on every
// engine, with totals stored as numbers and as text: each row of the standings against the board's own
// rank fields with that jumper (or a member of that team) on the hill. Ties, jumpers without a total, a
// second round of "0", classes of NULL and of the empty text, a row without a bib, other classes and another
// competition; and
// the one statement they cost, only when the figures on the hill changed.
#include <gtest/gtest.h>

#include <tuple>

#include "data/StandingsStatements.h"
#include "platform/db/Database.h"
#include "refresh/Refresh.h"
#include "standings/StandingsReader.h"
#include "support/CompetitionSchema.h"
#include "support/EngineDb.h"
#include "support/QtPrinters.h"

using namespace Qt::StringLiterals;

namespace {

using Param = std::tuple<Engine, bool>;  // the engine, totals stored as text

std::string paramName(const ::testing::TestParamInfo<Param>& p) {
  return std::string(engineName(std::get<0>(p.param))) + (std::get<1>(p.param) ? "_TextTotals" : "_NumericTotals");
}

SchemaOptions totalsAs(bool text) {
  SchemaOptions options;
  options.textTotals = text;
  return options;
}

class StandingsRanks : public ::testing::TestWithParam<Param> {
 protected:
  StandingsRanks() : db(std::get<0>(GetParam())), schema(db, totalsAs(std::get<1>(GetParam()))) {}

  void SetUp() override {
    db.configure(connection);
    refresh.prepare();
  }

  void round(const char* hon) { schema.setOnly("hon", {{"hon", hon}}); }
  void onHill(const QString& zek, const QString& tstno = {}, const QString& tcode = u"T1"_s) {
    schema.setOnly("newzek", {{"tcode", tcode}, {"tstno", tstno}, {"nzek", zek}, {"sumi", ""}});
  }

  // A refresh as the reader runs it with the standings on: both in one scope. The statements the
  // standings sent.
  std::uint64_t refreshWithStandings() {
    const Database::RefreshScope together(connection);
    refresh.run(board);
    const std::uint64_t sent = Database::statementsRead();
    standings.update(board);
    return Database::statementsRead() - sent;
  }

  // The board as a fresh window shows it after one refresh with `zek` on the hill.
  Board boardWith(const QString& zek, const QString& tstno, const QString& tcode) {
    onHill(zek, tstno, tcode);
    Board fresh;
    refresh.run(fresh);
    EXPECT_EQ(fresh.state, BoardState::Running);
    return fresh;
  }

  // Every row against the board with that jumper on the hill: the points and ranks of each round.
  void expectEveryRowAsTheBoard(const Standings& table) {
    ASSERT_FALSE(table.rows.empty());
    for (const StandingsRow& row : table.rows) {
      SCOPED_TRACE("bib " + row.bib.toStdString());
      const Board b = boardWith(row.bib, {}, table.competition);
      EXPECT_EQ(row.first, b.text(Control::eTotal1));
      EXPECT_EQ(row.firstRank, b.text(Control::Erank1));
      EXPECT_EQ(row.second, b.text(Control::eTotal2));
      EXPECT_EQ(row.secondRank, b.text(Control::Erank2));
      EXPECT_EQ(row.total, b.text(Control::eSougou));
      EXPECT_EQ(row.totalRank, b.text(Control::Erankt));
      EXPECT_EQ(row.rank, table.rankedBy == RankedBy::FirstRound ? b.text(Control::Erank1) : b.text(Control::Erankt));
    }
  }

  void expectEveryTeamAsTheBoard(const Standings& table) {
    ASSERT_FALSE(table.rows.empty());
    for (const StandingsRow& row : table.rows) {
      if (row.team.isEmpty()) continue;  // rows without a team number: nobody of them is ever a team on the hill
      SCOPED_TRACE("team " + row.team.toStdString());
      ASSERT_FALSE(row.members.empty());
      const StandingsMember& m = row.members.back();
      const Board b = boardWith(m.bib, row.team + u'-' + m.member, table.competition);
      ASSERT_EQ(b.layout, Layout::Team);
      EXPECT_EQ(row.first, b.text(Control::etmp1));
      EXPECT_EQ(row.firstRank, b.text(Control::etms1));
      if (table.rankedBy == RankedBy::Total) {
        EXPECT_EQ(row.second, b.text(Control::etmp2));
        EXPECT_EQ(row.secondRank, b.text(Control::etms2));
        EXPECT_EQ(row.total, b.text(Control::etmpt));
        EXPECT_EQ(row.totalRank, b.text(Control::etmst));
      }
      EXPECT_EQ(row.rank, table.rankedBy == RankedBy::FirstRound ? b.text(Control::etms1) : b.text(Control::etmst));
    }
  }

  QStringList bibs(const Standings& table) {
    QStringList all;
    for (const StandingsRow& row : table.rows) all << row.bib;
    return all;
  }
  QStringList ranks(const Standings& table) {
    QStringList all;
    for (const StandingsRow& row : table.rows) all << row.rank;
    return all;
  }

  // An individual event: classes A and B, a class of NULL and one of the empty text, and a competition T2
  // whose figures would lead everything.
  void individualEvent() {
    // clang-format off
    const auto c = {"tcode", "zek", "name", "class1", "st1", "st2", "h1t",  "totalp1", "totalp2", "totalpt"};
    schema.insert("race", tableRow(c, {"T1", "11", "一",  "A",     "1",  "7",  "50.0", "120.0",   "110.0",   "230.0"}));
    schema.insert("race", tableRow(c, {"T1", "12", "二",  "A",     "2",  "6",  "50.0", "110.0",   "120.0",   "230.0"}));  // tied total
    schema.insert("race", tableRow(c, {"T1", "13", "三",  "A",     "3",  "5",  "50.0", "110.0",   "100.0",   "210.0"}));  // tied first round
    schema.insert("race", tableRow(c, {"T1", "14", "四",  "A",     "4",  nullptr, nullptr, "130.0", nullptr, nullptr}));  // no style points yet
    schema.insert("race", tableRow(c, {"T1", "15", "五",  "A",     "5",  nullptr, nullptr, nullptr, nullptr, nullptr}));   // not jumped
    schema.insert("race", tableRow(c, {"T1", "16", "六",  "A",     "6",  "2",  "40.0", "9.5",     "0",       "9.5"}));    // second jump not made
    schema.insert("race", tableRow(c, {"T1", "17", "七",  "A",     "7",  "1",  "40.0", "10.0",    nullptr,   "10.0"}));   // a total without a second round
    schema.insert("race", tableRow(c, {"T1", "21", "八",  "B",     "8",  "4",  "50.0", "125.0",   "105.0",   "230.0"}));
    schema.insert("race", tableRow(c, {"T1", "22", "九",  nullptr, "9",  "3",  "50.0", "140.0",   "95.0",    "235.0"}));
    schema.insert("race", tableRow(c, {"T1", "23", "十",  "",      "10", nullptr, "50.0", "150.0", nullptr,  nullptr}));
    schema.insert("race", tableRow(c, {"T2", "11", "外",  "A",     "1",  "1",  "60.0", "200.0",   "200.0",   "400.0"}));
    schema.insert("race", tableRow(c, {"T1", nullptr, "無", "A",   "11", "8",  "60.0", "300.0",   "300.0",   "600.0"}));  // no bib: count(zek) never counts it
    // clang-format on
  }

  EngineDb db;
  CompetitionSchema schema;
  Database connection;
  Refresh refresh{connection};
  Board board;
  StandingsReader standings{connection};
};

TEST_P(StandingsRanks, FirstRoundRanksTheClassOnTheHillAsTheBoardDoes) {
  individualEvent();
  round("1");
  onHill(u"11"_s);
  refreshWithStandings();
  const Standings a = standings.standings();
  EXPECT_EQ(a.rankedBy, RankedBy::FirstRound);
  EXPECT_EQ(a.className, u"A"_s);
  EXPECT_EQ(a.competition, u"T1"_s);
  // Class A only, none of T2: ranked first, then the others in the round's start order. 14, without his
  // style points, shows no rank of his own and is ahead of everyone by his total all the same. As text,
  // "9.5" leads and "10.0" comes after "110.0".
  const bool text = std::get<1>(GetParam());
  EXPECT_EQ(bibs(a), text ? QStringList({u"16"_s, u"11"_s, u"12"_s, u"13"_s, u"17"_s, u"14"_s, u"15"_s})
                          : QStringList({u"11"_s, u"12"_s, u"13"_s, u"17"_s, u"16"_s, u"14"_s, u"15"_s}));
  EXPECT_EQ(ranks(a), text ? QStringList({u"1"_s, u"3"_s, u"4"_s, u"4"_s, u"6"_s, {}, {}})
                           : QStringList({u"2"_s, u"3"_s, u"3"_s, u"5"_s, u"6"_s, {}, {}}));
  for (const StandingsRow& row : a.rows) EXPECT_EQ(row.onHill, row.bib == u"11"_s) << row.bib.toStdString();
  expectEveryRowAsTheBoard(a);

  // Class B on the hill: its table.
  onHill(u"21"_s);
  refreshWithStandings();
  EXPECT_EQ(bibs(standings.standings()), QStringList{u"21"_s});
  expectEveryRowAsTheBoard(standings.standings());

  // A class of NULL reads as the empty text on the board: that class, NULL and empty alike.
  onHill(u"22"_s);
  refreshWithStandings();
  EXPECT_EQ(standings.standings().className, QString());
  EXPECT_EQ(bibs(standings.standings()), (QStringList{u"23"_s, u"22"_s}));
  EXPECT_EQ(ranks(standings.standings()), (QStringList{u"1"_s, u"2"_s}));
  expectEveryRowAsTheBoard(standings.standings());
}

TEST_P(StandingsRanks, SecondRoundRanksEveryClassByTheTotalAsTheBoardDoes) {
  individualEvent();
  round("2");
  onHill(u"13"_s);
  refreshWithStandings();
  const Standings all = standings.standings();
  EXPECT_EQ(all.rankedBy, RankedBy::Total);
  EXPECT_EQ(all.className, QString());
  EXPECT_EQ(all.rows.size(), 10u) << "every class of T1";
  const bool text = std::get<1>(GetParam());
  // Numbers: 235, three at 230, 210, 10 and 9.5. As text, 16's "9.5" is ahead of everyone although the
  // "0" of his second round leaves him without a total of his own. The unranked follow in the second
  // round's start order (st2), those without one last.
  EXPECT_EQ(ranks(all), text ? QStringList({u"2"_s, u"3"_s, u"3"_s, u"3"_s, u"6"_s, u"7"_s, {}, {}, {}, {}})
                             : QStringList({u"1"_s, u"2"_s, u"2"_s, u"2"_s, u"5"_s, u"6"_s, u"7"_s, {}, {}, {}}));
  EXPECT_EQ(bibs(all), (QStringList{u"22"_s, u"11"_s, u"12"_s, u"21"_s, u"13"_s, u"17"_s, u"16"_s, u"14"_s, u"15"_s,
                                    u"23"_s}));
  expectEveryRowAsTheBoard(all);
}

TEST_P(StandingsRanks, TeamsRankAsTheBoardRanksTheTeamOnTheHill) {
  // clang-format off
  const auto c = {"tcode", "zek", "name", "tno", "kno", "tpoint1", "tpoint2", "tpointt"};
  schema.insert("race", tableRow(c, {"T5", "11", "一", "1", "1", "250.0", "200.0", "450.0"}));
  schema.insert("race", tableRow(c, {"T5", "12", "二", "1", "2", "250.0", "200.0", "450.0"}));
  schema.insert("race", tableRow(c, {"T5", "21", "三", "2", "1", "240.0", "210.0", "450.0"}));
  schema.insert("race", tableRow(c, {"T5", "22", "四", "2", "2", "240.0", "210.0", "450.0"}));
  schema.insert("race", tableRow(c, {"T5", "31", "五", "3", "1", "240.0", nullptr, "240.0"}));
  schema.insert("race", tableRow(c, {"T5", "32", "六", "3", "2", "240.0", nullptr, "240.0"}));
  schema.insert("race", tableRow(c, {"T5", "41", "七", "4", "1", nullptr, nullptr, nullptr}));
  schema.insert("race", tableRow(c, {"T5", "42", "八", "4", "2", nullptr, nullptr, nullptr}));
  schema.insert("race", tableRow(c, {"T5", "99", "九", nullptr, nullptr, "260.0", "5.0", "265.0"}));  // no team number: one team more ahead
  schema.insert("race", tableRow(c, {"T6", "11", "外", "1", "1", "900.0", "900.0", "999.0"}));
  // DANTAI disagrees with RACE for team 2: the first round's rank in the second round follows DANTAI.
  schema.insert("dantai", tableRow({"tcode", "tno", "tpoint1"}, {"T5", "1", "250.0"}));
  schema.insert("dantai", tableRow({"tcode", "tno", "tpoint1"}, {"T5", "2", "235.0"}));
  schema.insert("dantai", tableRow({"tcode", "tno", "tpoint1"}, {"T5", "3", "240.0"}));
  schema.insert("dantai", tableRow({"tcode", "tno", "tpoint1"}, {"T5", "4", nullptr}));
  // clang-format on
  for (const char* hon : {"1", "2"}) {
    SCOPED_TRACE(hon);
    round(hon);
    onHill(u"22"_s, u"2-2"_s, u"T5"_s);
    refreshWithStandings();
    const Standings teams = standings.standings();
    EXPECT_EQ(teams.layout, Layout::Team);
    EXPECT_EQ(teams.rankedBy, QLatin1String(hon) == u"1"_s ? RankedBy::FirstRound : RankedBy::Total);
    // One row per team number, the members in member order.
    EXPECT_EQ(teams.rows.size(), 5u);
    for (const StandingsRow& row : teams.rows) {
      EXPECT_EQ(row.onHill, row.team == u"2"_s) << row.team.toStdString();
      if (row.team == u"2"_s) {
        EXPECT_EQ(row.name, u"三・四"_s);
        ASSERT_EQ(row.members.size(), 2u);
        EXPECT_TRUE(row.members[1].onHill);
      }
    }
    expectEveryTeamAsTheBoard(teams);
  }
}

// One statement when the figures on the hill change, none while they stay; none in the trial round.
TEST_P(StandingsRanks, OneStatementOnlyWhenTheFiguresOnTheHillChange) {
  individualEvent();
  round("1");
  onHill(u"15"_s);
  EXPECT_EQ(refreshWithStandings(), 1u);
  EXPECT_EQ(refreshWithStandings(), 0u);
  EXPECT_EQ(refreshWithStandings(), 0u);
  // Another jumper's figures change the ranking, but nothing the board shows: read at the next change.
  schema.update("race", {{"totalp1", "90.0"}}, {{"zek", "13"}});
  EXPECT_EQ(refreshWithStandings(), 0u);
  schema.update("race", {{"h1t", "50.0"}, {"totalp1", "115.0"}}, {{"zek", "15"}});
  EXPECT_EQ(refreshWithStandings(), 1u);
  for (const StandingsRow& row : standings.standings().rows) {
    if (row.bib != u"15"_s) continue;
    EXPECT_EQ(row.first, board.text(Control::eTotal1));
    EXPECT_EQ(row.rank, board.text(Control::Erank1));
    EXPECT_FALSE(row.rank.isEmpty());
  }
  EXPECT_EQ(refreshWithStandings(), 0u);
  onHill(u"16"_s);  // the next jumper
  EXPECT_EQ(refreshWithStandings(), 1u);
  round("3");
  EXPECT_EQ(refreshWithStandings(), 0u);
  EXPECT_TRUE(standings.standings().rows.empty()) << "no ranking in the trial round";
}

INSTANTIATE_TEST_SUITE_P(Engines, StandingsRanks,
                         ::testing::Combine(::testing::ValuesIn(testEngines()), ::testing::Bool()), paramName);

}  // namespace
