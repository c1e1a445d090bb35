/*
 * Declares the five link-benchmark options on a QCommandLineParser and, after parsing, turns their
 * text into a LinkOptions. At the first bad value it throws std::invalid_argument with a line for
 * the user. The checks run in order: runs, loopback runs, indexes, round trips, then engines.
 */
#include "LinkOptions.h"

#include <stdexcept>

#include "Common.h"

// --engines has no default, so an absent value reaches selectEngines empty and selects all
// engines. --indexes defaults to none, --runs to 5.
LinkOptionParser::LinkOptionParser(QCommandLineParser& parser, const QString& rtts, const QString& loopbackRuns)
    : m_engines(QStringLiteral("engines"), QStringLiteral("Engines (default: all)."), QStringLiteral("names")),
      m_indexes(QStringLiteral("indexes"), QStringLiteral("none, lookup or ranks."), QStringLiteral("set"),
                QStringLiteral("none")),
      m_rtts(QStringLiteral("rtts"), QStringLiteral("Round trips of the link, ms."), QStringLiteral("list"), rtts),
      m_runs(QStringLiteral("runs"), QStringLiteral("Runs per figure over a link (the median is shown)."),
             QStringLiteral("n"), QStringLiteral("5")),
      m_loopbackRuns(QStringLiteral("loopback-runs"),
                     QStringLiteral("Runs per figure without a link (0 ms, embedded engines)."), QStringLiteral("n"),
                     loopbackRuns) {
  parser.addOptions({m_engines, m_indexes, m_rtts, m_runs, m_loopbackRuns});
}

LinkOptions LinkOptionParser::read(const QCommandLineParser& parser) const {
  LinkOptions options;
  bool ok = false;
  options.runs = parser.value(m_runs).toInt(&ok);
  if (!ok || options.runs < 1) throw std::invalid_argument("--runs takes a number of 1 or more");
  options.loopbackRuns = parser.value(m_loopbackRuns).toInt(&ok);
  if (!ok || options.loopbackRuns < 1) throw std::invalid_argument("--loopback-runs takes a number of 1 or more");
  const auto indexes = indexesNamed(parser.value(m_indexes));
  if (!indexes) throw std::invalid_argument("--indexes takes none, lookup or ranks");
  options.indexes = *indexes;
  // Empty parts are not skipped, so "10,,30" fails on the empty part. 0 ms is accepted, negative
  // values are not.
  for (const QString& rtt : parser.value(m_rtts).split(u',')) {
    options.rtts << rtt.toInt(&ok);
    if (!ok || options.rtts.last() < 0)
      throw std::invalid_argument("--rtts takes milliseconds, such as " + m_rtts.defaultValues().join(u',').toStdString());
  }
  // An unknown engine name throws from selectEngines with the list of engines the fixtures offer.
  options.engines = selectEngines(parser.value(m_engines));
  return options;
}
