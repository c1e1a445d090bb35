// jumpboard_boards: many boards on one database server while jumpsim plays a competition into it.
//
//   jumpboard_boards [--engines=MariaDb,FirebirdServer] [--boards=20] [--interval=2000] [--pace=2.5] [--event=team]
//                    [--seconds=300] [--jumpsim=path]
//
// For each engine: a fresh database (a private server where the engine has one), jumpsim's tables and
// start lists, then --boards board processes (this program with --board, without a window, each with its own
// connection) refreshing every --interval ms, their ticks spread evenly over the interval, while jumpsim
// plays the event at --pace seconds a jump.
// When jumpsim is done (or after --seconds) the boards tick twice more and stop. Printed: the refresh
// time percentiles over every board's refreshes, and whether every board showed every jump that
// jumpsim completed (the jumper's code under the round's label).
#include <QCoreApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "Common.h"
#include "HeadlessBoard.h"
#include "connection/Profiles.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/settings/SettingsPaths.h"
#include "support/EngineDb.h"
#include "support/TestServers.h"

#ifndef JUMPBOARD_JUMPSIM
// With no build-time path, --jumpsim defaults to this value, and main refuses to run unless
// --jumpsim then names an existing file.
#define JUMPBOARD_JUMPSIM ""
#endif

namespace {

// Both processes write here. In a board process these lines are the protocol the parent parses, so
// a line only reaches the parent once the stream is flushed.
QTextStream out(stdout);

// These must match the board's lHon text exactly. runBoard records a jump only under one of these
// three labels, and jumpsDone builds its keys from the first two, so trial sightings never match a
// completed jump.
const QString kFirstRound = QStringLiteral("１本目");
const QString kSecondRound = QStringLiteral("２本目");
const QString kTrialRound = QStringLiteral("試技");

// --- one board (child process) -------------------------------------------------------------------

// Refreshes every `intervalMs` until `stopFile` appears; prints "ready" once started, then at the end
// one line per refresh ("t <microseconds>") and per jump seen ("seen <round label>|<code>").
int runBoard(const QString& settingsPath, int intervalMs, int offsetMs, const QString& stopFile) {
  // Holds the first refresh exception. A non-empty value ends the loop, adds a "failed" line and
  // makes the exit code 1.
  QString failure;
  std::unique_ptr<HeadlessBoard> board;
  try {
    // If construction throws, the parent's first line is "failed ..." rather than "ready", so that
    // board is not counted as ready.
    board = std::make_unique<HeadlessBoard>(settingsPath);
  } catch (const std::exception& e) {
    out << "failed " << QString::fromUtf8(e.what()) << Qt::endl;
    return 1;
  }
  // Qt::endl flushes the stream. The parent's waitForReadyRead and readLine depend on this line
  // arriving alone and early.
  out << "ready" << Qt::endl;

  std::vector<qint64> micros;
  QSet<QString> seen;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(intervalMs);
  QElapsedTimer one;
  QEventLoop loop;
  // Each tick checks the stop file before refreshing, so a board stops within one interval of the
  // file appearing. Only refresh() itself is timed.
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (QFile::exists(stopFile)) {
      loop.quit();
      return;
    }
    one.start();
    try {
      board->refresh();
    } catch (const std::exception& e) {
      failure = QString::fromUtf8(e.what());
      loop.quit();
      return;
    }
    // nsecsElapsed is in nanoseconds, so this stores microseconds: 1 234 567 ns becomes 1234.
    micros.push_back(one.nsecsElapsed() / 1000);
    const QString round = board->board().text(Control::lHon);
    const QString code = board->board().text(Control::eCode);
    // If the code is empty or the label is not one of the three, nothing is recorded. The set
    // keeps each round|code pair once, however many ticks show it.
    if (!code.isEmpty() && (round == kFirstRound || round == kSecondRound || round == kTrialRound)) {
      seen.insert(round + u'|' + code);
    }
  });
  // Boards started by hand at the hill do not tick in step: each starts its ticks at its own offset.
  QTimer::singleShot(offsetMs, Qt::PreciseTimer, &tick, [&tick] { tick.start(); });
  // The loop ends only on the stop file or a failed refresh. Results are written after it, so
  // nothing goes to stdout during the timed ticks.
  loop.exec();

  for (qint64 us : micros) out << "t " << us << '\n';
  for (const QString& s : seen) out << "seen " << s << '\n';
  if (!failure.isEmpty()) out << "failed " << failure << '\n';
  out.flush();
  return failure.isEmpty() ? 0 : 1;
}

// --- the run (parent process) --------------------------------------------------------------------

