#pragma once

// The options of the benchmarks that time the refresh over a slow link (jumpboard_link,
// jumpboard_standings): the engines, the index set, the link's round trips, and how many runs make a
// figure over a link and without one.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <vector>

#include "Field.h"
#include "support/EngineDb.h"

struct LinkOptions {
  std::vector<Engine> engines;
  Indexes indexes = Indexes::None;
  QList<int> rtts;
  int runs = 0;
  int loopbackRuns = 0;
};

class LinkOptionParser {
 public:
  // Adds the options to `parser`, with these defaults ("0,10,30"; "51").
  LinkOptionParser(QCommandLineParser& parser, const QString& rtts, const QString& loopbackRuns);
  // The options as given. Throws std::invalid_argument with a line for the user where one is wrong.
  LinkOptions read(const QCommandLineParser& parser) const;

 private:
  QCommandLineOption m_engines;
  QCommandLineOption m_indexes;
  QCommandLineOption m_rtts;
  QCommandLineOption m_runs;
  QCommandLineOption m_loopbackRuns;
};
