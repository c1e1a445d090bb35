// jumpsim run as a program, the way the demo and a user run it.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>

#include "SimTarget.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "support/EngineDb.h"
#include "support/FirebirdClassic.h"

namespace {

// jumpsim and this test attach to the same Firebird files.
const QString kFirebirdConfig = useClassicFirebird();

// Holds what one jumpsim run left behind; exitCode stays -1 unless the process ended normally, so
// a crash or a kill never passes for exit 0, 1 or 2.
struct Outcome {
  int exitCode = -1;
  QString out;
  QString err;
};

// Runs the built jumpsim with the given arguments, waits at most 120 seconds, and returns its exit
// code and both output streams decoded as UTF-8.
Outcome jumpsim(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral(JUMPSIM_EXE), arguments);
  // Closing stdin means a run that waits for a line, as step mode does, reads end of input instead
  // of hanging until the timeout.
  process.closeWriteChannel();
  if (!process.waitForFinished(120000)) {
    // On timeout the process is killed and reaped first, so the test still gets whatever output
    // there was, with exitCode -1 because a killed process does not end normally.
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << "jumpsim did not finish: " << arguments.join(u' ').toStdString();
  }
  Outcome run;
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

// Text added to each failed expectation, so a failure shows the exit code and both streams rather
// than just a number.
std::string describe(const Outcome& run) {
  return QStringLiteral("exit %1\nstdout: %2\nstderr: %3").arg(run.exitCode).arg(run.out, run.err).toStdString();
}

// Every table's rows as text, sorted, read through the board's own layer.
QStringList dump(Database& db) {
  // One line per row, in the form "table:v1|v2|...|v9", taken from every table in the list in
  // turn.
  QStringList lines;
  for (const char* table : {"race", "dantai", "hon", "newzek", "judgea", "judgeb", "judgec", "judged", "judgee"}) {
    Query q(db);
    q.setSql({QStringLiteral("select * from %1").arg(QString::fromUtf8(table))});
    q.open();
    QStringList rows;
    // The row index only counts; the row itself is the one that next() moved to, starting from the
    // row open() leaves current.
    for (int r = 0; r < q.recordCount(); ++r, q.next()) {
      QStringList values;
      // The same nine columns are asked of every table, so each line has nine slots whichever
      // table it comes from.
      for (const QString& column : {QStringLiteral("tcode"), QStringLiteral("zek"), QStringLiteral("name"),
                                    QStringLiteral("totalp1"), QStringLiteral("totalp2"), QStringLiteral("tp"),
                                    QStringLiteral("hon"), QStringLiteral("nzek"), QStringLiteral("tpoint1")}) {
        // A table without one of these columns makes fieldText throw, and that slot becomes "-";
        // two runs therefore differ only where the values do.
        try {
          values << q.fieldText(column);
        } catch (const std::exception&) {
          values << QStringLiteral("-");
        }
      }
      rows << QString::fromUtf8(table) + u':' + values.join(u'|');
    }
    // Sorting each table's lines makes the comparison independent of the order in which an engine
    // returns rows.
    rows.sort();
    lines << rows;
  }
  return lines;
}

TEST(JumpsimCli, HelpTellsTheOptionsAndSucceeds) {
  const Outcome run = jumpsim({QStringLiteral("--help")});
  EXPECT_EQ(run.exitCode, 0) << describe(run);
  // Each option must appear somewhere in the help text; only its presence is checked, not its
  // description.
  for (const char* option : {"--profile", "--driver", "--database", "--replace", "--keep", "--seed", "--pace", "--step",
                             "--event", "--create-database"}) {
    EXPECT_TRUE(run.out.contains(QString::fromUtf8(option))) << option;
  }
}

// One rejected command line: the arguments, where "@db" stands for a file in the test's temp
// folder, and a phrase the error must contain.
struct BadArguments {
  QStringList arguments;
  const char* says;
};

// Used by gtest to print the parameter in failure messages, here as the command line itself.
void PrintTo(const BadArguments& c, std::ostream* os) {
  *os << c.arguments.join(u' ').toStdString();
}

class JumpsimBadArguments : public ::testing::TestWithParam<BadArguments> {};

// Each bad command line must end with exit code 2, an error on stderr that starts with "jumpsim: "
// and names the problem, and no database file created.
TEST_P(JumpsimBadArguments, StopBeforeTouchingAnyDatabase) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("never.sqlite"));
  QStringList arguments = GetParam().arguments;
  // Puts the temp folder's path in place of "@db", so a run that wrongly went ahead would create a
  // file this test can see.
  arguments.replaceInStrings(QStringLiteral("@db"), file);
  const Outcome run = jumpsim(arguments);
  EXPECT_EQ(run.exitCode, 2) << describe(run);
  EXPECT_TRUE(run.err.startsWith(QStringLiteral("jumpsim: "))) << describe(run);
  EXPECT_TRUE(run.err.contains(QString::fromUtf8(GetParam().says))) << describe(run);
  // The file's absence shows the arguments were rejected before any driver opened or created the
  // database.
  EXPECT_FALSE(QFile::exists(file));
}

