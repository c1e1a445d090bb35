/*
 * Turns the board's command line into a ParsedBoardOptions and finds screens for --screen.
 * parseBoardOptions either returns an action (error, help or version) with the text to print, or
 * the run's options with the action left at its default; it never exits the program itself, so the
 * caller acts on the result. Qt's own GUI options are declared but hidden, so they pass without
 * error. findScreen resolves a --screen value, and describeScreens lists what it can choose from.
 */
#include "app/Options.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QScreen>

#include "platform/settings/SettingsPaths.h"

namespace {

// The %1 is filled with the default settings path when the parser is built, so the help always
// names the file actually used.
const QString kDescription = QStringLiteral(
    "The score board for ski-jumping competitions: it shows the jumper on the hill, the judges' marks,\n"
    "points and ranks, read every 2000 ms from the competition database. Without options it opens its\n"
    "window under the database selection panel, as always.\n"
    "\n"
    "Settings: %1 (DbType, Dbdir; [Publish] for --publish);\n"
    "where the database profiles lead: dblayer.ini beside it.\n"
    "\n"
    "F11 switches between full screen and a window when the board runs with --fullscreen or --screen.\n"
    "SIGTERM, SIGINT and SIGHUP close the board as its 閉じる button does.\n"
    "\n"
    "Qt's own options for GUI programs (-platform, -display, -style, ...) are taken as well.\n"
    "\n"
    "Exit status: 0 closed, 2 wrong arguments or no such screen, 1 a --serve address or --publish\n"
    "settings that cannot serve.");

// Qt's own options for GUI programs, which QGuiApplication and QApplication take out of the command line.
// Known here only so that they are not refused; they stay out of the help.
QList<QCommandLineOption> qtGuiOptions() {
  // Each of these is declared as taking a value, so the parser consumes the word after it
  // (-platform xcb) instead of leaving "xcb" as a positional argument, which would then be refused
  // as unexpected.
  QList<QCommandLineOption> options;
  for (const char* name :
       {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle",
        "session", "display", "geometry", "style", "stylesheet", "qmljsdebugger"}) {
    options << QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value"));
  }
  // These two are plain switches and take no value.
  for (const char* name : {"reverse", "widgetcount"}) options << QCommandLineOption(QString::fromLatin1(name));
  for (QCommandLineOption& option : options) option.setFlags(QCommandLineOption::HiddenFromHelp);
  return options;
}

}  // namespace

