/*
 * Runs the simulator from start to finish. It parses the options and points a Database at the
 * target, either through a one-section dblayer.ini written to a temporary folder or through one of
 * the board's profiles. It can first create an empty SQLite or local Firebird file, then connects,
 * prepares the tables and lets a Player write the start lists and the jumps. Stop signals are
 * blocked before the connect and are picked up only by pauseUnlessStopped and readInputLine
 * between writes, so a write is never cut off halfway. Failures are reported on err and end with
 * exit status 1 or 2.
 */
#include "Jumpsim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTextStream>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <iostream>
#include <string>
#include <thread>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <unistd.h>
#endif

#include "Player.h"
#include "Random.h"
#include "Schema.h"
#include "CompetitionWriter.h"
#include "connection/Profiles.h"
#include "connection/Remembered.h"
#include "platform/db/AliasConfig.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FirebirdClient.h"
#include "platform/settings/SettingsPaths.h"

namespace {

// Section name of the generated dblayer.ini and the alias the Database is told to use; the two
// must match for the --driver path to find its Driver entry.
const QString kDriverAlias = QStringLiteral("Jumpsim");

// The board's remembered choice, read as the board reads it at start-up.
QString rememberedProfile(const QString& settingsPath) {
  // Yields one of four names, mysql-local, mysql-server, interbase-local or interbase-server,
  // which configureDatabase then reads exactly as it reads a --profile value.
  const Remembered::Choice choice = Remembered::read(settingsPath);
  return (choice.mySql() ? QStringLiteral("mysql-") : QStringLiteral("interbase-")) +
         (choice.local() ? QStringLiteral("local") : QStringLiteral("server"));
}

void createFirebirdFile(const QString& path, const QString& user, const QString& password) {
  // Parent folders are made first; an empty user falls back to SYSDBA, the Firebird default
  // administrator name.
  QDir().mkpath(QFileInfo(path).absolutePath());
  // A simulator's data need no forced writes; with them every commit would wait for the disk.
  const QString failure = FirebirdClient::createDatabase(path, user.isEmpty() ? QStringLiteral("SYSDBA") : user,
                                                         password, true);
  // createDatabase reports failure as a non-empty message rather than by throwing; it is turned
  // into a SetupError so runJumpsim reports it before any connect.
  if (!failure.isEmpty()) throw SetupError(QStringLiteral("cannot create %1: %2").arg(path, failure).toStdString());
}

// Firebird's client library takes SIGINT and SIGTERM for itself: it cuts every attachment, and the
// next write dies with "invalid database handle". A handler of our own is no better, since the kernel
// may run it on one of the engine's threads and break its waits (the detach then spins for ever).
// So the two signals are blocked before the first attach, every thread the engine starts inherits
// that, and the main loop takes them between writes.
#ifdef Q_OS_UNIX
sigset_t stopSignals() {
  // The two signals that ask the program to stop; built fresh on each call, so the blocking mask
  // and the wait set always hold the same signals.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}
#endif

void holdStopSignals() {
#ifdef Q_OS_UNIX
  const sigset_t set = stopSignals();
  // Blocks the set for the calling thread; runJumpsim calls this on its own thread before
  // db.connect, so threads started afterwards inherit the block. On other platforms nothing is
  // blocked.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
#endif
}

// Waits `seconds`, or less when SIGINT or SIGTERM comes; true when one came.
bool pauseUnlessStopped(double seconds) {
#ifdef Q_OS_UNIX
  const sigset_t set = stopSignals();
  using Clock = std::chrono::steady_clock;
  // A negative duration is clamped to zero, which turns the call into a check for a signal that is
  // already pending. For example, 1.25 seconds gives a deadline 1.25 s from now.
  const Clock::time_point end =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(end - Clock::now(), Clock::duration::zero()));
    // Splits the remaining nanoseconds into the timespec that sigtimedwait wants: 1250000000 ns
    // becomes {1, 250000000}.
    const timespec timeout{time_t(left.count() / 1000000000), long(left.count() % 1000000000)};
    // sigtimedwait takes a pending blocked signal out of the queue and returns its number; a
    // timeout returns -1 with EAGAIN.
    if (sigtimedwait(&set, nullptr, &timeout) > 0) return true;
    // Only an interruption by some other signal goes round again, with the time left recomputed
    // from the deadline; a timeout or any other error counts as not stopped.
    if (errno != EINTR || Clock::now() >= end) return false;
  }
#else
  // Here the wait cannot be cut short, and since nothing was blocked, Ctrl-C acts through the
  // default signal handling.
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  return false;
#endif
}

