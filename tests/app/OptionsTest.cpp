// The board's command line: parsed as a table of cases, and answered by the program itself, which needs
// no display for --help, --version or a wrong option.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

#include "app/Options.h"

namespace {

using Action = ParsedBoardOptions::Action;

// One command line and the parse it should give; says is a fragment the parsed text must contain.
struct Case {
  QStringList arguments;
  Action action;
  bool fullScreen = false;
  QString screen;
  QString says;  // a piece of the text: help, version line or the error
  bool keepRunning = false;
};

// A failing case prints as its arguments joined by spaces.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.arguments.join(u' ').toStdString();
}

class BoardCommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(BoardCommandLine, ParsesAsTheHelpSays) {
  const Case& c = GetParam();
  // The program name goes first, as in argv, so parseBoardOptions sees only the case's arguments
  // as options.
  const ParsedBoardOptions parsed = parseBoardOptions(QStringList{QStringLiteral("jumpboard")} + c.arguments);
  // Actions are compared as ints so a mismatch prints numbers, with the parsed text shown as the
  // reason.
  EXPECT_EQ(int(parsed.action), int(c.action)) << parsed.text.toStdString();
  EXPECT_EQ(parsed.options.fullScreen, c.fullScreen);
  EXPECT_EQ(parsed.options.screen, c.screen);
  // scaled() must be true exactly when the board goes full screen or a screen is named.
  EXPECT_EQ(parsed.options.scaled(), c.fullScreen || !c.screen.isEmpty());
  EXPECT_EQ(parsed.options.keepRunning, c.keepRunning);
  EXPECT_TRUE(parsed.text.contains(c.says)) << parsed.text.toStdString();
}

// Turns UTF-8 literals into a QStringList for a case.
QStringList args(std::initializer_list<const char*> list) {
  QStringList out;
  for (const char* a : list) out << QString::fromUtf8(a);
  return out;
}

// Cases show single and double dashes both accepted, a screen value trimmed of spaces, --version
// winning over --fullscreen with fullScreen left false, a value on a flag or a bare argument such
// as a file name refused, and the offending word quoted in the error.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoardCommandLine,
    ::testing::Values(
        // Without options: the plain board.
        Case{{}, Action::Run, false, {}, {}}, Case{args({"--fullscreen"}), Action::Run, true, {}, {}},
        Case{args({"--screen", "1"}), Action::Run, false, QStringLiteral("1"), {}},
        Case{args({"--screen=HDMI-1", "--fullscreen"}), Action::Run, true, QStringLiteral("HDMI-1"), {}},
        Case{args({"-fullscreen", "-screen", " DP-2 "}), Action::Run, true, QStringLiteral("DP-2"), {}},
        // Qt's own options are left to Qt, not refused.
        Case{args({"-platform", "xcb", "--fullscreen", "-style=fusion", "-reverse"}), Action::Run, true, {}, {}},
        Case{args({"--keep-running"}), Action::Run, false, {}, {}, true},
        Case{args({"--fullscreen", "--keep-running"}), Action::Run, true, {}, {}, true},
        Case{args({"--help"}), Action::Help, false, {}, QStringLiteral("--keep-running")},
        Case{args({"-h"}), Action::Help, false, {}, QStringLiteral("--screen <name|number>")},
        Case{args({"--help-all"}), Action::Help, false, {}, QStringLiteral("SIGTERM")},
        Case{args({"--version"}), Action::Version, false, {}, QStringLiteral("jumpboard " JUMPBOARD_VERSION)},
        Case{args({"--fullscreen", "-v"}), Action::Version, false, {}, QStringLiteral("jumpboard " JUMPBOARD_VERSION)},
        Case{args({"--full-screen"}), Action::Error, false, {}, QStringLiteral("'full-screen'")},
        Case{args({"--screen"}), Action::Error, false, {}, QStringLiteral("screen")},
        Case{args({"--screen", ""}), Action::Error, false, {}, QStringLiteral("--screen needs")},
        Case{args({"--fullscreen=yes"}), Action::Error, false, {}, QStringLiteral("fullscreen")},
        Case{args({"--keep-running=no"}), Action::Error, false, {}, QStringLiteral("keep-running")},
        Case{args({"board.ini"}), Action::Error, false, {}, QStringLiteral("'board.ini'")}));

