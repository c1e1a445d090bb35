// The standings' pages and the board's page on a phone, as a person sees them in a real headless Chromium,
// on every engine: the speaker's table on a tablet, marking the jumper on the hill and how the last jump
// moved the ranking, following the database within one tick; the leaders for broadcast over a coloured
// background, whole and in the same share of the picture from 1280 x 720 to 3840 x 2160; the jumper on
// the hill and the next one on a phone held upright (390 x 844).
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <iostream>

#include "Meeting.h"
#include "support/Chromium.h"
#include "support/QtPrinters.h"
#include "support/WebFixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The limit every "within one tick" wait uses after f.board.refresh(): a page that changes later
// than 2000 ms after the refresh fails those waits.
constexpr auto kOneTick = 2000ms;

// Parametrised over Engine, so each test runs once per database engine that testEngines() lists.
// One Chromium is shared by the whole suite, while each test gets its own WebFixture and its own
// tabs.
class StandingsPagesTest : public ::testing::TestWithParam<Engine> {
 protected:
  // Chromium is started once for the suite. If its constructor throws, the message is kept instead
  // of failing here, so that each test's SetUp can report it.
  static void SetUpTestSuite() {
    try {
      s_browser = std::make_unique<Chromium>();
    } catch (const std::exception& e) {
      s_noBrowser = e.what();
    }
  }
  // The browser is released after the last test; each test's destructor has already closed its own
  // tabs.
  static void TearDownTestSuite() { s_browser.reset(); }
  // An ASSERT failure in SetUp stops the test before its body runs and shows why Chromium could
  // not start.
  void SetUp() override { ASSERT_TRUE(s_browser) << s_noBrowser; }
  // Any error that browser().errors() collected fails the test. The check is skipped without a
  // browser, because browser() dereferences s_browser.
  void TearDown() override {
    if (s_browser) {
      EXPECT_TRUE(browser().errors().isEmpty()) << browser().errors().join(u'\n').toStdString();
    }
  }
  // Closes every tab opened through open(), so tabs do not pile up in the shared browser from one
  // test to the next.
  ~StandingsPagesTest() override {
    for (const Chromium::Tab& tab : m_tabs) browser().close(tab);
  }

  static Chromium& browser() { return *s_browser; }

  // Opens the fixture's URL for path at the given viewport size, optionally over a background
  // colour, and records the tab so that the destructor closes it. Tests open tabs through this
  // rather than through browser().open for that reason.
  Chromium::Tab open(const char* path, QSize size, std::optional<QColor> background = {}) {
    const Chromium::Tab tab = browser().open(f.url(QLatin1String(path)), size, background);
    m_tabs.push_back(tab);
    return tab;
  }

  QJsonValue eval(const Chromium::Tab& tab, const QString& expression) { return browser().evaluate(tab, expression); }
  // The id is placed inside single quotes in the script, so it must not itself contain a quote.
  QString text(const Chromium::Tab& tab, const char* id) {
    return eval(tab, u"document.getElementById('%1').textContent"_s.arg(QLatin1String(id))).toString();
  }
  // A column of the table's rows, as the page shows it.
  QStringList column(const Chromium::Tab& tab, const char* rows, const char* cell) {
    QStringList all;
    // For each element matching rows, in document order, takes the textContent of its first
    // descendant matching cell. For example, "#rows tr" with ".bib" gives one bib per table row.
    // Every matched row must contain the cell, or the script fails on null.
    const QJsonArray texts =
        eval(tab, u"[...document.querySelectorAll('%1')].map((r) => r.querySelector('%2').textContent)"_s.arg(
                      QLatin1String(rows), QLatin1String(cell)))
            .toArray();
    for (const QJsonValue& t : texts) all << t.toString();
    return all;
  }
  QRectF box(const Chromium::Tab& tab, const QString& selector) {
    // Copies x, y, width and height into a plain object so they come back as JSON members. The
    // rectangle is relative to the viewport, so after a scroll it tells where the element is on
    // screen.
    const QJsonObject b =
        eval(tab, u"(({x, y, width, height}) => ({x, y, width, height}))(document.querySelector('%1').getBoundingClientRect())"_s
                      .arg(selector))
            .toObject();
    return {b[u"x"_s].toDouble(), b[u"y"_s].toDouble(), b[u"width"_s].toDouble(), b[u"height"_s].toDouble()};
  }
  // The rectangle must have a positive width and lie inside 0..width by 0..height, with half a
  // pixel of slack for fractional layout. On a page 390 wide, a right edge of 390.4 passes and 391
  // fails.
  void expectWithin(const QRectF& inner, QSize page, const char* what) {
    EXPECT_GT(inner.width(), 0) << what;
    EXPECT_GE(inner.left(), -0.5) << what;
    EXPECT_GE(inner.top(), -0.5) << what;
    EXPECT_LE(inner.right(), page.width() + 0.5) << what;
    EXPECT_LE(inner.bottom(), page.height() + 0.5) << what;
  }

