// The pages as a person sees them, in a real headless Chromium, on every engine: the whole board as the
// window shows it (texts, shown or hidden, colours, places, the layout's switches), a database change on
// the page within one tick, the unattended board's banner with the window's time in any zone and language,
// the board filling any browser window, the overlay over a coloured background showing only the jumper on
// the hill and taking the same share of the picture at every size, and both pages waiting for the board
// while it is gone.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>

#include "Meeting.h"
#include "support/Chromium.h"
#include "support/QtPrinters.h"
#include "support/WebFixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto kOneTick = 2000ms;

class PagesTest : public ::testing::TestWithParam<Engine> {
 protected:
  // A browser that does not start fails every test: thrown from here, it would only have them skipped.
  static void SetUpTestSuite() {
    try {
      s_browser = std::make_unique<Chromium>();
    } catch (const std::exception& e) {
      s_noBrowser = e.what();
    }
  }
  static void TearDownTestSuite() { s_browser.reset(); }
  void SetUp() override { ASSERT_TRUE(s_browser) << s_noBrowser; }
  void TearDown() override {
    if (s_browser) {
      EXPECT_TRUE(browser().errors().isEmpty()) << browser().errors().join(u'\n').toStdString();
    }
  }

  static Chromium& browser() { return *s_browser; }

  Chromium::Tab open(const char* path, QSize size, std::optional<QColor> background = {}) {
    const Chromium::Tab tab = browser().open(f.url(QLatin1String(path)), size, background);
    m_tabs.push_back(tab);
    return tab;
  }

  // The page holds the window's last refresh.
  bool pageHasTheLastRefresh(const Chromium::Tab& tab, std::chrono::milliseconds within = 15s) {
    const QString refreshed = f.board.board().board().lastRefresh.toString(Qt::ISODateWithMs);
    return browser().waitFor(tab, u"document.body.dataset.lastRefresh === '%1'"_s.arg(refreshed), within);
  }

  // Every control of the board on the page against the window: text, shown, colour, place and size.
  void expectPageAsTheWindow(const Chromium::Tab& tab) {
    const QJsonObject page = browser()
                                 .evaluate(tab, uR"(Object.fromEntries([...document.querySelectorAll('#board div')].map(
        (el) => [el.id, {text: el.className === 'panel' ? null : el.textContent, hidden: el.hidden,
                         shown: el.offsetParent !== null, bg: getComputedStyle(el).backgroundColor,
                         x: el.offsetLeft, y: el.offsetTop, width: el.offsetWidth, height: el.offsetHeight}])))"_s)
                                 .toObject();
    ASSERT_FALSE(page.isEmpty());
    for (std::size_t i = 0; i < kControlCount; ++i) {
      const char* name = controlName(controlAt(i));
      SCOPED_TRACE(name);
      const QJsonObject el = page.value(QLatin1String(name)).toObject();
      ASSERT_FALSE(el.isEmpty());
      QWidget* w = f.board.control(name);
      if (qobject_cast<QLineEdit*>(w) || qobject_cast<QLabel*>(w)) {
        EXPECT_EQ(el.value(u"text"_s).toString(), f.board.text(name));
      }
      EXPECT_EQ(el.value(u"hidden"_s).toBool(), w->isHidden());
      EXPECT_EQ(el.value(u"shown"_s).toBool(), w->isVisibleTo(&f.board.board()));
      if (f.board.board().board().shade(controlAt(i)) != Shade::None) {
        const QColor c = f.board.colour(name);
        EXPECT_EQ(el.value(u"bg"_s).toString(), u"rgb(%1, %2, %3)"_s.arg(c.red()).arg(c.green()).arg(c.blue()));
      }
      if (!w->isVisibleTo(&f.board.board())) continue;  // a hidden element has no place on the page
      EXPECT_EQ(el.value(u"x"_s).toInt(), w->x());
      EXPECT_EQ(el.value(u"y"_s).toInt(), w->y());
      EXPECT_EQ(el.value(u"height"_s).toInt(), w->height());
      if (!qobject_cast<QLabel*>(w)) {
        EXPECT_EQ(el.value(u"width"_s).toInt(), w->width());
      }
    }
  }

  QString text(const Chromium::Tab& tab, const char* id) {
    return browser().evaluate(tab, u"document.getElementById('%1').textContent"_s.arg(QLatin1String(id))).toString();
  }

  void savePicture(const Chromium::Tab& tab, const QString& what) {
    QDir().mkpath(QStringLiteral(JUMPBOARD_PICTURES_DIR));
    const QImage shot = browser().screenshot(tab);
    ASSERT_FALSE(shot.isNull());
    shot.save(QStringLiteral(JUMPBOARD_PICTURES_DIR "/web-%1-%2.png").arg(what, QLatin1String(engineName(GetParam()))));
  }

  WebFixture f{GetParam()};

 private:
  static inline std::unique_ptr<Chromium> s_browser;
  static inline std::string s_noBrowser;
  std::vector<Chromium::Tab> m_tabs;

 public:
  ~PagesTest() override {
    for (const Chromium::Tab& tab : m_tabs) browser().close(tab);
  }
};

