// jumpboard_fanout: how the board's state reaches many viewers, through an MQTT broker (--publish) and
// through the board's own WebSocket feed (--serve), and what each costs the board.
//
//   jumpboard_fanout [--subscribers=100,1000,5000] [--feed-clients=1,64] [--writes=10]
//
// The real program runs on a SQLite competition, on the offscreen platform, ticking every 2000 ms; a
// private mosquitto runs on loopback. The viewers are this process: the MQTT subscribers are libmosquitto
// clients on one poll() loop, the feed's clients Qt WebSockets. For each count of viewers the benchmark
// writes a new distance for the jumper on the hill --writes times, at random moments of the tick, and
// takes for each viewer the time from the database write to the viewer's copy (the wait for the next
// tick included) and from the refresh that read it (the message's lastRefresh) to the copy: median, 99th
// percentile and max over every viewer and write. Beside them: the board's CPU time per refresh (user
// and system, every thread, from the scheduler's count), and the broker's per write.
#include <mosquitto.h>
#include <poll.h>
#include <sys/resource.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QWebSocket>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

#include "Common.h"
#include "app/BoardProcess.h"
#include "platform/settings/SettingsPaths.h"
#include "support/CompetitionSchema.h"
#include "support/EngineDb.h"
#include "support/TestServers.h"
#include "web/Meeting.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const QString kPrefix = QString::fromLatin1(MosquittoServer::kPrefix);

// Seconds of CPU a process has spent, all its threads: the scheduler's own count in nanoseconds
// (/proc/PID/task/TID/schedstat), where /proc/PID/stat counts in ticks of 10 ms.
double cpuSeconds(qint64 pid) {
  const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
  double ns = 0;
  for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile stat(tasks + u'/' + task + QStringLiteral("/schedstat"));
    if (stat.open(QIODevice::ReadOnly)) ns += stat.readAll().split(' ').value(0).toDouble();
  }
  return ns / 1e9;
}

void raiseFileLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

struct Figures {
  std::vector<double> fromWrite;    // ms, every viewer and write
  std::vector<double> fromRefresh;  // ms
  double boardCpuPerRefreshMs = 0;
  double brokerCpuPerWriteMs = 0;
  int refreshes = 0;
  int missed = 0;  // copies that did not come within 15 s
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
  return v[i];
}

