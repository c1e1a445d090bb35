/*
 * Checks how AliasConfig::load reads one named section of an INI-style file and how mapName turns
 * a name into the value mapped to it. The file gives a driver, an options string, two timeouts, a
 * connection count and an ordered list of name mappings. Each test writes the file text into a
 * fresh temporary directory through the fixture's write helper, then loads it for one alias.
 * Parameterized cases check which driver is used when the path is empty, the file is missing, the
 * section is missing or the section has no Driver key.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/db/AliasConfig.h"

namespace {

class DbAliasConfig : public ::testing::Test {
 protected:
  // Truncating lets a loop call this again and overwrite the same file. A failed open is reported,
  // but the path is still returned.
  QString write(const char* utf8) {
    // Every call uses the same file name inside this fixture's own directory.
    const QString path = dir.filePath(QStringLiteral("dblayer.ini"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(utf8);
    return path;
  }

  // The directory is removed with the fixture, so each test starts from an empty directory.
  QTemporaryDir dir;
};

TEST_F(DbAliasConfig, KeysKeepBackslashesAndColons) {
  // The second key's value holds a colon and slashes. This shows that a line splits at its first
  // '=' and the rest is kept whole.
  const QString path = write(
      "[Jump]\n"
      "Driver=QIBASE\n"
      "C:\\IB_data\\Jump.GDB=/srv/jump/Jump.fdb\n"
      "G:\\Jump.GDB=127.0.0.1/3051:/srv/jump/Server.fdb\n");
  const AliasConfig config = AliasConfig::load(path, QStringLiteral("Jump"));

  EXPECT_EQ(config.driver, QStringLiteral("QIBASE"));
  EXPECT_EQ(config.mapName(QStringLiteral("C:\\IB_data\\Jump.GDB")), QStringLiteral("/srv/jump/Jump.fdb"));
  EXPECT_EQ(config.mapName(QStringLiteral("G:\\Jump.GDB")), QStringLiteral("127.0.0.1/3051:/srv/jump/Server.fdb"));
  // Driver is a setting and not a name, so only the two path keys are listed, in file order.
  ASSERT_EQ(config.names.size(), 2);
  EXPECT_EQ(config.names.at(0).first, QStringLiteral("C:\\IB_data\\Jump.GDB"));
  EXPECT_EQ(config.names.at(1).first, QStringLiteral("G:\\Jump.GDB"));
}

// The section, keys and lookup names differ only in case from the alias and from each other. All
// of them still match, while the mapped value comes back as written.
TEST_F(DbAliasConfig, SectionsKeysAndValuesMatchWithoutCase) {
  const QString path = write(
      "[jump]\n"
      "driver=QSQLITE\n"
      "c:\\ib_data\\jump.gdb=/data/jump.sqlite\n");
  const AliasConfig config = AliasConfig::load(path, QStringLiteral("JUMP"));

  EXPECT_EQ(config.driver, QStringLiteral("QSQLITE"));
  EXPECT_EQ(config.mapName(QStringLiteral("C:\\IB_data\\Jump.GDB")), QStringLiteral("/data/jump.sqlite"));
  EXPECT_EQ(config.mapName(QStringLiteral("C:\\IB_DATA\\JUMP.GDB")), QStringLiteral("/data/jump.sqlite"));
}

TEST_F(DbAliasConfig, UnmappedValuesPassThroughUnchanged) {
  const QString path = write("[Jump]\nDriver=QIBASE\nC:\\IB_data\\Jump.GDB=/srv/jump/Jump.fdb\n");
  const AliasConfig config = AliasConfig::load(path, QStringLiteral("Jump"));

  // Only a whole key matches. A different drive, a key cut short before its extension, and an
  // empty name each come back unchanged.
  EXPECT_EQ(config.mapName(QStringLiteral("G:\\Jump.GDB")), QStringLiteral("G:\\Jump.GDB"));
  EXPECT_EQ(config.mapName(QStringLiteral("C:\\IB_data\\Jump")), QStringLiteral("C:\\IB_data\\Jump"));
  EXPECT_EQ(config.mapName(QString()), QString());
}

// Jump's own JumpLocal key must not leak into the JumpLocal section. Lines starting with ';' or
// '#' are skipped, and the Options value keeps its inner '=' signs.
TEST_F(DbAliasConfig, ReadsOnlyItsOwnSectionWithOptionsAndConnectionStrings) {
  const QString path = write(
      "; profiles of the board\n"
      "[Jump]\n"
      "Driver=QIBASE\n"
      "JumpLocal=/wrong/section\n"
      "\n"
      "[JumpLocal]\n"
      "Driver=QODBC\n"
      "Options=SQL_ATTR_CONNECTION_TIMEOUT=5;SQL_ATTR_LOGIN_TIMEOUT=5\n"
      "# the server data source as a whole connection string\n"
      "JumpServer=DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=3307;DATABASE=jump\n"
      "JumpLocal=JumpLocalDsn\n");
  const AliasConfig config = AliasConfig::load(path, QStringLiteral("JumpLocal"));

  EXPECT_EQ(config.driver, QStringLiteral("QODBC"));
  EXPECT_EQ(config.options, QStringLiteral("SQL_ATTR_CONNECTION_TIMEOUT=5;SQL_ATTR_LOGIN_TIMEOUT=5"));
  EXPECT_EQ(config.mapName(QStringLiteral("JumpServer")),
            QStringLiteral("DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=3307;DATABASE=jump"));
  EXPECT_EQ(config.mapName(QStringLiteral("JumpLocal")), QStringLiteral("JumpLocalDsn"));
  // Driver and Options are settings, so only the two mapped names count.
  EXPECT_EQ(config.names.size(), 2);
}

TEST_F(DbAliasConfig, UnicodeValuesSurvive) {
  // The file is written as UTF-8 bytes, so matching the value read back shows that the loader
  // decodes UTF-8.
  const QString path = write("[Jump]\nDriver=QSQLITE\nC:\\IB_data\\Jump.GDB=/データ/ジャンプ.sqlite\n");
  EXPECT_EQ(AliasConfig::load(path, QStringLiteral("Jump")).mapName(QStringLiteral("C:\\IB_data\\Jump.GDB")),
            QStringLiteral("/データ/ジャンプ.sqlite"));
}

// Missing configuration of every kind falls back to the drivers the two aliases have always named.
struct DefaultCase {
  const char* description;
  const char* fileText;  // nullptr: no file at all; "": an empty path
  const char* alias;
  const char* driver;
};
// Makes failure output print the case's description instead of its raw bytes.
void PrintTo(const DefaultCase& c, std::ostream* os) {
  *os << c.description;
}

// Inherits the temporary directory and write helper from the plain fixture.
class DbAliasConfigDefaults : public DbAliasConfig, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(DbAliasConfigDefaults, GivesTheBuiltInDriver) {
  const DefaultCase& c = GetParam();
  QString path;
  // A null fileText gives a path in the directory where no file is ever created. An empty fileText
  // leaves the path as an empty QString. Any other text is written to the file.
  if (c.fileText == nullptr) {
    path = dir.filePath(QStringLiteral("missing.ini"));
  } else if (*c.fileText != '\0') {
    path = write(c.fileText);
  }
  const AliasConfig config = AliasConfig::load(path, QString::fromUtf8(c.alias));

  // Only Jump and JumpLocal have a driver to fall back on; the Other alias gets an empty driver.
  EXPECT_EQ(config.driver, QString::fromUtf8(c.driver));
  EXPECT_TRUE(config.options.isEmpty());
  // With no mappings loaded, a name passes through unchanged.
  EXPECT_EQ(config.mapName(QStringLiteral("C:\\IB_data\\Jump.GDB")), QStringLiteral("C:\\IB_data\\Jump.GDB"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DbAliasConfigDefaults,
    ::testing::Values(DefaultCase{"NoPathJump", "", "Jump", "QIBASE"},
                      DefaultCase{"NoPathJumpLocal", "", "JumpLocal", "QODBC"},
                      DefaultCase{"MissingFileJump", nullptr, "Jump", "QIBASE"},
                      DefaultCase{"MissingFileJumpLocal", nullptr, "JumpLocal", "QODBC"},
                      DefaultCase{"MissingFileOtherAlias", nullptr, "Other", ""},
                      DefaultCase{"MissingSection", "[Other]\nDriver=QSQLITE\n", "Jump", "QIBASE"},
                      DefaultCase{"SectionWithoutDriver", "[JumpLocal]\nNothing=here\n", "JumpLocal", "QODBC"},
                      DefaultCase{"EmptyFile", "\n", "JumpLocal", "QODBC"}),
    [](const ::testing::TestParamInfo<DefaultCase>& p) { return std::string(p.param.description); });

}  // namespace

namespace {

TEST_F(DbAliasConfig, TimeoutsHaveDefaultsAndTakeWholeSeconds) {
  // Jump's zero read timeout is kept, while JumpLocal's non-numeric and negative values fall back
  // to the defaults.
  const QString path = write(
      "[Jump]\nDriver=QIBASE\nConnectTimeout=3\nReadTimeout=0\n"
      "[JumpLocal]\nDriver=QODBC\nConnectTimeout=soon\nReadTimeout=-4\n"
      "[Other]\nDriver=QSQLITE\n");
  const AliasConfig jump = AliasConfig::load(path, QStringLiteral("Jump"));
  EXPECT_EQ(jump.connectTimeout, 3);
  EXPECT_EQ(jump.readTimeout, 0);
  // Timeout keys are settings and never enter the name list.
  EXPECT_TRUE(jump.names.isEmpty()) << "timeouts are no profile names";

  const AliasConfig odbc = AliasConfig::load(path, QStringLiteral("JumpLocal"));
  EXPECT_EQ(odbc.connectTimeout, AliasConfig::kDefaultConnectTimeout);
  EXPECT_EQ(odbc.readTimeout, AliasConfig::kDefaultReadTimeout);

  // The defaults are checked here as the literal values 5 and 10, so changing the constants makes
  // this fail.
  const AliasConfig none = AliasConfig::load(QString(), QStringLiteral("Jump"));
  EXPECT_EQ(none.connectTimeout, 5);
  EXPECT_EQ(none.readTimeout, 10);
}

// Only 1 to 3 are taken, and surrounding spaces are trimmed, so " 3 " gives 3. Zero, 4, negatives,
// words and an empty value all give 3.
TEST_F(DbAliasConfig, ConnectionsAreOneToThreeElseThree) {
  const struct {
    const char* value;
    int connections;
  } cases[] = {{"1", 1}, {"2", 2}, {" 3 ", 3}, {"0", 3}, {"4", 3}, {"-1", 3}, {"two", 3}, {"", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Each pass rewrites the same file, since write truncates it.
    const QString path = write((QByteArray("[JumpLocal]\nDriver=QODBC\nConnections=") + c.value + "\n").constData());
    const AliasConfig config = AliasConfig::load(path, QStringLiteral("JumpLocal"));
    EXPECT_EQ(config.connections, c.connections);
    EXPECT_TRUE(config.names.isEmpty()) << "Connections is no profile name";
  }
  // Without any file the count is also 3.
  EXPECT_EQ(AliasConfig::load(QString(), QStringLiteral("JumpLocal")).connections, 3);
}

}  // namespace
