// The refresh's first steps: competition and team number, layout, round state, the competitor on the
// hill, and what a database failure does.
#include <gtest/gtest.h>

#include <QTimer>

#include "platform/settings/SettingsPaths.h"
#include "platform/ui/Looks.h"
#include "support/BoardFixture.h"
#include "support/LogCapture.h"

using namespace Qt::StringLiterals;

namespace {

// The message box text that a failed refresh shows. Two tests compare it against the box's only
// text, so a second box raised during the first would fail them.
const QString kDatabaseDown = u"データベースが稼動していません。"_s;
// Built from the board's own Board::kClearDisplayFields, so the test follows whatever the board
// clears. The list holds names because fill() and f.text() look controls up by name.
const std::vector<const char*> kClearedFields = [] {
  std::vector<const char*> names;
  for (Control c : Board::kClearDisplayFields) names.push_back(controlName(c));
  return names;
}();
const std::vector<const char*> kTeamFields{"etmp1", "etmp2", "etmpt", "etms1", "etms2", "etmst"};
const std::vector<const char*> kNextFields{"ezeknx", "Enamenx", "Enameenx", "Esyoznx", "Enameknx", "etnonx", "tknonx"};

// A board on a competition in the given round with one jumper on the hill.
struct Competition {
  // setOnly leaves NEWZEK with one row, which is one competitor on the hill. Its sumi is NULL. The
  // default tstno "" gives the individual layout. start() comes after the rows are set, so the
  // first refresh already sees them.
  explicit Competition(Engine engine, const char* tstno = "", const char* hon = "1") : f(engine) {
    f.schema.setOnly("newzek", {{"tcode", "T1"}, {"tstno", tstno}, {"nzek", "7"}, {"sumi", std::nullopt}});
    f.schema.setOnly("hon", {{"hon", hon}});
    f.start();
  }
  // What earlier refreshes showed in these fields.
  void fill(const std::vector<const char*>& names, const QString& text) {
    // Edits a copy of the board's state and writes the whole copy back. A later refresh can then
    // be seen to keep or to empty each field.
    Board shown = f.board().board();
    for (const char* name : names) shown.setText(*controlNamed(QString::fromUtf8(name)), text);
    f.board().setBoard(shown);
  }

