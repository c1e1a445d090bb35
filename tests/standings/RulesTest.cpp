// The standings' own rules on rows in memory, without a database: the table's order, a rank as the board
// shows it from the counts the statement made, a team made of its member rows, the marks of the last
// change of the ranking, when rows are read at all, and the JSON.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include "data/StandingsStatements.h"
#include "standings/Standings.h"
#include "support/QtPrinters.h"
#include "support/RowTable.h"

using namespace Qt::StringLiterals;

namespace {

// Texts of a row or a list of columns, written as UTF-8.
QStringList L(std::initializer_list<const char*> texts) {
  QStringList all;
  for (const char* t : texts) all << QString::fromUtf8(t);
  return all;
}

Board running(const char* hon, const char* zek, Layout layout = Layout::Individual, const char* team = "") {
  Board b;
  b.state = BoardState::Running;
  b.FTcode = u"T1"_s;
  b.FHon = QString::fromUtf8(hon);
  b.FZek = QString::fromUtf8(zek);
  b.FTeamNo = QString::fromUtf8(team);
  b.layout = layout;
  return b;
}

// Second-round rows of an individual event, with the counts the statement makes.
const QStringList kSecondRoundColumns = L({"zek", "name", "namek", "namee", "syozoku", "class1", "tno", "kno", "st1", "st2",
                                      "speed1", "dist1", "distp1", "h1t", "totalp1", "speed2", "dist2", "distp2",
                                      "h2t", "totalp2", "totalpt", "ahead1", "ahead2", "aheadt"});
QStringList secondRoundRow(const char* zek, const char* st2, const char* t1, const char* t2, const char* tt,
                           const char* a1, const char* a2, const char* at) {
  return L({zek, "名", "", "", "", "A", "", "", "", st2, "", "", "", "50.0", t1, "", "", "", "50.0", t2, tt, a1, a2, at});
}

QStringList column(const std::vector<StandingsRow>& rows, QString StandingsRow::*part) {
  QStringList all;
  for (const StandingsRow& r : rows) all << r.*part;
  return all;
}

TEST(StandingsRules, RowsAreRankedAsTheBoardShowsThemAndOrderedAsATable) {
  RowTable result{kSecondRoundColumns,
                  {
                      secondRoundRow("10", "3", "100.0", "100.0", "200.0", "1", "2", "1"),
                      secondRoundRow("9", "4", "110.0", "90.0", "200.0", "0", "4", "1"),
                      secondRoundRow("11", "1", "120.0", "0", "120.0", "0", "0", "0"),   // "0": no second jump
                      secondRoundRow("12", "", "90.0", "", "", "3", "0", "0"),            // not in the second round
                      secondRoundRow("13", "2", "95.0", "", "", "2", "0", "0"),           // still to jump
                      secondRoundRow("8", "5", "130.0", "120.0", "250.0", "0", "0", "0"),
                  }};
  const std::vector<StandingsRow> rows = rankedRows(running("2", "13"), result);
  // Ranked by the total, ties by bib as numbers (9 before 10); then the rest by the second round's start
  // order, those without one last.
  EXPECT_EQ(column(rows, &StandingsRow::bib), (QStringList{u"8"_s, u"9"_s, u"10"_s, u"11"_s, u"13"_s, u"12"_s}));
  EXPECT_EQ(column(rows, &StandingsRow::rank), (QStringList{u"1"_s, u"2"_s, u"2"_s, {}, {}, {}}));
  EXPECT_EQ(column(rows, &StandingsRow::secondRank), (QStringList{u"1"_s, u"5"_s, u"3"_s, {}, {}, {}}));
  EXPECT_EQ(column(rows, &StandingsRow::firstRank), (QStringList{u"1"_s, u"1"_s, u"2"_s, u"1"_s, u"3"_s, u"4"_s}));
  // The second round's "0" empties the second round and the total, as on the board.
  EXPECT_EQ(rows[3].second, QString());
  EXPECT_EQ(rows[3].total, QString());
  EXPECT_EQ(rows[3].first, u"120.0"_s);
  EXPECT_TRUE(rows[4].onHill);
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const StandingsRow& r) { return r.onHill; }), 1);
}

TEST(StandingsRules, AFirstRoundRankNeedsTheStylePointsAsOnTheBoard) {
  RowTable result{L({"zek", "name", "namek", "namee", "syozoku", "class1", "tno", "kno", "st1", "st2", "speed1",
                     "dist1", "distp1", "h1t", "totalp1", "ahead1"}),
                  {
                      L({"1", "", "", "", "", "A", "", "", "2", "", "", "", "", "", "120.0", "0"}),  // not judged yet
                      L({"2", "", "", "", "", "A", "", "", "1", "", "", "", "", "50.0", "110.0", "1"}),
                  }};
  const std::vector<StandingsRow> rows = rankedRows(running("1", "1"), result);
  EXPECT_EQ(column(rows, &StandingsRow::bib), (QStringList{u"2"_s, u"1"_s}));
  EXPECT_EQ(column(rows, &StandingsRow::rank), (QStringList{u"2"_s, {}}));
  EXPECT_EQ(column(rows, &StandingsRow::first), (QStringList{u"110.0"_s, {}}));
}

