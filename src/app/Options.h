#pragma once

#include <QString>
#include <QStringList>

class QScreen;

// The board's command line. Without options the board is the plain window it has always been.
struct BoardOptions {
  bool fullScreen = false;  // --fullscreen
  QString screen;           // --screen: a screen's name or its number from 0; empty: the system's choice
  bool keepRunning = false; // --keep-running: unattended, a failed refresh closes nothing
  QString serve;            // --serve: [ADDRESS:]PORT of the board's web pages and feed; empty: none
  QString publish;          // --publish: mqtt[s]://host[:port]/PREFIX of a broker to publish to; empty: none
  QString exportPages;      // --export-pages: write the web pages into this folder and end; empty: run

  // The board drawn scaled in a view of its own, which F11 switches between full screen and a window.
  bool scaled() const { return fullScreen || !screen.isEmpty(); }
};

struct ParsedBoardOptions {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  BoardOptions options;
  QString text;  // Help: the help text; Version: the version line; Error: what is wrong
};

// `arguments` as main receives them, program name first. The options Qt's GUI takes for itself
// (-platform, -display, -style, ...) are accepted and left to it.
ParsedBoardOptions parseBoardOptions(const QStringList& arguments);

// The screen that --screen names among the application's screens: a number counts from 0 in the
// system's order, anything else is matched against the screens' names, in any case. Null when none matches.
QScreen* findScreen(const QString& nameOrNumber);
// The screens as --screen knows them, one per line ("0  HDMI-1  1920x1080 at 0,0"), for a message.
QString describeScreens();