ParsedBoardOptions parseBoardOptions(const QStringList& arguments) {
  QCommandLineParser parser;
  // Qt's options are written with one dash (-platform xcb); ours take one or two.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(kDescription.arg(defaultSettingsPath()));
  // addHelpOption also registers --help-all, which is why that name is checked alongside this
  // option below.
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  const QCommandLineOption fullScreen(
      QStringLiteral("fullscreen"),
      QStringLiteral("Fill the screen with the board, scaled to fit with its proportions kept; F11 gives a window."));
  const QCommandLineOption screen(
      QStringLiteral("screen"),
      QStringLiteral("Show the board on this screen: a name as the system gives it (such as HDMI-1), or a number "
                     "counted from 0. The board is scaled to its window; with --fullscreen it fills this screen."),
      QStringLiteral("name|number"));
  const QCommandLineOption keepRunning(
      QStringLiteral("keep-running"),
      QStringLiteral("Unattended: when the database cannot be read the board shows no message box and does not "
                     "close; it keeps the figures it had under a banner that says since when, and tries again at "
                     "every tick. Also when the database cannot be reached at start-up."));
  const QCommandLineOption serve(
      QStringLiteral("serve"),
      QStringLiteral("Serve the board's pages, the standings and their JSON feed over HTTP, read only, on "
                     "[ADDRESS:]PORT (127.0.0.1 when only a port is given; 0.0.0.0:PORT for every network)."),
      QStringLiteral("[ADDRESS:]PORT"));
  const QCommandLineOption publish(
      QStringLiteral("publish"),
      QStringLiteral("Publish the board to an MQTT broker as well, under the topic PREFIX (PREFIX/board, "
                     "PREFIX/status, PREFIX/layout, PREFIX/standings), mqtts:// for TLS. User, password and TLS files come from "
                     "the settings file's [Publish] section, never from the command line."),
      QStringLiteral("mqtt[s]://HOST[:PORT]/PREFIX"));
  const QCommandLineOption exportPages(
      QStringLiteral("export-pages"),
      QStringLiteral("Write the web pages (index.html: the whole board, overlay.html, standings.html, "
                     "standings-overlay.html) into DIR as static files for "
                     "any web server, and end. They follow a broker given in their address: "
                     "index.html?mqtt=wss://HOST:PORT&prefix=PREFIX."),
      QStringLiteral("DIR"));
  // The board's options are added before Qt's hidden ones, which keeps the help listing only the
  // board's own.
  parser.addOptions({fullScreen, screen, keepRunning, serve, publish, exportPages});
  parser.addOptions(qtGuiOptions());

  ParsedBoardOptions parsed;
  // parse() rather than process(): an unknown option or a missing value comes back as Error with
  // the parser's text, and nothing is printed or exited here.
  if (!parser.parse(arguments)) {
    parsed.action = ParsedBoardOptions::Action::Error;
    parsed.text = parser.errorText();
    return parsed;
  }
  // Help wins over version and over every later check, so --help with a bad --screen still shows
  // the help.
  if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
    parsed.action = ParsedBoardOptions::Action::Help;
    parsed.text = parser.helpText();
    return parsed;
  }
  if (parser.isSet(version)) {
    parsed.action = ParsedBoardOptions::Action::Version;
    parsed.text = QStringLiteral("jumpboard %1").arg(QStringLiteral(JUMPBOARD_VERSION));
    return parsed;
  }
  // Any leftover word is refused, reporting only the first one, such as "Unexpected argument
  // 'foo'".
  if (!parser.positionalArguments().isEmpty()) {
    parsed.action = ParsedBoardOptions::Action::Error;
    parsed.text = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
    return parsed;
  }
  // An option that is set but blank, such as --screen " ", is an error, while an option that is
  // not given reads as an empty string and passes.
  if (parser.isSet(screen) && parser.value(screen).trimmed().isEmpty()) {
    parsed.action = ParsedBoardOptions::Action::Error;
    parsed.text = QStringLiteral("--screen needs a screen's name or number.");
    return parsed;
  }
  parsed.options.fullScreen = parser.isSet(fullScreen);
  // An unset option's value is an empty string, so an empty screen, serve or publish here means
  // the option was not given.
  parsed.options.screen = parser.value(screen).trimmed();
  parsed.options.keepRunning = parser.isSet(keepRunning);
  parsed.options.serve = parser.value(serve).trimmed();
  parsed.options.publish = parser.value(publish).trimmed();
  // Unlike the options above, the directory is taken exactly as typed, without trimming.
  parsed.options.exportPages = parser.value(exportPages);
  return parsed;
}

// A value that parses as an integer is only ever an index: "2" with two screens gives nullptr
// rather than falling back to a name match, and a negative number also gives nullptr. Other values
// match a screen name regardless of case, the first match winning.
QScreen* findScreen(const QString& nameOrNumber) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  bool isNumber = false;
  const int number = nameOrNumber.toInt(&isNumber);
  if (isNumber) return number >= 0 && number < screens.size() ? screens.at(number) : nullptr;
  for (QScreen* screen : screens) {
    if (screen->name().compare(nameOrNumber, Qt::CaseInsensitive) == 0) return screen;
  }
  return nullptr;
}

// One line per screen in index order, for example "  0  HDMI-1  1920x1080 at 0,0", so the numbers
// shown are the ones findScreen accepts. An unnamed screen shows "(no name)", and with no screens
// the result is an empty string.
QString describeScreens() {
  QStringList lines;
  const QList<QScreen*> screens = QGuiApplication::screens();
  for (int i = 0; i < screens.size(); ++i) {
    const QRect g = screens.at(i)->geometry();
    lines << QStringLiteral("  %1  %2  %3x%4 at %5,%6")
                 .arg(i)
                 .arg(screens.at(i)->name().isEmpty() ? QStringLiteral("(no name)") : screens.at(i)->name())
                 .arg(g.width())
                 .arg(g.height())
                 .arg(g.x())
                 .arg(g.y());
  }
  return lines.join(u'\n');
}
