#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <memory>

#include "app/TFedit.h"
#include "app/WindowLayout.h"
#include "platform/settings/SettingsPaths.h"
#include "platform/ui/Looks.h"
#include "web/WebServer.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  installFontSubstitutes();

  // --serve [ADDRESS:]PORT: the board on the web as well; without it no socket is opened.
  QCommandLineParser options;
  options.addHelpOption();
  const QCommandLineOption serve(
      QStringLiteral("serve"),
      QStringLiteral("Serve the board's pages and its JSON feed over HTTP, read only, on [ADDRESS:]PORT "
                     "(127.0.0.1 when only a port is given; 0.0.0.0:PORT for every network)."),
      QStringLiteral("[ADDRESS:]PORT"));
  options.addOption(serve);
  options.process(app);
  std::unique_ptr<WebServer> web;
  if (options.isSet(serve)) {
    QString error;
    const std::optional<Endpoint> endpoint = parseEndpoint(options.value(serve), &error);
    web = std::make_unique<WebServer>();
    if (!endpoint || !web->start(*endpoint, &error)) {
      fprintf(stderr, "jumpboard: --serve %s: %s\n", qPrintable(options.value(serve)), qPrintable(error));
      return 1;
    }
  }

  // The suite's installer creates the settings folder; make sure it is there so that closing can save.
  const QString settings = defaultSettingsPath();
  QDir().mkpath(QFileInfo(settings).absolutePath());

  TFedit Fedit(settings);
  if (web) QObject::connect(&Fedit, &TFedit::boardChanged, [&] { web->publish(Fedit.board()); });
  Fedit.show();
  if (web) web->setWindowLayout(windowLayout(Fedit));
  return app.exec();
}
