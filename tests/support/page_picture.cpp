// A picture of a web page in a real headless Chromium, once the page says it is ready:
//   page_picture URL FILE.png WIDTHxHEIGHT [--background '#rrggbb'] [--when SCRIPT]
// SCRIPT is polled until it is true (for up to 30 s); the page's transparent parts show the background.
#include <QColor>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "support/Chromium.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  auto take = [&](const QString& option) {
    const qsizetype at = args.indexOf(option);
    if (at < 0 || at + 1 >= args.size()) return QString();
    const QString value = args.at(at + 1);
    args.remove(at, 2);
    return value;
  };
  const QString background = take(QStringLiteral("--background"));
  const QString when = take(QStringLiteral("--when"));
  const QStringList size = args.value(2).split(u'x');
  if (args.size() != 3 || size.size() != 2) {
    fprintf(stderr, "usage: page_picture URL FILE.png WIDTHxHEIGHT [--background '#rrggbb'] [--when SCRIPT]\n");
    return 2;
  }
  try {
    Chromium browser;
    const Chromium::Tab tab =
        browser.open(QUrl(args[0]), QSize(size[0].toInt(), size[1].toInt()),
                     background.isEmpty() ? std::optional<QColor>() : std::optional<QColor>(QColor(background)));
    if (!when.isEmpty() && !browser.waitFor(tab, when, std::chrono::seconds(30))) {
      fprintf(stderr, "page_picture: %s never became true\n", qPrintable(when));
      return 1;
    }
    if (!browser.screenshot(tab).save(args[1])) {
      fprintf(stderr, "page_picture: cannot write %s\n", qPrintable(args[1]));
      return 1;
    }
  } catch (const std::exception& e) {
    fprintf(stderr, "page_picture: %s\n", e.what());
    return 1;
  }
  return 0;
}