const QString kSqlite = QStringLiteral("QSQLITE");

// The seed 4294967296 is one more than the largest 32-bit unsigned value, so it is rejected as out
// of range while "x1" is rejected as not a number, under the same message.
INSTANTIATE_TEST_SUITE_P(
    Arguments, JumpsimBadArguments,
    ::testing::Values(
        BadArguments{{QStringLiteral("--pace"), QStringLiteral("fast")}, "--pace takes seconds"},
        BadArguments{{QStringLiteral("--pace"), QStringLiteral("-1")}, "--pace takes seconds"},
        BadArguments{{QStringLiteral("--event"), QStringLiteral("relay")}, "--event takes individual, team or both"},
        BadArguments{{QStringLiteral("--trials"), QStringLiteral("4")}, "--trials takes 0, 1, 2 or 3"},
        BadArguments{{QStringLiteral("--seed"), QStringLiteral("x1")}, "--seed takes a whole number"},
        BadArguments{{QStringLiteral("--seed"), QStringLiteral("4294967296")}, "--seed takes a whole number"},
        BadArguments{{QStringLiteral("--profile"), QStringLiteral("oracle")}, "unknown profile 'oracle'"},
        BadArguments{{QStringLiteral("--driver"), kSqlite}, "--driver needs --database"},
        BadArguments{{QStringLiteral("--database"), QStringLiteral("@db")}, "--database needs --driver"},
        BadArguments{{QStringLiteral("--profile"), QStringLiteral("interbase-local"), QStringLiteral("--driver"),
                      kSqlite, QStringLiteral("--database"), QStringLiteral("@db")},
                     "exclude each other"},
        BadArguments{{QStringLiteral("--driver"), kSqlite, QStringLiteral("--database"), QStringLiteral("@db"),
                      QStringLiteral("--create-database"), QStringLiteral("--replace"), QStringLiteral("--keep")},
                     "--replace and --keep exclude each other"},
        BadArguments{{QStringLiteral("--driver"), QStringLiteral("QNOSUCH"), QStringLiteral("--database"),
                      QStringLiteral("@db"), QStringLiteral("--create-database")},
                     "QNOSUCH is not available"},
        BadArguments{{QStringLiteral("--step"), QStringLiteral("--no-play")}, "exclude each other"},
        BadArguments{{QStringLiteral("--frobnicate")}, "Unknown option 'frobnicate'"},
        BadArguments{{QStringLiteral("extra")}, "unexpected argument: extra"}));

// A database jumpsim cannot reach: a label for failure output, the Qt driver, and the database
// string with "@dir" as a placeholder for the temp folder.
struct Unreachable {
  const char* what;
  QString driver;
  QString database;  // @dir is the test's temp folder
};

void PrintTo(const Unreachable& c, std::ostream* os) {
  *os << c.what;
}

class JumpsimUnreachable : public ::testing::TestWithParam<Unreachable> {};

