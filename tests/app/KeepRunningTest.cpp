// The unattended board (--keep-running): a database that cannot be read shows a banner over the board
// instead of the message box, closes nothing and is tried again at every tick; the first good refresh
// removes the banner and shows what was written meanwhile. The same at start-up.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>

#include "engines/EngineProfile.h"
#include "support/BoardFixture.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/OwnServer.h"

using namespace Qt::StringLiterals;

namespace {

// A board on a competition in the first round: bib 12 on the hill.
void competition(CompetitionSchema& s) {
  s.setOnly("hon", {{"hon", "1"}});
  s.setOnly("newzek", {{"tcode", "T1"}, {"tstno", ""}, {"nzek", "12"}, {"sumi", ""}});
  s.insert("race", {{"tcode", "T1"}, {"zek", "12"}, {"name", "鷹見 遥斗"}, {"class1", "A"}, {"h1t", "55.0"},
                    {"totalp1", "138.0"}, {"st1", 1}});
}

// Started as `jumpboard --keep-running` starts, the selection panel confirmed.
void startUnattended(BoardFixture& f) {
  f.create();
  f.board().setKeepRunning(true);
  f.board().show();
  f.click("CuteButton1");
}

QLabel* banner(BoardFixture& f) {
  return f.board().findChild<QLabel*>(u"DatabaseDownBanner"_s);
}

bool bannerShown(BoardFixture& f) {
  QLabel* b = banner(f);
  return b && b->isVisibleTo(&f.board());
}

// What the board must still show while its database cannot be read: the last figures it read.
void expectLastFigures(BoardFixture& f) {
  EXPECT_EQ(f.text("eName"), u"鷹見 遥斗"_s);
  EXPECT_EQ(f.text("eTotal1"), u"138.0"_s);
  EXPECT_EQ(f.text("Erank1"), u"1"_s);
  EXPECT_EQ(f.text("lHon"), u"１本目"_s);
}

void expectDownAndTrying(BoardFixture& f) {
  EXPECT_TRUE(f.dialogs.shown.empty()) << f.dialogs.shown.front().text.toStdString();
  EXPECT_FALSE(f.closed());
  EXPECT_TRUE(f.board().timer()->isActive());
  EXPECT_EQ(f.board().board().state, BoardState::DatabaseDown);
  ASSERT_TRUE(bannerShown(f));
  EXPECT_EQ(banner(f)->text(), databaseDownBanner(f.board().board().failingSince));
  EXPECT_TRUE(banner(f)->text().startsWith(u"データベースを読めません（"_s)) << banner(f)->text().toStdString();
}

class KeepRunning : public ::testing::TestWithParam<Engine> {};

// A table that goes and comes back: the same path on every engine.
TEST_P(KeepRunning, ALostTableShowsTheBannerAndTheBoardRecoversByItself) {
  BoardFixture f{GetParam()};
  competition(f.schema);
  startUnattended(f);
  expectLastFigures(f);
  EXPECT_FALSE(bannerShown(f));

  LogCapture log;
  f.db.exec("drop table hon");
  f.refresh();
  expectDownAndTrying(f);
  expectLastFigures(f);
  const QDateTime since = f.board().board().failingSince;
  ASSERT_TRUE(since.isValid());
  f.refresh();  // still down: the same banner, the same time, nothing logged twice
  EXPECT_EQ(f.board().board().failingSince, since);
  EXPECT_TRUE(bannerShown(f));
  int failures = 0;
  for (const LogCapture::Message& m : log.messages) failures += m.text.startsWith(u"refresh failed:"_s);
  EXPECT_EQ(failures, 1);

  // Back, with what the results program wrote meanwhile.
  f.db.exec("create table hon (hon varchar(4))");
  f.db.grantRead(u"hon"_s);
  f.schema.insert("hon", {{"hon", "2"}});
  f.schema.update("race", {{"totalp2", "130.5"}, {"totalpt", "268.5"}, {"h2t", "54.0"}});
  f.refresh();
  EXPECT_TRUE(f.dialogs.shown.empty());
  EXPECT_FALSE(bannerShown(f));
  EXPECT_EQ(f.board().board().state, BoardState::Running);
  EXPECT_FALSE(f.board().board().failingSince.isValid());
  EXPECT_EQ(f.text("lHon"), u"２本目"_s);
  EXPECT_EQ(f.text("eSougou"), u"268.5"_s);
  EXPECT_TRUE(log.contains("jumpboard.refresh", QtInfoMsg, u"can be read again"_s));
}

// Without the option a failed refresh still shows its message and closes the board.
TEST_P(KeepRunning, WithoutTheOptionTheBoardClosesAsBefore) {
  BoardFixture f{GetParam()};
  competition(f.schema);
  f.start();
  f.db.exec("drop table hon");
  f.refresh();
  EXPECT_EQ(f.dialogs.texts(Dialogs::Kind::Message), QStringList{u"データベースが稼動していません。"_s});
  EXPECT_TRUE(f.closed());
  EXPECT_EQ(banner(f), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, KeepRunning, ::testing::ValuesIn(testEngines()), engineTestName);

// A server that stops mid-competition and starts again, through the profile the board uses for it.
class KeepRunningServer : public ::testing::TestWithParam<Engine> {
 protected:
  TestServer& server() { return own.server(); }

  OwnServer own{GetParam()};
  EngineServers servers = own.servers;
};

TEST_P(KeepRunningServer, TheBoardRecoversWhenTheServerIsBack) {
  const EngineProfile profile = serverProfileOf(GetParam());
  BoardFixture f{GetParam(), {}, profile.map, servers};
  f.writeSettings(profile.settings);
  competition(f.schema);
  startUnattended(f);
  expectLastFigures(f);

  server().halt();
  f.refresh();
  expectDownAndTrying(f);
  expectLastFigures(f);
  f.refresh();  // and again, while it is away
  expectDownAndTrying(f);

  server().restart();
  f.db.reopen();
  // The next jumper came while the board could not read.
  f.schema.insert("race", {{"tcode", "T1"}, {"zek", "14"}, {"name", "白峰 航大"}, {"class1", "A"}, {"h1t", "54.0"},
                           {"totalp1", "141.0"}, {"st1", 2}});
  f.schema.update("newzek", {{"nzek", "14"}});
  f.refresh();
  EXPECT_TRUE(f.dialogs.shown.empty());
  EXPECT_FALSE(bannerShown(f));
  EXPECT_EQ(f.board().board().state, BoardState::Running);
  EXPECT_EQ(f.text("eName"), u"白峰 航大"_s);
  EXPECT_EQ(f.text("eTotal1"), u"141.0"_s);
  EXPECT_EQ(f.text("Erank1"), u"1"_s);
}

// A server that is not there at start-up: no box, the timer on, and the board shows the competition
// as soon as the server is.
TEST_P(KeepRunningServer, AtStartUpTheBoardWaitsForTheServer) {
  const EngineProfile profile = serverProfileOf(GetParam());
  BoardFixture f{GetParam(), {}, profile.map, servers};
  f.writeSettings(profile.settings);
  competition(f.schema);
  server().halt();
  f.create();
  f.board().setKeepRunning(true);
  f.board().show();
  EXPECT_TRUE(f.dialogs.shown.empty());
  EXPECT_FALSE(f.closed());
  EXPECT_TRUE(f.board().timer()->isActive());
  EXPECT_TRUE(bannerShown(f));
  EXPECT_EQ(f.board().board().state, BoardState::DatabaseDown);

  server().restart();
  f.refresh();
  EXPECT_TRUE(f.dialogs.shown.empty());
  EXPECT_FALSE(bannerShown(f));
  expectLastFigures(f);
}

INSTANTIATE_TEST_SUITE_P(Servers, KeepRunningServer, ::testing::Values(Engine::FirebirdServer, Engine::MariaDb),
                         engineTestName);

}  // namespace
