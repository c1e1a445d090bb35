// A board installed anew, started as its installer would start it: when dblayer.ini names a driver that
// is not there, or the profile's ODBC data source is not defined, the start-up's error box says what
// to fix and where.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <optional>

#include "platform/settings/SettingsPaths.h"
#include "support/BoardFixture.h"

using namespace Qt::StringLiterals;

namespace {

// Sets an environment variable for one test, or removes it, and puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<QString> value)
      : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name)) {
    if (value)
      qputenv(name, QFile::encodeName(*value));
    else
      qunsetenv(name);
  }
  ~ScopedEnv() {
    if (m_had)
      qputenv(m_name, m_old);
    else
      qunsetenv(m_name);
  }

 private:
  const char* m_name;
  QByteArray m_old;
  bool m_had;
};

struct FirstRun {
  BoardFixture f{Engine::SQLite};

  // The board's start-up with this dblayer.ini and choice; the one error box it shows.
  QString start(const QString& dbLayerIni, const QString& settings) {
    QFile ini(dbLayerConfigPath(f.settingsPath()));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write dblayer.ini");
    ini.write(dbLayerIni.toUtf8());
    ini.close();
    f.writeSettings(settings);
    f.start();
    const QStringList errors = f.dialogs.texts(Dialogs::Kind::Error);
    EXPECT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    return errors.value(0);
  }
  QString dbLayerPath() const { return dbLayerConfigPath(f.settingsPath()); }
};

const QString kInterbaseLocal = u"[Skylpr]\nDbType=Interbase\nDbDir=local\n"_s;

void expectSays(const QString& text, const QStringList& pieces) {
  for (const QString& piece : pieces)
    EXPECT_TRUE(text.contains(piece)) << piece.toStdString() << "\nin: " << text.toStdString();
}

TEST(FirstRunErrors, ADriverThatIsNotInstalledIsNamedWithItsSectionAndTheDriversThatAre) {
  FirstRun run;
  const QString text =
      run.start(u"[Jump]\nDriver=QFIREBIRD\nC:\\IB_data\\Jump.GDB=/srv/jump/Jump.fdb\n"_s, kInterbaseLocal);
  QStringList pieces{u"QFIREBIRD"_s, u"not installed"_s, u"section [Jump]"_s, run.dbLayerPath()};
  const QStringList installed = QSqlDatabase::drivers();
  ASSERT_TRUE(installed.contains(u"QIBASE"_s));
  for (const QString& driver : installed) pieces << driver;
  expectSays(text, pieces);
  EXPECT_FALSE(text.contains(u"Driver not loaded"_s)) << text.toStdString();
}

TEST(FirstRunErrors, ADriverNameInSmallLettersIsShownInCapitals) {
  FirstRun run;
  const QString text = run.start(u"[Jump]\nDriver=qibase\n"_s, kInterbaseLocal);
  expectSays(text, {u"qibase"_s, u"section [Jump]"_s, u"in capitals: QIBASE"_s});
}

TEST(FirstRunErrors, AKnownDriverThatIsMissingNamesItsDebianPackage) {
  if (QSqlDatabase::drivers().contains(u"QPSQL"_s)) GTEST_SKIP() << "QPSQL is installed here";
  FirstRun run;
  const QString text = run.start(u"[JumpLocal]\nDriver=QPSQL\n"_s, u"[Skylpr]\nDbType=MySQL\nDbDir=local\n"_s);
  expectSays(text, {u"QPSQL"_s, u"section [JumpLocal]"_s, u"libqt6sql6-psql"_s});
}

struct DataSourceCase {
  const char* dbDir;       // the MySQL profile chosen
  const char* dbLayerIni;  // what dblayer.ini says
  bool odbcVariables;      // ODBCINI and ODBCSYSINI point at files of the test's own
  QStringList says;
};

void PrintTo(const DataSourceCase& c, std::ostream* os) {
  *os << c.dbDir << (c.odbcVariables ? " with ODBCINI" : "") << " " << c.dbLayerIni;
}

class FirstRunDataSource : public ::testing::TestWithParam<DataSourceCase> {};

TEST_P(FirstRunDataSource, AnUndefinedOdbcDataSourceIsNamedWithWhereOdbcLooks) {
  const DataSourceCase& c = GetParam();
  QTemporaryDir odbc;
  const QString userIni = odbc.filePath(u"user-odbc.ini"_s);
  QFile(userIni).open(QIODevice::WriteOnly);
  QFile(odbc.filePath(u"odbc.ini"_s)).open(QIODevice::WriteOnly);
  const ScopedEnv ini("ODBCINI", c.odbcVariables ? std::optional(userIni) : std::nullopt);
  const ScopedEnv sysIni("ODBCSYSINI", c.odbcVariables ? std::optional(odbc.path()) : std::nullopt);

  FirstRun run;
  const QString text = run.start(QString::fromUtf8(c.dbLayerIni),
                                 u"[Skylpr]\nDbType=MySQL\nDbDir=%1\n"_s.arg(QString::fromUtf8(c.dbDir)));
  QStringList pieces = c.says;
  pieces << u"is not defined"_s << u"section [JumpLocal]"_s << run.dbLayerPath();
  if (c.odbcVariables)
    pieces << odbc.filePath(u"odbc.ini"_s) << userIni << u"ODBCSYSINI names its folder"_s << u"ODBCINI names it"_s;
  else
    pieces << u"/etc/odbc.ini"_s << QDir::homePath() + u"/.odbc.ini"_s << u"ODBCSYSINI names another folder"_s
           << u"ODBCINI names another file"_s;
  expectSays(text, pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstRunDataSource,
    ::testing::Values(
        DataSourceCase{"local", "", true, {u"data source JumpLocal "_s, u"section [JumpLocal] to one of them"_s}},
        DataSourceCase{
            "server", "[JumpLocal]\nDriver=QODBC\n", true, {u"data source JumpServer "_s, u"map JumpServer to"_s}},
        // Mapped to another name, which the machine does not know either (nor does its /etc/odbc.ini).
        DataSourceCase{"server",
                       "[JumpLocal]\nJumpServer=NoSuchBoardSource;CHARSET=cp932\n",
                       false,
                       {u"data source NoSuchBoardSource (the profile's JumpServer"_s, u"map JumpServer to"_s}}),
    [](const auto& p) { return std::string(p.param.dbDir) + (p.param.odbcVariables ? "" : "_Mapped"); });

}  // namespace