// An unreachable database is a runtime failure, exit code 1, unlike the argument errors' 2, and
// the message must pass on the driver's own reason.
TEST_P(JumpsimUnreachable, FailsWithTheDriversMessage) {
  QTemporaryDir dir;
  QString database = GetParam().database;
  database.replace(QStringLiteral("@dir"), dir.path());
  // With --pace 0 and no --create-database, jumpsim has only to connect; it fails there.
  const Outcome run = jumpsim({QStringLiteral("--driver"), GetParam().driver, QStringLiteral("--database"), database,
                               QStringLiteral("--pace"), QStringLiteral("0")});
  EXPECT_EQ(run.exitCode, 1) << describe(run);
  EXPECT_TRUE(run.err.contains(QStringLiteral("jumpsim: cannot reach %1 database %2").arg(GetParam().driver, database)))
      << describe(run);
  // Requires more than 20 characters beyond the fixed wording and the path; the driver name and
  // the driver's reason have to fill them.
  EXPECT_GT(run.err.size(), QStringLiteral("jumpsim: cannot reach  database : ").size() + database.size() + 20)
      << "the driver says why: " << describe(run);
  // Without --create-database the missing SQLite file must stay missing; for the Firebird cases
  // this check holds trivially.
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.sqlite")))) << "no database made without asking";
}

INSTANTIATE_TEST_SUITE_P(Databases, JumpsimUnreachable,
                         ::testing::Values(Unreachable{"SQLite file missing", kSqlite,
                                                       QStringLiteral("@dir/missing.sqlite")},
                                           Unreachable{"Firebird file missing", QStringLiteral("QIBASE"),
                                                       QStringLiteral("@dir/missing.fdb")},
                                           Unreachable{"Firebird server not listening", QStringLiteral("QIBASE"),
                                                       QStringLiteral("127.0.0.1/1:@dir/missing.fdb")}));

// Writes a settings file that selects Interbase and a dblayer.ini that maps the board's
// G:\Jump.GDB name to a path in a folder that does not exist, then passes jumpsim only --settings.
TEST(JumpsimCli, ReachesTheDatabaseOfTheBoardsRememberedProfileThroughDbLayerIni) {
  QTemporaryDir dir;
  const QString settings = dir.filePath(QStringLiteral("Skycfg.ini"));
  const QString database = dir.filePath(QStringLiteral("nowhere/Jump.fdb"));
  QFile ini(dir.filePath(QStringLiteral("dblayer.ini")));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  // The [Jump] section names both the driver and the path that replaces the board's file name;
  // jumpsim must find both without a --dblayer argument.
  ini.write(QStringLiteral("[Jump]\nDriver=QIBASE\nG:\\Jump.GDB=%1\n").arg(database).toUtf8());
  ini.close();
  QFile cfg(settings);
  ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
  cfg.write("[Skylpr]\nDbType=Interbase\nDbdir=server\n");
  cfg.close();

  const Outcome run = jumpsim({QStringLiteral("--settings"), settings});
  // Exit code 1 because nowhere/Jump.fdb cannot be opened; the message proves the path and the
  // alias came from dblayer.ini.
  EXPECT_EQ(run.exitCode, 1) << describe(run);
  EXPECT_TRUE(run.err.contains(QStringLiteral("QIBASE database %1 (alias Jump)").arg(database))) << describe(run);
}

// The start lists and a played meeting, on each engine; jumpsim writes as SimTarget.h tells, the test reads
// as the board does.
class JumpsimOnEngine : public ::testing::TestWithParam<Engine> {
 protected:
  // Each test gets its own fixture database per engine and a dblayer.ini written for it; both go
  // into every jumpsim run.
  void SetUp() override { dbLayer = db.writeDbLayerIni(); }

  // The fixture's target options come first and the test's own options follow them.
  Outcome run(const QStringList& arguments) { return jumpsim(jumpsimTarget(db, dbLayer) + arguments); }

  // A fresh connection each time: Firebird will not drop a table another attachment has used.
  template <typename F>
  auto withBoardConnection(F&& f) {
    // The connection is closed on return, so it is released before jumpsim attaches again and
    // drops or replaces tables.
    Database board;
    db.configure(board);
    return f(board);
  }