  // The page's standings are the ones the reader last handed over.
  bool pageHasTheLastStandings(const Chromium::Tab& tab, std::chrono::milliseconds within = 15s) {
    // The reader's timestamp of its last standings, with milliseconds, marks them. The page is
    // current once body's data-read attribute equals that timestamp. The default 15 s allows for
    // the first load.
    const QString read = f.board.board().reader().standings().read.toString(Qt::ISODateWithMs);
    return browser().waitFor(tab, u"document.body.dataset.read === '%1'"_s.arg(read), within);
  }

  // Writes the screenshot as web-<what>-<engine>.png under JUMPBOARD_PICTURES_DIR, creating the
  // directory first. The engine in the name keeps the runs of each parameter from overwriting one
  // another.
  void savePicture(const Chromium::Tab& tab, const QString& what) {
    QDir().mkpath(QStringLiteral(JUMPBOARD_PICTURES_DIR));
    const QImage shot = browser().screenshot(tab);
    ASSERT_FALSE(shot.isNull());
    shot.save(QStringLiteral(JUMPBOARD_PICTURES_DIR "/web-%1-%2.png").arg(what, QLatin1String(engineName(GetParam()))));
  }

  // Ten more jumpers of the class, all ranked below the two of the meeting.
  void tenMoreJumpers() {
    // Adds bibs 21 to 30 with st1 from 4 to 13 and totalp1 from 100.5 to 109.5, rising with the
    // bib. i = 9 gives bib 30 at 109.5, the best of the ten but below bib 12's 118.5. The
    // affiliations cycle through three values by i % 3 + 1.
    for (int i = 0; i < 10; ++i) {
      const QString bib = QString::number(21 + i);
      f.board.schema.insert("race", {{"tcode", "101"}, {"zek", bib}, {"name", u"選手 %1"_s.arg(bib)},
                                     {"namee", u"SENSHU %1"_s.arg(bib)}, {"syozoku", u"クラブ %1"_s.arg(i % 3 + 1)},
                                     {"class1", "成年"}, {"st1", 4 + i}, {"h1t", "50.0"},
                                     {"totalp1", u"%1.5"_s.arg(100 + i)}});
    }
  }

  // Built with the test's engine. The tests fill f.board.schema before calling f.start().
  WebFixture f{GetParam()};

 private:
  // Static, so the one Chromium lives from test to test. s_noBrowser holds the message if it could
  // not start.
  static inline std::unique_ptr<Chromium> s_browser;
  static inline std::string s_noBrowser;
  std::vector<Chromium::Tab> m_tabs;
};

