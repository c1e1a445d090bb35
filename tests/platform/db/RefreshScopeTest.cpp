#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QSet>
#include <QThread>
#include <optional>

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/ResultRows.h"
#include "support/CompetitionSchema.h"
#include "support/EngineDb.h"

// Database::RefreshScope: the statements of one refresh. Firebird and SQLite read one state of the
// database for the whole refresh; MariaDB reads it statement by statement, as before. Whatever the
// engine, a text that comes again within the refresh has the result it had, and nothing of a refresh
// is held once it has ended. On MariaDB a refresh's level of statements runs on up to three
// connections at once.
namespace {

QString s(const char* utf8) {
  return QString::fromUtf8(utf8);
}

class DbRefreshScope : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    db.configure(board);
    schema.setOnly("hon", {{"hon", "1"}});
  }

  QString hon(const char* statement = "SELECT HON FROM HON") {
    Query q{board};
    q.setSql({s(statement)});
    q.open();
    return q.fieldText(s("HON"));
  }

  EngineDb db{GetParam()};
  CompetitionSchema schema{db};
  Database board;
};

// A change that the results program commits in the middle of a refresh shows at the next refresh on
// Firebird; on MariaDB at once to another statement, while a statement that comes again has the result
// it had. (On SQLite the refresh's read lock keeps a writer waiting until it ends.)
class DbRefreshScopeWriter : public DbRefreshScope {};

TEST_P(DbRefreshScopeWriter, AChangeDuringARefreshShowsWhereTheEngineReadsOneState) {
  const bool oneSnapshot = GetParam() != Engine::MariaDb;
  {
    const Database::RefreshScope refresh{board};
    ASSERT_EQ(hon(), s("1"));
    schema.update("hon", {{"hon", "2"}});
    EXPECT_EQ(hon(), s("1")) << "the same statement again";
    const QString expected = oneSnapshot ? s("1") : s("2");
    EXPECT_EQ(hon("select hon from hon"), expected) << "another statement";
    {
      const Database::RefreshScope nested{board};
      EXPECT_EQ(hon(), s("1"));
      EXPECT_EQ(hon("select hon from hon"), expected);
    }
    EXPECT_EQ(hon(), s("1")) << "a nested scope's end is not the refresh's";
  }
  EXPECT_EQ(hon(), s("2"));
}

// Two queries on one text within a refresh share its rows but not their place in them.
TEST_P(DbRefreshScope, QueriesOnTheSameTextKeepTheirOwnRow) {
  for (const char* zek : {"1", "2", "3"}) schema.insert("race", {{"tcode", "T1"}, {"zek", zek}, {"st1", zek}});
  const Database::RefreshScope refresh{board};
  Query first{board};
  Query second{board};
  for (Query* q : {&first, &second}) {
    q->setSql({s("select zek from race order by st1")});
    q->open();
  }
  first.next();
  first.next();
  EXPECT_EQ(first.fieldText(s("zek")), s("3"));
  EXPECT_EQ(second.fieldText(s("zek")), s("1"));
  EXPECT_EQ(second.recordCount(), 3);
  second.close();
  EXPECT_EQ(first.fieldText(s("zek")), s("3"));
}

// A statement that fails leaves the refresh's other statements working.
TEST_P(DbRefreshScope, AFailedStatementLeavesTheRefreshGoingOn) {
  const Database::RefreshScope refresh{board};
  EXPECT_EQ(hon(), s("1"));
  Query broken{board};
  broken.setSql({s("select * from nosuchtable")});
  EXPECT_THROW(broken.open(), DatabaseError);
  EXPECT_THROW(broken.open(), DatabaseError) << "and fails again, not from a kept result";
  EXPECT_EQ(hon("select hon from hon"), s("1"));
}

// Once the refresh has ended, the results program may change the tables it read, even drop them.
TEST_P(DbRefreshScope, HoldsNothingOnceItHasEnded) {
  {
    const Database::RefreshScope refresh{board};
    ASSERT_EQ(hon(), s("1"));
    ASSERT_EQ(hon("select hon from hon"), s("1"));
  }
  schema.update("hon", {{"hon", "2"}});
  db.exec("drop table judgea");
  db.exec("drop table hon");
  Query q{board};
  q.setSql({s("SELECT HON FROM HON")});
  EXPECT_THROW(q.open(), DatabaseError);
}

