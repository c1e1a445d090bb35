// jumpboard_stall: how long the window's event loop is held while its database server stops answering.
// For each server engine, an unattended board (as --keep-running runs it) ticks every 2000 ms on a
// private server: 5 s, then the server stopped with SIGSTOP for 25 s (a hung server, or a link that drops
// packets without a reset), then 10 s after it runs again. A 1 ms timer on the board's thread watches how
// long the loop goes without turning. Two ways of reading, in turn on the same server:
//   in the loop  the refresh runs on the loop's own thread, as the window ran it before the reader
//   reader       the refresh runs on the reader's thread (BoardReader), as the window runs it now
//
//   jumpboard_stall [--engines=FirebirdServer,MariaDb] [--stall=25] [--before=5] [--after=10]
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>
#include <cstdio>
#include <functional>
#include <vector>

#include "Common.h"
#include "board/Board.h"
#include "connection/Profiles.h"
#include "platform/db/Database.h"
#include "reader/BoardReader.h"
#include "refresh/Refresh.h"
#include "support/CompetitionSchema.h"
#include "support/OwnServer.h"

namespace {

QTextStream out(stdout);

// The longest stretch the loop was held, and how much of a span it was held in all (stretches past one
// frame at 60 Hz, 16 ms), for each part of the run.
struct Holds {
  double longestMs = 0;
  double heldMs = 0;
  void add(double gapMs) {
    longestMs = std::max(longestMs, gapMs);
    if (gapMs > 16) heldMs += gapMs;
  }
};

struct Result {
  Holds before, stalled, after;
  int refreshed = 0;  // refreshes that ended well
  int failed = 0;
};

// Runs the board's ticks for the whole run while another thread stops the server and lets it run again
// at their times, whatever the loop is doing. Each stretch counts in the part where it began.
Result watch(const std::function<void()>& tick, TestServer& server, int beforeS, int stallS, int afterS) {
  Result result;
  QElapsedTimer clock;
  clock.start();
  std::atomic<qint64> stoppedAt{std::numeric_limits<qint64>::max()};
  std::atomic<qint64> resumedAt{std::numeric_limits<qint64>::max()};
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::seconds(beforeS));
    server.pause();
    stoppedAt = clock.nsecsElapsed();
    std::this_thread::sleep_for(std::chrono::seconds(stallS));
    server.resume();
    resumedAt = clock.nsecsElapsed();
  });
  qint64 last = clock.nsecsElapsed();
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    Holds& part = last < stoppedAt ? result.before : last < resumedAt ? result.stalled : result.after;
    part.add(double(now - last) / 1e6);
    last = now;
  });
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, tick);
  QEventLoop loop;
  QTimer::singleShot((beforeS + stallS + afterS) * 1000, &loop, &QEventLoop::quit);
  probe.start(1);
  ticks.start(2000);
  loop.exec();
  stopper.join();
  return result;
}

// The refresh on the loop's thread, as the unattended window ran it: a failure disconnects, and the next
// tick connects anew.
Result inTheLoop(const EngineDb& db, TestServer& server, int beforeS, int stallS, int afterS) {
  Database database;
  db.configure(database);
  Refresh refresh{database};
  Board board;
  bool prepared = false;
  Result result;
  const auto tick = [&] {
    try {
      if (!prepared) {
        refresh.prepare();
        prepared = true;
      }
      refresh.run(board);
      ++result.refreshed;
    } catch (const std::exception&) {
      ++result.failed;
      database.disconnect();
    }
  };
  tick();
  const Result holds = watch(tick, server, beforeS, stallS, afterS);
  result.before = holds.before;
  result.stalled = holds.stalled;
  result.after = holds.after;
  return result;
}

