// `jumpboard --publish` as a user starts it, on a SQLite competition, against a real mosquitto: what
// the broker's viewers see while the competition goes on, when the board dies, when its password is
// wrong and when the broker stops answering; and the arguments that end the program at once.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include "app/BoardProcess.h"
#include "platform/settings/SettingsPaths.h"
#include "support/EngineDb.h"
#include "support/MqttClient.h"
#include "support/QtPrinters.h"
#include "support/TestServers.h"
#include "support/WebFixture.h"
#include "web/Meeting.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kPrefix = QString::fromLatin1(MosquittoServer::kPrefix);
const QString kBoardTopic = kPrefix + u"/board"_s;
const QString kStatusTopic = kPrefix + u"/status"_s;

auto named(const QString& name) {
  return [name](const QJsonObject& b) { return b[u"jumper"_s][u"name"_s].toString() == name; };
}
auto online(bool on) {
  return [on](const QJsonObject& s) { return s[u"online"_s].toBool(!on) == on; };
}

class PublishProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    broker = MosquittoServer::start();
    meeting::individualFirstRound(schema);
    QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
    db.writeDbLayerIni({}, dbLayerConfigPath(settingsPath()));
    writePublishSection(QString::fromLatin1(MosquittoServer::kBoardPassword));
  }

  QString configHome() const { return m_config.path(); }
  QString settingsPath() const { return m_config.filePath(u"Velmon/Skyleaper/Skycfg.ini"_s); }
  void writePublishSection(const QString& password) {
    QFile f(settingsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(u"[Publish]\nUser=%1\nPassword=%2\n"_s.arg(QLatin1String(MosquittoServer::kBoardUser), password).toUtf8());
  }
  QString url() const { return u"mqtt://127.0.0.1:%1/%2"_s.arg(broker->port()).arg(kPrefix); }

  std::unique_ptr<BoardProcess> startBoard(QStringList more = {}) {
    return std::make_unique<BoardProcess>(boardEnvironment(configHome()), QStringList{u"--publish"_s, url()} + more);
  }
  std::unique_ptr<MqttClient> viewer() {
    auto client = std::make_unique<MqttClient>(
        broker->port(), MqttClient::Login{QString::fromLatin1(MosquittoServer::kViewerUser),
                                          QString::fromLatin1(MosquittoServer::kViewerPassword)});
    client->subscribe(kPrefix + u"/#"_s);
    return client;
  }

  std::unique_ptr<MosquittoServer> broker;
  EngineDb db{Engine::SQLite};
  CompetitionSchema schema{db};

 private:
  QTemporaryDir m_config;
};

TEST_F(PublishProgramTest, ADatabaseChangeReachesAViewerWithinTheTick) {
  auto board = startBoard();
  auto watching = viewer();
  ASSERT_TRUE(watching->waitFor(kBoardTopic, named(u"山田 太郎"_s), 30s)) << board->log().toStdString();
  ASSERT_TRUE(watching->waitFor(kStatusTopic, [](const QJsonObject& s) { return s[u"databaseReadable"_s].toBool(); }));

  // The next jumper takes the hill, as the results program writes it.
  QElapsedTimer sinceWrite;
  schema.setOnly("newzek", {{"tcode", "101"}, {"tstno", ""}, {"nzek", "14"}, {"sumi", ""}});
  sinceWrite.start();
  const auto next = watching->waitFor(kBoardTopic, named(u"佐藤 次郎"_s), 10s);
  ASSERT_TRUE(next);
  EXPECT_LT(sinceWrite.elapsed(), 3000) << "within the 2000 ms tick that reads it, and a little";
  EXPECT_EQ(next->json()[u"jumper"_s][u"bib"_s].toString(), u"14"_s);
  EXPECT_EQ(next->json()[u"state"_s].toString(), u"running"_s);
}

TEST_F(PublishProgramTest, ABoardKilledIsSaidOfflineByTheBroker) {
  auto board = startBoard();
  auto watching = viewer();
  ASSERT_TRUE(watching->waitFor(kStatusTopic, online(true), 30s)) << board->log().toStdString();
  board->signal(SIGKILL);
  const auto status = watching->waitFor(kStatusTopic, online(false), 10s);
  ASSERT_TRUE(status) << "the broker's last will for the board";
  EXPECT_FALSE(status->json().contains(u"lastRefresh"_s)) << "the will, not a farewell the board could not say";
  auto late = viewer();
  EXPECT_TRUE(late->waitFor(kStatusTopic, online(false), 5s)) << "kept for viewers who come later";
}

