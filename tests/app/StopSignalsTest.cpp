// SIGTERM, SIGINT and SIGHUP close the board as its close button 閉じる does: the settings are written
// and the program ends. Run as a program on every engine; on the InterBase profiles the Firebird client
// library, which installs handlers of its own for SIGTERM and SIGINT when it attaches, is in the process.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>

#include "BoardProcess.h"
#include "platform/settings/SettingsPaths.h"
#include "support/CompetitionSchema.h"
#include "support/EngineDb.h"
#include "support/FirebirdClassic.h"

using namespace Qt::StringLiterals;

namespace {

// The board and this test open the same Firebird files.
const QString kFirebirdConfig = useClassicFirebird();

const QDateTime kLongAgo(QDate(2001, 1, 1), QTime(0, 0));

// A settings folder for the board's process: Skycfg.ini and dblayer.ini in <home>/Velmon/Skyleaper.
struct BoardConfig {
  QTemporaryDir home;
  QString settings() const { return home.filePath(u"Velmon/Skyleaper/Skycfg.ini"_s); }
  QString dbLayer() const { return dbLayerConfigPath(settings()); }

  void writeSettings(const QString& text) const {
    QDir().mkpath(QFileInfo(settings()).absolutePath());
    QFile file(settings());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write settings");
    file.write(text.toUtf8());
    file.close();
    // Dated long ago, so that a write at the close shows.
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(kLongAgo, QFileDevice::FileModificationTime))
      throw std::runtime_error("cannot date the settings");
  }
  QString readSettings() const {
    QFile file(settings());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  bool settingsWritten() const { return QFileInfo(settings()).lastModified() > kLongAgo; }
};

const char* signalName(int number) {
  return number == SIGTERM ? "SIGTERM" : number == SIGINT ? "SIGINT" : "SIGHUP";
}

class StopSignal : public ::testing::TestWithParam<std::tuple<Engine, int>> {};

TEST_P(StopSignal, ClosesTheBoardAsItsCloseButtonDoes) {
  const auto [engine, number] = GetParam();
  EngineDb db{engine};
  CompetitionSchema schema{db};
  schema.setOnly("hon", {{"hon", "1"}});
  schema.setOnly("newzek", {{"tcode", "T1"}, {"tstno", ""}, {"nzek", "12"}, {"sumi", ""}});
  schema.insert("race", {{"tcode", "T1"}, {"zek", "12"}, {"name", "鷹見 遥斗"}, {"class1", "A"}, {"totalp1", "138.0"}});

  // The MySQL profile where the engine is MariaDB, the InterBase local profile elsewhere.
  const bool mySql = engine == Engine::MariaDb;
  BoardConfig config;
  // Without the place, which the close then adds: a file that already holds the choice is left as it is.
  config.writeSettings(mySql ? u"[Skylpr]\nDbType=MySQL\n"_s : u"[Skylpr]\nDbType=Interbase\n"_s);
  db.writeDbLayerIni(DbLayerMap{!mySql, false, mySql, false}, config.dbLayer());

  BoardProcess board(boardEnvironment(config.home.path()));
  ASSERT_TRUE(board.waitForLog(u"refreshed: state=running round=1 bib=12 name=鷹見 遥斗"_s))
      << board.log().toStdString();
  board.signal(number);
  ASSERT_TRUE(board.waitForEnd()) << signalName(number) << " did not end the board:\n" << board.log().toStdString();
  EXPECT_EQ(board.exitCode(), 0) << board.log().toStdString();
  EXPECT_TRUE(board.log().contains(u"%1 from process"_s.arg(QString::fromUtf8(signalName(number)))))
      << board.log().toStdString();
  // The connection stayed the board's until the end: no refresh failed, no box came up.
  EXPECT_FALSE(board.log().contains(u"refresh failed"_s)) << board.log().toStdString();
  EXPECT_FALSE(board.log().contains(u" box:"_s)) << board.log().toStdString();

  EXPECT_TRUE(config.settingsWritten());
  EXPECT_TRUE(config.readSettings().contains(mySql ? u"DbType=MySQL"_s : u"DbType=Interbase"_s))
      << config.readSettings().toStdString();
  EXPECT_TRUE(config.readSettings().contains(u"Dbdir=local"_s, Qt::CaseInsensitive))
      << config.readSettings().toStdString();
}

INSTANTIATE_TEST_SUITE_P(EnginesAndSignals, StopSignal,
                         ::testing::Combine(::testing::ValuesIn(testEngines()),
                                            ::testing::Values(SIGTERM, SIGINT, SIGHUP)),
                         [](const auto& p) {
                           return std::string(engineName(std::get<0>(p.param))) + "_" +
                                  signalName(std::get<1>(p.param));
                         });

// A box waits for the operator, who would acknowledge it before pressing 閉じる: so does a stop signal.
TEST(StopSignalWithABoxUp, AcknowledgesItThenCloses) {
  BoardConfig config;
  config.writeSettings(u"[Skylpr]\nDbType=MySQL\n"_s);
  QFile ini(config.dbLayer());
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[JumpLocal]\nJumpLocal=NoSuchBoardSource\n");
  ini.close();

  BoardProcess board(boardEnvironment(config.home.path()));
  // Start-up cannot open the database and says so in the standard error box.
  ASSERT_TRUE(board.waitForLog(u"error box: The ODBC data source NoSuchBoardSource"_s)) << board.log().toStdString();
  board.signal(SIGTERM);
  ASSERT_TRUE(board.waitForEnd()) << board.log().toStdString();
  EXPECT_EQ(board.exitCode(), 0);
  EXPECT_TRUE(config.settingsWritten());
  EXPECT_TRUE(config.readSettings().contains(u"DbType=MySQL"_s)) << config.readSettings().toStdString();
}

// 閉じる does not end the board while its settings cannot be written: it says why and stays. A stop
// signal does the same; the service manager's last resort (SIGKILL) remains.
TEST(StopSignalWithUnwritableSettings, LeavesTheBoardUpAsItsCloseButtonWould) {
  BoardConfig config;
  ASSERT_TRUE(QDir().mkpath(config.settings()));  // a folder where the file should be
  BoardProcess board(boardEnvironment(config.home.path()));
  ASSERT_TRUE(board.waitForLog(u"error box:"_s)) << board.log().toStdString();  // no database mapped
  const qsizetype boxes = board.log().count(u"error box:"_s);
  board.signal(SIGTERM);
  ASSERT_TRUE(board.waitForLog(u"SIGTERM from process"_s)) << board.log().toStdString();
  // The start-up's box is acknowledged, then the close fails with a box of its own, naming the file.
  ASSERT_TRUE(board.waitForLog(config.settings())) << board.log().toStdString();
  EXPECT_EQ(board.log().count(u"error box:"_s), boxes + 1) << board.log().toStdString();
  EXPECT_FALSE(board.waitForEnd(1500));
  EXPECT_TRUE(board.running());
}

}  // namespace
