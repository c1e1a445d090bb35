// A Firebird server: the statements of a refresh sent ahead together in EXECUTE BLOCKs. What the board shows must
// not depend on it: a refresh whose statements come from blocks shows exactly what the same refresh shows
// with each statement run on its own (the first refresh on a connection runs them so), whatever the
// column types, character sets and NULLs; and every statement the steps run was sent ahead, so the
// refresh sends nothing more. When the tables change under the board, or a block fails, the statements
// run on their own again and say what a statement alone would say. The embedded engine, with no round
// trips to save, runs each statement on its own.
//
// And on every engine: a column whose type the results program changes while the board runs is read as
// the statement alone reads it then, whether the change comes between two refreshes or while a
// refresh's snapshot is open.
#include <gtest/gtest.h>

#include <QSet>
#include <array>
#include <functional>
#include <stdexcept>
#include <tuple>

#include "StatementLog.h"
#include "board/Board.h"
#include "platform/db/Database.h"
#include "platform/db/FirebirdRunner.h"
#include "platform/db/Query.h"
#include "platform/db/ResultRows.h"
#include "support/BoardFixture.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/SampleMeeting.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using Texts = std::array<QString, kControlCount>;

Texts textsOf(BoardFixture& f) {
  Texts texts;
  for (std::size_t i = 0; i < kControlCount; ++i) texts[i] = f.board().board().text(controlAt(i));
  return texts;
}

// The controls whose texts differ, with both texts, for a failure message.
std::string differences(const Texts& got, const Texts& want) {
  std::string out;
  for (std::size_t i = 0; i < kControlCount; ++i)
    if (got[i] != want[i])
      out += std::string(controlName(controlAt(i))) + ": \"" + got[i].toStdString() + "\" instead of \"" +
             want[i].toStdString() + "\"\n";
  return out;
}

struct Moment {
  const char* name;
  bool team;
  const char* hon;
  const char* sumi;
  SchemaOptions options;
};

template <typename Change>
SchemaOptions schemaWith(Change change) {
  SchemaOptions options;
  change(options);
  return options;
}

void PrintTo(const Moment& m, std::ostream* os) {
  *os << m.name;
}

const Moment kMoments[] = {
    {"IndividualFirstRound", false, "1", "", {}},
    {"IndividualSecondRound", false, "2", "D", {}},
    {"TeamFirstRound", true, "1", "D", {}},
    {"TeamSecondRound", true, "2", "D", {}},
    {"TeamTrialRound", true, "3", "", {}},
    {"TotalsAsText", true, "2", "D", schemaWith([](SchemaOptions& o) { o.textTotals = true; })},
    {"ShiftJis", true, "2", "D", schemaWith([](SchemaOptions& o) { o.charset = TextCharset::ShiftJis; })},
    {"NameAsBytes", false, "2", "D", schemaWith([](SchemaOptions& o) { o.bytes = {"race.name", "race.namek"}; })},
    // Rows too wide for one block: the statements go in several.
    {"WideNames", true, "2", "D",
     schemaWith([](SchemaOptions& o) { o.lengths = {{"race.name", 8000}, {"race.namek", 8000}}; })},
};

class SentTogether : public ::testing::TestWithParam<std::tuple<Engine, Moment>> {
 protected:
  static Engine engine() { return std::get<0>(GetParam()); }
  static const Moment& moment() { return std::get<1>(GetParam()); }

  // One refresh: how many of its statements ran on their own, how many texts it read, and how many
  // statements the blocks brought.
  struct Counts {
    int alone;
    int texts;
    int sent;
  };
  Counts refresh() {
    const StatementLog log;
    const std::uint64_t alone = FirebirdRunner::ranAlone();
    const std::uint64_t sent = FirebirdRunner::sentInBlocks();
    f.refresh();
    const QSet<QString> texts(log.statements().begin(), log.statements().end());
    return {int(FirebirdRunner::ranAlone() - alone), int(texts.size()), int(FirebirdRunner::sentInBlocks() - sent)};
  }

  void nextJumper() {
    f.schema.setOnly("newzek",
                     {{"tcode", "T1"}, {"tstno", moment().team ? "4-2" : ""}, {"nzek", "14"}, {"sumi", ""}});
  }

  BoardFixture f{engine(), moment().options};
};