// This binary runs on an offscreen platform with two screens, LEFT-1 and RIGHT-2.
TEST(ScreenChoice, ByNumberFromZeroOrByNameInAnyCase) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  ASSERT_EQ(screens.size(), 2);
  // Screens are numbered from zero and named in any case.
  EXPECT_EQ(findScreen(QStringLiteral("0")), screens.at(0));
  EXPECT_EQ(findScreen(QStringLiteral("1")), screens.at(1));
  EXPECT_EQ(findScreen(QStringLiteral("RIGHT-2")), screens.at(1));
  EXPECT_EQ(findScreen(QStringLiteral("left-1")), screens.at(0));
  // Past the end, negative, a name's prefix, or an unknown name all give nullptr.
  for (const char* none : {"2", "-1", "RIGHT", "HDMI-1"})
    EXPECT_EQ(findScreen(QString::fromUtf8(none)), nullptr) << none;
  // Each line lists index, name, size and position of a screen.
  const QString listed = describeScreens();
  EXPECT_TRUE(listed.contains(QStringLiteral("0  LEFT-1  1280x1024 at 0,0"))) << listed.toStdString();
  EXPECT_TRUE(listed.contains(QStringLiteral("1  RIGHT-2  1920x1080 at 1280,0"))) << listed.toStdString();
}

// exitCode stays -1 for a crash or a kill.
struct Outcome {
  int exitCode = -1;
  QString out;
  QString err;
};

// The program, without any display: were it to open its window, Qt would have nothing to open it on.
Outcome jumpboard(const QStringList& arguments, const QString& platform = QStringLiteral("xcb")) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // With both display variables gone and xcb as the default platform, the child has nothing to
  // connect to, so a pass shows it answered before opening a window.
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(JUMPBOARD_EXE), arguments);
  // After 30 s the child is killed and waited for, so it does not outlive the test.
  if (!process.waitForFinished(30000)) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << "jumpboard did not finish: " << arguments.join(u' ').toStdString();
  }
  // The exit code counts only for a normal exit; a crash reads as -1.
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromLocal8Bit(process.readAllStandardOutput()),
          QString::fromLocal8Bit(process.readAllStandardError())};
}

TEST(BoardProgram, HelpAndVersionNeedNoDisplay) {
  const Outcome help = jumpboard({QStringLiteral("--help")});
  EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
  for (const char* text : {"Usage: ", "--fullscreen", "--screen", "F11", "Skycfg.ini", "dblayer.ini"})
    EXPECT_TRUE(help.out.contains(QString::fromUtf8(text))) << text << "\n" << help.out.toStdString();
  // Qt's own options are handled by Qt and must not appear in the board's help.
  for (const char* qtOption : {"--platform", "--display", "--stylesheet"})
    EXPECT_FALSE(help.out.contains(QString::fromUtf8(qtOption))) << qtOption << ": Qt's options are not listed";

  const Outcome version = jumpboard({QStringLiteral("--version")});
  EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
  // The version is the whole output, with one trailing newline.
  EXPECT_EQ(version.out, QStringLiteral("jumpboard " JUMPBOARD_VERSION "\n"));
}

TEST(BoardProgram, AWrongOptionSaysWhatAndEndsWithStatus2) {
  // A misspelled option, an option missing its value, and a stray argument all fail the same way.
  for (const QStringList& arguments :
       {QStringList{QStringLiteral("--fullscren")}, QStringList{QStringLiteral("--screen")},
        QStringList{QStringLiteral("--fullscreen"), QStringLiteral("extra")}}) {
    const Outcome run = jumpboard(arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments.join(u' ').toStdString();
    // Nothing goes to standard output; the error and the hint to run --help go to standard error.
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("jumpboard: "))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("jumpboard --help"))) << run.err.toStdString();
  }
  EXPECT_TRUE(jumpboard({QStringLiteral("--fullscren")}).err.contains(QStringLiteral("'fullscren'")));
}

TEST(BoardProgram, AScreenThatIsNotThereIsNamedWithTheScreensThatAre) {
  // The test's own platform setting gives the child the same two screens, LEFT-1 and RIGHT-2,
  // which the error must then list.
  const QString twoScreens = QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM"));
  const Outcome run = jumpboard({QStringLiteral("--screen"), QStringLiteral("HDMI-1")}, twoScreens);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.contains(QStringLiteral("no screen 'HDMI-1'"))) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("0  LEFT-1"))) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("1  RIGHT-2"))) << run.err.toStdString();
}

}  // namespace