// The refresh on the reader's thread, as the unattended window runs it now.
Result onTheReader(const EngineDb& db, TestServer& server, int beforeS, int stallS, int afterS) {
  BoardReader reader;
  reader.select(db.writeDbLayerIni(), Profiles::kInterbaseAlias, Profiles::interbase());
  Result result;
  BoardReader::Ticket pending = 0;
  QObject::connect(&reader, &BoardReader::answered, [&](BoardReader::Ticket ticket, const ReaderAnswer& answer) {
    if (ticket != pending) return;
    if (answer.ok()) {
      ++result.refreshed;
    } else {
      ++result.failed;
      reader.disconnect();
    }
  });
  const auto tick = [&] {
    if (!reader.refreshing()) pending = reader.refresh(/*prepareFirst=*/true);
  };
  tick();
  reader.waitIdle();
  const Result holds = watch(tick, server, beforeS, stallS, afterS);
  reader.stop(BoardReader::kStopWithin);
  result.before = holds.before;
  result.stalled = holds.stalled;
  result.after = holds.after;
  return result;
}

QString ms(double value) {
  return QString::number(value, 'f', value < 100 ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("How long the board's event loop is held while its database server stops answering."));
  parser.addHelpOption();
  const QCommandLineOption enginesOption(QStringLiteral("engines"),
                                         QStringLiteral("Server engines (default: FirebirdServer,MariaDb)."),
                                         QStringLiteral("names"), QStringLiteral("FirebirdServer,MariaDb"));
  const QCommandLineOption stallOption(QStringLiteral("stall"), QStringLiteral("Seconds the server is stopped."),
                                       QStringLiteral("s"), QStringLiteral("25"));
  const QCommandLineOption beforeOption(QStringLiteral("before"), QStringLiteral("Seconds before the stall."),
                                        QStringLiteral("s"), QStringLiteral("5"));
  const QCommandLineOption afterOption(QStringLiteral("after"), QStringLiteral("Seconds after the stall."),
                                       QStringLiteral("s"), QStringLiteral("10"));
  parser.addOptions({enginesOption, stallOption, beforeOption, afterOption});
  parser.process(app);
  const int stallS = parser.value(stallOption).toInt();
  const int beforeS = parser.value(beforeOption).toInt();
  const int afterS = parser.value(afterOption).toInt();
  if (stallS < 1 || beforeS < 1 || afterS < 1) return std::fprintf(stderr, "seconds of 1 or more\n"), 2;
  std::vector<Engine> engines;
  try {
    engines = selectEngines(parser.value(enginesOption));
  } catch (const std::exception& e) {
    return std::fprintf(stderr, "%s\n", e.what()), 2;
  }

  out << "The window's event loop while the server stops answering: an unattended board ticking every 2000 ms, "
      << beforeS << " s, then the server stopped " << stallS << " s, then " << afterS << " s after" << Qt::endl;
  out << "\n| engine | reading | refreshes ok / failed | longest hold ms before | during the stall | after | "
         "held in all during the stall s |\n|---|---|---|---|---|---|---|\n";
  for (Engine engine : engines) {
    if (engine != Engine::FirebirdServer && engine != Engine::MariaDb) continue;
    try {
      OwnServer own{engine};
      EngineDb db{engine, own.servers};
      CompetitionSchema schema{db};
      schema.setOnly("hon", {{"hon", "1"}});
      schema.setOnly("newzek", {{"tcode", "T1"}, {"tstno", ""}, {"nzek", "12"}, {"sumi", ""}});
      schema.insert("race", {{"tcode", "T1"}, {"zek", "12"}, {"name", "Ayase Tomo"}, {"class1", "A"},
                             {"h1t", "55.0"}, {"totalp1", "120.5"}, {"st1", 1}});
      for (bool reader : {false, true}) {
        const Result r = reader ? onTheReader(db, own.server(), beforeS, stallS, afterS)
                                : inTheLoop(db, own.server(), beforeS, stallS, afterS);
        out << "| " << engineName(engine) << " | " << (reader ? "reader" : "in the loop") << " | " << r.refreshed
            << " / " << r.failed << " | " << ms(r.before.longestMs) << " | " << ms(r.stalled.longestMs) << " | "
            << ms(r.after.longestMs) << " | " << QString::number(r.stalled.heldMs / 1000, 'f', 1) << " |"
            << Qt::endl;
      }
    } catch (const std::exception& e) {
      out << engineName(engine) << ": " << e.what() << Qt::endl;
      return 1;
    }
  }
  return 0;
}
