// The pages that follow a broker, as a person far from the hill sees them: `jumpboard --export-pages`
// writes them out, a real headless Chromium opens them from those files with the broker in their address
// (its WebSocket listener, where anyone may read), and the real program publishes to that broker. The
// page shows the board and its changes, and says plainly when the board or the broker is gone.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <csignal>

#include "app/BoardProcess.h"
#include "platform/settings/SettingsPaths.h"
#include "support/Chromium.h"
#include "support/EngineDb.h"
#include "support/QtPrinters.h"
#include "support/TestServers.h"
#include "web/Meeting.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Each test starts its own broker, fills an SQLite meeting at an individual first round, writes
// the settings the program reads, and exports the pages into a temporary folder before the test
// body runs.
class BrokerPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    broker = MosquittoServer::start();
    meeting::individualFirstRound(schema);
    const QString settings = m_config.filePath(u"Velmon/Skyleaper/Skycfg.ini"_s);
    // The settings file lies two folders deep under the temporary config folder, and QFile does
    // not create missing folders, so they are made first.
    QDir().mkpath(QFileInfo(settings).absolutePath());
    // The database layer's settings go to the path dbLayerConfigPath derives from the settings
    // file, so the board finds the SQLite meeting.
    db.writeDbLayerIni({}, dbLayerConfigPath(settings));
    QFile f(settings);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The board's broker user and password; QLatin1String because the MosquittoServer constants
    // are char strings.
    f.write(u"[Publish]\nUser=%1\nPassword=%2\n"_s
                .arg(QLatin1String(MosquittoServer::kBoardUser), QLatin1String(MosquittoServer::kBoardPassword))
                .toUtf8());
    f.close();

    // The export runs to its end before any test; a nonzero exit fails the setup and prints the
    // program's log.
    BoardProcess exporting(boardEnvironment(m_config.path()), {u"--export-pages"_s, m_pages.path()});
    ASSERT_TRUE(exporting.waitForEnd());
    ASSERT_EQ(exporting.exitCode(), 0) << exporting.log().toStdString();
  }
  // The browser exists only if a test opened a page; any error it gathered from any tab fails that
  // test.
  void TearDown() override {
    if (m_browser) {
      EXPECT_TRUE(m_browser->errors().isEmpty()) << m_browser->errors().join(u'\n').toStdString();
    }
  }

  // Each call starts a new board process publishing to the broker's port under the prefix; the
  // caller owns it.
  std::unique_ptr<BoardProcess> startBoard() {
    return std::make_unique<BoardProcess>(
        boardEnvironment(m_config.path()),
        QStringList{u"--publish"_s, u"mqtt://127.0.0.1:%1/%2"_s.arg(broker->port()).arg(QLatin1String(MosquittoServer::kPrefix))});
  }

  // An exported page, from its file, following the broker.
  Chromium::Tab open(const char* file, QSize size, std::optional<QColor> background = {}) {
    // The browser starts on the first open, so the export-only test never launches Chromium.
    if (!m_browser) m_browser = std::make_unique<Chromium>();
    QUrl url = QUrl::fromLocalFile(m_pages.filePath(QLatin1String(file)));
    QUrlQuery query;
    // The page learns the broker's WebSocket address and the topic prefix from its query string,
    // since it is opened from a file.
    query.addQueryItem(u"mqtt"_s, u"ws://127.0.0.1:%1"_s.arg(broker->webSocketPort()));
    query.addQueryItem(u"prefix"_s, QLatin1String(MosquittoServer::kPrefix));
    url.setQuery(query);
    return m_browser->open(url, size, background);
  }
  Chromium& browser() { return *m_browser; }

  QString text(const Chromium::Tab& tab, const char* id) {
    return browser().evaluate(tab, u"document.getElementById('%1').textContent"_s.arg(QLatin1String(id))).toString();
  }
  // A null screenshot fails here; ASSERT_FALSE returns only from this helper, so the test goes on.
  void picture(const Chromium::Tab& tab, const char* name) {
    QDir().mkpath(QStringLiteral(JUMPBOARD_PICTURES_DIR));
    const QImage shot = browser().screenshot(tab);
    ASSERT_FALSE(shot.isNull());
    shot.save(QStringLiteral(JUMPBOARD_PICTURES_DIR "/broker-%1.png").arg(QLatin1String(name)));
  }

  std::unique_ptr<MosquittoServer> broker;
  EngineDb db{Engine::SQLite};
  CompetitionSchema schema{db};
  QTemporaryDir m_pages;

 private:
  QTemporaryDir m_config;
  std::unique_ptr<Chromium> m_browser;
};

// A script expression, true once a page says it follows a live board; waitFor polls it in a tab.
const QString kLive = u"document.body.dataset.state === 'live'"_s;

