// jumpboard_link: the board on the far side of a slow link. Each server engine is reached through a
// LatencyProxy that holds every piece of data half the round trip each way; printed per engine, event
// and round trip: the round trips and the time of one refresh, beside the naive reference in the same
// run, and the longest time the event loop was held: with the refresh run on the loop's own thread (as
// the window ran it before the reader), and with the refresh on the reader's thread (as the window runs
// it now).
//
//   jumpboard_link [--engines=SQLite,Firebird,FirebirdServer,MariaDb] [--rows=500] [--indexes=none]
//                  [--rtts=0,10,30] [--runs=5] [--loopback-runs=51]
//
// The naive reference runs the statements of the board's refresh as its steps take them (the refresh
// just before; a text that several steps take runs each time, as a refresh sending each step's
// statements in turn would), each as a plain forward-only QSqlQuery on a plain Qt connection of its own
// through the same proxy, and reads every row's first column. Board and naive run in turn, run by run;
// each figure is the median of --runs (--loopback-runs at 0 ms). Engines without a server (SQLite, Firebird embedded)
// run without a proxy, for the comparison with the naive reference only.
#include <QCoreApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "Common.h"
#include "Field.h"
#include "LinkOptions.h"
#include "HeadlessBoard.h"
#include "LatencyProxy.h"
#include "ProxiedBoard.h"
#include "connection/Profiles.h"
#include "connection/Remembered.h"
#include "platform/settings/SettingsPaths.h"
#include "reader/BoardReader.h"
#include "platform/db/Database.h"

namespace {

QTextStream out(stdout);

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The statements of one refresh as its steps take them.
QStringList statementsOfOneRefresh(HeadlessBoard& board) {
  board.refresh();
  return board.stepStatements();
}

// --- one measured run --------------------------------------------------------------------------------

struct Run {
  double ms = 0;
  double heldMs = 0;  // the longest stretch the event loop went without turning
  double roundTrips = 0;
};

// Runs `work` from the event loop while a 1 ms timer watches how long the loop is kept from turning.
Run timedInEventLoop(const std::function<void()>& work, const LatencyProxy* proxy) {
  Run run;
  QElapsedTimer clock;
  clock.start();
  qint64 lastTurn = clock.nsecsElapsed();
  qint64 longestGap = 0;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(1);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longestGap = std::max(longestGap, now - lastTurn);
    lastTurn = now;
  });
  QEventLoop loop;
  QTimer::singleShot(3, [&] {
    const std::uint64_t before = proxy ? proxy->roundTrips() : 0;
    QElapsedTimer spent;
    spent.start();
    work();
    run.ms = double(spent.nsecsElapsed()) / 1e6;
    run.roundTrips = proxy ? double(proxy->roundTrips() - before) : 0;
    QTimer::singleShot(3, &loop, &QEventLoop::quit);
  });
  probe.start();
  loop.exec();
  run.heldMs = double(longestGap) / 1e6;
  return run;
}

// The naive reference: the statements one by one, each row's first column read.
void runNaive(const QSqlDatabase& db, const QStringList& statements) {
  for (const QString& statement : statements) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(statement)) throw std::runtime_error("naive: " + q.lastError().text().toStdString());
    while (q.next()) q.value(0);
  }
}

struct Cell {
  Engine engine;
  Layout layout;
  int rttMs;
  double statements = 0;
  Run board;
  Run naive;
  Run reader;  // the same refresh on the reader's thread, as the window runs it: the loop goes on
};

struct Options : LinkOptions {
  int rows = 500;
};

