#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/Options.h"
#include "app/ScaledView.h"
#include "app/Signals.h"
#include "app/TFedit.h"
#include "app/WindowLayout.h"
#include "mqtt/Publishing.h"
#include "platform/Logging.h"
#include "platform/settings/SettingsPaths.h"
#include "platform/ui/Looks.h"
#include "web/PageExport.h"
#include "web/WebServer.h"

namespace {

QStringList rawArguments(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

// --help, --version and wrong arguments, answered without a display.
int answerCommandLine(const ParsedBoardOptions& parsed) {
  const QByteArray text = parsed.text.toLocal8Bit();
  if (parsed.action == ParsedBoardOptions::Action::Error) {
    std::fprintf(stderr, "jumpboard: %s\nTry 'jumpboard --help' for the options.\n", text.constData());
    return 2;
  }
  std::fprintf(stdout, "%s\n", text.constData());
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  StopSignals::hold();  // before Qt or a database client starts a thread
  if (parseBoardOptions(rawArguments(argc, argv)).action != ParsedBoardOptions::Action::Run) {
    const QCoreApplication console(argc, argv);
    return answerCommandLine(parseBoardOptions(QCoreApplication::arguments()));
  }
  if (const QString pages = parseBoardOptions(rawArguments(argc, argv)).options.exportPages; !pages.isEmpty()) {
    const QCoreApplication console(argc, argv);
    QString error;
    const QStringList written = exportPages(pages, &error);
    if (written.isEmpty()) std::fprintf(stderr, "jumpboard: --export-pages: %s\n", qPrintable(error));
    else std::fprintf(stdout, "%s: %s\n", qPrintable(pages), qPrintable(written.join(QStringLiteral(", "))));
    return written.isEmpty() ? 1 : 0;
  }

  QApplication app(argc, argv);
  const BoardOptions options = parseBoardOptions(QCoreApplication::arguments()).options;
  QScreen* screen = nullptr;
  if (!options.screen.isEmpty() && !(screen = findScreen(options.screen))) {
    std::fprintf(stderr, "jumpboard: no screen '%s'. The screens:\n%s\n", options.screen.toLocal8Bit().constData(),
                 describeScreens().toLocal8Bit().constData());
    return 2;
  }
  installFontSubstitutes();

  // --serve [ADDRESS:]PORT: the board on the web as well; without it no socket is opened.
  std::unique_ptr<WebServer> web;
  if (!options.serve.isEmpty()) {
    QString error;
    const std::optional<Endpoint> endpoint = parseEndpoint(options.serve, &error);
    if (!endpoint) {
      std::fprintf(stderr, "jumpboard: --serve %s: %s\nTry 'jumpboard --help' for the options.\n",
                   qPrintable(options.serve), qPrintable(error));
      return 2;
    }
    web = std::make_unique<WebServer>();
    if (!web->start(*endpoint, &error)) {
      std::fprintf(stderr, "jumpboard: --serve %s: %s\n", qPrintable(options.serve), qPrintable(error));
      return 1;
    }
  }

  // The suite's installer creates the settings folder; make sure it is there so that closing can save.
  const QString settings = defaultSettingsPath();
  QDir().mkpath(QFileInfo(settings).absolutePath());

  // --publish URL: the board to an MQTT broker as well; a broker that is away never holds the board up.
  PublishStart broker;
  if (!options.publish.isEmpty() && !(broker = startPublishing(options.publish, settings)).publisher) {
    std::fprintf(stderr, "jumpboard: --publish %s: %s\n", qPrintable(options.publish), qPrintable(broker.error));
    return broker.exitStatus;
  }

  TFedit Fedit(settings);
  Fedit.setKeepRunning(options.keepRunning);
  // Every output takes each board from where the window takes it, and the standings with it: read only
  // for an output, so that without one the board reads nothing more.
  Fedit.reader().setStandings(web || broker.publisher);
  if (web) {
    QObject::connect(&Fedit.reader(), &BoardReader::boardChanged, [&](const Board& board) { web->publish(board); });
    QObject::connect(&Fedit.reader(), &BoardReader::standingsChanged,
                     [&](const Standings& standings) { web->publishStandings(standings); });
  }
  if (broker.publisher) {
    QObject::connect(&Fedit.reader(), &BoardReader::boardChanged,
                     [&](const Board& board) { broker.publisher->publish(board); });
    QObject::connect(&Fedit.reader(), &BoardReader::standingsChanged,
                     [&](const Standings& standings) { broker.publisher->publishStandings(standings); });
  }
  StopSignals stops;
  CloseOnStop closeOnStop([&Fedit] {
    if (Fedit.isVisible()) Fedit.Button4Click();
  });
  QObject::connect(&stops, &StopSignals::received, &closeOnStop, &CloseOnStop::request);

  std::unique_ptr<ScaledView> view;
  std::unique_ptr<PointerHider> pointer;
  if (options.scaled()) {
    view = std::make_unique<ScaledView>(&Fedit);
    if (screen) {
      view->setScreen(screen);
      view->move(screen->geometry().center() - view->rect().center());
    }
    if (options.fullScreen)
      view->setFullScreen(true);
    else
      view->show();
    pointer = std::make_unique<PointerHider>();
  }
  Fedit.show();
  if (web) web->setWindowLayout(windowLayout(Fedit));
  if (broker.publisher) broker.publisher->setWindowLayout(windowLayout(Fedit));
  QTimer::singleShot(0, &closeOnStop, &CloseOnStop::ready);
  const int status = app.exec();

  // The broker hears that the board has gone (within its farewell's bound) before anything can end the
  // program early.
  broker.publisher.reset();
  // The settings are written. A database call that hangs is not waited for: its thread is left, and the
  // program ends without the database clients' own clean-up, which would wait for it or crash under it.
  if (!Fedit.reader().stop(BoardReader::kStopWithin) || BoardReader::runningThreads() > 0) {
    qCWarning(lcApp) << "the database did not answer; the board ends without closing its connection";
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}