TEST_P(StandingsPagesTest, TheSpeakersTableMarksTheJumperOnTheHillAndTheLastJumpsMovesWithinOneTick) {
  // The meeting ranks bibs 11 and 12 at 122.0 and 118.5, leaves bib 14 with no rank and no
  // first-round points, and has bib 12 on the hill.
  meeting::individualFirstRound(f.board.schema);
  f.start();
  const Chromium::Tab tab = open("/standings", {1280, 800});
  ASSERT_TRUE(pageHasTheLastStandings(tab));
  EXPECT_EQ(eval(tab, u"document.body.dataset.state"_s).toString(), u"live"_s);
  EXPECT_EQ(text(tab, "round"), u"１本目"_s);
  EXPECT_EQ(text(tab, "class"), u"成年"_s);
  EXPECT_EQ(column(tab, "#rows tr", ".bib"), (QStringList{u"11"_s, u"12"_s, u"14"_s}));
  EXPECT_EQ(column(tab, "#rows tr", ".rank"), (QStringList{u"1"_s, u"2"_s, {}}));
  EXPECT_EQ(column(tab, "#rows tr", ".first"), (QStringList{u"122.0"_s, u"118.5"_s, {}}));
  EXPECT_EQ(column(tab, "#rows tr.onHill", ".bib"), QStringList{u"12"_s});
  // Ties the page to the board: the rank in the row on the hill must match what the board's Erank1
  // control shows.
  EXPECT_EQ(column(tab, "#rows tr.onHill", ".rank"), QStringList{f.board.text("Erank1")});
  // The first round ranks by its own points: no second round, no total.
  EXPECT_EQ(eval(tab, u"getComputedStyle(document.querySelector('th.total')).display"_s).toString(), u"none"_s);

  // Bib 14 comes to the hill and jumps to the lead: on the page within the tick that reads it.
  f.board.schema.setOnly("newzek", {{"tcode", "101"}, {"tstno", ""}, {"nzek", "14"}, {"sumi", ""}});
  // Bib 14's 126.0 beats 122.0, so it moves to the top and pushes 11 and 12 down by one each. That
  // is why the move column expects a new-entry mark followed by two "▼1".
  f.board.schema.update("race", {{"dist1", "99.0"}, {"h1t", "54.0"}, {"totalp1", "126.0"}}, {{"zek", "14"}});
  // The timer starts before refresh(), so the printed time covers both the tick's read of the
  // database and the delivery to the page.
  QElapsedTimer sinceTheTick;
  sinceTheTick.start();
  f.board.refresh();
  // The first row's data-bib turning to 14 is the sign that the new standings reached the page.
  EXPECT_TRUE(browser().waitFor(tab, u"document.querySelector('#rows tr').dataset.bib === '14'"_s, kOneTick));
  std::cout << "the table showed the jump " << sinceTheTick.elapsed() << " ms after the tick began" << std::endl;
  EXPECT_EQ(column(tab, "#rows tr", ".bib"), (QStringList{u"14"_s, u"11"_s, u"12"_s}));
  EXPECT_EQ(column(tab, "#rows tr", ".move"), (QStringList{u"●"_s, u"▼1"_s, u"▼1"_s}));
  EXPECT_EQ(column(tab, "#rows tr.onHill", ".bib"), QStringList{u"14"_s});
  // Computed colours come back in rgb() form, so the expected values are written that way.
  EXPECT_EQ(eval(tab, u"getComputedStyle(document.querySelector('tr.onHill')).backgroundColor"_s).toString(),
            u"rgb(255, 255, 128)"_s);
  EXPECT_EQ(eval(tab, u"getComputedStyle(document.querySelector('tr[data-bib=\"11\"] td.move')).color"_s).toString(),
            u"rgb(192, 0, 0)"_s)
      << "down in red";
  savePicture(tab, u"standings-first-round"_s);
}