TEST(StandingsRules, ATeamIsOneRowOfItsMembersWithTheTeamsFiguresAndRanks) {
  const QStringList columns = L({"zek", "name", "namek", "namee", "syozoku", "tno", "kno", "tpoint1", "tpoint2",
                                 "tpointt", "teams1", "teams2", "teamst"});
  RowTable result{columns,
                  {
                      L({"32", "吉田 悠斗", "ヨシダ", "YOSHIDA Yuto", "羊蹄", "3", "2", "220.5", "210.0", "430.5", "1", "0", "0"}),
                      L({"31", "木村 一", "キムラ", "KIMURA Hajime", "羊蹄", "3", "1", "220.5", "210.0", "430.5", "1", "0", "0"}),
                      L({"21", "高橋 健", "タカハシ", "TAKAHASHI Ken", "西", "2", "1", "230.0", "0", "230.0", "0", "0", "1"}),
                      L({"41", "佐藤", "", "", "南", "4", "1", "", "", "", "", "", ""}),
                  }};
  const std::vector<StandingsRow> rows = rankedRows(running("2", "32", Layout::Team, "3"), result);
  ASSERT_EQ(rows.size(), 3u);
  const StandingsRow& three = rows[0];
  EXPECT_EQ(three.bib, u"3"_s);
  EXPECT_EQ(three.team, u"3"_s);
  EXPECT_EQ(three.rank, u"1"_s);
  EXPECT_EQ(three.total, u"430.5"_s);
  EXPECT_EQ(three.firstRank, u"2"_s);
  EXPECT_EQ(three.name, u"木村 一・吉田 悠斗"_s) << "members in member order";
  EXPECT_EQ(three.nameRoman, u"KIMURA Hajime, YOSHIDA Yuto"_s);
  EXPECT_EQ(three.affiliation, u"羊蹄"_s);
  EXPECT_TRUE(three.onHill);
  ASSERT_EQ(three.members.size(), 2u);
  EXPECT_FALSE(three.members[0].onHill);
  EXPECT_TRUE(three.members[1].onHill);
  // "0" second-round points: neither the second round nor the total shows, as on the board.
  EXPECT_EQ(rows[1].bib, u"2"_s);
  EXPECT_EQ(rows[1].rank, QString());
  EXPECT_EQ(rows[1].total, QString());
  EXPECT_EQ(rows[1].first, u"230.0"_s);
  EXPECT_EQ(rows[1].firstRank, u"1"_s);
  // No points at all: "0", ranked after every team with more in the first round all the same.
  EXPECT_EQ(rows[2].first, u"0"_s);
  EXPECT_EQ(rows[2].firstRank, u"1"_s);
  EXPECT_FALSE(rows[1].onHill);
}

StandingsRow ranked(const char* bib, const char* rank) {
  StandingsRow r;
  r.bib = QString::fromUtf8(bib);
  r.rank = QString::fromUtf8(rank);
  return r;
}

Standings table(std::initializer_list<StandingsRow> rows, const char* hon = "1") {
  Standings s;
  s.competition = u"T1"_s;
  s.roundCode = QString::fromUtf8(hon);
  s.layout = Layout::Individual;
  s.rankedBy = RankedBy::FirstRound;
  s.rows = rows;
  return s;
}

QStringList moves(const Standings& s) {
  QStringList all;
  for (const StandingsRow& r : s.rows) all << r.bib + u':' + r.previousRank + u':' + rankMove(r);
  return all;
}

// The marks show how the last change of the ranking moved it, until the next change; a new table has none.
TEST(StandingsRules, MarksShowTheLastChangeOfTheRankingUntilTheNext) {
  RankChanges changes;
  Standings s = table({ranked("1", "1"), ranked("2", "2"), ranked("3", "")});
  changes.mark(s);
  EXPECT_EQ(moves(s), (QStringList{u"1:1:"_s, u"2:2:"_s, u"3::"_s}));

  // 3 jumps and leads.
  s = table({ranked("3", "1"), ranked("1", "2"), ranked("2", "3")});
  changes.mark(s);
  EXPECT_EQ(moves(s), (QStringList{u"3::new"_s, u"1:1:down"_s, u"2:2:down"_s}));
  // The next jumper comes to the hill: the same ranks, the same marks.
  changes.mark(s);
  EXPECT_EQ(moves(s), (QStringList{u"3::new"_s, u"1:1:down"_s, u"2:2:down"_s}));
  // A correction moves 2 past 1.
  s = table({ranked("3", "1"), ranked("2", "2"), ranked("1", "3")});
  changes.mark(s);
  EXPECT_EQ(moves(s), (QStringList{u"3:1:"_s, u"2:3:up"_s, u"1:2:down"_s}));
  // The second round ranks something else: a table without marks.
  s = table({ranked("2", "1"), ranked("3", "2")}, "2");
  s.rankedBy = RankedBy::Total;
  changes.mark(s);
  EXPECT_EQ(moves(s), (QStringList{u"2:1:"_s, u"3:2:"_s}));
}

