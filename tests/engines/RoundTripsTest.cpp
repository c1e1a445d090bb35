// The round trips one refresh costs between the board and its database server, counted by a proxy on
// the way (a count, not a time): the second round of an individual and of a team event, whose refreshes
// send the most statements.
//
// Firebird: the statements of a refresh go to the server together, in blocks of two round trips each
// (prepare; execute with the first fetch), within one read-only snapshot that costs one round trip to
// begin and one to commit. While the same jumper stays on the hill the first block holds every statement
// the refresh needs: 4 round trips. When his figures change, the counts and ranks they name follow in
// one more block: 6. When the next jumper comes, what names him and what his figures name follow in two
// more: 8. The refresh that meets the tables first runs each statement on its own.
// MariaDB over ODBC: one round trip per statement (its driver prepares each statement of a batch on the
// server, which would cost more), the statements of a level at once on the board's three connections,
// which the board opens once. On every engine a text goes once per refresh: the team's rows, which
// three steps of the team event take, are read once.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <functional>
#include <tuple>

#include "LatencyProxy.h"
#include "ProxiedBoard.h"
#include "StatementLog.h"
#include "data/CompetitionTables.h"
#include "support/BoardFixture.h"

using namespace Qt::Literals::StringLiterals;

namespace {

struct Event {
  const char* name;
  bool team;
};

class RoundTrips : public ::testing::TestWithParam<std::tuple<Engine, Event>> {
 protected:
  Engine engine() const { return std::get<0>(GetParam()); }
  bool teamEvent() const { return std::get<1>(GetParam()).team; }

  // Two classes' worth of jumpers in the second round, as teams of two in a team event; member 1 of
  // team 2 (bib 21) on the hill.
  void fill() {
    f.schema.setOnly("hon", {{"hon", "2"}});
    f.schema.setOnly("newzek", {{"tcode", "T1"}, {"tstno", teamEvent() ? "2-1" : ""}, {"nzek", "21"}, {"sumi", ""}});
    for (int tno = 1; tno <= 4; ++tno) {
      for (int kno = 1; kno <= 2; ++kno) {
        const int bib = tno * 10 + kno;
        f.schema.insert("race", {{"tcode", "T1"},
                                 {"zek", QString::number(bib)},
                                 {"name", u"選手%1"_s.arg(bib)},
                                 {"class1", kno == 1 ? "A" : "B"},
                                 {"tno", QString::number(tno)},
                                 {"kno", QString::number(kno)},
                                 {"h1t", "50.0"},
                                 {"h2t", "51.0"},
                                 {"totalp1", u"%1.5"_s.arg(100 + bib)},
                                 {"totalp2", u"%1.0"_s.arg(90 + bib)},
                                 {"totalpt", u"%1.5"_s.arg(190 + 2 * bib)},
                                 {"tpoint1", u"%1.0"_s.arg(400 + tno)},
                                 {"tpoint2", u"%1.0"_s.arg(380 + tno)},
                                 {"tpointt", u"%1.0"_s.arg(780 + 2 * tno)},
                                 {"st1", bib},
                                 {"st2", 100 - bib}});
      }
      f.schema.insert("dantai",
                      {{"tcode", "T1"}, {"tno", QString::number(tno)}, {"tpoint1", u"%1.0"_s.arg(400 + tno)}});
    }
    for (const char* judge : competition::kJudgeTables)
      f.schema.setOnly(judge, {{"ap", "18.0"}, {"op", "17.5"}, {"lp", "17.0"}, {"tp", "52.5"}});
  }

  BoardFixture f{engine()};
};

TEST_P(RoundTrips, OfOneRefreshAreTheFewestTheEngineAllows) {
  fill();
  LatencyProxy proxy{serverPort(engine())};
  settingsThrough(f.db, QFileInfo(f.settingsPath()).absolutePath(), proxy.port());
  f.start();  // connects and refreshes once
  ASSERT_TRUE(f.dialogs.shown.empty());
  ASSERT_GT(proxy.connections(), 0u) << "the board went round the proxy";

  // The same jumper on the hill; his figures change; the next jumper.
  struct Refresh {
    const char* what;
    std::function<void()> change;
    QString name;
    QString total2;
    QString teamPoints2;
    int firebirdRoundTrips;
  };
  const Refresh refreshes[] = {
      {"same", [] {}, u"選手21"_s, u"111.0"_s, u"382.0"_s, 4},
      {"figures",
       [&] {
         f.schema.update("race", {{"totalp2", "111.5"}, {"totalpt", "232.0"}, {"tpoint2", "383.0"}}, {{"zek", "21"}});
       },
       u"選手21"_s, u"111.5"_s, u"383.0"_s, 6},
      {"next",
       [&] {
         f.schema.setOnly("newzek",
                          {{"tcode", "T1"}, {"tstno", teamEvent() ? "2-2" : ""}, {"nzek", "22"}, {"sumi", ""}});
       },
       u"選手22"_s, u"112.0"_s, u"383.0"_s, 8},
  };
  for (const Refresh& expected : refreshes) {
    SCOPED_TRACE(expected.what);
    expected.change();
    const StatementLog log;
    const std::uint64_t before = proxy.roundTrips();
    f.refresh();
    const auto roundTrips = int(proxy.roundTrips() - before);

    EXPECT_TRUE(f.dialogs.shown.empty());
    EXPECT_EQ(f.text("eName"), expected.name);
    EXPECT_EQ(f.text("eTotal2"), expected.total2);
    if (teamEvent()) {
      EXPECT_EQ(f.text("etmp2"), expected.teamPoints2);
    }

    const int statements = int(log.statements().size());
    ASSERT_EQ(statements, teamEvent() ? 14 : 10) << log.statements().join(u'\n').toStdString();
    if (engine() == Engine::FirebirdServer) {
      EXPECT_EQ(roundTrips, expected.firebirdRoundTrips) << statements << " statements";
    } else {
      EXPECT_EQ(roundTrips, statements);
    }
  }
  if (engine() == Engine::MariaDb) {
    EXPECT_EQ(proxy.connections(), 3u) << "connections the board opened";
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, RoundTrips,
                         ::testing::Combine(::testing::Values(Engine::FirebirdServer, Engine::MariaDb),
                                            ::testing::Values(Event{"Individual", false}, Event{"Team", true})),
                         [](const ::testing::TestParamInfo<std::tuple<Engine, Event>>& p) {
                           return std::string(engineName(std::get<0>(p.param))) + "_" + std::get<1>(p.param).name;
                         });

}  // namespace
