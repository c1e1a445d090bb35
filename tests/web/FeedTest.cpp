// The board's JSON against the window on every engine: every control's text, visibility and colour as
// the window shows it, and the plain words as the window's fields read, in an individual and a team event.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "Meeting.h"
#include "platform/ui/Looks.h"
#include "support/QtPrinters.h"
#include "support/WebFixture.h"

using namespace Qt::StringLiterals;

namespace {

// The suite runs once per engine in testEngines(), and each test gets its own WebFixture built for
// that engine.
class FeedTest : public ::testing::TestWithParam<Engine> {
 protected:
  WebFixture f{GetParam()};

  // /api/board once it holds the window's last refresh.
  QJsonObject published() {
    // The window's last refresh is formatted with milliseconds, so that two refreshes within one
    // second still differ.
    const QString refreshed = f.board.board().board().lastRefresh.toString(Qt::ISODateWithMs);
    QJsonObject json;
    // Polling until /api/board carries this refresh keeps a test from reading the board as it was
    // before f.board.refresh(). The loop's result is ignored, so a feed that never catches up
    // shows up as failing comparisons further on.
    spinUntil([&] {
      json = httpJson(f.url(u"/api/board"_s));
      return json.value(u"lastRefresh"_s).toString() == refreshed;
    });
    return json;
  }

  void expectFieldsAsTheWindowShowsThem(const QJsonObject& json) {
    const QJsonObject fields = json.value(u"fields"_s).toObject();
    // The size check and the controlNamed lookup together require "fields" to hold every control
    // and nothing else.
    ASSERT_EQ(std::size_t(fields.size()), kControlCount);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      const QByteArray name = it.key().toLatin1();
      const QJsonObject field = it.value().toObject();
      QWidget* w = f.board.control(name.constData());
      // Only line edits and labels have text to compare; other controls are checked for visibility
      // and colour only.
      if (qobject_cast<QLineEdit*>(w) || qobject_cast<QLabel*>(w)) {
        EXPECT_EQ(field.value(u"text"_s).toString(), f.board.text(name.constData())) << name.constData();
      }
      // isHidden reads the widget's own hidden flag, so the check holds even though the window is
      // never shown on screen.
      EXPECT_EQ(field.value(u"visible"_s).toBool(), !w->isHidden()) << name.constData();
      const std::optional<Control> c = controlNamed(it.key());
      ASSERT_TRUE(c) << name.constData();
      const QColor shown = f.board.colour(name.constData());
      // The colour is published as the shade's name. The next line checks that the shade maps back
      // to the colour the control actually shows.
      EXPECT_EQ(field.value(u"colour"_s).toString(), QLatin1String(shadeName(f.board.board().board().shade(*c))));
      EXPECT_EQ(shadeColour(f.board.board().board().shade(*c), shown), shown) << name.constData();
    }
  }

  // Plain words and the window's fields they read.
  void expectWords(const QJsonObject& json, std::initializer_list<std::pair<const char*, const char*>> words) {
    for (const auto& [path, control] : words) {
      QJsonValue v = json;
      // A path such as "judges.C.air" walks nested objects one key at a time. A missing key ends
      // in an undefined value, and its "missing" default then fails the comparison.
      for (const QString& part : QString::fromLatin1(path).split(u'.')) v = v.toObject().value(part);
      EXPECT_EQ(v.toString(u"missing"_s), f.board.text(control)) << path;
    }
  }
};

