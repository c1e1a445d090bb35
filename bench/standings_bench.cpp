// jumpboard_standings: what the standings cost the refresh. The board's reader (the window's way) with the
// standings off and on, in turn, on the same database, through a LatencyProxy in front of each server
// engine; printed per engine, event and round trip: the time, statements and round trips of one refresh
// while the figures on the hill stay (the standings read nothing then) and of one whose figures changed
// (the standings read their one statement), with and without the standings.
//
//   jumpboard_standings [--engines=SQLite,Firebird,FirebirdServer,MariaDb] [--rows=60,500] [--indexes=none]
//                       [--rtts=0,10] [--runs=5] [--loopback-runs=21]
//
// A change is a new second-round total of the jumper on the hill (or a first-round one in the first
// round), written through the fixture's own connection between two refreshes and not timed. Each figure
// is the median of --runs (--loopback-runs at 0 ms and on the embedded engines, which have no link).
#include <QCoreApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "Common.h"
#include "Field.h"
#include "LinkOptions.h"
#include "LatencyProxy.h"
#include "ProxiedBoard.h"
#include "connection/Remembered.h"
#include "platform/db/Database.h"
#include "platform/settings/SettingsPaths.h"
#include "reader/BoardReader.h"

namespace {

QTextStream out(stdout);

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct Figures {
  double ms = 0;
  double statements = 0;
  double roundTrips = 0;
};

struct Cell {
  Engine engine;
  int field = 0;  // RACE rows per competition
  Layout layout;
  Round round;
  int rttMs;
  int rows = 0;  // of the standings
  Figures off, on;                // the figures on the hill stay
  Figures offChanged, onChanged;  // they changed before the refresh
};

struct Options : LinkOptions {
  QList<int> rows;
};

// One refresh on the reader, as a tick asks for it.
Figures timedRefresh(BoardReader& reader, const LatencyProxy* proxy) {
  const std::uint64_t trips = proxy ? proxy->roundTrips() : 0;
  const std::uint64_t sent = Database::statementsRead();
  QElapsedTimer clock;
  clock.start();
  const ReaderAnswer answer = reader.wait(reader.refresh());
  Figures f{double(clock.nsecsElapsed()) / 1e6, double(Database::statementsRead() - sent),
            proxy ? double(proxy->roundTrips() - trips) : 0};
  if (!answer.ok()) throw std::runtime_error("refresh: " + answer.failure().toStdString());
  return f;
}

Figures medianOf(const std::vector<Figures>& runs) {
  std::vector<double> ms, statements, trips;
  for (const Figures& f : runs) {
    ms.push_back(f.ms);
    statements.push_back(f.statements);
    trips.push_back(f.roundTrips);
  }
  return {median(ms), median(statements), median(trips)};
}

std::vector<Cell> measureEngine(Engine engine, int rows, const Options& options) {
  FieldDatabase data{engine, rows};
  Field& field = data.field;
  field.setIndexes(options.indexes);
  std::unique_ptr<LatencyProxy> proxy;
  if (isServer(engine)) proxy = std::make_unique<LatencyProxy>(serverPort(engine));
  QTemporaryDir folder;
  const QString settings =
      settingsThrough(data.db, folder.path(), proxy ? std::optional<quint16>(proxy->port()) : std::nullopt);
  const Remembered::Choice choice = Remembered::read(settings);
  BoardReader off, on;
  on.setStandings(true);
  for (BoardReader* reader : {&off, &on}) {
    reader->select(dbLayerConfigPath(settings), Remembered::alias(choice), Remembered::params(choice));
    reader->wait(reader->refresh(/*prepareFirst=*/true));
  }

  // A new total for the jumper on the hill: his figures change, and with them what the standings read.
  int change = 0;
  const auto changeFigures = [&](Round round) {
    const QString total = Field::figure(1500 + (++change % 100));  // another value every time
    if (round == Round::First)
      data.writer.update(QStringLiteral("race"), {{QStringLiteral("totalp1"), total}},
                         {{QStringLiteral("tcode"), Field::kCompetition}, {QStringLiteral("zek"), Field::bib(field.onHill())}});
    else
      data.writer.update(QStringLiteral("race"), {{QStringLiteral("totalp2"), total}, {QStringLiteral("totalpt"), total}},
                         {{QStringLiteral("tcode"), Field::kCompetition}, {QStringLiteral("zek"), Field::bib(field.onHill())}});
  };

  std::vector<Cell> cells;
  const std::pair<Layout, Round> events[] = {
      {Layout::Individual, Round::First}, {Layout::Individual, Round::Second}, {Layout::Team, Round::First}, {Layout::Team, Round::Second}};
  for (const auto& [layout, round] : events) {
    field.show(layout, round);
    for (int rtt : proxy ? options.rtts : QList<int>{0}) {
      if (proxy) proxy->setRoundTrip(std::chrono::milliseconds(rtt));
      for (BoardReader* reader : {&off, &on}) reader->wait(reader->refresh());  // warm, on this event
      Cell cell{engine, rows, layout, round, rtt, int(on.standings().rows.size()), {}, {}, {}, {}};
      std::vector<Figures> offRuns, onRuns, offChanged, onChanged;
      const int count = rtt == 0 ? options.loopbackRuns : options.runs;
      // Each reader meets every change once, then the same figures again.
      for (int i = 0; i < count; ++i) {
        changeFigures(round);
        offChanged.push_back(timedRefresh(off, proxy.get()));
        onChanged.push_back(timedRefresh(on, proxy.get()));
        offRuns.push_back(timedRefresh(off, proxy.get()));
        onRuns.push_back(timedRefresh(on, proxy.get()));
      }
      cell.off = medianOf(offRuns);
      cell.on = medianOf(onRuns);
      cell.offChanged = medianOf(offChanged);
      cell.onChanged = medianOf(onChanged);
      cells.push_back(cell);
      out << "  " << engineName(engine) << " " << rows << " rows " << layoutName(layout) << " " << roundName(round) << " " << rtt
          << " ms: changed " << QString::number(cell.offChanged.ms, 'f', 2) << " -> "
          << QString::number(cell.onChanged.ms, 'f', 2) << " ms" << Qt::endl;
    }
    if (proxy) proxy->setRoundTrip({});
  }
  return cells;
}

QString figures(const Figures& f, bool linked) {
  return QString::number(f.ms, 'f', 2) + QStringLiteral(" | ") + QString::number(f.statements) +
         (linked ? QStringLiteral(" / ") + QString::number(f.roundTrips) : QString());
}

void printTable(const std::vector<Cell>& cells) {
  out << "\n| engine | field rows | event | round | link round trip ms | standings rows | same figures: off ms | statements / round "
         "trips | on ms | statements / round trips | changed figures: off ms | statements / round trips | on ms | "
         "statements / round trips |\n"
      << "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  for (const Cell& c : cells) {
    const bool linked = isServer(c.engine);
    out << "| " << engineName(c.engine) << " | " << c.field << " | " << layoutName(c.layout) << " | " << roundName(c.round) << " | "
        << (linked ? QString::number(c.rttMs) : QStringLiteral("-")) << " | " << c.rows << " | "
        << figures(c.off, linked) << " | " << figures(c.on, linked) << " | " << figures(c.offChanged, linked) << " | "
        << figures(c.onChanged, linked) << " |\n";
  }
  out.flush();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("What the standings cost the refresh, with and without a slow link."));
  parser.addHelpOption();
  const QCommandLineOption rowsOption(QStringLiteral("rows"), QStringLiteral("RACE rows per competition, one field each."),
                                      QStringLiteral("list"), QStringLiteral("60,500"));
  const LinkOptionParser linkOptions(parser, QStringLiteral("0,10"), QStringLiteral("21"));
  parser.addOption(rowsOption);
  parser.process(app);

  Options options;
  try {
    static_cast<LinkOptions&>(options) = linkOptions.read(parser);
  } catch (const std::exception& e) {
    return fprintf(stderr, "%s\n", e.what()), 2;
  }
  bool ok = false;
  for (const QString& rows : parser.value(rowsOption).split(u',')) {
    options.rows << rows.toInt(&ok);
    if (!ok || options.rows.last() < 2) return fprintf(stderr, "--rows takes numbers of 2 or more, such as 60,500\n"), 2;
  }

  QStringList sizes;
  for (int rows : options.rows) sizes << QString::number(rows);
  out << "The standings' cost: " << sizes.join(u',') << " RACE rows per competition, indexes " << indexesName(options.indexes)
      << ", the reader's refresh, median of " << options.runs << " runs over a link and of " << options.loopbackRuns
      << " without" << Qt::endl;
  std::vector<Cell> cells;
  for (Engine engine : options.engines) {
    try {
      for (int rows : options.rows) {
        const std::vector<Cell> more = measureEngine(engine, rows, options);
        cells.insert(cells.end(), more.begin(), more.end());
      }
    } catch (const std::exception& e) {
      out << engineName(engine) << ": " << e.what() << Qt::endl;
      return 1;
    }
  }
  printTable(cells);
  return 0;
}