TEST_P(SentTogether, ShowsWhatEachStatementAloneShows) {
  sampleMeeting(f.schema, moment().team, moment().hon, moment().sumi);
  f.start();  // each statement on its own
  ASSERT_TRUE(f.dialogs.shown.empty());
  const Texts alone = textsOf(f);
  ASSERT_EQ(alone[std::size_t(Control::eZek)], moment().team ? u"3"_s : u"12"_s);

  // The same jumper: everything in the first block, and nothing the refresh does not read.
  const auto [ranAlone, texts, sent] = refresh();
  EXPECT_EQ(ranAlone, 0);
  EXPECT_EQ(sent, texts);
  EXPECT_EQ(textsOf(f), alone) << differences(textsOf(f), alone);

  // The next one: what names him, then what his figures name, in two more blocks.
  nextJumper();
  const auto [aloneNext, textsNext, sentNext] = refresh();
  EXPECT_EQ(aloneNext, 0);
  EXPECT_GE(sentNext, textsNext);
  const Texts blocks = textsOf(f);
  EXPECT_EQ(blocks[std::size_t(Control::eName)], u"白峰 航大"_s);

  // A new connection runs each statement on its own again.
  f.disconnect();
  const auto [aloneAgain, textsAgain, sentAgain] = refresh();
  EXPECT_EQ(aloneAgain, textsAgain);
  EXPECT_EQ(sentAgain, 0);
  EXPECT_GT(textsAgain, 0);
  EXPECT_EQ(textsOf(f), blocks) << differences(textsOf(f), blocks);
  EXPECT_TRUE(f.dialogs.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Firebird, SentTogether,
                         ::testing::Combine(::testing::Values(Engine::FirebirdServer), ::testing::ValuesIn(kMoments)),
                         [](const ::testing::TestParamInfo<std::tuple<Engine, Moment>>& p) {
                           return std::string(engineName(std::get<0>(p.param))) + "_" + std::get<1>(p.param).name;
                         });

class SentTogetherChanges : public ::testing::TestWithParam<Engine> {
 protected:
  // One refresh: the statements its blocks brought.
  int refresh() {
    const std::uint64_t before = FirebirdRunner::sentInBlocks();
    f.refresh();
    return int(FirebirdRunner::sentInBlocks() - before);
  }

  BoardFixture f{GetParam()};
};

// The columns a block declares were learned from the tables as they were. When the results program
// changes a table (here two columns of the same type change places, so `select *` hands them over the
// other way round), the block's rows are not used: the board shows each column where it belongs.
TEST_P(SentTogetherChanges, ATableChangedUnderTheBoardIsReadAnew) {
  sampleMeeting(f.schema, false);
  f.start();
  ASSERT_GT(refresh(), 0);
  ASSERT_EQ(f.text("Enamek"), u"タカミ ハルト"_s);

  f.db.exec("alter table race alter column namee position 3");  // before namek
  refresh();
  EXPECT_EQ(f.text("Enamek"), u"タカミ ハルト"_s);
  EXPECT_EQ(f.text("Enamee"), u"TAKAMI Haruto"_s);
  EXPECT_EQ(f.text("Enamenx"), u"白峰 航大"_s);
  EXPECT_EQ(f.text("Enameenx"), u"SHIRAMINE Kodai"_s);
  EXPECT_TRUE(f.dialogs.shown.empty());

  EXPECT_GT(refresh(), 0) << "and the next refresh sends its statements together again";
  EXPECT_EQ(f.text("Enamek"), u"タカミ ハルト"_s);
  EXPECT_EQ(f.text("Enamee"), u"TAKAMI Haruto"_s);
}

// A block that fails takes nothing with it: its statements run on their own, and the one that fails
// fails as it would alone, with its own text in the log.
TEST_P(SentTogetherChanges, AFailingBlockLeavesEachStatementToFailOnItsOwn) {
  sampleMeeting(f.schema, true);
  f.start();
  ASSERT_GT(refresh(), 0);

  f.db.exec("drop table dantai");
  LogCapture log;
  refresh();
  EXPECT_EQ(f.dialogs.texts(Dialogs::Kind::Message), QStringList{u"データベースが稼動していません。"_s});
  bool logged = false;
  for (const LogCapture::Message& m : log.messages)
    logged = logged || (m.category == u"jumpboard.refresh"_s && m.text.contains(u"DANTAI"_s, Qt::CaseInsensitive) &&
                        m.text.contains(u"| statement: select distinct(tno) from dantai"_s));
  EXPECT_TRUE(logged);
}

// The blocks bring what the refresh runs and no more, once the board has met every statement: here the
// team's trial round after its second round, whose team figures the trial round does not read.
TEST_P(SentTogetherChanges, BringNothingTheRefreshDoesNotRun) {
  sampleMeeting(f.schema, true, "2");
  f.start();
  refresh();
  f.schema.setOnly("hon", {{"hon", "3"}});
  refresh();  // the state names other statements than the last refresh ran

  const StatementLog log;
  const std::uint64_t alone = FirebirdRunner::ranAlone();
  const int sent = refresh();
  const QSet<QString> texts(log.statements().begin(), log.statements().end());
  EXPECT_EQ(int(FirebirdRunner::ranAlone() - alone), 0);
  EXPECT_EQ(sent, int(texts.size()));
  EXPECT_EQ(f.text("lHon"), u"試技"_s);
}

INSTANTIATE_TEST_SUITE_P(Firebird, SentTogetherChanges, ::testing::Values(Engine::FirebirdServer), engineTestName);

TEST(SentTogetherEmbedded, EachStatementRunsOnItsOwn) {
  BoardFixture f{Engine::Firebird};
  sampleMeeting(f.schema, true);
  f.start();
  const std::uint64_t before = FirebirdRunner::sentInBlocks();
  f.refresh();
  f.refresh();
  EXPECT_EQ(FirebirdRunner::sentInBlocks(), before);
  EXPECT_EQ(f.text("eName"), u"鷹見 遥斗"_s);
}

// The total of one jumper, NUMERIC with one decimal, whose scale the results program changes.
class ColumnTypeChanged : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    db.configure(board);
    schema.setOnly("hon", {{"hon", "2"}});
    schema.insert("race", {{"tcode", "T1"}, {"zek", "12"}, {"totalp1", "117.0"}});
  }

  // One refresh in two levels: the round, then, after `meanwhile`, the total.
  QString refresh(const std::function<void()>& meanwhile = [] {}) {
    const Database::RefreshScope scope{board};
    const StatementOutcome round = board.read({kRound}).front();
    if (!round.result) throw std::runtime_error("the round was not read");
    meanwhile();
    const StatementOutcome total = board.read({kTotal}).front();
    if (!total.result) throw std::runtime_error("the total was not read: " + total.failure->message().toStdString());
    return ResultRows(total.result, kTotal).fieldText(u"totalp1"_s);
  }
  // The total as the statement alone reads it now, on a connection that has not met the table before.
  QString readAlone() {
    Database fresh;
    db.configure(fresh);
    Query q{fresh};
    q.setSql({kTotal});
    q.open();
    return q.fieldText(u"totalp1"_s);
  }
  // Committed by the results program's own connection. SQLite changes no column's type in place: the
  // column goes, and comes back as text.
  void changeScale(int scale) {
    switch (GetParam()) {
      case Engine::SQLite:
        db.exec(u"alter table race rename column totalp1 to oldtotal"_s);
        db.exec(u"alter table race add column totalp1 varchar(20)"_s);
        db.exec(u"update race set totalp1 = printf('%.%1f', oldtotal)"_s.arg(scale));
        db.exec(u"alter table race drop column oldtotal"_s);
        break;
      case Engine::MariaDb:
        db.exec(u"alter table race modify totalp1 numeric(%1,%2)"_s.arg(8 + scale).arg(scale));
        break;
      default:
        db.exec(u"alter table race alter column totalp1 type numeric(%1,%2)"_s.arg(8 + scale).arg(scale));
    }
  }

  const QString kRound = u"SELECT HON FROM HON"_s;
  const QString kTotal = u"select zek, totalp1 from race where tcode='T1'"_s;
  EngineDb db{GetParam()};
  CompetitionSchema schema{db};
  Database board;
};

