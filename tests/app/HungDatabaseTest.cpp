// A database server that stops answering (stopped with SIGSTOP, as a hung server or a link that drops
// packets without a reset behaves) never holds the window: while a statement waits, the window draws,
// takes keys and clicks, and 閉じる or a stop signal ends the program at once with the settings written.
// Without --keep-running the failure message still shows once, whatever ticks fall meanwhile, and the
// window closes. Here the statements may wait 30 s (ReadTimeout), so that a window held by one shows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <csignal>

#include "BoardProcess.h"
#include "VirtualDisplay.h"
#include "engines/EngineProfile.h"
#include "platform/settings/SettingsPaths.h"
#include "support/BoardFixture.h"
#include "support/OwnServer.h"

using namespace Qt::StringLiterals;

namespace {

const QString kDatabaseDown = u"データベースが稼動していません。"_s;
// Both aliases' sections: long waits for a statement and a refresh, so that a held window would show.
const QString kLongWaits = u"\n[Jump]\nReadTimeout=30\nRefreshTimeout=30\n[JumpLocal]\nReadTimeout=30\nRefreshTimeout=30\n"_s;

void competition(CompetitionSchema& s) {
  s.setOnly("hon", {{"hon", "1"}});
  s.setOnly("newzek", {{"tcode", "T1"}, {"tstno", ""}, {"nzek", "12"}, {"sumi", ""}});
  s.insert("race", {{"tcode", "T1"}, {"zek", "12"}, {"name", "Hisagi Ren"}, {"class1", "A"}, {"h1t", "55.0"},
                    {"totalp1", "120.5"}, {"st1", 1}});
}

const QDateTime kLongAgo(QDate(2001, 1, 1), QTime(0, 0));

// Dated long ago, so that a write at the close shows.
void dateLongAgo(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(kLongAgo, QFileDevice::FileModificationTime));
}

// "Server" is not "local": the server profile, and the close writes "server" back.
QString changedAtClose(QString settings) {
  return settings.replace(u"DbDir=server"_s, u"DbDir=Server"_s);
}

void appendTo(const QString& path, const QString& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::Append)) << path.toStdString();
  file.write(text.toUtf8());
}

// The longest the event loop went without turning while it ran for `ms`.
qint64 longestHoldWithin(int ms) {
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0;
  qint64 longest = 0;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    longest = std::max(longest, clock.elapsed() - last);
    last = clock.elapsed();
  });
  probe.start(5);
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
  return std::max(longest, clock.elapsed() - last);
}

class HungServer : public ::testing::TestWithParam<Engine> {
 protected:
  HungServer() {
    f.writeSettings(changedAtClose(profile.settings));
    competition(f.schema);
  }
  void TearDown() override {
    own.resume();
    // A thread left in the database client ends once the server answers again.
    for (int i = 0; i < 600 && BoardReader::runningThreads() > 0; ++i) QThread::msleep(50);
  }

  OwnServer own{GetParam()};
  EngineProfile profile = serverProfileOf(GetParam());
  BoardFixture f{GetParam(), {}, profile.map, own.servers};
};

TEST_P(HungServer, UnattendedTheWindowAnswersAndClosesAtOnceWhileAStatementWaits) {
  appendTo(dbLayerConfigPath(f.settingsPath()), kLongWaits);
  dateLongAgo(f.settingsPath());
  f.create();
  f.board().setKeepRunning(true);
  f.board().show();
  f.click("CuteButton1");
  ASSERT_EQ(f.text("eName"), u"Hisagi Ren"_s);

  own.pause();
  f.board().UpdateDisplay();  // a tick: its refresh waits on the server
  EXPECT_LT(longestHoldWithin(1500), 500);
  ASSERT_TRUE(f.board().reader().refreshing());
  f.board().Timer1Timer();  // a tick while it waits starts no second refresh
  EXPECT_TRUE(f.board().reader().refreshing());
  EXPECT_EQ(f.text("eName"), u"Hisagi Ren"_s);

  // 閉じる: the window closes at once, the choice is saved, the end does not wait for the server.
  QElapsedTimer clock;
  clock.start();
  QTest::mouseClick(qobject_cast<QAbstractButton*>(f.control("Button4")), Qt::LeftButton);
  EXPECT_TRUE(f.closed());
  EXPECT_GT(QFileInfo(f.settingsPath()).lastModified(), kLongAgo);
  EXPECT_TRUE(f.readSettings().contains(u"DbDir=server"_s)) << f.readSettings().toStdString();
  f.end();
  const qint64 ended = clock.elapsed();
  std::printf("[  FIGURE  ] %s: closed and ended in %lld ms while a statement waited\n", engineName(GetParam()),
              static_cast<long long>(ended));
  EXPECT_LT(ended, 1000);
  EXPECT_TRUE(f.dialogs.shown.empty());
}

TEST_P(HungServer, WithoutTheOptionTheMessageShowsOnceWhateverTicksFallAndTheWindowCloses) {
  appendTo(dbLayerConfigPath(f.settingsPath()), u"\n[Jump]\nReadTimeout=3\n[JumpLocal]\nReadTimeout=3\n"_s);
  QElapsedTimer clock;
  f.start();
  ASSERT_EQ(f.text("eName"), u"Hisagi Ren"_s);

  own.pause();
  f.board().UpdateDisplay();
  int ticks = 0;
  QTimer ticking;
  QObject::connect(&ticking, &QTimer::timeout, [&] {
    ++ticks;
    f.board().Timer1Timer();
  });
  ticking.start(200);
  EXPECT_LT(longestHoldWithin(1000), 500);
  clock.start();
  f.settle();  // the statement's own wait ends it
  ticking.stop();
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_GT(ticks, 3);
  EXPECT_EQ(f.dialogs.texts(Dialogs::Kind::Message), QStringList{kDatabaseDown});
  EXPECT_TRUE(f.closed());
  // What the board showed stays while the message is up.
  EXPECT_EQ(f.text("eName"), u"Hisagi Ren"_s);
}