struct RunOptions {
  // These defaults match the option defaults in main, which overwrites every field before use.
  int boards = 20;
  int intervalMs = 2000;
  double pace = 2.5;
  QString event = QStringLiteral("team");
  int seconds = 300;
  QString jumpsim;
};

// Nearest rank, rounded: index = p·(n−1)+0.5, truncated. With 10 samples, p=0.5 gives index 5 and
// p=0.99 gives 9.41, so index 9, the largest. Microseconds are printed as milliseconds with two
// decimals. The input must already be sorted; many sorts it first.
QString percentile(std::vector<qint64>& sorted, double p) {
  if (sorted.empty()) return QStringLiteral("-");
  const auto index = std::size_t(p * double(sorted.size() - 1) + 0.5);
  return QString::number(double(sorted.at(index)) / 1000.0, 'f', 2);
}

// The jumps jumpsim completed: a round's total written for the competitor.
QSet<QString> jumpsDone(const QString& settingsPath) {
  // Opens its own connection through the same dbLayer config and InterBase alias the boards read
  // through.
  Database db;
  db.setConfigPath(dbLayerConfigPath(settingsPath));
  db.setAliasName(Profiles::kInterbaseAlias);
  db.setParams(Profiles::interbase());
  Query q(db);
  q.setSql({QStringLiteral("select code, totalp1, totalp2, tdist1 from race")});
  q.open();
  QSet<QString> done;
  // Walks recordCount rows, advancing with next(). A first or second round counts as done when its
  // total field has any text.
  for (int i = 0; i < q.recordCount(); ++i, q.next()) {
    const QString code = q.fieldText(QStringLiteral("code"));
    if (!q.fieldText(QStringLiteral("totalp1")).isEmpty()) done.insert(kFirstRound + u'|' + code);
    if (!q.fieldText(QStringLiteral("totalp2")).isEmpty()) done.insert(kSecondRound + u'|' + code);
  }
  return done;
}

// jumpsim writes as the board reads, through the InterBase local profile, except on MariaDB, where the
// board's accounts may only SELECT: there it logs in as the server's admin.
QStringList jumpsimTarget(const EngineDb& db, const QString& settingsPath) {
  // On engines other than MariaDb, jumpsim uses the settings file and the interbase-local profile,
  // the same path the boards use.
  if (db.engine() != Engine::MariaDb) {
    return {QStringLiteral("--settings"), settingsPath, QStringLiteral("--profile"), QStringLiteral("interbase-local")};
  }
  const QString target = db.databaseName();
  // Takes everything after "DATABASE=" to the end of the board's connection string. The 9 is that
  // key's length. The database name is then appended to the admin connection string.
  const QString database = target.mid(target.indexOf(QStringLiteral("DATABASE=")) + 9);
  return {QStringLiteral("--driver"), QStringLiteral("QODBC"), QStringLiteral("--database"),
          sharedMariaDb().adminConnectionString() + QStringLiteral(";DATABASE=") + database,
          QStringLiteral("--user"), QStringLiteral("root")};
}

// A timeoutMs of 0 starts jumpsim and returns once it is running, leaving the wait to the caller.
// Otherwise the call succeeds only if jumpsim exits normally with code 0 within timeoutMs. Its
// stderr is forwarded and its stdout kept.
bool runJumpsim(const RunOptions& o, const QStringList& target, const QStringList& extra, int timeoutMs,
                QProcess& jumpsim) {
  QStringList args = target;
  args << QStringLiteral("--event") << o.event << QStringLiteral("--trials") << QStringLiteral("0")
       << QStringLiteral("--quiet") << extra;
  jumpsim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  jumpsim.start(o.jumpsim, args);
  if (timeoutMs == 0) return jumpsim.waitForStarted();
  return jumpsim.waitForFinished(timeoutMs) && jumpsim.exitStatus() == QProcess::NormalExit &&
         jumpsim.exitCode() == 0;
}