TEST_P(PagesTest, TheBoardPageIsTheWindowAndFollowsTheDatabaseWithinOneTick) {
  meeting::individualFirstRound(f.board.schema);
  f.start();
  const Chromium::Tab tab = open("/", {1280, 800});
  ASSERT_TRUE(pageHasTheLastRefresh(tab));
  EXPECT_EQ(browser().evaluate(tab, u"document.body.dataset.state"_s).toString(), u"live"_s);
  expectPageAsTheWindow(tab);

  // The results program scores the jump; the board's next tick brings it to the page.
  f.board.schema.update("race", {{"dist1", "97.5"}, {"namee", "YAMADA Taro Jr."}}, {{"zek", "12"}});
  QElapsedTimer sinceTheTick;
  sinceTheTick.start();
  f.board.refresh();
  EXPECT_TRUE(browser().waitFor(tab, u"document.getElementById('eDist1').textContent === '97.5'"_s, kOneTick));
  std::cout << "the page showed the change " << sinceTheTick.elapsed() << " ms after the tick began" << std::endl;
  EXPECT_EQ(text(tab, "Enamee"), u"YAMADA Taro Jr."_s);
  ASSERT_TRUE(pageHasTheLastRefresh(tab, kOneTick));
  expectPageAsTheWindow(tab);
  savePicture(tab, u"board-individual"_s);

  // The team event starts: the layout switches on the page as in the window.
  f.board.schema.clear("race");
  meeting::teamSecondRound(f.board.schema);
  f.board.refresh();
  EXPECT_TRUE(browser().waitFor(tab, u"document.getElementById('etno').textContent === '3'"_s, kOneTick));
  ASSERT_TRUE(pageHasTheLastRefresh(tab, kOneTick));
  expectPageAsTheWindow(tab);
  EXPECT_FALSE(browser().evaluate(tab, u"document.getElementById('Panel2').hidden"_s).toBool(true));
}

TEST_P(PagesTest, TheTeamEventFollowsTheDatabaseWithinOneTick) {
  meeting::teamSecondRound(f.board.schema);
  f.start();
  const Chromium::Tab tab = open("/", {1280, 800});
  ASSERT_TRUE(pageHasTheLastRefresh(tab));
  expectPageAsTheWindow(tab);

  // The next member comes to the hill and jumps.
  f.board.schema.setOnly("newzek", {{"tcode", "201"}, {"tstno", "3-3"}, {"nzek", "33"}, {"sumi", ""}});
  f.board.schema.update("race", {{"speed1", "88.8"}, {"dist1", "120.5"}, {"h1t", "52.5"}, {"totalp1", "112.1"}},
                        {{"zek", "33"}});
  f.board.refresh();
  EXPECT_TRUE(browser().waitFor(tab, u"document.getElementById('eName').textContent === '吉田 光'"_s, kOneTick));
  EXPECT_EQ(text(tab, "tkno"), u"3"_s);
  EXPECT_EQ(text(tab, "eDist1"), u"120.5"_s);
  ASSERT_TRUE(pageHasTheLastRefresh(tab, kOneTick));
  expectPageAsTheWindow(tab);
  savePicture(tab, u"board-team"_s);
}