  // Returns column "n" of the first row, so the query must alias its count as n.
  int count(const QString& sql) {
    return withBoardConnection([&](Database& board) {
      Query q(board);
      q.setSql({sql});
      q.open();
      return q.fieldInt(QStringLiteral("n"));
    });
  }

  // Declared before dbLayer, which SetUp fills from it; GetParam picks the engine for this
  // instantiation.
  EngineDb db{GetParam()};
  QString dbLayer;
};

// A first --no-play run creates the tables and the start lists; a second must refuse the existing
// tables, and --replace and --keep must each leave exactly one start list.
TEST_P(JumpsimOnEngine, RefusesExistingTablesUnlessToldToReplaceOrKeepThem) {
  const Outcome first = run({QStringLiteral("--no-play")});
  ASSERT_EQ(first.exitCode, 0) << describe(first);
  const int rows = count(QStringLiteral("select count(*) as n from race"));
  // 66 rows in race: 10 plus 32 in the individual list 101, and 6 teams of 4 in the team list 201,
  // as the next test counts.
  EXPECT_EQ(rows, 42 + 24);

  const Outcome again = run({QStringLiteral("--no-play")});
  EXPECT_EQ(again.exitCode, 1) << describe(again);
  EXPECT_TRUE(again.err.contains(QStringLiteral("already exist"))) << describe(again);
  // Error messages name tables in upper case; the message must also point the user to --replace.
  EXPECT_TRUE(again.err.contains(QStringLiteral("RACE"))) << describe(again);
  EXPECT_TRUE(again.err.contains(QStringLiteral("--replace"))) << describe(again);
  // The refused run must have written nothing, so the row count is unchanged.
  EXPECT_EQ(count(QStringLiteral("select count(*) as n from race")), rows) << "nothing was written";

  for (const char* option : {"--replace", "--keep"}) {
    const Outcome told = run({QString::fromUtf8(option), QStringLiteral("--no-play")});
    EXPECT_EQ(told.exitCode, 0) << option << describe(told);
    // --replace recreates the tables and --keep empties them, so either one ends with 66 rows, not
    // 132.
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from race")), rows) << option << ": one start list, not two";
  }
}

// Checks the start lists after --no-play: class sizes, one known team member's row, the team rows,
// one HON row, and no results yet.
TEST_P(JumpsimOnEngine, FillsBothStartListsWithDantaiRowsAndPreparingState) {
  const Outcome filled = run({QStringLiteral("--no-play")});
  ASSERT_EQ(filled.exitCode, 0) << describe(filled);
  EXPECT_EQ(count(QStringLiteral("select count(*) as n from race where tcode='101' and class1='少年'")), 10);
  EXPECT_EQ(count(QStringLiteral("select count(*) as n from race where tcode='101' and class1='成年'")), 32);
  // Team 3's second member carries bib 32, one specific row of the team list.
  EXPECT_EQ(
      count(QStringLiteral("select count(*) as n from race where tcode='201' and tno='3' and kno='2' and zek='32'")),
      1);
  EXPECT_EQ(count(QStringLiteral("select count(*) as n from dantai where tcode='201'")), 6);
  EXPECT_EQ(count(QStringLiteral("select count(*) as n from hon where hon='X'")), 1);
  EXPECT_EQ(count(QStringLiteral("select count(*) as n from newzek")), 0);
  // Before play no row has a first-round total or a second-round start number.
  EXPECT_EQ(count(QStringLiteral("select count(*) as n from race where totalp1 is not null or st2 is not null")), 0);
}