TEST(StandingsRules, RowsAreReadOnlyWhenAJumperIsOnTheHillOfARankedRound) {
  struct Case {
    BoardState state;
    const char* hon;
    StandingsRead read;
  };
  for (const Case& c : {Case{BoardState::Running, "1", StandingsRead::Rows}, Case{BoardState::Running, "2", StandingsRead::Rows},
                        Case{BoardState::Running, "5", StandingsRead::Rows}, Case{BoardState::Running, "3", StandingsRead::Empty},
                        Case{BoardState::Preparing, "X", StandingsRead::Empty}, Case{BoardState::NoRound, "", StandingsRead::Empty},
                        Case{BoardState::Waiting, "1", StandingsRead::Keep}, Case{BoardState::DatabaseDown, "1", StandingsRead::Keep},
                        Case{BoardState::Starting, "", StandingsRead::Keep}}) {
    Board b = running(c.hon, "12");
    b.state = c.state;
    EXPECT_EQ(standingsReadFor(b), c.read) << stateName(c.state) << " " << c.hon;
  }
}

// Read again when what the board shows for the jumper on the hill changes, not when anything else does.
TEST(StandingsRules, TheKeyFollowsTheFiguresOnTheHill) {
  const Board b = running("1", "12");
  const QStringList key = standingsKey(b);
  Board same = b;
  same.setText(Control::eDist1, u"95.0"_s);
  same.setText(Control::eAA, u"18.0"_s);
  same.lastRefresh = QDateTime::currentDateTimeUtc();
  EXPECT_EQ(standingsKey(same), key);
  const auto changed = [&](const std::function<void(Board&)>& change) {
    Board other = b;
    change(other);
    return standingsKey(other) != key;
  };
  EXPECT_TRUE(changed([](Board& o) { o.setText(Control::eTotal1, u"118.5"_s); }));
  EXPECT_TRUE(changed([](Board& o) { o.setText(Control::Erank1, u"3"_s); }));
  EXPECT_TRUE(changed([](Board& o) { o.setText(Control::etms2, u"2"_s); }));
  EXPECT_TRUE(changed([](Board& o) { o.FZek = u"14"_s; }));
  EXPECT_TRUE(changed([](Board& o) { o.FHon = u"2"_s; }));
  EXPECT_TRUE(changed([](Board& o) { o.FClass = u"B"_s; }));
  EXPECT_TRUE(changed([](Board& o) { o.FTcode = u"T2"_s; }));
}

TEST(StandingsRules, JsonHasTheTableAndItsRowsAndTheRowsAloneAreFlat) {
  Board b = running("2", "32", Layout::Team, "3");
  b.setText(Control::lHon, u"２本目"_s);
  b.lastRefresh = QDateTime(QDate(2026, 12, 12), QTime(15, 59, 27, 120), QTimeZone::utc());
  StandingsRow row;
  row.rank = u"1"_s;
  row.previousRank = u"2"_s;
  row.bib = u"3"_s;
  row.team = u"3"_s;
  row.name = u"木村 一・吉田 悠斗"_s;
  row.total = u"430.5"_s;
  row.onHill = true;
  row.members.push_back({u"31"_s, u"1"_s, u"木村 一"_s, {}, {}, false});
  row.members.push_back({u"32"_s, u"2"_s, u"吉田 悠斗"_s, {}, {}, true});
  const Standings s = standingsFor(b, {row});

  const QJsonObject json = standingsJson(s);
  EXPECT_EQ(json[u"format"_s].toInt(), 1);
  EXPECT_EQ(json[u"competition"_s].toString(), u"T1"_s);
  EXPECT_EQ(json[u"round"_s].toString(), u"２本目"_s);
  EXPECT_EQ(json[u"roundCode"_s].toString(), u"2"_s);
  EXPECT_EQ(json[u"layout"_s].toString(), u"team"_s);
  EXPECT_EQ(json[u"rankedBy"_s].toString(), u"total"_s);
  EXPECT_EQ(json[u"read"_s].toString(), u"2026-12-12T15:59:27.120Z"_s);
  const QJsonObject first = json[u"rows"_s].toArray().at(0).toObject();
  EXPECT_EQ(first[u"rank"_s].toString(), u"1"_s);
  EXPECT_EQ(first[u"move"_s].toString(), u"up"_s);
  EXPECT_TRUE(first[u"onHill"_s].toBool());
  EXPECT_EQ(first[u"members"_s].toArray().size(), 2);
  EXPECT_TRUE(first[u"members"_s].toArray().at(1).toObject()[u"onHill"_s].toBool());

  // The plain rows: every value a text or a flag, nothing nested.
  const QJsonArray rows = standingsRowsJson(s);
  ASSERT_EQ(rows.size(), 1);
  const QJsonObject flat = rows.at(0).toObject();
  EXPECT_EQ(flat[u"total"_s].toString(), u"430.5"_s);
  for (auto it = flat.begin(); it != flat.end(); ++it)
    EXPECT_TRUE(it.value().isString() || it.value().isBool()) << it.key().toStdString();
}

}  // namespace