// The zone, as IANA names it, where the hour is `hour` when it is `utcHour` in UTC, and its offset.
std::pair<QString, int> zoneWhereTheHourIs(int hour, int utcHour) {
  int offset = ((hour - utcHour) % 24 + 24) % 24;  // hours east of UTC, within the zones there are
  if (offset > 14) offset -= 24;
  // The Etc zones count the other way: Etc/GMT-3 is three hours east.
  return {offset == 0 ? u"Etc/GMT"_s : u"Etc/GMT%1%2"_s.arg(offset > 0 ? u"-"_s : u"+"_s).arg(std::abs(offset)),
          offset * 3600};
}

// An unattended board's page says, as its window does, since when the database cannot be read, and keeps
// the last figures; the banner goes with the first good refresh. The time is the window's HH:mm:ss in the
// browser's zone whatever the browser's language: beside a page in this machine's zone, which says what
// the window says, pages in zones where the failure falls in a single-digit hour and at midnight, in
// languages whose own formats write those hours otherwise ("3:04:05", "24:04:05", "12:04:05 AM").
TEST_P(PagesTest, AnUnattendedBoardsPageSaysSinceWhenItsDatabaseCannotBeRead) {
  meeting::individualFirstRound(f.board.schema);
  f.keepRunning = true;
  f.start();
  struct Elsewhere {
    int hour;
    const char16_t* locale;
    Chromium::Tab tab;
    int offset = 0;
  };
  std::vector<Elsewhere> elsewhere{{3, u"ja-JP", open("/", {1280, 800})}, {0, u"en-US", open("/", {1280, 800})}};
  const Chromium::Tab here = open("/", {1280, 800});  // the last, in front: the others' pictures stand still
  const int utcHour = QDateTime::currentDateTimeUtc().time().hour();
  for (Elsewhere& e : elsewhere) {
    const auto [zone, offset] = zoneWhereTheHourIs(e.hour, utcHour);
    e.offset = offset;
    browser().emulateZone(e.tab, zone, QString::fromUtf16(e.locale));
  }
  for (const Chromium::Tab& tab : {here, elsewhere[0].tab, elsewhere[1].tab}) {
    ASSERT_TRUE(pageHasTheLastRefresh(tab));
    EXPECT_TRUE(browser().evaluate(tab, u"document.getElementById('down').hidden"_s).toBool(false));
  }

  f.board.db.exec("drop table hon");
  f.board.refresh();
  ASSERT_EQ(f.board.board().board().state, BoardState::DatabaseDown);
  const QLabel* windowBanner = f.board.board().findChild<QLabel*>(u"DatabaseDownBanner"_s);
  ASSERT_NE(windowBanner, nullptr);
  ASSERT_TRUE(browser().waitFor(here, u"!document.getElementById('down').hidden"_s, kOneTick));
  EXPECT_EQ(text(here, "down"), windowBanner->text());
  EXPECT_EQ(text(here, "eName"), f.board.text("eName"));
  EXPECT_FALSE(f.board.text("eName").isEmpty());
  EXPECT_TRUE(browser().waitFor(here, u"getComputedStyle(document.getElementById('board')).opacity === '1'"_s))
      << "faded in";
  savePicture(here, u"board-database-down"_s);
  const QDateTime failingSince = f.board.board().board().failingSince;
  for (const Elsewhere& e : elsewhere) {
    const QString since = failingSince.toOffsetFromUtc(e.offset).toString(u"HH:mm:ss"_s);
    SCOPED_TRACE(u"%1 in %2"_s.arg(since, QString::fromUtf16(e.locale)).toStdString());
    ASSERT_TRUE(browser().waitFor(e.tab, u"!document.getElementById('down').hidden"_s, kOneTick));
    EXPECT_EQ(
        text(e.tab, "down"),
        u"データベースを読めません（%1 から）。\n表示は最後に読めた内容です。再接続を続けています。"_s.arg(since));
  }

  f.board.db.exec("create table hon (hon varchar(4))");
  f.board.db.grantRead(u"hon"_s);
  f.board.schema.insert("hon", {{"hon", "1"}});
  f.board.refresh();
  EXPECT_TRUE(browser().waitFor(here, u"document.getElementById('down').hidden"_s, kOneTick));
}

