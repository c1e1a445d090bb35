#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/ValueText.h"
#include "support/EngineDb.h"

// The layer reads each engine through its own client, a value only when it is asked for. Whatever the
// type, the text must be the one that Qt's driver hands over (QSql::HighPrecision) and valueText()
// prints, as the board has always shown it: compared here value by value, on the board's connection,
// for columns of every kind each engine has, NULL, zero, negative and large values among them.
namespace {

QString s(const char* utf8) {
  return QString::fromUtf8(utf8);
}

struct Kinds {
  QString columns;          // the table's columns
  QStringList rows;         // values of a row, as an insert's VALUES list
  QStringList expressions;  // further statements on the table
};

Kinds kindsOf(Engine engine) {
  switch (engine) {
    case Engine::SQLite:
      return {
          s("t text, c char(6), i integer, r real, n numeric(5,1), b blob, v"),
          {s("'Sato', 'ab', 3, 125.0, 125.0, x'e8b7b3', 'x'"), s("'雪峰', '', -12, -0.5, 95, x'', 7"),
           s("NULL, NULL, NULL, NULL, NULL, NULL, NULL"), s("'a\"b', 'x', 9007199254740993, 1e20, 1e-7, x'ff', 2.5"),
           // text that is no UTF-8: SQLite stores what it is given
           s("cast(x'41ff42' as text), cast(x'e8b7' as text), 0, 0.0, -0.0, x'00', cast(x'c0af' as text)")},
          {s("select count(*) as n, sum(r) as total, max(t) from kinds"),
           s("select r*2 as twice, i/2 as half from kinds")}};
    case Engine::Firebird:
    case Engine::FirebirdServer:
      return {
          s("t varchar(20), c char(6), n1 numeric(5,1), n3 numeric(9,3), n18 numeric(18,2), d2 decimal(4,2),"
            "i integer, si smallint, bi bigint, dp double precision, f float, dt date, tm time, ts timestamp,"
            "bo boolean, bt blob sub_type text, bb blob, bytes varchar(4) character set none"),
          {s("'Sato', 'ab', 125.0, 1.5, 1234567890123456.78, 12.34, 3, -7, 9007199254740993, 125.0, 0.5,"
             "'2026-12-11', '10:20:30.4', '2026-12-11 10:20:30.1234', true, '雪峰の選手', x'00ff10', x'e8b7'"),
           s("'雪峰', '', -0.5, -0.001, -1.05, -0.01, 0, 0, -1, -1e20, -3.25, '1858-11-17', '00:00:00', "
             "'2000-02-29 23:59:59.9999', false, '', x'', x''"),
           s("NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
             "NULL"),
           s("'x', 'abcdef', 0, 0, 0, 0, 2147483647, 32767, 0, 1e-7, 1e10, '9999-12-31', '23:59:59.9999', "
             "'1970-01-01 00:00:00', true, 'a', x'41', x'41424344'")},
          {s("select count(*) as n, sum(n1) as total, avg(n3) as mean, max(t) from kinds"),
           s("select n1*2 as twice, cast(n1 as numeric(10,3)) as wider, n3/nullif(n1, 0) as ratio from kinds"),
           s("select * from kinds k1, kinds k2 where k1.n1 > k2.n1")}};
    case Engine::MariaDb:
      // Dates, times and FLOAT are left out: over ODBC the layer has always read them as the driver prints
      // them in UTF-16 ("2026-12-11 10:20:30", "10000000000"), where Qt's QODBC makes values of them.
      return {s("t varchar(20), c char(6), n1 decimal(6,1), n3 decimal(9,3), i int, si smallint, bi bigint,"
                "ui int unsigned, dp double, bo boolean, tx text, bb blob, vb varbinary(4)"),
              {s("'Sato', 'ab', 125.0, 1.5, 3, -7, 9007199254740993, 4000000000, 125.0, true, 'Kalle', x'00ff10',"
                 "x'e8b7'"),
               s("'Ann', '', -0.5, -0.001, 0, 0, -1, 0, -1e20, false, '', x'', x''"),
               s("NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL"),
               s("'x', 'abcdef', 99999.9, 0, 2147483647, 32767, 0, 1, 1e-7, 2, 'a', x'41', x'41424344'")},
              {s("select count(*) as n, sum(n1) as total, avg(n3) as mean, max(t) from kinds"),
               s("select n1*2 as twice, cast(n1 as decimal(10,3)) as wider, n3/nullif(n1, 0) as ratio from kinds"),
               s("select * from kinds k1, kinds k2 where k1.n1 > k2.n1")}};
  }
  return {};
}

class DbReaders : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    db.configure(board);
    const Kinds kinds = kindsOf(GetParam());
    db.exec(s("create table kinds (%1)").arg(kinds.columns));
    db.grantRead(s("kinds"));
    for (const QString& row : kinds.rows) db.exec(s("insert into kinds values (%1)").arg(row));
    statements = QStringList{s("select * from kinds")} + kinds.expressions;
  }

  // Every value of every row: the board's query beside Qt's own reading on the same connection.
  void expectTheTextsQtGives(const QString& statement) {
    SCOPED_TRACE(statement.toStdString());
    Query query{board};
    query.setSql({statement});
    query.open();

    QSqlQuery qt(board.handle());
    qt.setForwardOnly(true);
    qt.setNumericalPrecisionPolicy(QSql::HighPrecision);
    ASSERT_TRUE(qt.exec(query.statementText()));
    const QSqlRecord record = qt.record();
    int rows = 0;
    while (qt.next()) {
      ASSERT_FALSE(query.eof()) << "row " << rows;
      for (int i = 0; i < record.count(); ++i) {
        // The first column of a name is the one a read by name finds.
        if (record.indexOf(record.fieldName(i)) != i) continue;
        EXPECT_EQ(query.fieldText(record.fieldName(i)), valueText(qt.value(i), record.field(i)))
            << "row " << rows << ", column " << record.fieldName(i).toStdString();
      }
      query.next();
      ++rows;
    }
    EXPECT_EQ(query.recordCount(), rows);
    EXPECT_TRUE(query.eof());
  }

  EngineDb db{GetParam()};
  Database board;
  QStringList statements;
};

TEST_P(DbReaders, EveryKindOfValueReadsAsQtsDriverGivesIt) {
  for (const QString& statement : statements) expectTheTextsQtGives(statement);
}

TEST_P(DbReaders, InARefreshToo) {
  const Database::RefreshScope refresh{board};
  for (const QString& statement : statements) expectTheTextsQtGives(statement);
}

INSTANTIATE_TEST_SUITE_P(Engines, DbReaders, ::testing::ValuesIn(testEngines()), engineTestName);

}  // namespace