TEST_P(JumpsimOnEngine, PlaysTheSecondRoundBestThirtyReversedAndTeamPointsAsSums) {
  // Plays the whole meeting at once: no pause between jumps, no trial round, a fixed seed, and no
  // progress output.
  const Outcome played =
      run({QStringLiteral("--pace"), QStringLiteral("0"), QStringLiteral("--trials"), QStringLiteral("0"),
           QStringLiteral("--seed"), QStringLiteral("3"), QStringLiteral("--quiet")});
  ASSERT_EQ(played.exitCode, 0) << describe(played);

  // One connection serves all the reads below; this test drops nothing afterwards.
  Database board;
  db.configure(board);
  {
    // Individual: per class the qualifiers' st2 runs from the lowest first-round points to the highest.
    for (const auto& [cls, qualifiers] :
         std::map<QString, int>{{QStringLiteral("少年"), 10}, {QStringLiteral("成年"), 30}}) {
      Query q(board);
      // Sorting by st2 gives the second round's starting order; rows without st2 are told apart by
      // the emptiness check, so where an engine sorts nulls does not matter.
      q.setSql({QStringLiteral("select zek, st2, totalp1, totalp2, totalpt from race where tcode='101' and class1='%1'")
                    .arg(cls),
                QStringLiteral("order by st2")});
      q.open();
      QList<double> firstRound;
      // Best first-round points of anyone left out; it stays -1 if every jumper in the class went
      // on.
      double bestOut = -1;
      for (int r = 0; r < q.recordCount(); ++r, q.next()) {
        const double p1 = q.fieldText(QStringLiteral("totalp1")).toDouble();
        // A jumper with no second-round start has no second-round points, and the total equals the
        // first round's.
        if (q.fieldText(QStringLiteral("st2")).isEmpty()) {
          bestOut = std::max(bestOut, p1);
          EXPECT_TRUE(q.fieldText(QStringLiteral("totalp2")).isEmpty());
          EXPECT_EQ(q.fieldText(QStringLiteral("totalpt")), q.fieldText(QStringLiteral("totalp1")));
        } else {
          firstRound << p1;
          // A second-round starter's total is the sum of both rounds, e.g. 110.5 and 112.0 give
          // 222.5.
          EXPECT_DOUBLE_EQ(q.fieldText(QStringLiteral("totalpt")).toDouble(),
                           p1 + q.fieldText(QStringLiteral("totalp2")).toDouble());
        }
      }
      EXPECT_GE(firstRound.size(), qualifiers) << qPrintable(cls);
      // Ascending first-round points in st2 order means the weakest qualifier starts first and the
      // best last.
      EXPECT_TRUE(std::is_sorted(firstRound.cbegin(), firstRound.cend())) << qPrintable(cls) << ": lowest first";
      if (bestOut >= 0) {
        // firstRound.first() is the lowest qualifier, so nobody left out may have scored above any
        // qualifier.
        EXPECT_LE(bestOut, firstRound.first()) << "nobody better left out";
      }
    }

    // Team: every member's row carries the team's sums; DANTAI the first round's.
    Query teams(board);
    teams.setSql({QStringLiteral("select tno, tpoint1 from dantai where tcode='201'")});
    teams.open();
    // The team list has six teams, each of which must have exactly four member rows in race.
    ASSERT_EQ(teams.recordCount(), 6);
    for (int t = 0; t < 6; ++t, teams.next()) {
      Query members(board);
      members.setSql(
          {QStringLiteral("select totalp1, totalp2, tpoint1, tpoint2, tpointt from race where tcode='201' and tno='%1'")
               .arg(teams.fieldText(QStringLiteral("tno")))});
      members.open();
      ASSERT_EQ(members.recordCount(), 4);
      double sum1 = 0, sum2 = 0;
      for (int m = 0; m < 4; ++m, members.next()) {
        sum1 += members.fieldText(QStringLiteral("totalp1")).toDouble();
        sum2 += members.fieldText(QStringLiteral("totalp2")).toDouble();
      }
      // Reopening runs the same query again from its first row, so the members can be checked
      // against the sums just added up.
      members.open();
      for (int m = 0; m < 4; ++m, members.next()) {
        // A tolerance of 0.01 absorbs rounding when points are stored with one decimal and summed
        // as doubles.
        EXPECT_NEAR(members.fieldText(QStringLiteral("tpoint1")).toDouble(), sum1, 0.01);
        EXPECT_NEAR(members.fieldText(QStringLiteral("tpoint2")).toDouble(), sum2, 0.01);
        EXPECT_NEAR(members.fieldText(QStringLiteral("tpointt")).toDouble(), sum1 + sum2, 0.01);
      }
      // The DANTAI row holds only the first round's team sum.
      EXPECT_NEAR(teams.fieldText(QStringLiteral("tpoint1")).toDouble(), sum1, 0.01);
    }
  }
}

