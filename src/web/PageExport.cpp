/*
 * Copies every file under :/web into dir, renaming board.html to index.html and making the HTML's
 * root links relative ("/board.css" becomes "board.css"). Each file goes through QSaveFile, so a
 * target is replaced only once its new content is complete.
 */
#include "web/PageExport.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

QStringList exportPages(const QString& dir, QString* error) {
  if (!QDir().mkpath(dir)) {
    if (error) *error = QStringLiteral("cannot create the folder %1").arg(dir);
    return {};
  }
  QStringList written;
  const QDir pages(QStringLiteral(":/web"));
  for (const QString& name : pages.entryList(QDir::Files, QDir::Name)) {
    QFile source(pages.filePath(name));
    // A resource that will not open is skipped, not reported.
    if (!source.open(QIODevice::ReadOnly)) continue;
    QByteArray content = source.readAll();
    // The board's server serves the pages from its root; a static copy may lie anywhere.
    if (name.endsWith(QLatin1String(".html"))) content.replace("href=\"/", "href=\"").replace("src=\"/", "src=\"");
    const QString target = name == QLatin1String("board.html") ? QStringLiteral("index.html") : name;
    QSaveFile file(QDir(dir).filePath(target));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
      if (error) *error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
      // Files written before the failure stay in dir.
      return {};
    }
    written << target;
  }
  return written;
}
