// The program's option as a user gives it: `jumpboard --serve` serves the board it shows, a bad address
// ends the program with the reason, and without the option the board listens on no port at all.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include "Meeting.h"
#include "platform/settings/SettingsPaths.h"
#include "support/QtPrinters.h"
#include "support/TestServers.h"
#include "support/WebFixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The real program on a SQLite competition, with settings of its own (XDG_CONFIG_HOME).
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    meeting::individualFirstRound(schema);
    const QString settings = m_config.filePath(u"Velmon/Skyleaper/Skycfg.ini"_s);
    QDir().mkpath(QFileInfo(settings).absolutePath());
    db.writeDbLayerIni({}, dbLayerConfigPath(settings));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_CONFIG_HOME"_s, m_config.path());
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    program.setProcessEnvironment(env);
    program.setProgram(QStringLiteral(JUMPBOARD_PROGRAM));
  }
  void TearDown() override {
    program.kill();
    program.waitForFinished();
  }

  static quint16 freePort() { return quint16(unusedLoopbackPort()); }

  // TCP ports the program listens on, from the kernel's tables.
  QList<int> listeningPorts() {
    QSet<QString> inodes;
    const QString fds = u"/proc/%1/fd"_s.arg(program.processId());
    for (const QString& fd : QDir(fds).entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
      const QString target = QFile::symLinkTarget(fds + u'/' + fd);
      const QRegularExpressionMatch m = QRegularExpression(u"socket:\\[(\\d+)\\]"_s).match(target);
      if (m.hasMatch()) inodes.insert(m.captured(1));
    }
    QList<int> ports;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
      QFile f{QLatin1String(table)};
      if (!f.open(QIODevice::ReadOnly)) continue;
      for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> cols = line.simplified().split(' ');
        if (cols.size() > 9 && cols[3] == "0A" && inodes.contains(QString::fromLatin1(cols[9])))
          ports << cols[1].split(':').last().toInt(nullptr, 16);
      }
    }
    return ports;
  }

  EngineDb db{Engine::SQLite};
  CompetitionSchema schema{db};
  QProcess program;

 private:
  QTemporaryDir m_config;
};

TEST_F(ProgramTest, ServeServesTheBoardItShows) {
  const quint16 port = freePort();
  program.setArguments({u"--serve"_s, u"127.0.0.1:%1"_s.arg(port)});
  program.start();
  const QUrl board(u"http://127.0.0.1:%1/api/board"_s.arg(port));
  QJsonObject json;
  EXPECT_TRUE(spinUntil(
      [&] {
        json = httpJson(board);
        return json.value(u"state"_s).toString() == u"running"_s;
      },
      30s));
  EXPECT_EQ(json[u"jumper"_s][u"name"_s].toString(), u"山田 太郎"_s);
  EXPECT_TRUE(spinUntil([&] { return httpGet(QUrl(u"http://127.0.0.1:%1/api/layout"_s.arg(port))).status == 200; }));
  EXPECT_EQ(listeningPorts(), QList<int>{port});
}

TEST_F(ProgramTest, ABadAddressEndsTheProgramWithTheReason) {
  QTcpServer taken;
  ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
  struct Case {
    QString value;
    const char* says;
    int status;  // 2: not an address, as any wrong option; 1: an address that cannot be served
  };
  for (const Case& c : {Case{u"http"_s, "is no port", 2}, Case{u"example.org:80"_s, "is no IP address", 2},
                        Case{u"%1"_s.arg(taken.serverPort()), "already in use", 1}}) {
    program.setArguments({u"--serve"_s, c.value});
    program.start();
    ASSERT_TRUE(program.waitForFinished(30000)) << c.value.toStdString();
    EXPECT_EQ(program.exitCode(), c.status) << c.value.toStdString();
    const QString said = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(said.contains(QLatin1String(c.says))) << said.toStdString();
  }
}

TEST_F(ProgramTest, WithoutTheOptionNoPortIsOpened) {
  program.start();
  ASSERT_TRUE(program.waitForStarted());
  // Up and refreshing: it has connected to the database.
  QByteArray said;
  ASSERT_TRUE(spinUntil(
      [&] {
        said += program.readAllStandardError();
        return said.contains("connected to Jump");
      },
      30s))
      << said.toStdString();
  EXPECT_TRUE(listeningPorts().isEmpty());
  EXPECT_EQ(program.state(), QProcess::Running);
}

}  // namespace
