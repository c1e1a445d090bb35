// A server that stops answering (its process stopped with SIGSTOP) ends in the board's failure path
// within the layer's timeouts (ConnectTimeout 5 s, ReadTimeout 10 s by default) instead of freezing the
// window. Each case stops a private server of its own; the figures it reaches are printed, and the only
// bound asserted is a generous ceiling, so that a regression fails instead of hanging.
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <tuple>

#include "engines/EngineProfile.h"
#include "platform/settings/SettingsPaths.h"
#include "refresh/RefreshFixture.h"
#include "support/OwnServer.h"

namespace {

constexpr qint64 kCeilingMs = 30000;

// RefreshBound: a statement may wait 30 s but a refresh only 3 s (RefreshTimeout).
enum class Moment { Statement, Connect, StartUp, RefreshBound };
const char* momentName(Moment m) {
  switch (m) {
    case Moment::Statement:
      return "Statement";
    case Moment::Connect:
      return "Connect";
    case Moment::StartUp:
      return "StartUp";
    case Moment::RefreshBound:
      return "RefreshBound";
  }
  return "";
}

class WaitTest : public ::testing::TestWithParam<std::tuple<Engine, Moment>> {
 protected:
  Engine engine() const { return std::get<0>(GetParam()); }

  void report(const char* what, qint64 ms) {
    std::printf("[  FIGURE  ] %s, %s: %.1f s\n", engineName(engine()), what, double(ms) / 1000.0);
    RecordProperty(what, QString::number(double(ms) / 1000.0, 'f', 1).toStdString());
  }

  // The fixture's own admin connection has no timeout: the server answers again before it goes.
  void TearDown() override { own.resume(); }

  OwnServer own{engine()};
  EngineProfile profile = serverProfileOf(engine());
  BoardFixture f{engine(), {}, profile.map, own.servers};

  void competition() {
    f.writeSettings(profile.settings);
    f.schema.setOnly("hon", {{"hon", "1"}});
    f.schema.setOnly("newzek", {{"tcode", "T1"}, {"tstno", ""}, {"nzek", "12"}, {"sumi", ""}});
    f.schema.insert("race", {{"tcode", "T1"}, {"zek", "12"}, {"name", "Sato"}, {"totalp1", "120.5"}});
  }
};

TEST_P(WaitTest, AStoppedServerEndsInTheFailurePath) {
  competition();
  const Moment moment = std::get<1>(GetParam());
  QElapsedTimer clock;

  if (moment == Moment::StartUp) {
    own.pause();
    clock.start();
    f.start();
    const qint64 startUp = clock.elapsed();
    report("start-up", startUp);
    // Start-up drops the failed choice and reports the first query's failure in the error dialog.
    EXPECT_EQ(f.dialogs.texts(Dialogs::Kind::Error).size(), 1);
    EXPECT_FALSE(f.connected());
    EXPECT_LT(startUp, kCeilingMs);
    // The MySQL choice leaves the timer running: its next tick ends in the failure message.
    if (f.board().timer()->isActive()) {
      clock.restart();
      f.refresh();
      report("first tick after start-up", clock.elapsed());
      EXPECT_EQ(f.dialogs.texts(Dialogs::Kind::Message), QStringList{kDatabaseDown});
      EXPECT_TRUE(f.closed());
    }
    return;
  }

  if (moment == Moment::RefreshBound) {
    QFile ini(dbLayerConfigPath(f.settingsPath()));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("\n[Jump]\nReadTimeout=30\nRefreshTimeout=3\n[JumpLocal]\nReadTimeout=30\nRefreshTimeout=3\n");
  }
  f.start();
  ASSERT_TRUE(f.connected());
  ASSERT_EQ(f.text("eName"), u"Sato"_s);
  ASSERT_TRUE(f.dialogs.shown.empty());
  if (moment == Moment::Connect) f.disconnect();  // the next refresh connects again

  own.pause();
  clock.start();
  f.refresh();
  const qint64 refresh = clock.elapsed();
  report(moment == Moment::Connect        ? "connect"
         : moment == Moment::RefreshBound ? "statement, refresh bound 3 s"
                                          : "statement",
         refresh);
  if (moment == Moment::RefreshBound) {
    EXPECT_LT(refresh, 10000);  // the statement's own wait: 30 s
  }
  EXPECT_EQ(f.dialogs.texts(Dialogs::Kind::Message), QStringList{kDatabaseDown});
  EXPECT_TRUE(f.closed());
  EXPECT_LT(refresh, kCeilingMs);

  // The end of the program lets go of the connection without waiting on the stopped server.
  clock.restart();
  f.end();
  report("end of the program", clock.elapsed());
  EXPECT_LT(clock.elapsed(), kCeilingMs);
}

INSTANTIATE_TEST_SUITE_P(Servers, WaitTest,
                         ::testing::Combine(::testing::Values(Engine::FirebirdServer, Engine::MariaDb),
                                            ::testing::Values(Moment::Statement, Moment::Connect, Moment::StartUp,
                                                              Moment::RefreshBound)),
                         [](const ::testing::TestParamInfo<std::tuple<Engine, Moment>>& p) {
                           return std::string(engineName(std::get<0>(p.param))) + "_" +
                                  momentName(std::get<1>(p.param));
                         });

}  // namespace
