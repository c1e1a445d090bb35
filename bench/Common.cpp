/*
 * Shared helpers for the benchmark programs: picking engines from a comma list, naming them, and
 * timing the cheapest round trip on an open connection. selectEngines matches each requested name
 * against testEngines; selectOneMicros opens a `select 1` query once untimed, then averages
 * repeated opens of the same query.
 */
#include "Common.h"

#include <chrono>
#include <stdexcept>

#include "platform/db/Query.h"

std::vector<Engine> selectEngines(const QString& names) {
  const std::vector<Engine> all = testEngines();
  if (names.trimmed().isEmpty()) return all;
  std::vector<Engine> chosen;
  // Each listed name is trimmed and compared case-insensitively with every fixture engine. A name
  // that matches none throws, and a name given twice is chosen twice.
  for (const QString& name : names.split(u',', Qt::SkipEmptyParts)) {
    bool found = false;
    for (Engine engine : all) {
      if (name.trimmed().compare(QString::fromUtf8(engineName(engine)), Qt::CaseInsensitive) == 0) {
        chosen.push_back(engine);
        found = true;
      }
    }
    if (!found) {
      throw std::invalid_argument("no engine '" + name.toStdString() + "'; the fixtures offer " +
                                  engineNames(all).toStdString());
    }
  }
  return chosen;
}

QString engineNames(const std::vector<Engine>& engines) {
  QStringList names;
  for (Engine engine : engines) names << QString::fromUtf8(engineName(engine));
  return names.join(u',');
}

QString selectOneStatement(const QString& driver) {
  // Firebird (QIBASE) needs a FROM clause, so it selects from its one-row system table; other
  // drivers take the bare form.
  return driver == QLatin1String("QIBASE") ? QStringLiteral("select 1 from rdb$database")
                                           : QStringLiteral("select 1");
}

double selectOneMicros(Database& db, const QString& driver, int times) {
  Query query(db);
  query.setSql({selectOneStatement(driver)});
  query.open();  // connects and warms up
  // Timing starts after the warm-up open, so connection cost stays out of the mean.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < times; ++i) query.open();
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / times;
}

QString cell(double value, int width, int decimals) {
  return QStringLiteral("%1").arg(value, width, 'f', decimals);
}

QString cell(const QString& text, int width) { return QStringLiteral("%1").arg(text, width); }