TEST_F(PublishProgramTest, AWrongPasswordIsLoggedOnceAndTheBoardGoesOn) {
  writePublishSection(u"wrong"_s);
  auto board = startBoard();
  ASSERT_TRUE(board->waitForLog(u"refused"_s)) << board->log().toStdString();
  // Tries again meanwhile (after 1 s, then 2 s more), refreshing at every tick.
  const qsizetype refreshes = board->log().count(u"refreshed:"_s);
  board->waitForLog(u"(what the board never says)"_s, 4000);  // reads what it says for 4 s
  const QString log = board->log();
  EXPECT_EQ(log.count(u"jumpboard.mqtt"_s), 1) << log.toStdString();
  EXPECT_TRUE(log.contains(u"the broker refused the board's login"_s)) << log.toStdString();
  EXPECT_TRUE(log.contains(u"User and Password"_s)) << "says what to change";
  EXPECT_FALSE(log.contains(u"wrong"_s)) << "never the password itself";
  EXPECT_GE(log.count(u"refreshed:"_s), refreshes + 1);
  EXPECT_TRUE(board->running());
  QFile brokerLog(broker->log());
  ASSERT_TRUE(brokerLog.open(QIODevice::ReadOnly));
  EXPECT_GE(brokerLog.readAll().count("not authorised"), 2) << "it tried more than once";
}

TEST_F(PublishProgramTest, WhileTheBrokerSleepsTheBoardGoesOn) {
  const quint16 port = quint16(unusedLoopbackPort());
  auto board = startBoard({u"--serve"_s, QString::number(port)});
  auto watching = viewer();
  ASSERT_TRUE(watching->waitFor(kBoardTopic, named(u"山田 太郎"_s), 30s)) << board->log().toStdString();

  broker->pause();
  schema.setOnly("newzek", {{"tcode", "101"}, {"tstno", ""}, {"nzek", "14"}, {"sumi", ""}});
  const QUrl api(u"http://127.0.0.1:%1/api/board"_s.arg(port));
  QJsonObject shown;
  ASSERT_TRUE(spinUntil(
      [&] {
        shown = httpJson(api);
        return shown[u"jumper"_s][u"name"_s].toString() == u"佐藤 次郎"_s;
      },
      3s))
      << "the window drew the change within the tick";
  const QString refreshed = shown[u"lastRefresh"_s].toString();
  EXPECT_TRUE(spinUntil([&] { return httpJson(api)[u"lastRefresh"_s].toString() > refreshed; }, 3s))
      << "and the next tick came";
  broker->resume();

  EXPECT_TRUE(watching->waitFor(kBoardTopic, named(u"佐藤 次郎"_s), 10s));
}

TEST_F(PublishProgramTest, ArgumentsThatCannotServeEndTheProgramWithTheReason) {
  struct Case {
    QString url;
    QByteArray settings;
    const char* says;
    int status;  // 2: a wrong argument; 1: settings that cannot serve
  };
  for (const Case& c : {
           Case{u"mqtt://127.0.0.1"_s, {}, "no topic prefix", 2},
           Case{u"mqtt://board:secret@127.0.0.1/x"_s, {}, "settings file", 2},
           Case{u"ws://127.0.0.1/x"_s, {}, "mqtt://", 2},
           Case{u"mqtt://127.0.0.1/x"_s, "[Publish]\nPassword=secret\n", "a Password without a User", 1},
           Case{u"mqtts://127.0.0.1/x"_s, "[Publish]\nCAFile=/nowhere/ca.pem\n", "cannot read /nowhere/ca.pem", 1},
       }) {
    QFile f(settingsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.settings);
    f.close();
    BoardProcess board(boardEnvironment(configHome()), {u"--publish"_s, c.url});
    ASSERT_TRUE(board.waitForEnd()) << c.url.toStdString();
    EXPECT_EQ(board.exitCode(), c.status) << c.url.toStdString();
    EXPECT_TRUE(board.log().contains(QLatin1String(c.says))) << board.log().toStdString();
  }
}

}  // namespace
