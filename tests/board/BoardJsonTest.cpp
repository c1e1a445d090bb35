// The board as JSON, on the board as data without a database or a window: every control by its name,
// the state, and the plain words that read the shown fields.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include "board/BoardJson.h"
#include "support/QtPrinters.h"

using namespace Qt::StringLiterals;

namespace {

// Every control with a text of its own ("eZek:値"), shown.
Board labelledBoard() {
  // Each text is the control's own name plus ":値", so every text is distinct and non-empty, and a
  // word read from the wrong control shows as a mismatch.
  Board b;
  for (std::size_t i = 0; i < kControlCount; ++i)
    b.setText(controlAt(i), QString::fromLatin1(controlName(controlAt(i))) + u":値"_s);
  return b;
}

// Walks a dotted path such as "judges.A.air" through nested objects. A missing step yields an
// undefined value all the way down, so toString(u"missing") tells an absent word from an empty
// one.
QJsonValue at(const QJsonObject& root, const QString& path) {
  QJsonValue v = root;
  for (const QString& part : path.split(u'.')) v = v.toObject().value(part);
  return v;
}

TEST(BoardJson, EveryControlByItsNameWithTextVisibilityAndColour) {
  Board b = labelledBoard();
  const Shade shades[] = {Shade::LightGreen, Shade::Window, Shade::TeamArea, Shade::ResultsFrameDone};
  // Hides every third control, starting with the first, so hidden and shown controls are mixed.
  for (std::size_t i = 0; i < kControlCount; i += 3) b.setVisible(controlAt(i), false);
  for (std::size_t i = 1; i < kControlCount; i += 4) b.setShade(controlAt(i), shades[i % 4]);

  const QJsonObject fields = boardJson(b).value(u"fields"_s).toObject();
  // There is one key per control, so two controls sharing a name would collapse into one key and
  // fail this count.
  EXPECT_EQ(std::size_t(fields.size()), kControlCount);
  for (std::size_t i = 0; i < kControlCount; ++i) {
    const Control c = controlAt(i);
    const QJsonObject field = fields.value(QLatin1String(controlName(c))).toObject();
    EXPECT_EQ(field.value(u"text"_s).toString(), b.text(c)) << controlName(c);
    // The default given to toBool is the opposite of the expected value, so a missing "visible"
    // key fails instead of passing by default.
    EXPECT_EQ(field.value(u"visible"_s).toBool(!b.visible(c)), b.visible(c)) << controlName(c);
    EXPECT_EQ(field.value(u"colour"_s).toString(), QLatin1String(shadeName(b.shade(c)))) << controlName(c);
  }
}

TEST(BoardJson, TheStateLayoutAndRoundInWords) {
  struct Case {
    BoardState state;
    const char* name;
    bool onHill;
  };
  for (const Case& c : {Case{BoardState::Starting, "starting", false}, Case{BoardState::NoRound, "no-round", false},
                        Case{BoardState::Preparing, "preparing", false}, Case{BoardState::Waiting, "waiting", false},
                        Case{BoardState::Running, "running", true},
                        Case{BoardState::DatabaseDown, "database-down", false}}) {
    Board b;
    b.state = c.state;
    const QJsonObject json = boardJson(b);
    EXPECT_EQ(json.value(u"state"_s).toString(), QLatin1String(c.name));
    EXPECT_EQ(json.value(u"onHill"_s).toBool(!c.onHill), c.onHill) << c.name;
    // The format number is 1 in every state.
    EXPECT_EQ(json.value(u"format"_s).toInt(), 1);
  }
  for (auto [layout, name] : {std::pair{Layout::Stored, "stored"}, std::pair{Layout::Team, "team"},
                              std::pair{Layout::Individual, "individual"}}) {
    Board b;
    b.layout = layout;
    EXPECT_EQ(boardJson(b).value(u"layout"_s).toString(), QLatin1String(name));
  }
  Board b;
  // The round's words come from three sources: the heading from lHon's text, the code from FHon,
  // and the competition from FTcode.
  b.setText(Control::lHon, u"２本目"_s);
  b.FHon = u"2"_s;
  b.FTcode = u"201"_s;
  const QJsonObject json = boardJson(b);
  EXPECT_EQ(json.value(u"round"_s).toString(), u"２本目"_s);
  EXPECT_EQ(json.value(u"roundCode"_s).toString(), u"2"_s);
  EXPECT_EQ(json.value(u"competition"_s).toString(), u"201"_s);
}

TEST(BoardJson, TheLastRefreshIsUtcWithMillisecondsOrNull) {
  Board b;
  EXPECT_TRUE(boardJson(b).value(u"lastRefresh"_s).isNull());
  // 42 ms is written with three digits, as ".042".
  b.lastRefresh = QDateTime(QDate(2026, 12, 11), QTime(9, 5, 7, 42), Qt::UTC);
  EXPECT_EQ(boardJson(b).value(u"lastRefresh"_s).toString(), u"2026-12-11T09:05:07.042Z"_s);
  // A time kept in another zone is still written in UTC.
  b.lastRefresh = QDateTime(QDate(2026, 12, 11), QTime(18, 5, 7, 42), Qt::OffsetFromUTC, 9 * 3600);
  EXPECT_EQ(boardJson(b).value(u"lastRefresh"_s).toString(), u"2026-12-11T09:05:07.042Z"_s);
}

// An unattended board reports since when its database cannot be read, until a refresh completes.
TEST(BoardJson, AFailingBoardSaysSinceWhen) {
  Board b;
  EXPECT_TRUE(boardJson(b).value(u"failingSince"_s).isNull());
  const QDateTime first(QDate(2026, 12, 11), QTime(9, 5, 7, 42), Qt::UTC);
  b.markDatabaseDown(first);
  // A second failure 2 s later leaves failingSince at the first one. Only a completed refresh
  // clears it.
  b.markDatabaseDown(first.addSecs(2));
  const QJsonObject down = boardJson(b);
  EXPECT_EQ(down.value(u"state"_s).toString(), u"database-down"_s);
  EXPECT_EQ(down.value(u"failingSince"_s).toString(), u"2026-12-11T09:05:07.042Z"_s);
  b.markRefreshed(first.addSecs(4));
  EXPECT_TRUE(boardJson(b).value(u"failingSince"_s).isNull());
}

// Each plain word and the control it reads. The panel is the one that hides it with others.
struct Word {
  const char* path;
  Control control;
  // The panel is empty for words that no panel hides in these tests.
  std::optional<Control> panel;
};
const Word kWords[] = {
    {"jumper.team", Control::etno, Control::Panel3},
    {"jumper.member", Control::tkno, Control::Panel3},
    {"jumper.code", Control::eCode, {}},
    {"jumper.name", Control::eName, {}},
    {"jumper.nameKana", Control::Enamek, {}},
    {"jumper.nameRoman", Control::Enamee, {}},
    {"jumper.affiliation", Control::eSyoz, {}},
    {"judges.A.air", Control::eAA, Control::Panel4},
    {"judges.A.landing", Control::eAO, Control::Panel4},
    {"judges.A.outrun", Control::eAL, Control::Panel4},
    {"judges.A.total", Control::eAT, Control::Panel4},
    {"judges.B.air", Control::eBA, {}},
    {"judges.B.landing", Control::eBO, {}},
    {"judges.B.outrun", Control::eBL, {}},
    {"judges.B.total", Control::eBT, {}},
    {"judges.C.air", Control::eCA, {}},
    {"judges.C.landing", Control::eCO, {}},
    {"judges.C.outrun", Control::eCL, {}},
    {"judges.C.total", Control::eCT, {}},
    {"judges.D.air", Control::eDA, {}},
    {"judges.D.landing", Control::eDO, {}},
    {"judges.D.outrun", Control::eDL, {}},
    {"judges.D.total", Control::eDT, {}},
    {"judges.E.air", Control::eEA, {}},
    {"judges.E.landing", Control::eEO, {}},
    {"judges.E.outrun", Control::eEL, {}},
    {"judges.E.total", Control::eET, Control::Panel4},
    {"rounds.first.heading", Control::Lbhon1, {}},
    {"rounds.first.speed", Control::eSpeed1, {}},
    {"rounds.first.distance", Control::eDist1, {}},
    {"rounds.first.distancePoints", Control::eDistP1, {}},
    {"rounds.first.stylePoints", Control::eJudge1, {}},
    {"rounds.first.total", Control::eTotal1, {}},
    {"rounds.first.rank", Control::Erank1, Control::Panel4},
    {"rounds.second.heading", Control::Lb2hon, {}},
    {"rounds.second.speed", Control::eSpeed2, {}},
    {"rounds.second.distance", Control::eDist2, {}},
    {"rounds.second.distancePoints", Control::eDistP2, {}},
    {"rounds.second.stylePoints", Control::eJudge2, {}},
    {"rounds.second.total", Control::eTotal2, {}},
    {"rounds.second.rank", Control::Erank2, {}},
    {"total.points", Control::eSougou, {}},
    {"total.rank", Control::Erankt, Control::Panel4},
    {"team.first.points", Control::etmp1, Control::Panel2},
    {"team.first.rank", Control::etms1, Control::Panel2},
    {"team.second.points", Control::etmp2, Control::Panel2},
    {"team.second.rank", Control::etms2, Control::Panel2},
    {"team.total.points", Control::etmpt, Control::Panel2},
    {"team.total.rank", Control::etmst, Control::Panel4},
    {"next.bib", Control::ezeknx, Control::Panel1},
    {"next.team", Control::etnonx, Control::Panel6},
    {"next.member", Control::tknonx, Control::Panel6},
    {"next.name", Control::Enamenx, {}},
    {"next.nameKana", Control::Enameknx, {}},
    {"next.nameRoman", Control::Enameenx, {}},
    {"next.affiliation", Control::Esyoznx, Control::Panel1},
};

TEST(BoardJson, PlainWordsAreTheShownTexts) {
  const Board shown = labelledBoard();
  const QJsonObject json = boardJson(shown);
  for (const Word& w : kWords) {
    // A word that the document lacks reads "missing" and fails, rather than matching an empty
    // text.
    EXPECT_EQ(at(json, QLatin1String(w.path)).toString(u"missing"_s), shown.text(w.control)) << w.path;
  }
}

TEST(BoardJson, AHiddenFieldOrPanelLeavesItsWordsEmpty) {
  for (const Word& w : kWords) {
    // Each check uses a fresh board, so hiding the control and hiding its panel are tested apart.
    Board hidden = labelledBoard();
    hidden.setVisible(w.control, false);
    // Expected is an empty string, so the word stays in the document. A removed or null word would
    // read "missing" and fail.
    EXPECT_EQ(at(boardJson(hidden), QLatin1String(w.path)).toString(u"missing"_s), QString()) << w.path;
    if (!w.panel) continue;
    Board panelHidden = labelledBoard();
    panelHidden.setVisible(*w.panel, false);
    EXPECT_EQ(at(boardJson(panelHidden), QLatin1String(w.path)).toString(u"missing"_s), QString())
        << w.path << " under " << controlName(*w.panel);
  }
  // Hiding the team panel leaves the rest of the words alone.
  Board b = labelledBoard();
  // Panel2 hides the team points and ranks. Other words must keep their texts.
  b.setVisible(Control::Panel2, false);
  const QJsonObject json = boardJson(b);
  EXPECT_EQ(at(json, u"rounds.first.total"_s).toString(), b.text(Control::eTotal1));
  EXPECT_EQ(at(json, u"next.name"_s).toString(), b.text(Control::Enamenx));
}

TEST(BoardJson, TheBibIsTheShownOneOrInTeamEventsTheOneReadWithTheTeamNumber) {
  struct Case {
    const char* what;
    Layout layout;
    const char16_t* eZek;
    const char16_t* expected;
  };
  for (const Case& c : {Case{"individual", Layout::Individual, u"17", u"17"},
                        Case{"team: the team number stands in the bib's place", Layout::Team, u"3", u"32"},
                        Case{"team, the board emptied", Layout::Team, u"", u""},
                        Case{"individual, the board emptied", Layout::Individual, u"", u""}}) {
    Board b;
    b.layout = c.layout;
    b.FZek = u"32"_s;
    b.setText(Control::eZek, QString::fromUtf16(c.eZek));
    EXPECT_EQ(at(boardJson(b), u"jumper.bib"_s).toString(), QString::fromUtf16(c.expected)) << c.what;
  }
}

TEST(BoardJson, TheWholeBoardSurvivesTheTextOfItsDocument) {
  Board b = labelledBoard();
  // Quote, backslash and newline must be escaped by toJson and restored by fromJson.
  b.setText(Control::eName, u"名前 \"quoted\" \\ back\nline"_s);
  const QByteArray text = QJsonDocument(boardJson(b)).toJson(QJsonDocument::Compact);
  QJsonParseError error;
  const QJsonDocument back = QJsonDocument::fromJson(text, &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  EXPECT_EQ(at(back.object(), u"jumper.name"_s).toString(), b.text(Control::eName));
  // The whole parsed object must equal the one it was written from, not just the name.
  EXPECT_EQ(back.object(), boardJson(b));
}

}  // namespace
