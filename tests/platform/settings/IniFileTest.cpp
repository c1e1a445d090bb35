#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/settings/IniFile.h"
#include "support/QtPrinters.h"

namespace {

class IniFileTest : public ::testing::Test {
 protected:
  QString path(const QString& name = QStringLiteral("Skycfg.ini")) const { return m_dir.filePath(name); }

  void writeFile(const QByteArray& text) const {
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }

  QByteArray fileBytes() const {
    QFile f(path());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // The file's lines without blank ones: a write may add or drop blank lines, nothing else.
  QStringList contentLines() const {
    QStringList lines;
    for (const QString& line : QString::fromUtf8(fileBytes()).split(QLatin1Char('\n'))) {
      if (!line.trimmed().isEmpty()) lines << line;
    }
    return lines;
  }

  QTemporaryDir m_dir;
};

TEST_F(IniFileTest, MissingFileGivesDefaultsAndCreatesNothing) {
  IniFile ini(path());
  EXPECT_EQ(ini.readString(QStringLiteral("Skylpr"), QStringLiteral("DbType"), QStringLiteral("Interbase")),
            QStringLiteral("Interbase"));
  EXPECT_EQ(ini.readString(QStringLiteral("Skylpr"), QStringLiteral("DbDir"), QStringLiteral("local")),
            QStringLiteral("local"));
  EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(IniFileTest, MissingSectionOrEntryGivesDefault) {
  writeFile("[Other]\nDbType=MySQL\n[Skylpr]\nDbDir=server\n");
  IniFile ini(path());
  EXPECT_EQ(ini.readString(QStringLiteral("Skylpr"), QStringLiteral("DbType"), QStringLiteral("Interbase")),
            QStringLiteral("Interbase"));
  EXPECT_EQ(ini.readString(QStringLiteral("Nowhere"), QStringLiteral("DbDir"), QStringLiteral("local")),
            QStringLiteral("local"));
  EXPECT_EQ(ini.readString(QStringLiteral("Skylpr"), QStringLiteral("DbDir"), QStringLiteral("local")),
            QStringLiteral("server"));
}

TEST_F(IniFileTest, EmptyValueIsAValueNotTheDefault) {
  writeFile("[Skylpr]\nDbType=\n");
  EXPECT_EQ(IniFile(path()).readString(QStringLiteral("Skylpr"), QStringLiteral("DbType"), QStringLiteral("Interbase")),
            QString());
}

TEST_F(IniFileTest, ValuesAreTakenAsTheyStand) {
  writeFile("[Skylpr]\nDbType=mysql\nDbDir=\"local\"\n");
  IniFile ini(path());
  EXPECT_EQ(ini.readString(QStringLiteral("Skylpr"), QStringLiteral("DbType"), {}), QStringLiteral("mysql"));
  EXPECT_EQ(ini.readString(QStringLiteral("Skylpr"), QStringLiteral("DbDir"), {}), QStringLiteral("\"local\""));
}

// Section and entry as spelled in the file; they are always asked for as "Skylpr" and "DbDir".
using Spelling = std::tuple<const char*, const char*>;
class CaseBlindNames : public IniFileTest, public ::testing::WithParamInterface<Spelling> {};

TEST_P(CaseBlindNames, ReadFindsTheEntry) {
  const auto [section, name] = GetParam();
  writeFile(QByteArray("[") + section + "]\n" + name + "=server\n");
  EXPECT_EQ(IniFile(path()).readString(QStringLiteral("Skylpr"), QStringLiteral("DbDir"), QStringLiteral("local")),
            QStringLiteral("server"));
}

TEST_P(CaseBlindNames, WriteReplacesTheEntryKeepingItsSpelling) {
  const auto [section, name] = GetParam();
  writeFile(QByteArray("[") + section + "]\n" + name + "=server\n");
  IniFile(path()).writeString(QStringLiteral("Skylpr"), QStringLiteral("Dbdir"), QStringLiteral("local"));
  EXPECT_EQ(contentLines(), (QStringList{QStringLiteral("[%1]").arg(QLatin1String(section)),
                                         QStringLiteral("%1=local").arg(QLatin1String(name))}));
  EXPECT_EQ(IniFile(path()).readString(QStringLiteral("SKYLPR"), QStringLiteral("DBDIR"), {}), QStringLiteral("local"));
}

INSTANTIATE_TEST_SUITE_P(Spellings, CaseBlindNames,
                         ::testing::Combine(::testing::Values("Skylpr", "skylpr", "SKYLPR"),
                                            ::testing::Values("DbDir", "dbdir", "DBDIR", "Dbdir")),
                         [](const ::testing::TestParamInfo<Spelling>& p) {
                           return std::string(std::get<0>(p.param)) + "_" + std::get<1>(p.param);
                         });

TEST_F(IniFileTest, DuplicateEntryReadsTheFirstAndAWriteLeavesOne) {
  writeFile("[Skylpr]\nDbDir=server\ndbdir=other\n");
  IniFile ini(path());
  EXPECT_EQ(ini.readString(QStringLiteral("Skylpr"), QStringLiteral("DbDir"), {}), QStringLiteral("server"));
  ini.writeString(QStringLiteral("Skylpr"), QStringLiteral("Dbdir"), QStringLiteral("local"));
  EXPECT_EQ(contentLines(), (QStringList{QStringLiteral("[Skylpr]"), QStringLiteral("DbDir=local")}));
}

TEST_F(IniFileTest, WriteKeepsEverythingElseOfTheFile) {
  writeFile(
      "; Settings of the Skyleaper suite\n"
      "; do not edit while a program runs\n"
      "\n"
      "[Skyjudge]\n"
      "; where the judges' terminals live\n"
      "; (two lines of comment)\n"
      "Port=COM3\n"
      "Name=審判\n"
      "\n"
      "# a comment before the section\n"
      "[Skylpr]\n"
      "; the database kind\n"
      "DbType=MySQL\n"
      "Window=left\n"
      "dbdir=server\n"
      "\n"
      "[Skycalc]\n"
      "Printer=LPT1\n"
      "\n"
      "; a closing remark\n"
      "; on two lines\n");
  IniFile ini(path());
  ini.writeString(QStringLiteral("Skylpr"), QStringLiteral("DbType"), QStringLiteral("Interbase"));
  ini.writeString(QStringLiteral("Skylpr"), QStringLiteral("Dbdir"), QStringLiteral("local"));

  EXPECT_EQ(contentLines(), (QStringList{
                                QStringLiteral("; Settings of the Skyleaper suite"),
                                QStringLiteral("; do not edit while a program runs"),
                                QStringLiteral("[Skyjudge]"),
                                QStringLiteral("; where the judges' terminals live"),
                                QStringLiteral("; (two lines of comment)"),
                                QStringLiteral("Port=COM3"),
                                QStringLiteral("Name=審判"),
                                QStringLiteral("# a comment before the section"),
                                QStringLiteral("[Skylpr]"),
                                QStringLiteral("; the database kind"),
                                QStringLiteral("DbType=Interbase"),
                                QStringLiteral("Window=left"),
                                QStringLiteral("dbdir=local"),
                                QStringLiteral("[Skycalc]"),
                                QStringLiteral("Printer=LPT1"),
                                QStringLiteral("; a closing remark"),
                                QStringLiteral("; on two lines"),
                            }));
}

TEST_F(IniFileTest, WriteAddsFileSectionAndEntries) {
  IniFile ini(path());
  ini.writeString(QStringLiteral("Skylpr"), QStringLiteral("DbType"), QStringLiteral("Interbase"));
  ini.writeString(QStringLiteral("Skylpr"), QStringLiteral("Dbdir"), QStringLiteral("local"));
  EXPECT_EQ(contentLines(), (QStringList{QStringLiteral("[Skylpr]"), QStringLiteral("DbType=Interbase"),
                                         QStringLiteral("Dbdir=local")}));
  // A fresh object reads what the first one wrote: every write is on disk at once.
  EXPECT_EQ(IniFile(path()).readString(QStringLiteral("Skylpr"), QStringLiteral("DbDir"), {}), QStringLiteral("local"));
}

TEST_F(IniFileTest, WriteAddsSectionBesideOthers) {
  writeFile("[Skycalc]\nPrinter=LPT1\n");
  IniFile(path()).writeString(QStringLiteral("Skylpr"), QStringLiteral("DbType"), QStringLiteral("MySQL"));
  EXPECT_EQ(contentLines(), (QStringList{QStringLiteral("[Skycalc]"), QStringLiteral("Printer=LPT1"),
                                         QStringLiteral("[Skylpr]"), QStringLiteral("DbType=MySQL")}));
}

TEST_F(IniFileTest, FileOfCommentsOnlyKeepsThemAll) {
  writeFile("; first\n\n; second\n");
  IniFile(path()).writeString(QStringLiteral("Skylpr"), QStringLiteral("DbType"), QStringLiteral("MySQL"));
  EXPECT_EQ(contentLines(), (QStringList{QStringLiteral("; first"), QStringLiteral("; second"),
                                         QStringLiteral("[Skylpr]"), QStringLiteral("DbType=MySQL")}));
}

TEST_F(IniFileTest, JapaneseValueRoundTripsAsPlainUtf8) {
  const QString value = QStringLiteral("ジャンプ　得点表示");
  IniFile(path()).writeString(QStringLiteral("Skylpr"), QStringLiteral("Title"), value);
  EXPECT_TRUE(fileBytes().contains(QByteArray("Title=") + value.toUtf8() + '\n'));
  EXPECT_EQ(IniFile(path()).readString(QStringLiteral("skylpr"), QStringLiteral("title"), {}), value);
}

TEST_F(IniFileTest, WindowsLineEndsAndSignatureSurviveAWrite) {
  writeFile("\xEF\xBB\xBF[Skylpr]\r\n; kind\r\nDbType=MySQL\r\n");
  IniFile(path()).writeString(QStringLiteral("Skylpr"), QStringLiteral("Dbdir"), QStringLiteral("server"));
  const QByteArray bytes = fileBytes();
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF[Skylpr]\r\n"));
  EXPECT_TRUE(bytes.contains("; kind\r\nDbType=MySQL\r\nDbdir=server\r\n"));
  EXPECT_FALSE(bytes.contains("\r\r"));
  EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
}

// The file belongs to the whole suite: a write of the board's two entries leaves every other byte as it
// was, and an entry that already holds the value keeps its own bytes.
struct BytesCase {
  const char* name;
  QByteArray before;
  QByteArray after;  // after writing DbType=Interbase and Dbdir=local into [Skylpr]
};

void PrintTo(const BytesCase& c, std::ostream* os) {
  *os << c.name;
}

class SuiteFileBytes : public IniFileTest, public ::testing::WithParamInterface<BytesCase> {};

TEST_P(SuiteFileBytes, OnlyTheBoardsEntriesChange) {
  writeFile(GetParam().before);
  IniFile ini(path());
  // What the board does: it reads both entries, and writes them back at close.
  const QString type = ini.readString(QStringLiteral("Skylpr"), QStringLiteral("DbType"), QStringLiteral("Interbase"));
  ini.readString(QStringLiteral("Skylpr"), QStringLiteral("DbDir"), QStringLiteral("local"));
  ini.writeString(QStringLiteral("Skylpr"), QStringLiteral("DbType"), type.startsWith(u"MySQL") ? QStringLiteral("Interbase") : type);
  ini.writeString(QStringLiteral("Skylpr"), QStringLiteral("Dbdir"), QStringLiteral("local"));
  EXPECT_EQ(fileBytes(), GetParam().after);
}

const QByteArray kShiftJisKind = QByteArray("\x83\x43\x83\x93\x83\x5E\x81\x5B\x83\x75\x81\x5B\x83\x58");  // インターベース

INSTANTIATE_TEST_SUITE_P(
    Cases, SuiteFileBytes,
    ::testing::Values(
        BytesCase{"LineWithoutEqualsSign", "[Other]\r\nJustAWord\r\nK=V",
                  "[Other]\r\nJustAWord\r\nK=V\r\n\r\n[Skylpr]\r\nDbType=Interbase\r\nDbdir=local\r\n"},
        BytesCase{"ShiftJisValueReadAndWrittenBack",
                  "[Skylpr]\r\nDbType=" + kShiftJisKind + "\r\nDbDir=server\r\n",
                  "[Skylpr]\r\nDbType=" + kShiftJisKind + "\r\nDbDir=local\r\n"},
        BytesCase{"MixedLineEndsBlanksAndComments",
                  "; suite\n[Skylpr]\r\n  DbType = MySQL  \n;note\r\ndbdir\t=\tserver\n\n# next\n[Skycalc]\r\nX=1",
                  "; suite\n[Skylpr]\r\n  DbType = Interbase\n;note\r\ndbdir\t=\tlocal\n\n# next\n[Skycalc]\r\nX=1"},
        BytesCase{"EntriesAlreadyAsWrittenStayUntouched", "[skylpr]\nDBTYPE= Interbase \nDbDir=local",
                  "[skylpr]\nDBTYPE= Interbase \nDbDir=local"},
        BytesCase{"MissingEntriesGoAfterTheSectionsLastEntry",
                  "[Skylpr]\r\nWindow=left\r\n\r\n; about the next\r\n[Next]\r\nA=1\r\n",
                  "[Skylpr]\r\nWindow=left\r\nDbType=Interbase\r\nDbdir=local\r\n\r\n; about the next\r\n[Next]\r\nA=1\r\n"},
        BytesCase{"SectionAtTheEndWithoutALineEnd", "[A]\nB=2\n[Skylpr]\nWindow=left",
                  "[A]\nB=2\n[Skylpr]\nWindow=left\nDbType=Interbase\nDbdir=local"},
        BytesCase{"SignatureAndSecondSectionOfTheSameName",
                  "\xEF\xBB\xBF[Skylpr]\r\nA=1\r\n[Other]\r\nDbDir=x\r\n[SKYLPR]\r\nDbDir=server\r\n",
                  "\xEF\xBB\xBF[Skylpr]\r\nA=1\r\nDbType=Interbase\r\n[Other]\r\nDbDir=x\r\n[SKYLPR]\r\nDbDir=local\r\n"}),
    [](const ::testing::TestParamInfo<BytesCase>& p) { return std::string(p.param.name); });

// Tests may run as root, who may write anywhere; these paths fail for everyone.
class UnwritableFile : public IniFileTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnwritableFile, WriteRaisesSettingsErrorNamingTheFile) {
  ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("folder")));
  const QString target = path(QString::fromUtf8(GetParam()));
  IniFile ini(target);
  try {
    ini.writeString(QStringLiteral("Skylpr"), QStringLiteral("DbType"), QStringLiteral("Interbase"));
    FAIL() << "no SettingsError for " << target.toStdString();
  } catch (const SettingsError& e) {
    EXPECT_NE(std::string(e.what()).find(target.toStdString()), std::string::npos) << e.what();
  }
  EXPECT_EQ(ini.readString(QStringLiteral("Skylpr"), QStringLiteral("DbType"), QStringLiteral("none")),
            QStringLiteral("none"));
}

INSTANTIATE_TEST_SUITE_P(Paths, UnwritableFile, ::testing::Values("missing folder/Skycfg.ini", "folder"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           return std::string(p.index == 0 ? "FolderMissing" : "PathIsAFolder");
                         });

}  // namespace