void many(Engine engine, const RunOptions& o) {
  const QString name = QString::fromUtf8(engineName(engine));
  EngineDb db{engine};
  QTemporaryDir dir;
  const QString settingsPath = dir.filePath(QStringLiteral("Skycfg.ini"));
  const QString stopFile = dir.filePath(QStringLiteral("stop"));
  // Every board and every jumpsim run finds the database through this file, beside the settings
  // path they are given.
  db.writeDbLayerIni({}, dbLayerConfigPath(settingsPath));
  const QStringList target = jumpsimTarget(db, settingsPath);

  {
    QProcess prepare;
    // Prepares tables and start lists without playing, allowing up to two minutes. On failure the
    // engine's row says so and no boards are started.
    if (!runJumpsim(o, target, {QStringLiteral("--replace"), QStringLiteral("--no-play")}, 120000, prepare)) {
      out << cell(name, -15) << "   jumpsim could not prepare the database" << Qt::endl;
      return;
    }
  }

  std::vector<std::unique_ptr<QProcess>> boards;
  // The offset is intervalMs·i/boards in integer arithmetic. With 2000 ms and 20 boards, board 7
  // waits 700 ms, so the first ticks spread from 0 to just under one interval.
  for (int i = 0; i < o.boards; ++i) {
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--board"), QStringLiteral("--settings"), settingsPath, QStringLiteral("--interval"),
              QString::number(o.intervalMs), QStringLiteral("--offset"), QString::number(o.intervalMs * i / o.boards),
              QStringLiteral("--stop-file"), stopFile});
    boards.push_back(std::move(p));
  }
  int ready = 0;
  for (auto& p : boards) {
    // A board counts as ready only if its first line is exactly "ready" within 60 s. The waits run
    // one after another. Boards that are not ready stay in the list and are still read at the end.
    if (p->waitForReadyRead(60000) && p->readLine().trimmed() == "ready") ++ready;
  }

  QElapsedTimer played;
  played.start();
  QProcess jumpsim;
  // Returns as soon as jumpsim has started. The wait below bounds its play to --seconds.
  runJumpsim(o, target, {QStringLiteral("--keep"), QStringLiteral("--pace"), QString::number(o.pace)}, 0, jumpsim);
  // false means jumpsim was still playing at --seconds. It is asked to terminate, then killed if
  // it has not finished 10 s later.
  const bool finished = jumpsim.waitForFinished(o.seconds * 1000);
  if (!finished) {
    jumpsim.terminate();
    if (!jumpsim.waitForFinished(10000)) jumpsim.kill();
    jumpsim.waitForFinished();
  }
  const double playedSeconds = double(played.elapsed()) / 1000.0;
  // With the default 2000 ms this waits 4.5 s, so each board gets two more ticks after the last
  // write.
  QThread::msleep(2 * o.intervalMs + 500);  // every board gets to show the last write
  // Creating the file is what stops every board. If it cannot be written, each wait below lasts 60
  // s and then kills that board.
  QFile stop(stopFile);
  if (!stop.open(QIODevice::WriteOnly)) out << name << ": cannot write " << stopFile << Qt::endl;
  stop.close();

  std::vector<qint64> micros;
  std::vector<QSet<QString>> seen(boards.size());
  int failed = 0;
  for (std::size_t i = 0; i < boards.size(); ++i) {
    QProcess& p = *boards[i];
    if (!p.waitForFinished(60000)) p.kill();
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    // A board counts as failed once, whether from a non-zero exit code, a "failed" line, or both.
    bool boardFailed = p.exitCode() != 0;
    for (const QByteArray& line : lines) {
      if (line.startsWith("t ")) micros.push_back(line.mid(2).toLongLong());
      else if (line.startsWith("seen ")) seen[i].insert(QString::fromUtf8(line.mid(5)));
      else if (line.startsWith("failed")) boardFailed = true;
    }
    if (boardFailed) ++failed;
  }

  QSet<QString> done;
  try {
    done = jumpsDone(settingsPath);
  } catch (const std::exception& e) {
    out << name << ": cannot read the jumps made: " << e.what() << Qt::endl;
  }
  int sawAll = 0;
  // Starts at the number of completed jumps, so with no boards "fewest" shows every jump. Only
  // sightings that are also in done are counted.
  qsizetype fewest = done.size();
  for (const QSet<QString>& s : seen) {
    const qsizetype saw = (done & s).size();
    fewest = std::min(fewest, saw);
    if (saw == done.size()) ++sawAll;
  }

  // percentile needs ascending order.
  std::sort(micros.begin(), micros.end());
  out << cell(name, -15) << cell(double(ready), 7, 0) << cell(double(failed), 7, 0) << cell(playedSeconds, 8, 0)
      << cell(double(done.size()), 7, 0) << cell(QStringLiteral("%1/%2").arg(sawAll).arg(boards.size()), 9)
      << cell(double(fewest), 7, 0) << cell(double(micros.size()), 9, 0) << cell(percentile(micros, 0.5), 9)
      << cell(percentile(micros, 0.99), 9) << cell(micros.empty() ? QStringLiteral("-") : percentile(micros, 1.0), 9)
      << (finished ? "" : "   (jumpsim stopped at --seconds)") << Qt::endl;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Many boards on one database server while jumpsim plays."));
  parser.addHelpOption();
  const QCommandLineOption engines(QStringLiteral("engines"), QStringLiteral("Engines, comma-separated."),
                                   QStringLiteral("names"));
  const QCommandLineOption boards(QStringLiteral("boards"), QStringLiteral("Boards."), QStringLiteral("n"),
                                  QStringLiteral("20"));
  const QCommandLineOption interval(QStringLiteral("interval"), QStringLiteral("Milliseconds between refreshes."),
                                    QStringLiteral("ms"), QStringLiteral("2000"));
  const QCommandLineOption pace(QStringLiteral("pace"), QStringLiteral("jumpsim's seconds per jump."),
                                QStringLiteral("s"), QStringLiteral("2.5"));
  const QCommandLineOption event(QStringLiteral("event"), QStringLiteral("jumpsim's event: individual, team, both."),
                                 QStringLiteral("which"), QStringLiteral("team"));
  const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Longest time jumpsim plays."),
                                   QStringLiteral("s"), QStringLiteral("300"));
  const QCommandLineOption jumpsimPath(QStringLiteral("jumpsim"), QStringLiteral("The jumpsim program."),
                                       QStringLiteral("path"), QStringLiteral(JUMPBOARD_JUMPSIM));
  // The board processes this program starts.
  const QCommandLineOption board(QStringLiteral("board"), QStringLiteral("Run one board (internal)."));
  const QCommandLineOption settings(QStringLiteral("settings"), QStringLiteral("Settings file (with --board)."),
                                    QStringLiteral("file"));
  const QCommandLineOption offset(QStringLiteral("offset"), QStringLiteral("Milliseconds before the first tick (--board)."),
                                  QStringLiteral("ms"), QStringLiteral("0"));
  const QCommandLineOption stopFile(QStringLiteral("stop-file"), QStringLiteral("Stop when it exists (--board)."),
                                    QStringLiteral("file"));
  parser.addOptions({engines, boards, interval, pace, event, seconds, jumpsimPath, board, settings, offset, stopFile});
  parser.process(app);

  // Board mode returns before option checks and uses only --settings, --interval, --offset and
  // --stop-file. --offset defaults to 0.
  if (parser.isSet(board)) {
    return runBoard(parser.value(settings), parser.value(interval).toInt(), parser.value(offset).toInt(),
                    parser.value(stopFile));
  }

  RunOptions o;
  o.boards = parser.value(boards).toInt();
  o.intervalMs = parser.value(interval).toInt();
  o.pace = parser.value(pace).toDouble();
  o.event = parser.value(event);
  o.seconds = parser.value(seconds).toInt();
  o.jumpsim = parser.value(jumpsimPath);
  // A non-numeric value parses as 0 and fails these checks. --pace may be 0.
  if (o.boards < 1 || o.intervalMs < 1 || o.pace < 0 || o.seconds < 1 || !QFile::exists(o.jumpsim)) {
    fprintf(stderr, "--boards, --interval and --seconds take 1 or more, --pace 0 or more; --jumpsim must exist\n");
    return 2;
  }

  std::vector<Engine> chosen;
  try {
    // Boards share a server; an embedded engine is one process's alone.
    if (parser.isSet(engines)) {
      // A list given on the command line is used as given. Without one, only server engines are
      // chosen, since every board needs its own connection to the same database.
      chosen = selectEngines(parser.value(engines));
    } else {
      for (Engine engine : testEngines())
        if (isServer(engine)) chosen.push_back(engine);
    }
  } catch (const std::exception& e) {
    fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  out << "Many boards: " << o.boards << " boards refreshing every " << o.intervalMs << " ms while jumpsim plays the "
      << o.event << " event at " << o.pace << " s a jump; refresh times in ms over every board\n"
      << cell(QStringLiteral("engine"), -15) << cell(QStringLiteral("ready"), 7) << cell(QStringLiteral("failed"), 7)
      << cell(QStringLiteral("played"), 8) << cell(QStringLiteral("jumps"), 7) << cell(QStringLiteral("saw all"), 9)
      << cell(QStringLiteral("fewest"), 7) << cell(QStringLiteral("refresh"), 9) << cell(QStringLiteral("p50"), 9)
      << cell(QStringLiteral("p99"), 9) << cell(QStringLiteral("max"), 9) << Qt::endl;
  // An exception in one engine's run prints one line for it, and the next engine still runs.
  for (Engine engine : chosen) {
    try {
      many(engine, o);
    } catch (const std::exception& e) {
      out << engineName(engine) << ": " << e.what() << Qt::endl;
    }
  }
  return 0;
}