  BoardFixture f;
};

class RefreshStateTest : public ::testing::TestWithParam<Engine> {};

struct TeamNumber {
  const char* tstno;
  const char* team;
  const char* member;
};

TEST_P(RefreshStateTest, TstnoSplitsIntoTeamAndMemberAndChoosesTheLayout) {
  // Traced cases: "3-2" gives team 3, member 2. "12-10" gives member "1", so only one character
  // after the dash is kept. "2" has no dash and no team. "-4" has an empty team and member 4. ""
  // leaves both empty.
  const TeamNumber cases[] = {{"3-2", "3", "2"}, {"12-10", "12", "1"}, {"2", "", "2"}, {"-4", "", "4"}, {"", "", ""}};
  Competition c{GetParam()};
  for (const TeamNumber& n : cases) {
    SCOPED_TRACE(std::string("tstno ") + n.tstno);
    // One board serves every case, so the layout must switch from team back to individual as well
    // as the other way.
    c.f.schema.update("newzek", {{"tstno", n.tstno}});
    EXPECT_EQ(c.f.refresh(), 0);
    EXPECT_EQ(c.f.text("etno"), QString::fromUtf8(n.team));
    EXPECT_EQ(c.f.text("tkno"), QString::fromUtf8(n.member));
    // The layout follows whether the team part is empty. So "-4" gets the individual layout even
    // though it has a dash.
    const bool team = *n.team != '\0';
    EXPECT_EQ(c.f.visible("Panel2"), team);
    EXPECT_EQ(c.f.visible("Panel3"), team);
    EXPECT_EQ(c.f.visible("Panel6"), team);
    EXPECT_EQ(c.f.visible("eCode"), !team);
    // Team layout against individual layout: Panel4 is 385 or 257 high, Panel1 sits at 474 or 344,
    // and the frame is 610 or 475.
    EXPECT_EQ(c.f.control("Panel4")->height(), team ? 385 : 257);
    EXPECT_EQ(c.f.control("Panel1")->y(), team ? 474 : 344);
    EXPECT_EQ(c.f.board().frameGeometry().height(), team ? 610 : 475);
  }
}

struct RoundLabel {
  const char* hon;
  const char* label;  // nullptr: the label keeps the previous round's text
};

TEST_P(RefreshStateTest, RoundCodeSetsTheLabel) {
  // The match is exact: "x", " 1" and "" are not recognised, while "X" is. Unrecognised codes
  // leave the label as it was.
  const RoundLabel cases[] = {{"1", "１本目"}, {"2", "２本目"}, {"3", "試技"}, {"x", nullptr},
                              {" 1", nullptr}, {"", nullptr},     {"X", "準備中"}};
  Competition c{GetParam()};
  for (const RoundLabel& r : cases) {
    SCOPED_TRACE(std::string("HON '") + r.hon + "'");
    // Before each case, round "3" is shown, so the label holds the trial text. A case that keeps
    // the label must then still show it.
    c.f.schema.update("hon", {{"hon", "3"}});
    c.f.refresh();
    c.f.schema.update("hon", {{"hon", r.hon}});
    EXPECT_EQ(c.f.refresh(), 0);
    EXPECT_EQ(c.f.text("lHon"), r.label ? QString::fromUtf8(r.label) : u"試技"_s);
  }
  // Unrecognised round codes raise no dialog.
  EXPECT_TRUE(c.f.dialogs.shown.empty());
}

TEST_P(RefreshStateTest, NoRoundEmptiesTheResultsAndKeepsTeamAndNext) {
  Competition c{GetParam(), "3-2"};
  c.fill(kClearedFields, u"99"_s);
  c.fill(kTeamFields, u"88"_s);
  c.fill(kNextFields, u"77"_s);
  c.fill({"Enamek", "Enamee"}, u"タカミ"_s);
  // HON has no row, so no round is known.
  c.f.schema.clear("hon");

  // This is the one case where refresh returns -1. A dropped table still returns 0, as the
  // lost-table test below shows.
  EXPECT_EQ(c.f.refresh(), -1);
  EXPECT_EQ(c.f.text("lHon"), u"システム異常です。計算室に連絡してください。"_s);
  for (const char* name : kClearedFields) EXPECT_EQ(c.f.text(name), QString()) << name;
  for (const char* name : kTeamFields) EXPECT_EQ(c.f.text(name), u"88"_s) << name;
  for (const char* name : kNextFields) EXPECT_EQ(c.f.text(name), u"77"_s) << name;
  // The names of the competitor on the hill are emptied along with the results.
  EXPECT_EQ(c.f.text("Enamek"), QString());
  EXPECT_EQ(c.f.text("Enamee"), QString());
  EXPECT_TRUE(c.f.visible("Panel2"));  // the layout still follows NEWZEK
  EXPECT_TRUE(c.f.dialogs.shown.empty());
}

TEST_P(RefreshStateTest, PreparingEmptiesResultsTeamFiguresAndNames) {
  Competition c{GetParam(), "3-2", "X"};
  c.fill(kClearedFields, u"99"_s);
  c.fill(kTeamFields, u"88"_s);
  c.fill(kNextFields, u"77"_s);
  c.fill({"Enamek", "Enamee"}, u"タカミ"_s);

  // Preparing is a normal state, so it returns 0. Unlike the no-round case, the team figures are
  // emptied too, but the next competitor is kept.
  EXPECT_EQ(c.f.refresh(), 0);
  EXPECT_EQ(c.f.text("lHon"), u"準備中"_s);
  for (const char* name : kClearedFields) EXPECT_EQ(c.f.text(name), QString()) << name;
  for (const char* name : kTeamFields) EXPECT_EQ(c.f.text(name), QString()) << name;
  for (const char* name : kNextFields) EXPECT_EQ(c.f.text(name), u"77"_s) << name;
  EXPECT_EQ(c.f.text("Enamek"), QString());
  EXPECT_EQ(c.f.text("Enamee"), QString());
}

TEST_P(RefreshStateTest, WithoutACompetitorOnTheHillTheBoardWaitsAsItIs) {
  Competition c{GetParam(), "3-2", "2"};
  c.fill(kClearedFields, u"99"_s);
  // NEWZEK is empty, so no competitor is on the hill. The round label is still updated from HON.
  c.f.schema.clear("newzek");
  c.f.schema.update("hon", {{"hon", "1"}});

  EXPECT_EQ(c.f.refresh(), 0);
  EXPECT_EQ(c.f.text("lHon"), u"１本目"_s);
  // With no NEWZEK row, the team layout from "3-2" is dropped.
  EXPECT_FALSE(c.f.visible("Panel3"));  // individual layout
  for (const char* name : kClearedFields) EXPECT_EQ(c.f.text(name), u"99"_s) << name;
}

TEST_P(RefreshStateTest, FirstRoundColoursTheFrameByTheJudgedMark) {
  Competition c{GetParam()};
  // In round 1, a judged mark "D" turns the results frame to the done colour.
  c.f.schema.update("newzek", {{"sumi", "D"}});
  c.f.refresh();
  EXPECT_EQ(c.f.colour("Panel4"), BoardColor::ResultsFrameDone);

  c.f.schema.update("hon", {{"hon", "2"}});
  c.f.schema.update("newzek", {{"sumi", ""}});
  c.f.refresh();
  EXPECT_EQ(c.f.colour("Panel4"), BoardColor::ResultsFrameDone);  // only the first round sets it

  // Round 1 again with an empty mark: the frame returns to the plain colour.
  c.f.schema.update("hon", {{"hon", "1"}});
  c.f.refresh();
  EXPECT_EQ(c.f.colour("Panel4"), BoardColor::ResultsFrame);
}

TEST_P(RefreshStateTest, LostTableShowsTheMessageOnceAndClosesTheBoard) {
  Competition c{GetParam()};
  int ticksDuringMessage = 0;
  // Runs while the modal message is up. It fires a tick inside the box, so the test can check that
  // a re-entrant tick raises no second box.
  c.f.dialogs.whileShown = [&] {
    ++ticksDuringMessage;
    c.f.board().Timer1Timer();  // the timer keeps ticking while the box is up
  };
  // Dropping HON makes the round query fail on the next refresh.
  c.f.db.exec("drop table hon");

  EXPECT_EQ(c.f.refresh(), 0);
  EXPECT_EQ(ticksDuringMessage, 1);
  // Exactly one message: the tick fired inside the box added none.
  EXPECT_EQ(c.f.dialogs.texts(Dialogs::Kind::Message), QStringList{kDatabaseDown});
  EXPECT_TRUE(c.f.closed());
  // Closing after the failure still writes the settings file.
  EXPECT_TRUE(c.f.readSettings().contains(u"DbType=Interbase"_s));
}

// The operator learns why from the log: the layer's message and the statement that failed. A healthy
// tick logs nothing.
TEST_P(RefreshStateTest, AFailedRefreshLogsWhyAndHealthyTicksLogNothing) {
  Competition c{GetParam()};
  // Installed before the healthy refreshes, so anything they log would be caught.
  LogCapture log;
  c.f.refresh();
  c.f.refresh();
  EXPECT_TRUE(log.messages.empty()) << log.messages.front().text.toStdString();

  c.f.db.exec("drop table hon");
  c.f.refresh();
  // Makes sure the failure path really ran before the log is examined.
  ASSERT_EQ(c.f.dialogs.texts(Dialogs::Kind::Message), QStringList{kDatabaseDown});
  std::vector<LogCapture::Message> refresh;
  for (const LogCapture::Message& m : log.messages)
    if (m.category == u"jumpboard.refresh"_s) refresh.push_back(m);
  // Only messages in the refresh category are counted, and there must be exactly one warning.
  ASSERT_EQ(refresh.size(), 1u);
  const LogCapture::Message& m = refresh.front();
  EXPECT_EQ(m.type, QtWarningMsg);
  EXPECT_TRUE(m.text.contains(u"| statement: SELECT HON FROM HON"_s)) << m.text.toStdString();
  // Takes the text before "| statement:" and removes "refresh failed:". For example, "refresh
  // failed: no such table | statement: SELECT HON FROM HON" leaves "no such table".
  const QString driverMessage = m.text.section(u"| statement:"_s, 0, 0).remove(u"refresh failed:"_s).trimmed();
  EXPECT_FALSE(driverMessage.isEmpty()) << m.text.toStdString();
}

TEST_P(RefreshStateTest, LostConnectionShowsTheMessageAndClosesTheBoard) {
  Competition c{GetParam()};
  // The database layer config is rewritten so that a fresh connection attempt cannot reach the
  // database.
  c.f.disconnect();
  // The database is gone: its name no longer leads anywhere.
  c.f.db.writeDbLayerIni(DbLayerMap{.interbaseLocal = false}, dbLayerConfigPath(c.f.settingsPath()));

  c.f.refresh();
  EXPECT_EQ(c.f.dialogs.texts(Dialogs::Kind::Message), QStringList{kDatabaseDown});
  EXPECT_TRUE(c.f.closed());
}

// Each test runs once for each engine returned by testEngines(), named by engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, RefreshStateTest, ::testing::ValuesIn(testEngines()), engineTestName);

}  // namespace