// The refresh's time in a board's JSON, as milliseconds since the epoch; 0 when absent.
qint64 lastRefreshOf(const char* payload, int length) {
  static const char kKey[] = "\"lastRefresh\":\"";
  const char* at = static_cast<const char*>(memmem(payload, std::size_t(length), kKey, sizeof kKey - 1));
  if (!at) return 0;
  at += sizeof kKey - 1;
  const char* end = static_cast<const char*>(memchr(at, '"', std::size_t(payload + length - at)));
  if (!end) return 0;
  return QDateTime::fromString(QString::fromLatin1(at, int(end - at)), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

// Many MQTT viewers in this one process: non-blocking libmosquitto clients on one poll() loop.
class Subscribers {
 public:
  explicit Subscribers(int port) : m_port(port) {}
  ~Subscribers() {
    for (auto& s : m_subs) mosquitto_destroy(s->client);
  }

  // Connects `count` more viewers and waits until each has subscribed and holds the retained board.
  bool add(int count) {
    for (int done = 0; done < count;) {
      const int batch = std::min(200, count - done);
      for (int i = 0; i < batch; ++i) {
        auto s = std::make_unique<Sub>();
        s->owner = this;
        s->client = mosquitto_new(nullptr, true, s.get());
        mosquitto_username_pw_set(s->client, MosquittoServer::kViewerUser, MosquittoServer::kViewerPassword);
        mosquitto_connect_callback_set(s->client, &Subscribers::onConnect);
        mosquitto_subscribe_callback_set(s->client, &Subscribers::onSubscribe);
        mosquitto_message_callback_set(s->client, &Subscribers::onMessage);
        if (mosquitto_connect_async(s->client, "127.0.0.1", m_port, 60) != MOSQ_ERR_SUCCESS) return false;
        m_subs.push_back(std::move(s));
      }
      done += batch;
      if (!pollUntil([&] { return std::all_of(m_subs.begin(), m_subs.end(), [](auto& s) { return s->ready; }); }, 30s))
        return false;
    }
    return true;
  }

  void expect(const QByteArray& marker) {
    m_marker = marker;
    for (auto& s : m_subs) s->got.reset();
  }
  bool allGot() const {
    return std::all_of(m_subs.begin(), m_subs.end(), [](auto& s) { return s->got.has_value(); });
  }
  std::size_t size() const { return m_subs.size(); }

  struct Copy {
    std::optional<Clock::time_point> got;
    qint64 receivedMs = 0;  // wall clock
    qint64 refreshMs = 0;
  };
  std::vector<Copy> copies() const {
    std::vector<Copy> all;
    for (auto& s : m_subs) all.push_back({s->got, s->receivedMs, s->refreshMs});
    return all;
  }

  // Serves every client's socket until `done()` or the timeout.
  template <class Done>
  bool pollUntil(Done done, std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    std::vector<pollfd> fds;
    std::vector<Sub*> of;
    while (!done()) {
      if (Clock::now() > until) return false;
      fds.clear();
      of.clear();
      for (auto& s : m_subs) {
        const int fd = mosquitto_socket(s->client);
        if (fd < 0) continue;
        fds.push_back({fd, short(POLLIN | (mosquitto_want_write(s->client) ? POLLOUT : 0)), 0});
        of.push_back(s.get());
      }
      ::poll(fds.data(), nfds_t(fds.size()), 20);
      for (std::size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents & (POLLIN | POLLERR | POLLHUP)) mosquitto_loop_read(of[i]->client, 1);
        if (fds[i].revents & POLLOUT) mosquitto_loop_write(of[i]->client, 1);
      }
      if (Clock::now() - m_lastMisc > 1s) {
        for (auto& s : m_subs) mosquitto_loop_misc(s->client);
        m_lastMisc = Clock::now();
      }
    }
    return true;
  }

 private:
  struct Sub {
    Subscribers* owner = nullptr;
    mosquitto* client = nullptr;
    bool ready = false;
    std::optional<Clock::time_point> got;
    qint64 receivedMs = 0;
    qint64 refreshMs = 0;
  };

  static void onConnect(mosquitto* m, void*, int rc) {
    if (rc == 0) mosquitto_subscribe(m, nullptr, (kPrefix + QStringLiteral("/board")).toUtf8().constData(), 1);
  }
  static void onSubscribe(mosquitto*, void*, int, int, const int*) {}
  static void onMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto* s = static_cast<Sub*>(self);
    const auto now = Clock::now();
    s->ready = true;  // the retained board came
    const QByteArray& marker = s->owner->m_marker;
    if (s->got || marker.isEmpty()) return;
    const auto* payload = static_cast<const char*>(message->payload);
    if (!memmem(payload, std::size_t(message->payloadlen), marker.constData(), std::size_t(marker.size()))) return;
    s->got = now;
    s->receivedMs = QDateTime::currentMSecsSinceEpoch();
    s->refreshMs = lastRefreshOf(payload, message->payloadlen);
  }

  int m_port;
  std::vector<std::unique_ptr<Sub>> m_subs;
  QByteArray m_marker;
  Clock::time_point m_lastMisc = Clock::now();
};

// The board's own feed: Qt WebSockets, each keeping the moment the marked board came.
class FeedClients {
 public:
  explicit FeedClients(quint16 port) : m_port(port) {}