std::vector<Cell> measureEngine(Engine engine, const Options& options) {
  FieldDatabase data{engine, options.rows};
  Field& field = data.field;
  const EngineDb& db = data.db;
  field.setIndexes(options.indexes);

  std::unique_ptr<LatencyProxy> proxy;
  if (isServer(engine)) proxy = std::make_unique<LatencyProxy>(serverPort(engine));
  QTemporaryDir folder;
  const QString settings =
      settingsThrough(db, folder.path(), proxy ? std::optional<quint16>(proxy->port()) : std::nullopt);
  HeadlessBoard board{settings};
  // The window's way: the same profile read on the reader's thread.
  BoardReader reader;
  const Remembered::Choice choice = Remembered::read(settings);
  reader.select(dbLayerConfigPath(settings), Remembered::alias(choice), Remembered::params(choice));
  reader.wait(reader.refresh(/*prepareFirst=*/true));

  // The naive reference's own plain Qt connection to the same database, through the same proxy.
  const QString naiveName = QStringLiteral("naive-%1").arg(QString::fromUtf8(engineName(engine)));
  std::vector<Cell> cells;
  {
    QSqlDatabase naive = QSqlDatabase::addDatabase(db.driver(), naiveName);
    naive.setDatabaseName(proxy ? databaseThrough(db, proxy->port()) : db.databaseName());
    const QStringList profile = Profiles::interbase();
    const auto param = [&profile](const QString& name) {
      for (const QString& line : profile)
        if (line.section(u'=', 0, 0).compare(name, Qt::CaseInsensitive) == 0) return line.section(u'=', 1);
      return QString();
    };
    naive.setUserName(param(QStringLiteral("USER NAME")));
    naive.setPassword(param(QStringLiteral("PASSWORD")));
    if (!naive.open()) throw std::runtime_error("naive connection: " + naive.lastError().text().toStdString());

    for (Layout layout : {Layout::Individual, Layout::Team}) {
      field.show(layout, Round::Second);
      board.refresh();
      const QStringList statements = statementsOfOneRefresh(board);
      for (int rtt : proxy ? options.rtts : QList<int>{0}) {
        if (proxy) proxy->setRoundTrip(std::chrono::milliseconds(rtt));
        runNaive(naive, statements);  // warm, as the board is
        board.refresh();
        reader.wait(reader.refresh());
        Cell cell{engine, layout, rtt, double(statements.size()), {}, {}, {}};
        std::vector<Run> boardRuns, naiveRuns, readerRuns;
        // Without a link a run takes milliseconds, and other work on the machine moves it most: more runs.
        const int count = rtt == 0 ? options.loopbackRuns : options.runs;
        for (int i = 0; i < count; ++i) {
          boardRuns.push_back(timedInEventLoop([&board] { board.refresh(); }, proxy.get()));
          naiveRuns.push_back(timedInEventLoop([&] { runNaive(naive, statements); }, proxy.get()));
          readerRuns.push_back(timedInEventLoop([&reader] { reader.wait(reader.refresh()); }, proxy.get()));
        }
        const auto summary = [](const std::vector<Run>& runs) {
          std::vector<double> ms, held, trips;
          for (const Run& r : runs) {
            ms.push_back(r.ms);
            held.push_back(r.heldMs);
            trips.push_back(r.roundTrips);
          }
          return Run{median(ms), median(held), median(trips)};
        };
        cell.board = summary(boardRuns);
        cell.naive = summary(naiveRuns);
        cell.reader = summary(readerRuns);
        cells.push_back(cell);
        out << "  " << engineName(engine) << " " << layoutName(layout) << " " << rtt << " ms: board "
            << cell.board.roundTrips << " round trips " << QString::number(cell.board.ms, 'f', 2) << " ms, naive "
            << cell.naive.roundTrips << " round trips " << QString::number(cell.naive.ms, 'f', 2) << " ms" << Qt::endl;
      }
      if (proxy) proxy->setRoundTrip({});
    }
  }
  QSqlDatabase::removeDatabase(naiveName);
  return cells;
}

void printTable(const std::vector<Cell>& cells) {
  out << "\n| engine | event (second round) | round trip ms | statements | round trips board | round trips naive"
         " | board ms | naive ms | board / naive | event loop held ms: refresh in the loop | reader ms"
         " | event loop held ms: reader |\n"
      << "|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  for (const Cell& c : cells) {
    const bool linked = isServer(c.engine);
    out << "| " << engineName(c.engine) << " | " << layoutName(c.layout) << " | "
        << (linked ? QString::number(c.rttMs) : QStringLiteral("-")) << " | " << c.statements << " | "
        << (linked ? QString::number(c.board.roundTrips) : QStringLiteral("-")) << " | "
        << (linked ? QString::number(c.naive.roundTrips) : QStringLiteral("-")) << " | "
        << QString::number(c.board.ms, 'f', 2) << " | " << QString::number(c.naive.ms, 'f', 2) << " | "
        << QString::number(c.board.ms / c.naive.ms, 'f', 2) << " | " << QString::number(c.board.heldMs, 'f', 1)
        << " | " << QString::number(c.reader.ms, 'f', 2) << " | " << QString::number(c.reader.heldMs, 'f', 1)
        << " |\n";
  }
  out.flush();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("The board's refresh over a slow link, beside the naive reference."));
  parser.addHelpOption();
  const QCommandLineOption rowsOption(QStringLiteral("rows"), QStringLiteral("RACE rows per competition."),
                                      QStringLiteral("n"), QStringLiteral("500"));
  const LinkOptionParser linkOptions(parser, QStringLiteral("0,10,30"), QStringLiteral("51"));
  parser.addOption(rowsOption);
  parser.process(app);

  Options options;
  try {
    static_cast<LinkOptions&>(options) = linkOptions.read(parser);
  } catch (const std::exception& e) {
    return fprintf(stderr, "%s\n", e.what()), 2;
  }
  bool ok = false;
  options.rows = parser.value(rowsOption).toInt(&ok);
  if (!ok || options.rows < 2) return fprintf(stderr, "--rows takes a number of 2 or more\n"), 2;

  out << "The refresh over a link: " << options.rows << " RACE rows per competition, indexes "
      << indexesName(options.indexes) << ", median of " << options.runs << " runs over a link and of "
      << options.loopbackRuns << " without, board and naive in turn" << Qt::endl;
  std::vector<Cell> cells;
  for (Engine engine : options.engines) {
    try {
      const std::vector<Cell> more = measureEngine(engine, options);
      cells.insert(cells.end(), more.begin(), more.end());
    } catch (const std::exception& e) {
      out << engineName(engine) << ": " << e.what() << Qt::endl;
      return 1;
    }
  }
  printTable(cells);
  return 0;
}