INSTANTIATE_TEST_SUITE_P(Servers, HungServer, ::testing::Values(Engine::FirebirdServer, Engine::MariaDb),
                         engineTestName);

// The program on a virtual display, unattended on the big screen, its server stopped: F11 gives a window
// at once; then 閉じる, or SIGTERM, ends the program within a second, the settings written.
enum class Stop { CloseButton, Sigterm };

class HungServerProgram : public ::testing::TestWithParam<std::tuple<Engine, Stop>> {};

TEST_P(HungServerProgram, F11AndClosingAnswerAtOnce) {
  const auto [engine, stop] = GetParam();
  OwnServer own{engine};
  const EngineProfile profile = serverProfileOf(engine);
  EngineDb db{engine, own.servers};
  CompetitionSchema schema{db};
  competition(schema);
  const auto resume = qScopeGuard([&own] { own.resume(); });  // before the fixtures need their server

  QTemporaryDir home;
  const QString settings = home.filePath(u"Velmon/Skyleaper/Skycfg.ini"_s);
  ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).absolutePath()));
  {
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(changedAtClose(profile.settings).toUtf8());
  }
  dateLongAgo(settings);
  db.writeDbLayerIni(profile.map, dbLayerConfigPath(settings));
  appendTo(dbLayerConfigPath(settings), kLongWaits);

  const QSize screen(1280, 1024);
  VirtualDisplay x{{screen}};
  ASSERT_FALSE(x.name().isEmpty()) << "Xvfb did not start";
  QProcessEnvironment env = boardEnvironment(home.path(), u"xcb"_s);
  env.insert(u"DISPLAY"_s, x.name());
  BoardProcess program(env, {u"--keep-running"_s, u"--fullscreen"_s});
  ASSERT_TRUE(program.waitForLog(u"refreshed: state=running round=1 bib=12"_s)) << program.log().toStdString();
  const QString shots = QDir::temp().filePath(u"jumpboard-hung-%1.png"_s.arg(QCoreApplication::applicationPid()));
  waitForScreen(x, 0, shots, [](const QImage& shot) { return shot.pixel(2, 2) != qRgb(0, 0, 0); });

  own.pause();
  QThread::msleep(2500);  // a tick has come by now: its refresh waits on the server
  const int refreshedBefore = int(program.log().count(u"refreshed:"_s));

  // F11: the board in a window of its own size, the screen black around it.
  QElapsedTimer clock;
  clock.start();
  x.xdotool(0, {u"mousemove"_s, u"640"_s, u"512"_s, u"key"_s, u"F11"_s});
  const QPoint corner(screen.width() - 3, screen.height() - 3);
  const QImage window = waitForScreen(
      x, 0, shots, [&](const QImage& shot) { return shot.pixel(corner) == qRgb(0, 0, 0); }, 5000);
  const qint64 f11 = clock.elapsed();
  ASSERT_EQ(window.pixel(corner), qRgb(0, 0, 0));
  QRect board;
  for (int y = 0; y < window.height(); ++y)
    for (int x0 = 0; x0 < window.width(); ++x0)
      if (window.pixel(x0, y) != qRgb(0, 0, 0)) board |= QRect(x0, y, 1, 1);
  ASSERT_GT(board.width(), 800);

  if (stop == Stop::CloseButton) {
    // 確認 takes the selection panel away, then 閉じる; both at the board's own scale.
    x.xdotool(0, {u"mousemove"_s, QString::number(board.left() + 192 + 76), QString::number(board.top() + 152 + 24),
                  u"click"_s, u"1"_s});
    const QImage uncovered = waitForScreen(x, 0, shots, [&](const QImage& shot) {
      return differingPixels(shot, window) > 1000;
    }, 5000);
    EXPECT_GT(differingPixels(uncovered, window), 1000);
    clock.restart();
    x.xdotool(0, {u"mousemove"_s, QString::number(board.left() + 736 + 29), QString::number(board.top() + 32 + 12),
                  u"click"_s, u"1"_s});
  } else {
    clock.restart();
    program.signal(SIGTERM);
  }
  ASSERT_TRUE(program.waitForEnd(20000)) << program.log().toStdString();
  const qint64 ended = clock.elapsed();
  std::printf("[  FIGURE  ] %s: F11 answered in %lld ms, the program ended %lld ms after %s\n",
              engineName(engine), static_cast<long long>(f11), static_cast<long long>(ended),
              stop == Stop::CloseButton ? "閉じる" : "SIGTERM");
  EXPECT_LT(f11, 3000);   // a held window would wait for the statement: 30 s
  EXPECT_LT(ended, 1500);
  EXPECT_EQ(program.exitCode(), 0) << program.log().toStdString();
  EXPECT_GT(QFileInfo(settings).lastModified(), kLongAgo);
  // Nothing was read while the server was stopped.
  EXPECT_EQ(int(program.log().count(u"refreshed:"_s)), refreshedBefore) << program.log().toStdString();
  QFile::remove(shots);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, HungServerProgram,
    ::testing::Combine(::testing::Values(Engine::FirebirdServer, Engine::MariaDb),
                       ::testing::Values(Stop::CloseButton, Stop::Sigterm)),
    [](const ::testing::TestParamInfo<std::tuple<Engine, Stop>>& p) {
      return std::string(engineName(std::get<0>(p.param))) +
             (std::get<1>(p.param) == Stop::CloseButton ? "_CloseButton" : "_Sigterm");
    });

}  // namespace
