// The refresh's rules on the board as data, without a database or a window: what each state empties or
// keeps, which columns each round shows, when a rank is counted or emptied, the team figures and the
// next competitor. What the database decides (comparisons, NULLs, number text) is tested on every engine
// in the other refresh tests.
#include <gtest/gtest.h>

#include <QSet>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "board/Board.h"
#include "refresh/Rules.h"
#include "support/QtPrinters.h"
#include "support/RowTable.h"

using namespace Qt::StringLiterals;

namespace {

// Every control the board names, holding "was" and shown: what earlier refreshes left.
Board filledBoard() {
  // A Board built with no arguments is the stored layout with every control shown, as
  // AFreshBoardIsTheStoredLayout checks. Only the texts are replaced below, so visibility and
  // shades stay as that fresh board has them.
  Board b;
  for (std::size_t i = 0; i < kControlCount; ++i) b.setText(controlAt(i), u"was"_s);
  return b;
}

// Collects the name of each control whose text is empty. A test can then compare the set with what
// a step should empty: order does not matter, and a failure prints both sets of names.
std::set<std::string> emptied(const Board& b) {
  std::set<std::string> names;
  for (std::size_t i = 0; i < kControlCount; ++i)
    if (b.text(controlAt(i)).isEmpty()) names.insert(controlName(controlAt(i)));
  return names;
}

// The names of Board::kClearDisplayFields, as a set so they can be compared with emptied().
// ClearDisplayEmptiesTheResultFieldsOnly checks that there are 38 of them.
std::set<std::string> clearDisplayNames() {
  std::set<std::string> out;
  for (Control c : Board::kClearDisplayFields) out.insert(controlName(c));
  return out;
}

// Takes the set by value and returns it with the extra controls' names added. The state cases use
// it to build what a state empties beyond ClearDisplay.
std::set<std::string> plus(std::set<std::string> a, std::initializer_list<Control> more) {
  for (Control c : more) a.insert(controlName(c));
  return a;
}

// --- the board itself ------------------------------------------------------------------------------

TEST(BoardValue, AFreshBoardIsTheStoredLayout) {
  // A fresh Board starts in the Starting state, and its lastRefresh is not yet valid.
  const Board b;
  EXPECT_EQ(b.layout, Layout::Stored);
  EXPECT_EQ(b.state, BoardState::Starting);
  EXPECT_FALSE(b.lastRefresh.isValid());
  // The identity and next-competitor number fields begin with the placeholder text "888".
  for (Control c : {Control::eZek, Control::eCode, Control::etno, Control::tkno, Control::ezeknx, Control::etnonx,
                    Control::tknonx})
    EXPECT_EQ(b.text(c), u"888"_s) << controlName(c);
  EXPECT_EQ(b.text(Control::eAA), u"20.0"_s);
  EXPECT_EQ(b.text(Control::lHon), u"１本目"_s);
  EXPECT_EQ(b.text(Control::Linfo), u"Linfo"_s);
  EXPECT_EQ(b.text(Control::Lbhon1), u"1st"_s);
  // Every control of a fresh board is shown, so a later step that hides a control changes
  // something the test can see.
  for (std::size_t i = 0; i < kControlCount; ++i) EXPECT_TRUE(b.visible(controlAt(i))) << controlName(controlAt(i));
  EXPECT_EQ(b.shade(Control::Panel4), Shade::ResultsFrame);
  EXPECT_EQ(b.shade(Control::eTotal1), Shade::LightYellow);
  EXPECT_EQ(b.shade(Control::eTotal2), Shade::LightGreen);
  EXPECT_EQ(b.shade(Control::eSpeed1), Shade::Window);
}

TEST(BoardValue, ControlsAreFoundByTheirNames) {
  // Checks the round trip for every index: the name of a control leads back to the same control.
  for (std::size_t i = 0; i < kControlCount; ++i) {
    const Control c = controlAt(i);
    EXPECT_EQ(controlNamed(QString::fromLatin1(controlName(c))), c);
  }
  // Lookup is exact. The lower-case form of a real name, or a name the board does not have, gives
  // an empty result.
  EXPECT_FALSE(controlNamed(u"ezek"_s));  // names are exact
  EXPECT_FALSE(controlNamed(u"Label1"_s));
}

// The 38 result fields, each once; names in the second row, team figures, the next competitor and the
// round label keep what they show.
TEST(BoardValue, ClearDisplayEmptiesTheResultFieldsOnly) {
  // Checks the size first, so that a wrong list fails here rather than only as a mismatched set
  // below.
  EXPECT_EQ(clearDisplayNames().size(), 38u);
  Board b = filledBoard();
  // The visibility and shade are changed before ClearDisplay so the test can show that it touches
  // only texts.
  b.setVisible(Control::eTotal2, false);
  b.setShade(Control::Panel4, Shade::ResultsFrameDone);
  b.ClearDisplay();
  EXPECT_EQ(emptied(b), clearDisplayNames());
  EXPECT_FALSE(b.visible(Control::eTotal2));
  EXPECT_EQ(b.shade(Control::Panel4), Shade::ResultsFrameDone);
}

// --- competition, layout and state -----------------------------------------------------------------

struct TstnoCase {
  const char* tstno;
  const char* team;
  const char* member;
};

TEST(CompetitionRules, TstnoSplitsAtItsFirstHyphenAndChoosesTheLayout) {
  // The team part is whatever comes before the first hyphen. The member is the one character right
  // after that hyphen, or the first character when there is no hyphen. So "12-10" gives team "12"
  // and member "1", "12" gives member "1", and "1-2-3" gives "1" and "2". With "-4" the team part
  // is empty, so the layout is individual.
  const TstnoCase cases[] = {{"3-2", "3", "2"}, {"12-10", "12", "1"}, {"2", "", "2"},    {"-4", "", "4"},
                             {"", "", ""},      {"3-", "3", ""},      {"1-2-3", "1", "2"}, {"12", "", "1"}};
  for (const TstnoCase& c : cases) {
    SCOPED_TRACE(c.tstno);
    Board b = filledBoard();
    // ReadCompetition stores the code and the parts in the F fields and in etno/tkno. ApplyLayout
    // then chooses the layout from what was stored, so it must run second.
    ReadCompetition(b, u"T1"_s, QString::fromUtf8(c.tstno));
    ApplyLayout(b);
    // The team layout is chosen only when the team part is non-empty.
    const bool team = *c.team != '\0';
    EXPECT_EQ(b.FTcode, u"T1"_s);
    EXPECT_EQ(b.FTeamNo, QString::fromUtf8(c.team));
    EXPECT_EQ(b.FMemberNo, QString::fromUtf8(c.member));
    EXPECT_EQ(b.text(Control::etno), QString::fromUtf8(c.team));
    EXPECT_EQ(b.text(Control::tkno), QString::fromUtf8(c.member));
    EXPECT_EQ(b.layout, team ? Layout::Team : Layout::Individual);
    // Panels 2, 3 and 6 are shown only in the team layout, and eCode only in the individual one.
    for (Control panel : {Control::Panel2, Control::Panel3, Control::Panel6}) EXPECT_EQ(b.visible(panel), team);
    EXPECT_EQ(b.visible(Control::eCode), !team);
  }
}

TEST(CompetitionRules, TheLayoutsHaveTheirOwnHeights) {
  // Pins the geometry constants of both layouts, so any change to them fails here.
  EXPECT_EQ(kTeamGeometry.resultsFrameHeight, 385);
  EXPECT_EQ(kTeamGeometry.windowOuterHeight, 610);
  EXPECT_EQ(kTeamGeometry.nextPanelTop, 474);
  EXPECT_EQ(kIndividualGeometry.resultsFrameHeight, 257);
  EXPECT_EQ(kIndividualGeometry.windowOuterHeight, 475);
  EXPECT_EQ(kIndividualGeometry.nextPanelTop, 344);
}

// apply is the state step under test, label is the text it must put in lHon, and emptied is the
// exact set of controls it must leave empty.
struct StateCase {
  const char* name;
  void (*apply)(Board&);
  const char* label;
  std::set<std::string> emptied;
};

TEST(StateRules, EachStateEmptiesItsFieldsAndKeepsTheRest) {
  // No round empties the result fields and the second-row name forms. Preparing empties these and
  // also the six team figure fields.
  const StateCase cases[] = {
      {"no round", ShowNoRound, "システム異常です。計算室に連絡してください。",
       plus(clearDisplayNames(), {Control::Enamek, Control::Enamee})},
      {"preparing", ShowPreparing, "準備中",
       plus(clearDisplayNames(), {Control::Enamek, Control::Enamee, Control::etmp1, Control::etmp2, Control::etmpt,
                                  Control::etms1, Control::etms2, Control::etmst})},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    Board b = filledBoard();
    c.apply(b);
    EXPECT_EQ(b.text(Control::lHon), QString::fromUtf8(c.label));
    std::set<std::string> empty = emptied(b);
    // Comparing whole sets also proves that no control outside the expected list was emptied.
    EXPECT_EQ(empty, c.emptied);
    // The next competitor keeps what it showed.
    for (Control next : {Control::ezeknx, Control::Enamenx, Control::etnonx, Control::tknonx})
      EXPECT_EQ(b.text(next), u"was"_s);
  }
}

TEST(StateRules, RoundCodesNameTheirRoundAndOtherCodesKeepTheLabel) {
  // Only the exact codes "1", "2" and "3" rename the round. A leading space, upper case "X", an
  // empty code or "4" leave lHon as it was, so the comparison neither trims nor folds case.
  const std::pair<const char*, const char*> cases[] = {{"1", "１本目"}, {"2", "２本目"}, {"3", "試技"},
                                                       {"x", "was"},   {" 1", "was"},  {"", "was"},
                                                       {"4", "was"},   {"X", "was"}};
  for (const auto& [hon, label] : cases) {
    SCOPED_TRACE(hon);
    Board b = filledBoard();
    b.FHon = QString::fromUtf8(hon);
    ShowRoundLabel(b);
    EXPECT_EQ(b.text(Control::lHon), QString::fromUtf8(label));
  }
}

TEST(StateRules, TheFrameIsGreenOnlyForACompleteJump) {
  // Only the one-character "D" gives the done shade. Lower case, empty and "DD" all give the plain
  // frame.
  const std::pair<const char*, Shade> cases[] = {
      {"D", Shade::ResultsFrameDone}, {"d", Shade::ResultsFrame}, {"", Shade::ResultsFrame}, {"DD", Shade::ResultsFrame}};
  for (const auto& [sumi, shade] : cases) {
    Board b;
    // The frame starts as done, to show that the step also resets it when sumi is not "D".
    b.setShade(Control::Panel4, Shade::ResultsFrameDone);
    ShowPanelColour(b, QString::fromUtf8(sumi));
    EXPECT_EQ(b.shade(Control::Panel4), shade) << sumi;
  }
}

// --- judges and the competitor's row ---------------------------------------------------------------

TEST(JudgesRules, EachFieldTakesTheColumnItsLetterNames) {
  QStringList columns;
  QStringList values;
  // The columns are the judge letter followed by the mark in lower case (for example "Aap"). The
  // values are the same text in upper case ("AAP"), so each field's text names the column it was
  // filled from.
  for (QChar judge : u"ABCDE"_s) {
    for (const char* mark : {"AP", "OP", "LP", "TP"}) {
      columns << judge + QString::fromLatin1(mark).toLower();
      values << judge + QString::fromLatin1(mark);
    }
  }
  const RowTable row{columns, {values}};
  Board b;
  ShowJudgesMarks(b, row);
  EXPECT_EQ(b.text(Control::eAA), u"AAP"_s);
  EXPECT_EQ(b.text(Control::eAO), u"AOP"_s);  // 着地 is op
  EXPECT_EQ(b.text(Control::eAL), u"ALP"_s);  // アウトラン is lp
  EXPECT_EQ(b.text(Control::eCL), u"CLP"_s);
  EXPECT_EQ(b.text(Control::eET), u"ETP"_s);

  // The same columns with no row: every judge field is emptied rather than left with the last
  // competitor's marks.
  const RowTable none{columns, {}};
  ShowJudgesMarks(b, none);
  for (Control c : {Control::eAA, Control::eBO, Control::eET}) EXPECT_EQ(b.text(c), QString()) << controlName(c);
}

// A RACE row whose every figure names its own column.
RowTable raceRow(std::optional<QString> totalp2 = std::nullopt) {
  // The column names mix cases. Each value is its column's name in lower case, so eSpeed1 showing
  // "speed1" proves which column filled it.
  const QStringList columns{u"CODE"_s,   u"NAME"_s,    u"namek"_s,   u"namee"_s,   u"SYOZOKU"_s, u"SPEED1"_s,
                            u"DIST1"_s,  u"DISTP1"_s,  u"H1T"_s,     u"TOTALP1"_s, u"SPEED2"_s,  u"DIST2"_s,
                            u"DISTP2"_s, u"H2T"_s,     u"TOTALP2"_s, u"TOTALPT"_s, u"tspeed1"_s, u"tspeed2"_s,
                            u"tspeed3"_s, u"tdist1"_s, u"tdist2"_s,  u"tdist3"_s};
  QStringList values;
  for (const QString& c : columns) values << c.toLower();
  // Only TOTALP2 can be replaced, for the cases that turn on its text.
  if (totalp2) values[columns.indexOf(u"TOTALP2"_s)] = *totalp2;
  return RowTable{columns, {values}};
}

TEST(CompetitorRules, TheBibPlaceShowsTheTeamNumberInATeamEvent) {
  // An empty team part shows FZek ("12") in the bib field. A team part "3" shows "3" there
  // instead.
  for (const char* team : {"", "3"}) {
    Board b;
    b.FZek = u"12"_s;
    b.FTeamNo = QString::fromUtf8(team);
    ShowCompetitor(b, raceRow());
    EXPECT_EQ(b.text(Control::eZek), *team ? u"3"_s : u"12"_s);
    EXPECT_EQ(b.text(Control::eCode), u"code"_s);
    EXPECT_EQ(b.text(Control::eName), u"name"_s);
    EXPECT_EQ(b.text(Control::Enamek), u"namek"_s);
    EXPECT_EQ(b.text(Control::Enamee), u"namee"_s);
    EXPECT_EQ(b.text(Control::eSyoz), u"syozoku"_s);
  }
}

// The second round's five result fields. The first round hides and empties them, and the second
// round shows them.
const std::initializer_list<Control> kSecondColumn{Control::eSpeed2, Control::eDist2, Control::eDistP2,
                                                   Control::eJudge2, Control::eTotal2};
// The headings and the two-jump total that belong to the second round.
const std::initializer_list<Control> kSecondHeadings{Control::Lb2hon, Control::lSou, Control::eSougou};

TEST(RoundRules, FirstRoundShowsTheFirstColumnOnly) {
  Board b = filledBoard();
  // Erank1 is preset to "was" by filledBoard and is expected to keep it, since ShowFirstRound does
  // not count ranks.
  ShowFirstRound(b, raceRow());
  EXPECT_EQ(b.text(Control::Lbhon1), u"1st"_s);
  EXPECT_EQ(b.text(Control::eSpeed1), u"speed1"_s);
  EXPECT_EQ(b.text(Control::eDist1), u"dist1"_s);
  EXPECT_EQ(b.text(Control::eDistP1), u"distp1"_s);
  EXPECT_EQ(b.text(Control::eJudge1), u"h1t"_s);
  EXPECT_EQ(b.text(Control::eTotal1), u"totalp1"_s);
  for (Control c : kSecondColumn) {
    EXPECT_EQ(b.text(c), QString()) << controlName(c);
    EXPECT_FALSE(b.visible(c)) << controlName(c);
  }
  EXPECT_EQ(b.text(Control::eSougou), QString());
  for (Control c : {Control::Lb2hon, Control::lSou, Control::eSougou, Control::Erank2, Control::Erankt})
    EXPECT_FALSE(b.visible(c)) << controlName(c);
  EXPECT_EQ(b.text(Control::Erank1), u"was"_s);  // the rank is the ranking step's
  EXPECT_EQ(b.shade(Control::eTotal1), Shade::LightYellow);
  EXPECT_EQ(b.shade(Control::Erank1), Shade::LightYellow);
}

struct SecondRoundCase {
  const char* name;
  std::optional<QString> totalp2;
  const char* eTotal2;
  const char* eSougou;
  const char* Erankt;
};

TEST(RoundRules, SecondRoundShowsBothColumnsAndTheTotalUnlessTheSecondJumpIsZero) {
  // "0" is compared as text. Only exactly "0" counts as no second jump yet: it empties eTotal2,
  // eSougou and Erankt. "0.0" is shown as it stands, and an empty TOTALP2 empties only eTotal2.
  const SecondRoundCase cases[] = {
      {"filled", std::nullopt, "totalp2", "totalpt", "was"},
      {"zero", u"0"_s, "", "", ""},  // exactly "0": no second jump yet
      {"zero with a decimal", u"0.0"_s, "0.0", "totalpt", "was"},
      {"empty", u""_s, "", "totalpt", "was"},
  };
  for (const SecondRoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    Board b = filledBoard();
    // The headings are hidden first, so the test sees ShowSecondRound show them again.
    for (Control h : kSecondHeadings) b.setVisible(h, false);
    ShowSecondRound(b, raceRow(c.totalp2));
    EXPECT_EQ(b.text(Control::eSpeed2), u"speed2"_s);
    EXPECT_EQ(b.text(Control::eJudge2), u"h2t"_s);
    EXPECT_EQ(b.text(Control::eTotal1), u"totalp1"_s);
    EXPECT_EQ(b.text(Control::eTotal2), QString::fromUtf8(c.eTotal2));
    EXPECT_EQ(b.text(Control::eSougou), QString::fromUtf8(c.eSougou));
    EXPECT_EQ(b.text(Control::Erankt), QString::fromUtf8(c.Erankt));
    for (Control v : kSecondColumn) EXPECT_TRUE(b.visible(v)) << controlName(v);
    for (Control v : {Control::Lb2hon, Control::lSou, Control::eSougou, Control::Erank2, Control::Erankt})
      EXPECT_TRUE(b.visible(v)) << controlName(v);
    // In the second round the first-round total and rank go back to the window shade, where the
    // first round had used light yellow.
    EXPECT_EQ(b.shade(Control::eTotal1), Shade::Window);
    EXPECT_EQ(b.shade(Control::Erank1), Shade::Window);
  }
}

struct TrialCase {
  const char* trialNo;
  const char* speed;  // nullptr: the first column keeps its texts
  const char* distance;
  const char* ordinal;
};

TEST(RoundRules, TrialRoundShowsTheTrialJumpByItsNumber) {
  // Trial numbers "1" to "3" choose tspeedN, tdistN and the ordinal. "4", a whole team tstno such
  // as "3-2" and an empty value match no jump, so the first column keeps "was".
  const TrialCase cases[] = {{"1", "tspeed1", "tdist1", "1st"}, {"2", "tspeed2", "tdist2", "2nd"},
                             {"3", "tspeed3", "tdist3", "3rd"}, {"4", nullptr, nullptr, nullptr},
                             {"3-2", nullptr, nullptr, nullptr}, {"", nullptr, nullptr, nullptr}};
  for (const TrialCase& c : cases) {
    SCOPED_TRACE(c.trialNo);
    Board b = filledBoard();
    // Erank2 is hidden beforehand and Erankt left shown. The trial step must leave both as they
    // were, since it only empties the ranks' texts.
    b.setVisible(Control::Erank2, false);
    ShowTrialJump(b, raceRow(), QString::fromUtf8(c.trialNo));
    EXPECT_EQ(b.text(Control::eSpeed1), c.speed ? QString::fromUtf8(c.speed) : u"was"_s);
    EXPECT_EQ(b.text(Control::eDist1), c.distance ? QString::fromUtf8(c.distance) : u"was"_s);
    EXPECT_EQ(b.text(Control::Lbhon1), c.ordinal ? QString::fromUtf8(c.ordinal) : u"was"_s);
    // Points of the first jump are not the trial round's.
    EXPECT_EQ(b.text(Control::eTotal1), u"was"_s);
    EXPECT_EQ(b.text(Control::eJudge1), u"was"_s);
    for (Control c2 : {Control::Enamee, Control::Erank1, Control::Erank2, Control::Erankt, Control::eTotal2,
                       Control::eSougou})
      EXPECT_EQ(b.text(c2), QString()) << controlName(c2);
    for (Control h : {Control::Lb2hon, Control::eSpeed2, Control::eTotal2, Control::lSou, Control::eSougou})
      EXPECT_FALSE(b.visible(h)) << controlName(h);
    EXPECT_FALSE(b.visible(Control::Erank2));  // the ranks keep their visibility
    EXPECT_TRUE(b.visible(Control::Erankt));
  }
}

// --- ranks -----------------------------------------------------------------------------------------

// Whether a count is taken is the plan's (PlanTest); a rank shows what the count it is handed says.
struct RankCase {
  // ahead is the number of competitors ahead, and the rank shown is one more: an ahead of 2 shows
  // "3".
  const char* name;
  std::optional<int> ahead;  // none: the plan counted nothing, there being no total
  const char* eJudge1;
  // Erank1 is the text expected after both steps, so an unjudged jump ends with no rank even when
  // a count was handed.
  const char* Erank1;  // after the rank and the blanking of an unjudged jump
};

TEST(RankRules, FirstRoundRankNeedsATotalAndStylePoints) {
  // "no style points" hands a count of 2, yet ends with an empty rank. BlankUnjudgedFirstRound
  // runs after RankFirstRound and empties Erank1 whenever eJudge1 is empty.
  const RankCase cases[] = {
      {"judged", 2, "54.5", "3"},
      {"no total", std::nullopt, "54.5", ""},
      {"no style points", 2, "", ""},
  };
  for (const RankCase& c : cases) {
    SCOPED_TRACE(c.name);
    Board b = filledBoard();
    b.setText(Control::eJudge1, QString::fromUtf8(c.eJudge1));
    RankFirstRound(b, c.ahead);
    BlankUnjudgedFirstRound(b);
    EXPECT_EQ(b.text(Control::Erank1), QString::fromUtf8(c.Erank1));
    // After the two first-round steps the second round's total and rank are empty, so an earlier
    // competitor's second round does not stay on the board.
    EXPECT_EQ(b.text(Control::eTotal2), QString());
    EXPECT_EQ(b.text(Control::Erank2), QString());
  }
}

TEST(RankRules, SecondRoundRanksNeedTheirTotals) {
  struct Case {
    const char* name;
    const char* eTotal2;
    std::optional<int> ahead2;
    std::optional<int> aheadTotal;
    const char* Erank2;
    const char* Erankt;
  };
  // With an ahead of 4 each rank shows "5". A missing count empties its rank rather than leaving
  // "was". BlankUnrankedSecondRound reads eTotal2, so the test sets that field before calling it.
  const Case cases[] = {
      {"both totals", "109.5", 4, 4, "5", "5"},
      {"no second total", "", std::nullopt, 4, "", "5"},      // TOTALP2 NULL, TOTALPT present
      {"no overall total", "109.5", 4, std::nullopt, "5", ""},  // rather than keep an earlier competitor's rank
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board b = filledBoard();
    b.setText(Control::eTotal2, QString::fromUtf8(c.eTotal2));
    BlankUnrankedSecondRound(b);
    ShowRankSecondRound(b, c.ahead2);
    ShowRankTotal(b, c.aheadTotal);
    EXPECT_EQ(b.text(Control::Erank2), QString::fromUtf8(c.Erank2));
    EXPECT_EQ(b.text(Control::Erankt), QString::fromUtf8(c.Erankt));
  }
}

// The totals a round shows and ranks: "0" as the second-round total is a second jump not yet made, and
// then the two-jump total is not even read.
TEST(RankRules, TotalsShownAndRanked) {
  struct Case {
    const char* name;
    QStringList row;  // totalp1, totalp2, totalpt
    Totals second;
  };
  const QStringList columns{u"totalp1"_s, u"totalp2"_s, u"totalpt"_s};
  const Case cases[] = {
      {"both jumps", {u"117.0"_s, u"109.5"_s, u"226.5"_s}, {u"117.0"_s, u"109.5"_s, u"226.5"_s, false}},
      {"second jump not made", {u"117.0"_s, u"0"_s, u"117.0"_s}, {u"117.0"_s, {}, {}, true}},
      {"zero spelt otherwise", {u"117.0"_s, u"0.0"_s, u"117.0"_s}, {u"117.0"_s, u"0.0"_s, u"117.0"_s, false}},
      {"no second total", {u"117.0"_s, {}, u"117.0"_s}, {u"117.0"_s, {}, u"117.0"_s, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RowTable race{columns, {c.row}};
    const Totals first = firstRoundTotals(race);
    EXPECT_EQ(first.first, c.row.at(0));
    // The first-round reading fills only the first total. The second and overall totals stay empty
    // whatever the row holds.
    EXPECT_TRUE(first.second.isEmpty() && first.overall.isEmpty());
    const Totals second = secondRoundTotals(race);
    EXPECT_EQ(second.first, c.second.first);
    EXPECT_EQ(second.second, c.second.second);
    EXPECT_EQ(second.overall, c.second.overall);
    EXPECT_EQ(second.noSecondJump, c.second.noSecondJump);
  }
  // Without the second jump the two-jump total's column is not read: a row without it does not fail.
  const RowTable withoutTotal{{u"totalp1"_s, u"totalp2"_s}, {{u"117.0"_s, u"0"_s}}};
  EXPECT_TRUE(secondRoundTotals(withoutTotal).noSecondJump);
}

// --- team figures ----------------------------------------------------------------------------------

// Without team figures (the individual layout) the refresh hands no lookup: nothing is written or hidden.
TEST(TeamRules, NothingChangesWithoutTeamFigures) {
  // An empty etno and an empty lookup stand for the individual layout. Equality of the whole Board
  // then proves that no text, visibility or shade changed.
  Board b = filledBoard();
  b.clear(Control::etno);
  const Board before = b;
  ShowTeamFirstRound(b, {});
  ShowTeamAfterFirstRound(b, {});
  ShowTeamSecondRound(b, {});
  ShowTeamTotal(b, {});
  EXPECT_EQ(b, before);
}

struct TeamCase {
  // step is the team step under test, points the text the lookup returns, and
  // shownPoints/shownRank what the two fields must then hold.
  const char* name;
  void (*step)(Board&, const TeamLookup&);
  const char* points;
  Control pointsField;
  Control rankField;
  const char* shownPoints;  // "" where the step empties both fields
  const char* shownRank;
};

TEST(TeamRules, PointsOfZeroEmptyTheRoundsFigures) {
  // The lookup always reports 2 teams ahead, so the rank shows "3". Points of exactly "0" empty
  // both fields in the first and the second round. After the first round, "0" is shown as it is.
  const TeamCase cases[] = {
      {"first round", ShowTeamFirstRound, "512.5", Control::etmp1, Control::etms1, "512.5", "3"},
      {"first round, not jumped", ShowTeamFirstRound, "0", Control::etmp1, Control::etms1, "", ""},
      {"after the first round", ShowTeamAfterFirstRound, "0", Control::etmp1, Control::etms1, "0", "3"},
      {"second round", ShowTeamSecondRound, "498.0", Control::etmp2, Control::etms2, "498.0", "3"},
      {"second round, not jumped", ShowTeamSecondRound, "0", Control::etmp2, Control::etms2, "", ""},
  };
  for (const TeamCase& c : cases) {
    SCOPED_TRACE(c.name);
    Board b = filledBoard();
    // The team number is set so that the steps treat the board as a team board.
    b.setText(Control::etno, u"3"_s);
    c.step(b, [&] { return TeamResult{QString::fromUtf8(c.points), 2}; });
    EXPECT_EQ(b.text(c.pointsField), QString::fromUtf8(c.shownPoints));
    EXPECT_EQ(b.text(c.rankField), QString::fromUtf8(c.shownRank));
  }
}

TEST(TeamRules, TheSecondAndTotalColumnsShowInTheSecondRoundOnly) {
  // The first-round step hides the second-round and total columns. The step after the first round
  // shows them again, so the order of the two calls matters here.
  Board b = filledBoard();
  b.setText(Control::etno, u"3"_s);
  const TeamLookup lookup = [] { return TeamResult{u"1.0"_s, 0}; };
  ShowTeamFirstRound(b, lookup);
  for (Control c : {Control::Label38, Control::Label39, Control::etmp2, Control::etms2, Control::etmpt, Control::etmst})
    EXPECT_FALSE(b.visible(c)) << controlName(c);
  EXPECT_TRUE(b.visible(Control::etmp1));
  ShowTeamAfterFirstRound(b, lookup);
  for (Control c : {Control::Label38, Control::Label39, Control::etmp2, Control::etms2, Control::etmpt, Control::etmst})
    EXPECT_TRUE(b.visible(c)) << controlName(c);
}

TEST(TeamRules, TheTotalShowsOnlyOnceTheTeamHasSecondRoundPoints) {
  // The total (here "1010.5", 0 ahead, so rank "1") is written only when etmp2 already holds text.
  // With an empty etmp2, both total fields are emptied.
  for (const char* etmp2 : {"498.0", ""}) {
    SCOPED_TRACE(etmp2);
    Board b = filledBoard();
    b.setText(Control::etno, u"3"_s);
    b.setText(Control::etmp2, QString::fromUtf8(etmp2));
    ShowTeamTotal(b, [] { return TeamResult{u"1010.5"_s, 0}; });
    EXPECT_EQ(b.text(Control::etmpt), *etmp2 ? u"1010.5"_s : QString());
    EXPECT_EQ(b.text(Control::etmst), *etmp2 ? u"1"_s : QString());
  }
}

// --- the next competitor ---------------------------------------------------------------------------

const QStringList kListColumns{u"zek"_s, u"name"_s, u"namee"_s, u"syozoku"_s, u"namek"_s, u"tno"_s, u"kno"_s};

// Each field of the row holds its column name and the bib, for example "name 7". The test can then
// tell which list row filled each next-competitor field.
QStringList listRow(const char* zek) {
  const QString z = QString::fromUtf8(zek);
  return {z, u"name "_s + z, u"namee "_s + z, u"syozoku "_s + z, u"namek "_s + z, u"tno "_s + z, u"kno "_s + z};
}

struct NextCase {
  // ezeknx is the bib expected in the next panel, or "" when the panel is emptied. etnonx is what
  // the team number field holds afterwards.
  const char* name;
  std::vector<const char*> list;  // bibs in the order of the list
  bool team;
  const char* ezeknx;  // "" empties the panel
  const char* etnonx;  // the team number field afterwards
};

TEST(NextRules, TheRowAfterTheCompetitorOnTheHill) {
  // The next competitor is the row after the one whose zek equals FZek "12" exactly; "12x" does
  // not match. Being last or missing from the list empties the panel. An empty list also empties
  // it, but keeps the team number field's text.
  const NextCase cases[] = {
      {"followed", {"5", "12", "7"}, false, "7", "was"},
      {"followed, team", {"5", "12", "7"}, true, "7", "tno 7"},
      {"last of the list", {"5", "12"}, true, "", ""},
      {"alone in the list", {"12"}, true, "", ""},
      {"empty list", {}, true, "", "was"},            // the team fields keep their text
      {"not in the list", {"5", "7"}, true, "", ""},  // rather than name an arbitrary jumper
      {"first of the list", {"12", "5"}, false, "5", "was"},
      {"bib is compared whole", {"1", "12x", "12", "3"}, false, "3", "was"},
  };
  for (const NextCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<QStringList> rows;
    for (const char* zek : c.list) rows.push_back(listRow(zek));
    RowTable list{kListColumns, rows};
    Board b = filledBoard();
    b.FZek = u"12"_s;
    // Panel6's visibility decides whether the team numbers of the next row are written, as "tno 7"
    // is in the team case.
    b.setVisible(Control::Panel6, c.team);
    ShowNextCompetitor(b, list);
    const QString next = QString::fromUtf8(c.ezeknx);
    EXPECT_EQ(b.text(Control::ezeknx), next);
    EXPECT_EQ(b.text(Control::Enamenx), next.isEmpty() ? QString() : u"name "_s + next);
    EXPECT_EQ(b.text(Control::Enameenx), next.isEmpty() ? QString() : u"namee "_s + next);
    EXPECT_EQ(b.text(Control::Esyoznx), next.isEmpty() ? QString() : u"syozoku "_s + next);
    EXPECT_EQ(b.text(Control::Enameknx), next.isEmpty() ? QString() : u"namek "_s + next);
    EXPECT_EQ(b.text(Control::etnonx), QString::fromUtf8(c.etnonx));
  }
}

}  // namespace