// Line: a line was read; End: end of input or a read error; Stop: SIGINT or SIGTERM came while
// waiting.
enum class Input { Line, End, Stop };

// The next line of standard input for step mode, without its line break. Read byte by byte next to a
// look at the stop signals, so that Ctrl-C ends a run that waits for the next line.
Input readInputLine(QString& line) {
#ifdef Q_OS_UNIX
  QByteArray bytes;
  for (;;) {
    // With a zero wait this only checks whether a stop signal is already pending, once per poll
    // round.
    if (pauseUnlessStopped(0)) return Input::Stop;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // Waits at most 100 ms for input, so the loop returns to the signal check at least that often;
    // a timeout (0) or EINTR just goes round again.
    const int ready = poll(&input, 1, 100);
    if (ready < 0 && errno != EINTR) return Input::End;
    if (ready <= 0) continue;
    char byte = 0;
    // Reading one byte at a time leaves everything after the newline unread, so the next call
    // starts exactly at the next line.
    const ssize_t got = read(STDIN_FILENO, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    // At end of input or on a read error, a last line without a newline is still returned as a
    // Line; only an empty remainder means End.
    if (got <= 0) {
      line = QString::fromUtf8(bytes);
      return bytes.isEmpty() ? Input::End : Input::Line;
    }
    if (byte == '\n') {
      line = QString::fromUtf8(bytes);
      return Input::Line;
    }
    // Bytes are collected raw and decoded as UTF-8 once the line is complete, so a multi-byte
    // character is never split.
    bytes.append(byte);
  }
#else
  std::string text;
  if (!std::getline(std::cin, text)) return Input::End;
  line = QString::fromStdString(text);
  return Input::Line;
#endif
}

}  // namespace

// The --driver path writes a one-alias dblayer.ini into the scratch folder and passes database,
// user and password as SERVER NAME, USER NAME and PASSWORD. runJumpsim keeps that folder for the
// whole run, so the file is still there when db connects.
void configureDatabase(Database& db, const Options& options, const QString& scratchFolder) {
  if (!options.driver.isEmpty()) {
    // Checked here so that a misspelt driver gets the list of installed drivers in its message;
    // runJumpsim turns this case into exit status 2.
    if (!QSqlDatabase::isDriverAvailable(options.driver)) {
      throw SetupError(QStringLiteral("the Qt SQL driver %1 is not available; available: %2")
                           .arg(options.driver, QSqlDatabase::drivers().join(QStringLiteral(", ")))
                           .toStdString());
    }
    const QString ini = QDir(scratchFolder).filePath(QStringLiteral("dblayer.ini"));
    QFile file(ini);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw SetupError("cannot write " + ini.toStdString());
    file.write(QStringLiteral("[%1]\nDriver=%2\n").arg(kDriverAlias, options.driver).toUtf8());
    file.close();
    db.setConfigPath(ini);
    db.setAliasName(kDriverAlias);
    db.setParams({QStringLiteral("SERVER NAME=") + options.database, QStringLiteral("USER NAME=") + options.user,
                  QStringLiteral("PASSWORD=") + options.password});
    return;
  }

  // An explicit --profile wins; otherwise the choice remembered in the board's settings file
  // decides, so the simulator writes where the board will read.
  const QString profile = options.profile.isEmpty() ? rememberedProfile(options.settingsPath) : options.profile;
  db.setConfigPath(options.dbLayerPath.isEmpty() ? dbLayerConfigPath(options.settingsPath) : options.dbLayerPath);
  if (profile.startsWith(QLatin1String("mysql-"))) {
    db.setAliasName(Profiles::kMySqlAlias);
    // mysql-local takes MySQL parameter set 0 and mysql-server takes set 1.
    db.setParams(Profiles::mySql(profile == QLatin1String("mysql-local") ? 0 : 1));
  } else {
    db.setAliasName(Profiles::kInterbaseAlias);
    db.setParams(Profiles::interbase());
    // For interbase-server only the first parameter is replaced by the server file name; the other
    // parameters stay as Profiles::interbase() gives them.
    if (profile == QLatin1String("interbase-server")) db.setParam(0, Profiles::kInterbaseServerFile);
  }
}