TEST_P(PagesTest, TheBoardFillsAnyBrowserWindow) {
  meeting::individualFirstRound(f.board.schema);
  f.start();
  for (QSize size : {QSize(1920, 1080), QSize(768, 1024), QSize(420, 300)}) {
    SCOPED_TRACE(u"%1x%2"_s.arg(size.width()).arg(size.height()).toStdString());
    const Chromium::Tab tab = open("/", size);
    ASSERT_TRUE(pageHasTheLastRefresh(tab));
    const QJsonObject box =
        browser()
            .evaluate(tab, u"(({left, top, right, bottom}) => ({left, top, right, bottom}))(document.getElementById('board').getBoundingClientRect())"_s)
            .toObject();
    const double left = box[u"left"_s].toDouble(), top = box[u"top"_s].toDouble();
    const double right = box[u"right"_s].toDouble(), bottom = box[u"bottom"_s].toDouble();
    EXPECT_GE(left, -0.5);
    EXPECT_GE(top, -0.5);
    EXPECT_LE(right, size.width() + 0.5);
    EXPECT_LE(bottom, size.height() + 0.5);
    // As large as it goes: it touches both sides or both the top and the bottom, centred.
    const bool fillsWidth = left < 0.5 && right > size.width() - 0.5;
    const bool fillsHeight = top < 0.5 && bottom > size.height() - 0.5;
    EXPECT_TRUE(fillsWidth || fillsHeight) << left << " " << top << " " << right << " " << bottom;
    EXPECT_NEAR(left, size.width() - right, 0.5);
    EXPECT_NEAR(top, size.height() - bottom, 0.5);
  }
}

TEST_P(PagesTest, TheOverlayShowsTheJumperOnTheHillOnly) {
  meeting::individualFirstRound(f.board.schema);
  f.start();
  const Chromium::Tab tab = open("/overlay", {1920, 1080});
  ASSERT_TRUE(browser().waitFor(tab, u"document.body.dataset.shown === 'yes'"_s));
  struct Expected {
    const char* id;
    const char16_t* text;
  };
  for (const Expected& e : {Expected{"bib", u"12"}, Expected{"name", u"山田 太郎"}, Expected{"nameRoman", u"YAMADA Taro"},
                            Expected{"affiliation", u"北星 クラブ"}, Expected{"distance", u"92.5"},
                            Expected{"points", u"118.5"}, Expected{"rank", u"2"}, Expected{"round", u"１本目"}})
    EXPECT_EQ(text(tab, e.id), QString::fromUtf16(e.text)) << e.id;
  EXPECT_TRUE(browser().evaluate(tab, u"document.getElementById('team').hidden"_s).toBool());

  // Transparent around the lower third, opaque within it.
  browser().waitFor(tab, u"getComputedStyle(document.getElementById('third')).opacity === '1'"_s);
  const QImage clear = browser().screenshot(tab);
  ASSERT_EQ(clear.size(), QSize(1920, 1080));
  EXPECT_EQ(qAlpha(clear.pixel(20, 20)), 0);
  EXPECT_EQ(qAlpha(clear.pixel(1900, 500)), 0);
  EXPECT_EQ(qAlpha(clear.pixel(200, 950)), 255);

  // Preparing: hidden. Nobody on the hill: hidden. The next jumper: shown again.
  f.board.schema.setOnly("hon", {{"hon", "X"}});
  f.board.refresh();
  EXPECT_TRUE(browser().waitFor(tab, u"document.body.dataset.shown === 'no'"_s, kOneTick));
  f.board.schema.setOnly("hon", {{"hon", "1"}});
  f.board.schema.clear("newzek");
  f.board.refresh();
  ASSERT_TRUE(browser().waitFor(tab, u"document.body.dataset.state === 'live'"_s));
  EXPECT_TRUE(browser().waitFor(tab, u"document.body.dataset.shown === 'no'"_s, kOneTick));
  f.board.schema.setOnly("newzek", {{"tcode", "101"}, {"tstno", ""}, {"nzek", "14"}, {"sumi", ""}});
  f.board.refresh();
  EXPECT_TRUE(browser().waitFor(
      tab, u"document.body.dataset.shown === 'yes' && document.getElementById('name').textContent === '佐藤 次郎'"_s,
      kOneTick));
  EXPECT_TRUE(browser().evaluate(tab, u"document.getElementById('pointsCell').hidden"_s).toBool())
      << "no points before the jump is scored";
}