// Read at arm's length: the text grows with the tablet's window, the table keeps within its width, and
// the jumper on the hill is brought into view in a long table.
TEST_P(StandingsPagesTest, TheSpeakersTableIsReadableAtArmsLengthOnATablet) {
  meeting::individualFirstRound(f.board.schema);
  tenMoreJumpers();
  // Twenty more bibs, 41 to 60, with no points, rank below all others. That makes the table 3 + 10
  // + 20 = 33 rows.
  for (int i = 0; i < 20; ++i)
    f.board.schema.insert("race", {{"tcode", "101"}, {"zek", QString::number(41 + i)}, {"name", u"後続 %1"_s.arg(i)},
                                   {"class1", "成年"}, {"st1", 20 + i}});
  // Bib 60, the last unranked entry, is put on the hill, so its row sits at the bottom of a table
  // taller than any of the windows.
  f.board.schema.setOnly("newzek", {{"tcode", "101"}, {"tstno", ""}, {"nzek", "60"}, {"sumi", ""}});
  f.start();
  struct Tablet {
    QSize size;
    double smallestNamePx;
  };
  // The smallest acceptable name size for each window. The upright 800 x 1280 tablet is the
  // narrowest, so it gets the lowest minimum.
  const Tablet tablets[] = {{{1280, 800}, 28}, {{800, 1280}, 20}, {{1920, 1200}, 40}};
  std::vector<Chromium::Tab> tabs;
  for (const Tablet t : tablets) {
    const QString name = u"%1x%2"_s.arg(t.size.width()).arg(t.size.height());
    SCOPED_TRACE(name.toStdString());
    const Chromium::Tab tab = open("/standings", t.size);
    tabs.push_back(tab);
    ASSERT_TRUE(pageHasTheLastStandings(tab));
    EXPECT_EQ(eval(tab, u"document.querySelectorAll('#rows tr').length"_s).toInt(), 33);
    const double namePx =
        eval(tab, u"parseFloat(getComputedStyle(document.querySelector('#rows td.name .main')).fontSize)"_s).toDouble();
    std::cout << name.toStdString() << ": names " << namePx << " px" << std::endl;
    EXPECT_GE(namePx, t.smallestNamePx);
    // A scrollWidth greater than clientWidth on #scroller would mean the table overflows sideways.
    EXPECT_LE(eval(tab, u"document.getElementById('scroller').scrollWidth - document.getElementById('scroller').clientWidth"_s)
                  .toInt(),
              0)
        << "no sideways scrolling";
    // The jumper on the hill, the last of the list, is in view.
    expectWithin(box(tab, u"tr.onHill"_s), t.size, "the row on the hill");
    savePicture(tab, u"standings-"_s + name);
  }

  // He jumps to the lead: his row, now the first, comes into view with him.
  f.board.schema.update("race", {{"h1t", "55.0"}, {"totalp1", "131.0"}}, {{"zek", "60"}});
  // One refresh is made, and every open tab must follow it.
  f.board.refresh();
  // tabs were filled in the same order as tablets, so tabs[i] pairs with tablets[i].size.
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(browser().waitFor(tabs[i], u"document.querySelector('#rows tr').dataset.bib === '60'"_s, kOneTick));
    // A second wait, with waitFor's default limit, lets the scroll bring the row into view after
    // the row order has changed.
    EXPECT_TRUE(browser().waitFor(tabs[i], u"document.querySelector('tr.onHill').getBoundingClientRect().top >= 0"_s));
    expectWithin(box(tabs[i], u"tr.onHill"_s), tablets[i].size, "the row on the hill");
  }
}

// A jumper whose row the speaker already sees whole is not scrolled to: the table stays where it is.
TEST_P(StandingsPagesTest, ARowAlreadyInViewLeavesTheTableWhereItIs) {
  meeting::individualFirstRound(f.board.schema);
  tenMoreJumpers();
  for (int i = 0; i < 20; ++i)
    f.board.schema.insert("race", {{"tcode", "101"}, {"zek", QString::number(41 + i)}, {"name", u"後続 %1"_s.arg(i)},
                                   {"class1", "成年"}, {"st1", 20 + i}});
  // Bib 25 ranks eighth: below the middle of the tablet's window, above its bottom.
  f.board.schema.setOnly("newzek", {{"tcode", "101"}, {"tstno", ""}, {"nzek", "25"}, {"sumi", ""}});
  f.start();
  const QSize tablet{1280, 800};
  const Chromium::Tab tab = open("/standings", tablet);
  ASSERT_TRUE(pageHasTheLastStandings(tab));
  // The ranks run 11, 12, 30, 29, 28, 27, 26, 25, so bib 25 is eighth. The assertion stops the
  // test if the meeting data no longer puts it there.
  ASSERT_EQ(column(tab, "#rows tr.onHill", ".rank"), QStringList{u"8"_s});
  expectWithin(box(tab, u"tr.onHill"_s), tablet, "the row on the hill");
  // The row is whole but below the middle, and scrollTop stays at 0. Together these show that a
  // visible row does not trigger a scroll, even one that would centre it.
  EXPECT_GT(box(tab, u"tr.onHill"_s).center().y(), tablet.height() / 2.0) << "below the middle";
  EXPECT_EQ(eval(tab, u"document.getElementById('scroller').scrollTop"_s).toDouble(), 0.0);
}

