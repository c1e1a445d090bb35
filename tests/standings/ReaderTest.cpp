// The reader with the standings on, as --serve and --publish run it, on every engine: one statement more
// for a refresh whose figures on the hill changed, none for one whose figures stayed, and none at all
// with the standings off; the standings come back after the board they were read with.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "connection/Profiles.h"
#include "platform/db/Database.h"
#include "reader/BoardReader.h"
#include "support/CompetitionSchema.h"
#include "support/EngineDb.h"
#include "support/QtPrinters.h"

using namespace Qt::StringLiterals;

namespace {

class StandingsOnTheReader : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    schema.setOnly("hon", {{"hon", "1"}});
    schema.setOnly("newzek", {{"tcode", "T1"}, {"tstno", ""}, {"nzek", "12"}, {"sumi", ""}});
    const auto c = {"tcode", "zek", "name", "class1", "st1", "h1t", "totalp1"};
    schema.insert("race", tableRow(c, {"T1", "11", "木村 一郎", "A", "1", "50.0", "120.0"}));
    schema.insert("race", tableRow(c, {"T1", "12", "山田 太郎", "A", "2", nullptr, nullptr}));
    schema.insert("race", tableRow(c, {"T1", "13", "佐藤 次郎", "A", "3", nullptr, nullptr}));
    ini = db.writeDbLayerIni();
  }

  // Statements each refresh sent.
  std::vector<std::uint64_t> refreshes(BoardReader& reader, int count) {
    std::vector<std::uint64_t> sent;
    for (int i = 0; i < count; ++i) {
      const std::uint64_t before = Database::statementsRead();
      EXPECT_TRUE(reader.wait(reader.refresh(/*prepareFirst=*/true)).ok());
      sent.push_back(Database::statementsRead() - before);
    }
    return sent;
  }

  // The standings of the first refresh, right after its board; later refreshes hand boards only (a board
  // that a refresh within the same millisecond left as it was is not handed at all).
  static void expectStandingsOnceAfterTheirBoard(const std::vector<QString>& handed) {
    ASSERT_GE(handed.size(), 2u);
    EXPECT_EQ(handed[0], u"board"_s);
    EXPECT_EQ(handed[1], u"standings"_s);
    EXPECT_EQ(std::count(handed.begin(), handed.end(), u"standings"_s), 1);
  }

  EngineDb db{GetParam()};
  CompetitionSchema schema{db};
  QString ini;
};

TEST_P(StandingsOnTheReader, OneStatementMoreOnlyWhenTheFiguresOnTheHillChange) {
  BoardReader plain;
  plain.select(ini, Profiles::kInterbaseAlias, Profiles::interbase());
  int plainStandings = 0;
  QObject::connect(&plain, &BoardReader::standingsChanged, [&] { ++plainStandings; });
  const std::vector<std::uint64_t> without = refreshes(plain, 3);
  ASSERT_EQ(without[1], without[2]);
  const std::uint64_t n = without[2];

  BoardReader reader;
  reader.setStandings(true);
  reader.select(ini, Profiles::kInterbaseAlias, Profiles::interbase());
  std::vector<QString> handed;  // "board" and "standings", as they came
  QObject::connect(&reader, &BoardReader::boardChanged, [&] { handed.push_back(u"board"_s); });
  QObject::connect(&reader, &BoardReader::standingsChanged, [&](const Standings& s) {
    handed.push_back(u"standings"_s);
    EXPECT_EQ(s, reader.standings());
    EXPECT_EQ(s.read, reader.board().lastRefresh) << "read with the board just handed over";
  });
  EXPECT_EQ(refreshes(reader, 3), (std::vector<std::uint64_t>{without[0] + 1, n, n}));
  ASSERT_EQ(reader.standings().rows.size(), 3u);
  EXPECT_EQ(reader.standings().rows[0].bib, u"11"_s);
  expectStandingsOnceAfterTheirBoard(handed);

  // Bib 12 lands ahead of bib 11 (the board's own refresh now counts his rank too): read once, then the
  // table stands.
  schema.update("race", {{"h1t", "54.0"}, {"totalp1", "125.5"}}, {{"zek", "12"}});
  const std::uint64_t landed = refreshes(plain, 2)[1];
  handed.clear();
  EXPECT_EQ(refreshes(reader, 2), (std::vector<std::uint64_t>{landed + 1, landed}));
  expectStandingsOnceAfterTheirBoard(handed);
  const Standings& s = reader.standings();
  ASSERT_EQ(s.rows.size(), 3u);
  EXPECT_EQ(s.rows[0].bib, u"12"_s);
  EXPECT_EQ(s.rows[0].rank, u"1"_s);
  EXPECT_EQ(rankMove(s.rows[0]), u"new"_s);
  EXPECT_EQ(s.rows[1].bib, u"11"_s);
  EXPECT_EQ(rankMove(s.rows[1]), u"down"_s);
  EXPECT_TRUE(s.rows[0].onHill);

  // Without the standings the same refreshes send what they sent before, and nothing else comes back.
  EXPECT_EQ(refreshes(plain, 1), (std::vector<std::uint64_t>{landed}));
  EXPECT_EQ(plainStandings, 0);
  EXPECT_TRUE(plain.standings().rows.empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, StandingsOnTheReader, ::testing::ValuesIn(testEngines()), engineTestName);

}  // namespace