TEST_P(PagesTest, TheOverlayOfATeamEventShowsTeamAndMemberAndTheTeamsFigures) {
  meeting::teamSecondRound(f.board.schema);
  f.start();
  const Chromium::Tab tab = open("/overlay", {1920, 1080}, QColor(38, 110, 170));
  ASSERT_TRUE(browser().waitFor(tab, u"document.body.dataset.shown === 'yes'"_s));
  struct Expected {
    const char* id;
    const char16_t* text;
  };
  for (const Expected& e : {Expected{"bib", u"3-2"}, Expected{"name", u"吉田 悠斗"}, Expected{"distance", u"114.5"},
                            Expected{"points", u"208.4"}, Expected{"rank", u"2"}, Expected{"teamPoints", u"430.5"},
                            Expected{"teamRank", u"2"}, Expected{"round", u"２本目"}})
    EXPECT_EQ(text(tab, e.id), QString::fromUtf16(e.text)) << e.id;
  EXPECT_FALSE(browser().evaluate(tab, u"document.getElementById('team').hidden"_s).toBool(true));
  browser().waitFor(tab, u"getComputedStyle(document.getElementById('third')).opacity === '1'"_s);
  const QImage shot = browser().screenshot(tab);
  EXPECT_EQ(shot.pixelColor(20, 20), QColor(38, 110, 170)) << "the background shows through";
  savePicture(tab, u"overlay-team"_s);
}

// Where the opaque part of a picture lies, as shares of its width and height; empty when all of it is clear.
QRectF opaqueShare(const QImage& picture) {
  const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
  int left = argb.width(), top = argb.height(), right = -1, bottom = -1;
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      if (qAlpha(line[x]) < 128) continue;  // clear, or the third's shadow
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  return QRectF(double(left) / argb.width(), double(top) / argb.height(), double(right + 1 - left) / argb.width(),
                double(bottom + 1 - top) / argb.height());
}