TEST_P(StandingsPagesTest, TheSpeakersTableOfATeamEventIsTheTeams) {
  // The team meeting has two team rows, bibs 2 and 3, with team 3 on the hill.
  meeting::teamSecondRound(f.board.schema);
  f.start();
  const Chromium::Tab tab = open("/standings", {1280, 800});
  ASSERT_TRUE(pageHasTheLastStandings(tab));
  EXPECT_EQ(column(tab, "#rows tr", ".bib"), (QStringList{u"2"_s, u"3"_s}));
  EXPECT_EQ(column(tab, "#rows tr.onHill", ".bib"), QStringList{u"3"_s});
  EXPECT_EQ(column(tab, "#rows tr.onHill", ".rank"), QStringList{f.board.text("etmst")});
  EXPECT_EQ(column(tab, "#rows tr.onHill", ".total"), QStringList{f.board.text("etmpt")});
  EXPECT_EQ(column(tab, "#rows tr.onHill", ".first"), QStringList{f.board.text("etmp1")});
  EXPECT_EQ(column(tab, "#rows tr.onHill", ".name .sub"), QStringList{u"吉田 悠斗・吉田 光"_s});
  // Unlike the individual first round, where th.total is hidden, the team standings show the total
  // column.
  EXPECT_EQ(eval(tab, u"getComputedStyle(document.querySelector('th.total')).display"_s).toString(), u"table-cell"_s);
  savePicture(tab, u"standings-team"_s);
}

// Whole and in the same share of the picture at every size of a video mixer's canvas; the first ten only;
// clear around the panel.
TEST_P(StandingsPagesTest, TheLeadersForBroadcastShowTheFirstTenWholeAtEverySize) {
  meeting::individualFirstRound(f.board.schema);
  tenMoreJumpers();
  f.start();
  // Empty until the first size. Full HD comes first, so its shares are the reference for the other
  // two sizes.
  QRectF atFullHd;
  for (const QSize size : {QSize(1920, 1080), QSize(1280, 720), QSize(3840, 2160)}) {
    const QString name = u"%1x%2"_s.arg(size.width()).arg(size.height());
    SCOPED_TRACE(name.toStdString());
    // The page is drawn over an opaque colour, so transparent parts of the page show that colour
    // in the screenshot.
    const Chromium::Tab tab = open("/overlay/standings", size, QColor(38, 110, 170));
    ASSERT_TRUE(browser().waitFor(tab, u"document.body.dataset.shown === 'yes'"_s));
    // Measures only after the panel's entrance has ended, with opacity 1 and no transform, so that
    // the box is its resting place.
    ASSERT_TRUE(browser().waitFor(
        tab, u"(s => s.opacity === '1' && s.transform === 'none')(getComputedStyle(document.getElementById('panel')))"_s));
    // Only the first ten appear: 11 and 12, then 30 down to 23. Bibs 22 and 21 are cut, and bib 14
    // has no rank.
    EXPECT_EQ(column(tab, "#rows li", ".bib"),
              (QStringList{u"11"_s, u"12"_s, u"30"_s, u"29"_s, u"28"_s, u"27"_s, u"26"_s, u"25"_s, u"24"_s, u"23"_s}));
    EXPECT_EQ(column(tab, "#rows li", ".rank"),
              (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"10"_s}));
    EXPECT_EQ(column(tab, "#rows li.onHill", ".bib"), QStringList{u"12"_s});
    expectWithin(box(tab, u"#panel"_s), size, "the panel");
    // The last row is the one most likely to be cut off, so each of its parts must lie inside the
    // canvas.
    for (const char* part : {".rank", ".name", ".affiliation", ".points"})
      expectWithin(box(tab, u"#rows li:last-child %1"_s.arg(QLatin1String(part))), size, part);
    const QRectF panel = box(tab, u"#panel"_s);
    // The panel as fractions of the canvas. A left edge at 96 px on 1920 gives 0.05, so at 1280
    // wide the edge must lie at 64 px within ±2.56 px, the 0.002 tolerance below.
    const QRectF share(panel.x() / size.width(), panel.y() / size.height(), panel.width() / size.width(),
                       panel.height() / size.height());
    std::cout << name.toStdString() << ": the panel covers " << qRound(share.left() * 1000) / 10.0 << " % to "
              << qRound(share.right() * 1000) / 10.0 << " % of the width, " << qRound(share.top() * 1000) / 10.0
              << " % to " << qRound(share.bottom() * 1000) / 10.0 << " % of the height" << std::endl;
    if (atFullHd.isEmpty()) {
      atFullHd = share;
    } else {
      EXPECT_NEAR(share.left(), atFullHd.left(), 0.002);
      EXPECT_NEAR(share.right(), atFullHd.right(), 0.002);
      EXPECT_NEAR(share.top(), atFullHd.top(), 0.002);
      EXPECT_NEAR(share.bottom(), atFullHd.bottom(), 0.002);
    }
    const QImage shot = browser().screenshot(tab);
    // The shot must match the viewport size so that the pixel coordinates below refer to the
    // canvas corners.
    ASSERT_EQ(shot.size(), size);
    // Points 10 px in from opposite corners lie outside the panel. Finding the exact background
    // colour there means the page is transparent around the panel.
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(38, 110, 170)) << "the background shows through";
    EXPECT_EQ(shot.pixelColor(size.width() - 10, size.height() - 10), QColor(38, 110, 170));
    savePicture(tab, u"standings-overlay-"_s + name);
  }
}