// The connection may end within a refresh (a test's or a failure's doing): the refresh goes on with a
// new one and ends cleanly.
TEST_P(DbRefreshScope, SurvivesTheConnectionEndingWithinIt) {
  std::optional<Database::RefreshScope> refresh;
  refresh.emplace(board);
  EXPECT_EQ(hon(), s("1"));
  board.disconnect();
  EXPECT_EQ(hon(), s("1"));  // connects again
  board.disconnect();
  refresh.reset();
  schema.update("hon", {{"hon", "2"}});
  EXPECT_EQ(hon(), s("2"));
}

// The statements of one level go each to one of at most three connections, the board's own among them;
// the connections serve every refresh after and go with the board's. A statement that fails fails
// alone.
class DbLevelOnConnections : public DbRefreshScope {
 protected:
  // The server's number of the connection each statement of one level ran on.
  std::vector<QString> connectionsOf(const QStringList& level) {
    const Database::RefreshScope refresh{board};
    const std::vector<StatementOutcome> outcomes = board.read(level);
    std::vector<QString> ids;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      const StatementOutcome& outcome = outcomes[i];
      if (!outcome.result) {
        ids.emplace_back();
        continue;
      }
      ids.push_back(ResultRows(outcome.result, level.at(qsizetype(i))).fieldText(s("id")));
    }
    return ids;
  }
  static QStringList statements(int count) {
    QStringList level;
    for (int k = 1; k <= count; ++k) level.append(s("select connection_id() as id, %1 as k").arg(k));
    return level;
  }
  // How many of `ids` the server still has.
  int stillOpen(const QSet<QString>& ids) {
    Database admin;
    db.configure(admin);
    Query q{admin};
    q.setSql({s("select count(*) as n from information_schema.processlist where id in (%1)")
                  .arg(QStringList(ids.begin(), ids.end()).join(u','))});
    q.open();
    return q.fieldText(s("n")).toInt();
  }
};

TEST_P(DbLevelOnConnections, RunsALevelOnAtMostThreeConnections) {
  const std::vector<QString> first = connectionsOf(statements(5));
  const QSet<QString> ids(first.begin(), first.end());
  EXPECT_EQ(ids.size(), 3) << "five statements, three connections";
  EXPECT_FALSE(ids.contains(QString())) << "every statement read";

  const std::vector<QString> alone = connectionsOf({s("select connection_id() as id")});
  EXPECT_TRUE(ids.contains(alone.front())) << "a statement alone runs on the board's own connection";
  const std::vector<QString> next = connectionsOf(statements(4));
  EXPECT_EQ(QSet<QString>(next.begin(), next.end()), ids) << "the next refresh finds them open";

  const std::vector<QString> failing = connectionsOf(
      {s("select connection_id() as id"), s("select id from nosuchtable"), s("select connection_id() as id, 3")});
  EXPECT_FALSE(failing[0].isEmpty());
  EXPECT_TRUE(failing[1].isEmpty());
  EXPECT_FALSE(failing[2].isEmpty()) << "a failure is its statement's alone";

  ASSERT_EQ(stillOpen(ids), 3);
  board.disconnect();
  // The server notes a connection's end a moment after the board has sent it.
  const QDeadlineTimer bound(3000);
  while (stillOpen(ids) > 0 && !bound.hasExpired()) QThread::msleep(20);
  EXPECT_EQ(stillOpen(ids), 0) << "the connections go with the board's";
}

// Connections=1 in dblayer.ini: a server that takes one connection a board gets one.
TEST_P(DbLevelOnConnections, ConnectionsOneKeepsALevelOnTheBoardsOwnConnection) {
  board.disconnect();
  QFile ini(db.writeDbLayerIni());
  ASSERT_TRUE(ini.open(QIODevice::Append));
  ini.write("\n[Jump]\nConnections=1\n");
  ini.close();
  const std::vector<QString> level = connectionsOf(statements(5));
  const QSet<QString> ids(level.begin(), level.end());
  EXPECT_EQ(ids.size(), 1) << "five statements, one connection";
  EXPECT_FALSE(ids.contains(QString())) << "every statement read";
}

INSTANTIATE_TEST_SUITE_P(Engines, DbRefreshScope, ::testing::ValuesIn(testEngines()), engineTestName);
INSTANTIATE_TEST_SUITE_P(Engines, DbRefreshScopeWriter,
                         ::testing::Values(Engine::Firebird, Engine::FirebirdServer, Engine::MariaDb), engineTestName);
INSTANTIATE_TEST_SUITE_P(Engines, DbLevelOnConnections, ::testing::Values(Engine::MariaDb), engineTestName);

}  // namespace