// Firebird's client library would answer SIGTERM by cutting the connection under a running write.
TEST_P(JumpsimOnEngine, EndsBetweenTwoWritesOnSigterm) {
  // Run once in live mode and once in step mode; both must end cleanly on SIGTERM with a "stopped
  // after" line.
  for (const char* mode : {"--pace", "--step"}) {
    const bool live = QByteArray(mode) == "--pace";
    // The marker shows where each mode is: partway through the trial round when live, or waiting
    // for input when stepping.
    const QString waitFor = live ? QStringLiteral(" trial 1: ") : QStringLiteral("next: ");
    QProcess process;
    QStringList arguments =
        jumpsimTarget(db, dbLayer) + QStringList{QStringLiteral("--replace"), QString::fromUtf8(mode)};
    // 0.2 seconds between jumps keeps the live run busy long enough for SIGTERM to arrive while it
    // is writing.
    if (live) arguments << QStringLiteral("0.2");
    process.start(QStringLiteral(JUMPSIM_EXE), arguments);
    // Live, it is stopped in the middle of the trial round; step by step, while it waits for a line.
    QDeadlineTimer deadline(60000);
    // peek leaves the output in the buffer, so readAllStandardOutput below still returns all of
    // it; the wait also ends after 60 seconds or if jumpsim exits.
    while (!QString::fromUtf8(process.peek(1 << 20)).contains(waitFor) && !deadline.hasExpired() &&
           process.state() != QProcess::NotRunning) {
      process.waitForReadyRead(100);
    }
    // On Unix terminate() sends SIGTERM; jumpsim must finish within 30 seconds.
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(30000)) << mode << ": still running after SIGTERM";
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << mode;
    // A normal exit with code 0, not a crash; stderr is shown if the code is wrong.
    EXPECT_EQ(process.exitCode(), 0) << mode << process.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("jumpsim: stopped after"))) << mode << out.toStdString();
  }
}

// One instantiation per engine from testEngines(), each named by engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, JumpsimOnEngine, ::testing::ValuesIn(testEngines()), engineTestName);

// Plays three full meetings into separate SQLite files, two with seed 7 and one with seed 8, and
// compares their contents row by row.
TEST(JumpsimCli, PlaysTheSameMeetingForTheSameSeed) {
  QTemporaryDir dir;
  auto play = [&](const QString& file, const QString& seed) {
    const Outcome run = jumpsim({QStringLiteral("--driver"), kSqlite, QStringLiteral("--database"), dir.filePath(file),
                                 QStringLiteral("--create-database"), QStringLiteral("--pace"), QStringLiteral("0"),
                                 QStringLiteral("--seed"), seed, QStringLiteral("--quiet")});
    EXPECT_EQ(run.exitCode, 0) << describe(run);
    // Reads the result back through the board's database layer: an ini in the temp folder maps
    // alias Jump to QSQLITE, and the SERVER NAME parameter points at the file.
    Database db;
    db.setConfigPath(dir.filePath(QStringLiteral("dblayer.ini")));
    QFile ini(db.configPath());
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Jump]\nDriver=QSQLITE\n").toUtf8());
    ini.close();
    db.setAliasName(QStringLiteral("Jump"));
    db.setParams({QStringLiteral("SERVER NAME=") + dir.filePath(file)});
    return dump(db);
  };
  // Each call rewrites the same dblayer.ini, which is the same for every file; the file name comes
  // only from SERVER NAME.
  const QStringList first = play(QStringLiteral("a.sqlite"), QStringLiteral("7"));
  const QStringList second = play(QStringLiteral("b.sqlite"), QStringLiteral("7"));
  const QStringList other = play(QStringLiteral("c.sqlite"), QStringLiteral("8"));
  // More lines than the start lists' own 66 race, 6 dantai and 1 hon row, so the dump holds more
  // than an empty meeting.
  EXPECT_GT(first.size(), 66 + 6 + 1);
  EXPECT_EQ(first, second);
  // A different seed must give a different meeting, or the equality above would prove nothing.
  EXPECT_NE(first, other);
}

}  // namespace