TEST_P(StandingsPagesTest, TheLeadersHideWhileNothingIsRanked) {
  meeting::individualFirstRound(f.board.schema);
  // With hon set to 3 the overlay is expected to stay hidden. It then shows for "1" and hides
  // again for "X".
  f.board.schema.setOnly("hon", {{"hon", "3"}});
  f.start();
  const Chromium::Tab tab = open("/overlay/standings", {1920, 1080});
  // Waits for the live state first, so that "no" is read once data has arrived rather than from
  // the page's first state.
  ASSERT_TRUE(browser().waitFor(tab, u"document.body.dataset.state === 'live'"_s));
  EXPECT_EQ(eval(tab, u"document.body.dataset.shown"_s).toString(), u"no"_s) << "no ranking in the trial round";
  f.board.schema.setOnly("hon", {{"hon", "1"}});
  f.board.refresh();
  EXPECT_TRUE(browser().waitFor(tab, u"document.body.dataset.shown === 'yes'"_s, kOneTick));
  f.board.schema.setOnly("hon", {{"hon", "X"}});
  f.board.refresh();
  EXPECT_TRUE(browser().waitFor(tab, u"document.body.dataset.shown === 'no'"_s, kOneTick));
}

// A phone held upright: the jumper on the hill, large, with the round's figures, and the next jumper;
// nothing wider than the phone; a change on the hill within one tick.
TEST_P(StandingsPagesTest, TheBoardOnAPhoneShowsTheJumperOnTheHillAndTheNext) {
  meeting::individualFirstRound(f.board.schema);
  f.start();
  const QSize phone(390, 844);
  const Chromium::Tab tab = open("/", phone);
  // Waits for both conditions, so the fields are compared only after the phone view has been
  // filled.
  ASSERT_TRUE(browser().waitFor(tab, u"document.body.dataset.state === 'live' && document.getElementById('phoneName').textContent !== ''"_s));
  // At phone width the board layout is hidden and the phone layout is shown in its place.
  EXPECT_EQ(eval(tab, u"getComputedStyle(document.getElementById('board')).display"_s).toString(), u"none"_s);
  EXPECT_EQ(eval(tab, u"getComputedStyle(document.getElementById('phone')).display"_s).toString(), u"block"_s);
  struct Expected {
    const char* id;
    const char* control;
  };
  for (const Expected& e : {Expected{"phoneBib", "eZek"}, Expected{"phoneName", "eName"},
                            Expected{"phoneRoman", "Enamee"}, Expected{"phoneAffiliation", "eSyoz"},
                            Expected{"phoneDistance1", "eDist1"}, Expected{"phonePoints1", "eTotal1"},
                            Expected{"phoneRank1", "Erank1"}, Expected{"phoneNextBib", "ezeknx"},
                            Expected{"phoneNextName", "Enamenx"}, Expected{"phoneNextAffiliation", "Esyoznx"}}) {
    // Each phone field must show exactly the text of its board control. The control must also be
    // non-empty, so two empty strings cannot pass as a match.
    EXPECT_EQ(text(tab, e.id), f.board.text(e.control)) << e.id;
    EXPECT_FALSE(f.board.text(e.control).isEmpty()) << e.control;
  }
  // In a first round of an individual event, the second-round and team blocks stay hidden.
  EXPECT_TRUE(eval(tab, u"document.getElementById('phoneSecond').hidden"_s).toBool());
  EXPECT_TRUE(eval(tab, u"document.getElementById('phoneTeam').hidden"_s).toBool());
  // A scrollWidth beyond 390 would let the phone scroll sideways.
  EXPECT_LE(eval(tab, u"document.documentElement.scrollWidth"_s).toInt(), phone.width()) << "nothing wider than the phone";
  for (const char* id : {"phoneBib", "phoneName", "phoneFigures", "phoneNext"})
    expectWithin(box(tab, u"#"_s + QLatin1String(id)), phone, id);
  const double namePx = eval(tab, u"parseFloat(getComputedStyle(document.getElementById('phoneName')).fontSize)"_s).toDouble();
  EXPECT_GE(namePx, 24) << "the name reads without zooming";
  savePicture(tab, u"phone-individual"_s);

  // Bib 12 is the jumper on the hill, so its new distance must reach phoneDistance1 within one
  // tick.
  f.board.schema.update("race", {{"dist1", "97.5"}}, {{"zek", "12"}});
  f.board.refresh();
  EXPECT_TRUE(browser().waitFor(tab, u"document.getElementById('phoneDistance1').textContent === '97.5'"_s, kOneTick));
}