QString resolvedDatabaseName(const Database& db) {
  // An ODBC data source name, when there is one, takes precedence over SERVER NAME; the name is
  // then mapped through the alias's entry in the same dblayer.ini the Database will read.
  QString source = db.paramValue(QStringLiteral("ODBC DSN"));
  if (source.isEmpty()) source = db.paramValue(QStringLiteral("SERVER NAME"));
  return AliasConfig::load(db.configPath(), db.aliasName()).mapName(source);
}

void createDatabaseFile(const Database& db) {
  const QString driver = db.driverName();
  const QString name = resolvedDatabaseName(db);
  if (driver == QLatin1String("QSQLITE")) {
    // An existing file is left alone, whatever it holds.
    if (QFileInfo::exists(name)) return;
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile file(name);  // SQLite takes an empty file for an empty database
    if (!file.open(QIODevice::WriteOnly))
      throw SetupError(QStringLiteral("cannot create %1: %2").arg(name, file.errorString()).toStdString());
    return;
  }
  // host:path and host/port:path name a server's file, which only the server can make.
  if (driver == QLatin1String("QIBASE") && !name.isEmpty() && !name.contains(u':')) {
    if (!QFileInfo::exists(name)) {
      createFirebirdFile(name, db.paramValue(QStringLiteral("USER NAME")), db.paramValue(QStringLiteral("PASSWORD")));
    }
    return;
  }
  // Every other driver, and any Firebird name that is not a local file, ends here.
  throw SetupError(
      QStringLiteral("--create-database makes SQLite files and local Firebird files only, not %1 database '%2'")
          .arg(driver.isEmpty() ? QStringLiteral("an unknown") : driver, name)
          .toStdString());
}

QList<Event> makeEvents(Random& random, Options::Events which) {
  QList<Event> events;
  // The individual event is drawn before the team event because both draw from the same Random;
  // swapping them would change every later draw and so what a given seed plays. Events::Both takes
  // both branches.
  if (which != Options::Events::Team) events.append(individualEvent(random, QStringLiteral("101")));
  if (which != Options::Events::Individual) events.append(teamEvent(random, QStringLiteral("201")));
  return events;
}

