/*
 * Checks jumpsim's Schema against each test engine through a CompetitionWriter: that it creates
 * every table with every listed column, stores figures as numbers, and treats existing tables
 * according to Existing::Refuse, Replace or Keep. Each test starts from the fixture's empty
 * database, with the writer's connection set up by the fixture. Refuse must fail before creating
 * anything, Replace must drop and recreate, and Keep must empty the tables and require all of them
 * to exist.
 */
#include <gtest/gtest.h>


#include "Schema.h"
#include "SimTarget.h"
#include "CompetitionWriter.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "support/EngineDb.h"

namespace {

// Members are built in declaration order: db first, then the connection, then the writer that is
// given that connection.
class JumpsimSchema : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    db.configureWriter(connection);
    // Disk syncing is skipped here; these tests check table contents only.
    writer.skipDiskSync();
  }

  int rows(const QString& table) {
    Query q(connection);
    q.setSql({QStringLiteral("select count(*) as n from %1").arg(table)});
    q.open();
    return q.fieldInt(QStringLiteral("n"));
  }

  EngineDb db{GetParam()};
  Database connection;
  CompetitionWriter writer{connection};
};

TEST_P(JumpsimSchema, CreatesEveryTableWithEveryColumnTheBoardReads) {
  Schema::prepare(writer, Schema::Existing::Refuse);
  // After preparing, the tables that exist must be exactly the list Schema declares.
  EXPECT_EQ(Schema::existing(writer), Schema::tables());
  for (const QString& table : Schema::tables()) {
    Query q(connection);
    q.setSql({QStringLiteral("select * from %1").arg(table.toUpper())});
    q.open();
    for (const QString& column : Schema::columns(table)) {
      // fieldText throws on an unknown column, so each missing column fails separately, named as
      // table.column.
      EXPECT_NO_THROW(q.fieldText(column.toUpper())) << qPrintable(table) << "." << qPrintable(column);
    }
  }
  // The columns of the board's statements that are easiest to forget.
  const QStringList race = Schema::columns(QStringLiteral("race"));
  for (const char* column : {"tspeed3", "tdist3", "tpointt", "st2", "namek", "namee", "kno"}) {
    EXPECT_TRUE(race.contains(QString::fromUtf8(column))) << column;
  }
  EXPECT_TRUE(Schema::columns(QStringLiteral("dantai")).contains(QStringLiteral("tpoint1")));
}

// Inserts three first-round totals and checks that they read back with one decimal and compare as
// numbers.
TEST_P(JumpsimSchema, FiguresReadWithOneDecimalAndRankAsNumbers) {
  Schema::prepare(writer, Schema::Existing::Refuse);
  writer.exec(QStringLiteral("insert into race (tcode, zek, totalp1, st1) values ('T', '1', 9.5, 3)"));
  writer.exec(QStringLiteral("insert into race (tcode, zek, totalp1, st1) values ('T', '2', 10.0, 4)"));
  writer.exec(QStringLiteral("insert into race (tcode, zek, totalp1, st1) values ('T', '3', 125.0, 5)"));

  Query q(connection);
  q.setSql({QStringLiteral("select zek, totalp1, st1 from race order by st1")});
  q.open();
  EXPECT_EQ(q.fieldText(QStringLiteral("totalp1")), QStringLiteral("9.5"));
  EXPECT_EQ(q.fieldText(QStringLiteral("st1")), QStringLiteral("3"));
  q.next();
  EXPECT_EQ(q.fieldText(QStringLiteral("totalp1")), QStringLiteral("10.0"));
  q.next();
  EXPECT_EQ(q.fieldText(QStringLiteral("totalp1")), QStringLiteral("125.0"));

  // The board's rank count: as text 9.5 would be above 10.0.
  Query count(connection);
  // The board compares against the literal '9.5'; counted as numbers, 10.0 and 125.0 are above
  // 9.5, giving 2, while as text "10.0" and "125.0" both start with "1" and sort below "9.5",
  // giving 0.
  count.setSql(
      {QStringLiteral("select count(zek) as countn from race where tcode='T' and "), QStringLiteral("totalp1>'9.5'")});
  count.open();
  EXPECT_EQ(count.fieldInt(QStringLiteral("countn")), 2);
}

// Only HON exists, holding one row; Refuse must fail naming HON, must not name RACE, and must
// leave everything as it was.
TEST_P(JumpsimSchema, RefusesTablesThatExistAndNamesThemWithoutTouchingAnything) {
  writer.exec(Schema::createStatement(QStringLiteral("hon"), writer.driver()));
  writer.exec(QStringLiteral("insert into hon (hon) values ('1')"));
  try {
    Schema::prepare(writer, Schema::Existing::Refuse);
    FAIL() << "existing HON accepted";
  } catch (const Schema::SchemaError& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("HON"))) << e.what();
    EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QStringLiteral("RACE"))) << e.what();
  }
  // The refusal comes before any creation, so HON is still the only table.
  EXPECT_EQ(Schema::existing(writer), QStringList{QStringLiteral("hon")}) << "nothing else was created";
  EXPECT_EQ(rows(QStringLiteral("hon")), 1);
}

// An old RACE with only tcode and one row is dropped and recreated: empty, with every column, st2
// among them.
TEST_P(JumpsimSchema, ReplacesTablesThatExistWhenToldTo) {
  writer.exec(QStringLiteral("create table race (tcode varchar(10))"));
  writer.exec(QStringLiteral("insert into race (tcode) values ('old')"));
  Schema::prepare(writer, Schema::Existing::Replace);
  EXPECT_EQ(Schema::existing(writer), Schema::tables());
  EXPECT_EQ(rows(QStringLiteral("race")), 0);
  Query q(connection);
  q.setSql({QStringLiteral("select st2 from race")});
  EXPECT_NO_THROW(q.open()) << "the old RACE without st2 is gone";
}

// Keep empties tables that exist instead of dropping them, and needs every one of them present.
TEST_P(JumpsimSchema, KeepsTablesThatExistEmptiedAndWantsThemAll) {
  Schema::prepare(writer, Schema::Existing::Refuse);
  writer.exec(QStringLiteral("insert into race (tcode, zek) values ('T', '1')"));
  writer.exec(QStringLiteral("insert into hon (hon) values ('2')"));
  Schema::prepare(writer, Schema::Existing::Keep);
  EXPECT_EQ(rows(QStringLiteral("race")), 0);
  EXPECT_EQ(rows(QStringLiteral("hon")), 0);

  // With JUDGEC gone, Keep must fail and name the missing table.
  writer.exec(QStringLiteral("drop table judgec"));
  try {
    Schema::prepare(writer, Schema::Existing::Keep);
    FAIL() << "--keep without JUDGEC accepted";
  } catch (const Schema::SchemaError& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("JUDGEC"))) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, JumpsimSchema, ::testing::ValuesIn(testEngines()), engineTestName);

}  // namespace