TEST_P(StandingsPagesTest, TheBoardOnAPhoneShowsTheTeamsFiguresInATeamEvent) {
  meeting::teamSecondRound(f.board.schema);
  f.start();
  const QSize phone(390, 844);
  const Chromium::Tab tab = open("/", phone);
  // Waits for the bib the team meeting puts on the hill. The next jumper is expected to be 3-3.
  ASSERT_TRUE(browser().waitFor(tab, u"document.getElementById('phoneBib').textContent === '3-2'"_s));
  // toBool(true) makes a missing or non-boolean value count as hidden, which then fails the check.
  EXPECT_FALSE(eval(tab, u"document.getElementById('phoneTeam').hidden"_s).toBool(true));
  EXPECT_FALSE(eval(tab, u"document.getElementById('phoneSecond').hidden"_s).toBool(true));
  struct Expected {
    const char* id;
    const char* control;
  };
  for (const Expected& e : {Expected{"phoneDistance2", "eDist2"}, Expected{"phonePoints2", "eTotal2"},
                            Expected{"phoneRank2", "Erank2"}, Expected{"phonePointsTotal", "eSougou"},
                            Expected{"phoneRankTotal", "Erankt"}, Expected{"phoneTeamPoints1", "etmp1"},
                            Expected{"phoneTeamRank1", "etms1"}, Expected{"phoneTeamPointsTotal", "etmpt"},
                            Expected{"phoneTeamRankTotal", "etmst"}}) {
    EXPECT_EQ(text(tab, e.id), f.board.text(e.control)) << e.id;
    EXPECT_FALSE(f.board.text(e.control).isEmpty()) << e.control;
  }
  EXPECT_EQ(text(tab, "phoneNextBib"), u"3-3"_s);
  EXPECT_LE(eval(tab, u"document.documentElement.scrollWidth"_s).toInt(), phone.width());
  savePicture(tab, u"phone-team"_s);
}

// Creates one instance per engine in testEngines(), named by engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, StandingsPagesTest, ::testing::ValuesIn(testEngines()), engineTestName);

}  // namespace