TEST_P(FeedTest, IndividualEventFirstRound) {
  meeting::individualFirstRound(f.board.schema);
  f.start();
  const QJsonObject json = published();
  EXPECT_EQ(json.value(u"state"_s).toString(), u"running"_s);
  EXPECT_TRUE(json.value(u"onHill"_s).toBool());
  EXPECT_EQ(json.value(u"layout"_s).toString(), u"individual"_s);
  // The round label is compared in full-width digits, exactly as the window writes it.
  EXPECT_EQ(json.value(u"round"_s).toString(), u"１本目"_s);
  EXPECT_EQ(json.value(u"competition"_s).toString(), u"101"_s);
  expectFieldsAsTheWindowShowsThem(json);
  expectWords(json, {{"jumper.bib", "eZek"},
                     {"jumper.code", "eCode"},
                     {"jumper.name", "eName"},
                     {"jumper.nameKana", "Enamek"},
                     {"jumper.nameRoman", "Enamee"},
                     {"jumper.affiliation", "eSyoz"},
                     {"judges.C.air", "eCA"},
                     {"judges.E.total", "eET"},
                     {"rounds.first.speed", "eSpeed1"},
                     {"rounds.first.distance", "eDist1"},
                     {"rounds.first.distancePoints", "eDistP1"},
                     {"rounds.first.stylePoints", "eJudge1"},
                     {"rounds.first.total", "eTotal1"},
                     {"rounds.first.rank", "Erank1"},
                     {"next.bib", "ezeknx"},
                     {"next.name", "Enamenx"},
                     {"next.affiliation", "Esyoznx"}});
  // The values that came from the database, as the engine hands them over.
  EXPECT_EQ(f.board.text("eName"), u"山田 太郎"_s);
  EXPECT_EQ(f.board.text("eDist1"), u"92.5"_s);
  EXPECT_EQ(f.board.text("Erank1"), u"2"_s);
  EXPECT_EQ(f.board.text("Enamenx"), u"佐藤 次郎"_s);
  // Hidden in the first round: the second round's words are empty whatever the fields hold.
  EXPECT_EQ(json.value(u"rounds"_s)[u"second"_s][u"total"_s].toString(u"missing"_s), QString());
  EXPECT_EQ(json.value(u"jumper"_s)[u"team"_s].toString(u"missing"_s), QString());
}

TEST_P(FeedTest, TeamEventSecondRound) {
  meeting::teamSecondRound(f.board.schema);
  f.start();
  const QJsonObject json = published();
  EXPECT_EQ(json.value(u"layout"_s).toString(), u"team"_s);
  EXPECT_EQ(json.value(u"round"_s).toString(), u"２本目"_s);
  expectFieldsAsTheWindowShowsThem(json);
  expectWords(json, {{"jumper.team", "etno"},
                     {"jumper.member", "tkno"},
                     {"jumper.name", "eName"},
                     {"rounds.second.distance", "eDist2"},
                     {"rounds.second.total", "eTotal2"},
                     {"rounds.second.rank", "Erank2"},
                     {"total.points", "eSougou"},
                     {"total.rank", "Erankt"},
                     {"team.first.points", "etmp1"},
                     {"team.first.rank", "etms1"},
                     {"team.second.points", "etmp2"},
                     {"team.total.points", "etmpt"},
                     {"team.total.rank", "etmst"},
                     {"next.team", "etnonx"},
                     {"next.member", "tknonx"},
                     {"next.name", "Enamenx"}});
  // The JSON still carries the jumper's bib (32) even when the board's slot for it shows the team
  // number.
  EXPECT_EQ(json.value(u"jumper"_s)[u"bib"_s].toString(), u"32"_s) << "the bib, where the board shows the team";
  EXPECT_EQ(f.board.text("etno"), u"3"_s);
  EXPECT_EQ(f.board.text("eSougou"), u"208.4"_s);
  EXPECT_EQ(f.board.text("etmpt"), u"430.5"_s);
  // The code key must be present but empty in a team event.
  EXPECT_EQ(json.value(u"jumper"_s)[u"code"_s].toString(u"missing"_s), QString()) << "the code is hidden in team events";
}

// A "hon" value of "X" makes the board prepare. Setting "hon" back to "1" with no row in newzek
// leaves it waiting. In both states onHill must be false.
TEST_P(FeedTest, PreparingAndWaitingInWords) {
  meeting::individualFirstRound(f.board.schema);
  f.start();
  f.board.schema.setOnly("hon", {{"hon", "X"}});
  f.board.refresh();
  QJsonObject json = published();
  EXPECT_EQ(json.value(u"state"_s).toString(), u"preparing"_s);
  // A default of true makes an absent onHill fail the check instead of passing as false.
  EXPECT_FALSE(json.value(u"onHill"_s).toBool(true));
  EXPECT_EQ(json.value(u"round"_s).toString(), u"準備中"_s);
  expectFieldsAsTheWindowShowsThem(json);

  f.board.schema.setOnly("hon", {{"hon", "1"}});
  f.board.schema.clear("newzek");
  f.board.refresh();
  json = published();
  EXPECT_EQ(json.value(u"state"_s).toString(), u"waiting"_s);
  EXPECT_FALSE(json.value(u"onHill"_s).toBool(true));
  expectFieldsAsTheWindowShowsThem(json);
}

// engineTestName gives each engine's instance its own name in the test output.
INSTANTIATE_TEST_SUITE_P(Engines, FeedTest, ::testing::ValuesIn(testEngines()), engineTestName);

}  // namespace