// The overlay takes the same share of the picture at every size of a video mixer's canvas, and every part
// of the lower third lies within it: round, bib, names, the jump's figures and the team's.
TEST_P(PagesTest, TheOverlayTakesTheSameShareOfThePictureAtEverySize) {
  meeting::teamSecondRound(f.board.schema);
  f.start();
  const char* const parts[] = {"round",        "bib",        "name",     "nameRoman",      "affiliation",
                               "distanceCell", "pointsCell", "rankCell", "teamPointsCell", "teamRankCell"};
  QRectF atFullHd;
  for (const QSize size : {QSize(1920, 1080), QSize(1280, 720), QSize(3840, 2160), QSize(800, 450)}) {
    const QString name = u"%1x%2"_s.arg(size.width()).arg(size.height());
    SCOPED_TRACE(name.toStdString());
    const Chromium::Tab tab = open("/overlay", size);
    ASSERT_TRUE(browser().waitFor(tab, u"document.body.dataset.shown === 'yes'"_s));
    ASSERT_TRUE(browser().waitFor(
        tab,
        u"(s => s.opacity === '1' && s.transform === 'none')(getComputedStyle(document.getElementById('third')))"_s));
    for (const char* part : parts) {
      const QJsonObject box =
          browser()
              .evaluate(tab,
                        u"(({left, top, right, bottom}) => ({left, top, right, bottom}))"
                        "(document.getElementById('%1').getBoundingClientRect())"_s.arg(QLatin1String(part)))
              .toObject();
      const double left = box[u"left"_s].toDouble(), top = box[u"top"_s].toDouble();
      const double right = box[u"right"_s].toDouble(), bottom = box[u"bottom"_s].toDouble();
      EXPECT_LT(left, right) << part << " shows";
      EXPECT_GE(left, -0.5) << part;
      EXPECT_GE(top, -0.5) << part;
      EXPECT_LE(right, size.width() + 0.5) << part;
      EXPECT_LE(bottom, size.height() + 0.5) << part;
    }

    const QImage shot = browser().screenshot(tab);
    ASSERT_EQ(shot.size(), size);
    savePicture(tab, u"overlay-"_s + name);
    const QRectF share = opaqueShare(shot);
    ASSERT_FALSE(share.isEmpty());
    std::cout << name.toStdString() << ": the lower third covers " << qRound(share.left() * 1000) / 10.0 << " % to "
              << qRound(share.right() * 1000) / 10.0 << " % of the width, " << qRound(share.top() * 1000) / 10.0
              << " % to " << qRound(share.bottom() * 1000) / 10.0 << " % of the height" << std::endl;
    if (atFullHd.isEmpty()) {
      atFullHd = share;
      continue;
    }
    // Within a few pixels of the smallest picture.
    constexpr double kSame = 0.005;
    EXPECT_NEAR(share.left(), atFullHd.left(), kSame);
    EXPECT_NEAR(share.right(), atFullHd.right(), kSame);
    EXPECT_NEAR(share.top(), atFullHd.top(), kSame);
    EXPECT_NEAR(share.bottom(), atFullHd.bottom(), kSame);
  }
}

TEST_P(PagesTest, PagesWaitForTheBoardWhileItIsGoneAndComeBackByThemselves) {
  meeting::individualFirstRound(f.board.schema);
  f.start();
  const Chromium::Tab board = open("/", {1280, 800});
  const Chromium::Tab overlay = open("/overlay", {1920, 1080});
  ASSERT_TRUE(pageHasTheLastRefresh(board));
  ASSERT_TRUE(browser().waitFor(overlay, u"document.body.dataset.shown === 'yes'"_s));

  f.stopServer();
  EXPECT_TRUE(browser().waitFor(board, u"document.body.dataset.state === 'waiting'"_s));
  EXPECT_TRUE(browser().waitFor(overlay, u"document.body.dataset.state === 'waiting'"_s));
  EXPECT_TRUE(browser().evaluate(board, u"getComputedStyle(document.getElementById('gone')).display !== 'none'"_s).toBool());
  EXPECT_EQ(browser().evaluate(overlay, u"document.body.dataset.shown"_s).toString(), u"no"_s);
  EXPECT_TRUE(browser().evaluate(overlay, u"getComputedStyle(document.getElementById('gone')).display !== 'none'"_s).toBool());

  // The board again, on the same port, with news.
  f.board.schema.update("race", {{"name", "山田 太郎 (再)"}}, {{"zek", "12"}});
  f.board.refresh();
  f.startServer();
  EXPECT_TRUE(browser().waitFor(board, u"document.body.dataset.state === 'live'"_s));
  EXPECT_TRUE(browser().waitFor(board, u"document.getElementById('eName').textContent === '山田 太郎 (再)'"_s));
  EXPECT_TRUE(browser().waitFor(overlay, u"document.body.dataset.shown === 'yes'"_s));
  EXPECT_EQ(text(overlay, "name"), u"山田 太郎 (再)"_s);
}

INSTANTIATE_TEST_SUITE_P(Engines, PagesTest, ::testing::ValuesIn(testEngines()), engineTestName);

}  // namespace