TEST_P(ColumnTypeChanged, BetweenRefreshes) {
  ASSERT_EQ(refresh(), u"117.0"_s);  // each statement on its own
  const std::uint64_t sent = FirebirdRunner::sentInBlocks();
  ASSERT_EQ(refresh(), u"117.0"_s);
  if (GetParam() == Engine::FirebirdServer) {
    ASSERT_GT(FirebirdRunner::sentInBlocks(), sent) << "read in blocks";
  }

  changeScale(2);
  ASSERT_EQ(readAlone(), u"117.00"_s);
  EXPECT_EQ(refresh(), u"117.00"_s);
  EXPECT_EQ(refresh(), u"117.00"_s) << "and again, in blocks where there are blocks";
}

// The snapshot still sees the old definitions, and a block read inside it would find them unchanged.
TEST_P(ColumnTypeChanged, WhileARefreshsSnapshotIsOpen) {
  if (GetParam() == Engine::SQLite)
    GTEST_SKIP() << "the refresh holds the file's read lock: no change is committed before it ends";
  ASSERT_EQ(refresh(), u"117.0"_s);
  const std::uint64_t sent = FirebirdRunner::sentInBlocks();
  ASSERT_EQ(refresh(), u"117.0"_s);
  if (GetParam() == Engine::FirebirdServer) {
    ASSERT_GT(FirebirdRunner::sentInBlocks(), sent) << "read in blocks";
  }

  EXPECT_EQ(refresh([&] { changeScale(2); }), u"117.00"_s);
  EXPECT_EQ(readAlone(), u"117.00"_s);
  EXPECT_EQ(refresh(), u"117.00"_s) << "and at the next refresh";
  EXPECT_EQ(refresh(), u"117.00"_s) << "and again, in blocks where there are blocks";

  // Once more, the board's connection having met the table in both definitions.
  EXPECT_EQ(refresh([&] { changeScale(3); }), u"117.000"_s);
  EXPECT_EQ(readAlone(), u"117.000"_s);
  EXPECT_EQ(refresh(), u"117.000"_s);
}

INSTANTIATE_TEST_SUITE_P(Engines, ColumnTypeChanged, ::testing::ValuesIn(testEngines()), engineTestName);

}  // namespace