  bool add(int count) {
    for (int i = 0; i < count; ++i) {
      auto c = std::make_unique<Client>();
      Client* client = c.get();
      QObject::connect(&client->socket, &QWebSocket::textMessageReceived, [this, client](const QString& text) {
        client->ready = true;
        if (client->got || m_marker.isEmpty()) return;
        const QByteArray utf8 = text.toUtf8();
        if (!utf8.contains(m_marker)) return;
        client->got = Clock::now();
        client->receivedMs = QDateTime::currentMSecsSinceEpoch();
        client->refreshMs = lastRefreshOf(utf8.constData(), int(utf8.size()));
      });
      client->socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/feed").arg(m_port)));
      m_clients.push_back(std::move(c));
    }
    return spinUntil([&] { return std::all_of(m_clients.begin(), m_clients.end(), [](auto& c) { return c->ready; }); }, 30s);
  }
  void expect(const QByteArray& marker) {
    m_marker = marker;
    for (auto& c : m_clients) c->got.reset();
  }
  bool allGot() const {
    return std::all_of(m_clients.begin(), m_clients.end(), [](auto& c) { return c->got.has_value(); });
  }
  std::size_t size() const { return m_clients.size(); }
  std::vector<Subscribers::Copy> copies() const {
    std::vector<Subscribers::Copy> all;
    for (auto& c : m_clients) all.push_back({c->got, c->receivedMs, c->refreshMs});
    return all;
  }
  template <class Done>
  static bool spinUntil(Done done, std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    while (!done()) {
      if (Clock::now() > until) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
  }

 private:
  struct Client {
    QWebSocket socket;
    bool ready = false;
    std::optional<Clock::time_point> got;
    qint64 receivedMs = 0;
    qint64 refreshMs = 0;
  };
  quint16 m_port;
  std::vector<std::unique_ptr<Client>> m_clients;
  QByteArray m_marker;
};

// The writes of one run, with the viewers served by `serve(until, timeout)` meanwhile.
template <class Viewers, class Serve>
Figures measure(Viewers& viewers, CompetitionSchema& schema, BoardProcess& board, qint64 brokerPid, int writes,
                int& distance, Serve serve) {
  Figures f;
  const auto refreshesLogged = [&] {
    board.waitForLog(QStringLiteral("(never said)"), 1);  // takes what it has written
    return int(board.log().count(QStringLiteral("refreshed:")));
  };
  const int refreshesBefore = refreshesLogged();
  const double boardBefore = cpuSeconds(board.pid());
  const double brokerBefore = brokerPid ? cpuSeconds(brokerPid) : 0;
  for (int w = 0; w < writes; ++w) {
    // At a random moment of the tick.
    serve([] { return false; }, std::chrono::milliseconds(200 + QRandomGenerator::global()->bounded(2000)));
    const QString value = QString::number(100 + 0.5 * ++distance, 'f', 1);
    viewers.expect("\"distance\":\"" + value.toLatin1() + '"');
    const auto written = Clock::now();
    schema.update("race", {{"dist1", value}}, {{"zek", "12"}});
    if (viewers.size() == 0) {
      serve([] { return false; }, 2500ms);
      continue;
    }
    serve([&] { return viewers.allGot(); }, 15s);
    for (const Subscribers::Copy& c : viewers.copies()) {
      if (!c.got) {
        ++f.missed;
        continue;
      }
      f.fromWrite.push_back(std::chrono::duration<double, std::milli>(*c.got - written).count());
      if (c.refreshMs) f.fromRefresh.push_back(double(c.receivedMs - c.refreshMs));
    }
  }
  f.refreshes = refreshesLogged() - refreshesBefore;
  if (f.refreshes > 0) f.boardCpuPerRefreshMs = 1000 * (cpuSeconds(board.pid()) - boardBefore) / f.refreshes;
  if (brokerPid) f.brokerCpuPerWriteMs = 1000 * (cpuSeconds(brokerPid) - brokerBefore) / writes;
  return f;
}

void printHeader() {
  std::printf("| output | viewers | write → viewer ms p50 / p99 / max | refresh → viewer ms p50 / p99 / max | "
              "board CPU ms per refresh | broker CPU ms per write | copies missed |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
}

void printRow(const char* output, std::size_t viewers, const Figures& f, bool broker) {
  const auto three = [](const std::vector<double>& v) {
    if (v.empty()) return QStringLiteral("-");
    return QStringLiteral("%1 / %2 / %3")
        .arg(percentile(v, 0.5), 0, 'f', 0)
        .arg(percentile(v, 0.99), 0, 'f', 0)
        .arg(*std::max_element(v.begin(), v.end()), 0, 'f', 0);
  };
  std::printf("| %s | %zu | %s | %s | %.2f | %s | %d |\n", output, viewers, qPrintable(three(f.fromWrite)),
              qPrintable(three(f.fromRefresh)), f.boardCpuPerRefreshMs,
              broker ? qPrintable(QString::number(f.brokerCpuPerWriteMs, 'f', 1)) : "-", f.missed);
  std::fflush(stdout);
}

QList<int> counts(const QString& list) {
  QList<int> all;
  for (const QString& n : list.split(u',', Qt::SkipEmptyParts)) all << n.toInt();
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  raiseFileLimit();  // before the broker starts: it inherits the limit
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("The board's state fanned out to many viewers: MQTT and the feed."));
  parser.addHelpOption();
  const QCommandLineOption subscribers(QStringLiteral("subscribers"), QStringLiteral("MQTT viewers, comma-separated."),
                                       QStringLiteral("list"), QStringLiteral("100,1000,5000"));
  const QCommandLineOption feedClients(QStringLiteral("feed-clients"),
                                       QStringLiteral("Feed viewers, comma-separated (the board's limit is 64)."),
                                       QStringLiteral("list"), QStringLiteral("1,64"));
  const QCommandLineOption writes(QStringLiteral("writes"), QStringLiteral("Database writes per count of viewers."),
                                  QStringLiteral("n"), QStringLiteral("10"));
  parser.addOptions({subscribers, feedClients, writes});
  parser.process(app);
  const int writeCount = parser.value(writes).toInt();

  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  std::printf("fan-out: %d writes per row, descriptors up to %llu\n\n", writeCount,
              static_cast<unsigned long long>(limit.rlim_cur));

  EngineDb db(Engine::SQLite);
  CompetitionSchema schema(db);
  meeting::individualFirstRound(schema);
  QTemporaryDir config;
  const QString settings = config.filePath(QStringLiteral("Velmon/Skyleaper/Skycfg.ini"));
  QDir().mkpath(QFileInfo(settings).absolutePath());
  db.writeDbLayerIni({}, dbLayerConfigPath(settings));
  {
    QFile f(settings);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write(QStringLiteral("[Publish]\nUser=%1\nPassword=%2\n")
                .arg(QLatin1String(MosquittoServer::kBoardUser), QLatin1String(MosquittoServer::kBoardPassword))
                .toUtf8());
  }
  const QProcessEnvironment env = boardEnvironment(config.path());
  int distance = 0;
  printHeader();

  {
    auto broker = MosquittoServer::start();
    BoardProcess board(env, {QStringLiteral("--publish"),
                             QStringLiteral("mqtt://127.0.0.1:%1/%2").arg(broker->port()).arg(kPrefix)});
    if (!board.waitForLog(QStringLiteral("refreshed: state=running"))) {
      std::fprintf(stderr, "the board did not start:\n%s\n", qPrintable(board.log()));
      return 1;
    }
    mosquitto_lib_init();
    Subscribers viewers(broker->port());
    QList<int> steps = {0};
    steps << counts(parser.value(subscribers));
    for (int n : steps) {
      if (n > int(viewers.size()) && !viewers.add(n - int(viewers.size()))) {
        std::fprintf(stderr, "could not connect %d MQTT viewers\n", n);
        return 1;
      }
      const Figures f = measure(viewers, schema, board, broker->pid(), writeCount, distance,
                                [&](auto done, std::chrono::milliseconds t) { return viewers.pollUntil(done, t); });
      printRow("MQTT", viewers.size(), f, true);
    }
  }
  {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    BoardProcess board(env, {QStringLiteral("--serve"), QString::number(port)});
    if (!board.waitForLog(QStringLiteral("refreshed: state=running"))) return 1;
    FeedClients viewers(port);
    QList<int> steps = {0};
    steps << counts(parser.value(feedClients));
    for (int n : steps) {
      if (n > int(viewers.size()) && !viewers.add(n - int(viewers.size()))) {
        std::fprintf(stderr, "could not connect %d feed viewers\n", n);
        return 1;
      }
      const Figures f = measure(viewers, schema, board, 0, writeCount, distance,
                                [](auto done, std::chrono::milliseconds t) { return FeedClients::spinUntil(done, t); });
      printRow("feed", viewers.size(), f, false);
    }
  }
  return 0;
}