TEST_F(BrokerPagesTest, TheExportHoldsEveryPageAndWhatItLoadsLinkedRelatively) {
  const QDir pages(m_pages.path());
  // The files the board serves, byte for byte (the MQTT client and its licence as npm serves them).
  for (const auto& [exported, served] : {std::pair{"board.js", ":/web/board.js"}, {"board.css", ":/web/board.css"},
                                         {"overlay.js", ":/web/overlay.js"}, {"overlay.css", ":/web/overlay.css"},
                                         {"standings.js", ":/web/standings.js"}, {"standings.css", ":/web/standings.css"},
                                         {"standings-overlay.js", ":/web/standings-overlay.js"},
                                         {"standings-overlay.css", ":/web/standings-overlay.css"},
                                         {"feed.js", ":/web/feed.js"}, {"brokerfeed.js", ":/web/brokerfeed.js"},
                                         {"mqtt.min.js", ":/web/mqtt.min.js"}, {"mqtt.LICENSE.md", ":/web/mqtt.LICENSE.md"}}) {
    QFile a(pages.filePath(QLatin1String(exported))), b{QLatin1String(served)};
    ASSERT_TRUE(a.open(QIODevice::ReadOnly)) << exported;
    ASSERT_TRUE(b.open(QIODevice::ReadOnly)) << served;
    EXPECT_EQ(a.readAll(), b.readAll()) << exported;
  }
  // The pages, whose links lead to the files beside them wherever the folder lies.
  for (const char* html : {"index.html", "overlay.html", "standings.html", "standings-overlay.html"}) {
    QFile f(pages.filePath(QLatin1String(html)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << html;
    const QString text = QString::fromUtf8(f.readAll());
    int links = 0;
    // Every double-quoted src or href counts: none may start with '/', and each must name a file
    // that exists in the folder, so the pages work wherever it is copied.
    for (const QRegularExpressionMatch& m : QRegularExpression(u"(?:src|href)=\"([^\"]+)\""_s).globalMatch(text)) {
      ++links;
      EXPECT_FALSE(m.captured(1).startsWith(u'/')) << html << ": " << m.captured(1).toStdString();
      EXPECT_TRUE(pages.exists(m.captured(1))) << html << ": " << m.captured(1).toStdString();
    }
    // At least three links per page, so that a page whose links the pattern misses does not pass
    // with none checked.
    EXPECT_GE(links, 3) << html;
  }
  EXPECT_FALSE(pages.exists(u"board.html"_s)) << "the whole board is the folder's index";
}

TEST_F(BrokerPagesTest, TheBoardFarFromTheHillShowsAChangeWithinTheTick) {
  auto board = startBoard();
  const Chromium::Tab page = open("index.html", {1280, 800});
  // The first live state may take up to 30 s while the board starts and connects; the board's log
  // explains a failure.
  ASSERT_TRUE(browser().waitFor(page, kLive, 30s)) << board->log().toStdString();
  ASSERT_TRUE(browser().waitFor(page, u"document.getElementById('eName').textContent === '山田 太郎'"_s));
  EXPECT_EQ(text(page, "eDist1"), u"92.5"_s);
  EXPECT_EQ(text(page, "lHon"), u"１本目"_s);
  const Chromium::Tab overlay = open("overlay.html", {1920, 1080}, QColor(0, 0, 255));
  ASSERT_TRUE(browser().waitFor(overlay, kLive));
  EXPECT_TRUE(browser().waitFor(overlay, u"document.body.dataset.shown === 'yes'"_s));
  EXPECT_EQ(text(overlay, "name"), u"山田 太郎"_s);

  schema.update("race", {{"dist1", "97.0"}}, {{"zek", "12"}});
  // The clock starts after the write, so it measures the board's tick plus the publish and the
  // page update, bounded at 3 s although the wait allows 10 s.
  QElapsedTimer sinceWrite;
  sinceWrite.start();
  ASSERT_TRUE(browser().waitFor(page, u"document.getElementById('eDist1').textContent === '97.0'"_s, 10s));
  EXPECT_LT(sinceWrite.elapsed(), 3000) << "within the tick that reads it, and a little";
  EXPECT_TRUE(browser().waitFor(overlay, u"document.getElementById('distance').textContent === '97.0'"_s, 5s));
  picture(overlay, "overlay");
  // The overlay is closed before the board's picture is taken, leaving one tab open.
  browser().close(overlay);
  picture(page, "board");
}

// The standings far from the hill: the speaker's table and the leaders from PREFIX/standings, a jump on
// them soon after the write, and the offline board said as on the board's page.
TEST_F(BrokerPagesTest, TheStandingsFarFromTheHillFollowTheBroker) {
  auto board = startBoard();
  const Chromium::Tab table = open("standings.html", {1280, 800});
  const Chromium::Tab leaders = open("standings-overlay.html", {1920, 1080}, QColor(0, 0, 255));
  ASSERT_TRUE(browser().waitFor(table, kLive, 30s)) << board->log().toStdString();
  // Joins the data-bib of the table's rows in their order, e.g. '11,12,14' before the jump.
  const QString bibs = u"[...document.querySelectorAll('#rows tr')].map((r) => r.dataset.bib).join(',')"_s;
  ASSERT_TRUE(browser().waitFor(table, bibs + u" === '11,12,14'"_s));
  EXPECT_EQ(browser().evaluate(table, u"document.querySelector('tr.onHill').dataset.bib"_s).toString(), u"12"_s);
  ASSERT_TRUE(browser().waitFor(leaders, u"document.body.dataset.shown === 'yes'"_s));
  EXPECT_EQ(browser().evaluate(leaders, u"document.querySelectorAll('#rows li').length"_s).toInt(), 2);

  // Bib 14 goes on the hill and his first jump is written: 126.0 puts him above 11 and 12, so the
  // order becomes '14,11,12'.
  schema.setOnly("newzek", {{"tcode", "101"}, {"tstno", ""}, {"nzek", "14"}, {"sumi", ""}});
  schema.update("race", {{"dist1", "99.0"}, {"h1t", "54.0"}, {"totalp1", "126.0"}}, {{"zek", "14"}});
  QElapsedTimer sinceWrite;
  sinceWrite.start();
  ASSERT_TRUE(browser().waitFor(table, bibs + u" === '14,11,12'"_s, 10s));
  EXPECT_LT(sinceWrite.elapsed(), 3000) << "within the tick that reads it, and a little";
  EXPECT_EQ(browser().evaluate(table, u"document.querySelector('tr.onHill').dataset.bib"_s).toString(), u"14"_s);
  // The leaders' list grows from two entries to three once the third jumper has a total.
  EXPECT_TRUE(browser().waitFor(leaders, u"document.querySelectorAll('#rows li').length === 3"_s, 5s));
  picture(table, "standings");

  // SIGKILL gives the board no chance to sign off; the pages must still learn it is gone and the
  // leaders must hide.
  board->signal(SIGKILL);
  ASSERT_TRUE(browser().waitFor(table, u"document.body.dataset.gone === 'board'"_s, 10s));
  EXPECT_TRUE(text(table, "gone").contains(u"The board is offline"_s));
  EXPECT_TRUE(browser().waitFor(leaders, u"document.body.dataset.shown === 'no'"_s));
}

TEST_F(BrokerPagesTest, ThePageSaysWhetherTheBoardOrTheBrokerIsGone) {
  auto board = startBoard();
  const Chromium::Tab page = open("index.html", {1280, 800});
  const Chromium::Tab overlay = open("overlay.html", {1920, 1080}, QColor(0, 0, 255));
  ASSERT_TRUE(browser().waitFor(page, kLive, 30s)) << board->log().toStdString();
  ASSERT_TRUE(browser().waitFor(overlay, u"document.body.dataset.shown === 'yes'"_s));

  // The board dies: the broker says so for it (its last will).
  board->signal(SIGKILL);
  // The page falls back to waiting and shows its gone notice in both languages, visible by
  // computed style, not only by text.
  ASSERT_TRUE(browser().waitFor(page, u"document.body.dataset.gone === 'board'"_s, 10s));
  EXPECT_EQ(browser().evaluate(page, u"document.body.dataset.state"_s).toString(), u"waiting"_s);
  EXPECT_TRUE(text(page, "gone").contains(u"得点板はオフラインです"_s));
  EXPECT_TRUE(text(page, "gone").contains(u"The board is offline"_s));
  EXPECT_TRUE(browser().evaluate(page, u"getComputedStyle(document.getElementById('gone')).display !== 'none'"_s).toBool());
  ASSERT_TRUE(browser().waitFor(overlay, u"document.body.dataset.shown === 'no'"_s));
  EXPECT_TRUE(text(overlay, "gone").contains(u"The board is offline"_s));
  picture(page, "board-offline");

  // The broker goes too.
  broker->halt();
  // With the broker halted the notice changes to the broker; 15 s leaves room for the client to
  // notice the lost connection.
  ASSERT_TRUE(browser().waitFor(page, u"document.body.dataset.gone === 'broker'"_s, 15s));
  EXPECT_TRUE(text(page, "gone").contains(u"ブローカーに接続できません"_s));
  EXPECT_TRUE(text(page, "gone").contains(u"Cannot reach the broker"_s));
  EXPECT_TRUE(browser().waitFor(overlay, u"document.body.dataset.gone === 'broker'"_s, 15s));
  picture(page, "broker-gone");

  // Both come back: the page follows again by itself.
  broker->restart();
  // Assigning the new process replaces the killed one; the page must return to live without being
  // reloaded.
  board = startBoard();
  EXPECT_TRUE(browser().waitFor(page, kLive, 30s));
  EXPECT_TRUE(browser().waitFor(page, u"document.getElementById('eName').textContent === '山田 太郎'"_s));
  EXPECT_TRUE(browser().waitFor(overlay, u"document.body.dataset.shown === 'yes'"_s, 10s));
}

}  // namespace