int runJumpsim(const QStringList& arguments, QTextStream& out, QTextStream& err) {
  const ParsedOptions parsed = parseOptions(arguments);
  if (parsed.help) {
    // --help is answered before any other check and exits with status 0.
    out << parsed.helpText << Qt::flush;
    return 0;
  }
  if (!parsed.error.isEmpty()) {
    err << "jumpsim: " << parsed.error << "\nTry 'jumpsim --help'.\n" << Qt::flush;
    // Status 2 is the wrong-arguments status that the help text promises.
    return 2;
  }
  const Options& o = parsed.options;
  auto log = [&](const QString& line) {
    if (!o.quiet) out << line << Qt::endl;
  };

  // Declared before db, so db is destroyed first and the folder with the generated dblayer.ini is
  // removed only after it.
  QTemporaryDir scratch;
  Database db;
  QString target;
  try {
    configureDatabase(db, o, scratch.path());
    target = QStringLiteral("%1 database %2").arg(db.driverName(), resolvedDatabaseName(db));
    if (o.createDatabase) createDatabaseFile(db);
  } catch (const SetupError& e) {
    err << "jumpsim: " << QString::fromUtf8(e.what()) << Qt::endl;
    // A driver that is not installed counts as a wrong argument (2); any other setup failure, such
    // as a file that cannot be created, gives 1.
    return o.driver.isEmpty() || QSqlDatabase::isDriverAvailable(o.driver) ? 1 : 2;
  }

  holdStopSignals();
  try {
    db.connect();
  } catch (const DatabaseError& e) {
    err << "jumpsim: cannot reach " << target << " (alias " << db.aliasName() << "): " << e.message() << Qt::endl;
    return 1;
  }

  int written = 0;
  try {
    CompetitionWriter writer(db);
    writer.skipDiskSync();
    // Neither --replace nor --keep gives Refuse; a SchemaError thrown by prepare is reported below
    // with status 1.
    const Schema::Existing mode = o.tables == Options::Tables::Replace ? Schema::Existing::Replace
                                  : o.tables == Options::Tables::Keep  ? Schema::Existing::Keep
                                                                       : Schema::Existing::Refuse;
    Schema::prepare(writer, mode);

    // The same seed draws the same events, start lists and jumps, because every draw goes through
    // this one Random in a fixed order.
    Random random(o.seed);
    Player player(writer, random, makeEvents(random, o.events), o.trialJumps);
    player.fillStartLists();
    log(QStringLiteral("jumpsim: start lists written to %1 (seed %2)").arg(target).arg(o.seed));
    // --no-play ends here, after the start lists, with HON left at X.
    if (!o.play) return 0;

    bool stopped = false;
    int pending = 0;  // writes still allowed by the last line read in step mode
    while (!player.atEnd()) {
      // In step mode the prompt appears only when the writes granted by the last line are used up.
      // For example, the line "3" sets pending to 3, so three writes run before the next prompt;
      // "0", "-2", "x" or an empty line each grant one.
      if (o.step && pending == 0) {
        out << "next: " << player.peek().label << Qt::endl;
        QString line;
        const Input input = readInputLine(line);
        // End of input, a stop signal or "q" ends the run with status 0 and a report of the writes
        // made so far.
        if (input != Input::Line || line.trimmed() == QLatin1String("q")) {
          log(QStringLiteral("jumpsim: stopped after %1 writes").arg(written));
          return 0;
        }
        bool ok = false;
        pending = line.trimmed().toInt(&ok);
        if (!ok || pending < 1) pending = 1;
      }
      // Live play waits the step's share of a jump times --pace: with pace 5, a speed write (0.25)
      // waits 1.25 s. Step mode waits 0 s, which only checks for a pending signal. A signal ends
      // the loop before the next write, never during one.
      stopped = pauseUnlessStopped(o.step ? 0.0 : player.peek().delay * o.pace);
      if (stopped) break;
      const Step step = player.play();
      ++written;
      if (pending > 0) --pending;
      // Without --step or --verbose, only headline writes are logged: round changes, the
      // second-round order, each jump's done and the final results.
      if (o.step || o.verbose || step.headline) log(QStringLiteral("%1 %2").arg(written).arg(step.label));
    }
    log(stopped ? QStringLiteral("jumpsim: stopped after %1 writes").arg(written)
                : QStringLiteral("jumpsim: the meeting is over after %1 writes").arg(written));
    return 0;
  } catch (const Schema::SchemaError& e) {
    err << "jumpsim: " << target << ": " << QString::fromUtf8(e.what()) << Qt::endl;
  } catch (const DatabaseError& e) {
    err << "jumpsim: database failure on " << target << " after " << written << " writes: " << e.message() << Qt::endl;
    if (!e.statement().isEmpty()) err << "  statement: " << e.statement() << Qt::endl;
  }
  return 1;
}
