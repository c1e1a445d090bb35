// make_empty_fdb PATH: the empty Firebird database that test fixtures copy instead of creating one each
// time (UTF8, forced writes off: with them every commit of their tables and rows would wait for the disk).
#include <QFile>
#include <QString>
#include <cstdio>

#include "platform/db/FirebirdClient.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_empty_fdb PATH\n");
    return 2;
  }
  const QString path = QString::fromLocal8Bit(argv[1]);
  QFile::remove(path);
  const QString failure =
      FirebirdClient::createDatabase(path, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), true);
  if (!failure.isEmpty()) {
    std::fprintf(stderr, "cannot create %s: %s\n", argv[1], qPrintable(failure));
    return 1;
  }
  return 0;
}
