#include "reader/BoardReader.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/Logging.h"
#include "platform/db/AliasConfig.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "refresh/Refresh.h"
#include "standings/StandingsReader.h"

namespace {

// Time for a request past the waits of the database layer, which end it themselves: what is left when
// one of those fails to, and the reading thread is left behind.
constexpr std::chrono::milliseconds kGrace{2000};
constexpr std::size_t kRecentAnswers = 32;

std::atomic<int> g_runningThreads{0};

// What lives in the reading thread: the connection, the refresh with its queries, and the board.
struct Worker {
  Worker(const Board& seed, const Standings& standingsSeed) : board(seed), standings(db, standingsSeed) {}
  Database db;
  Refresh refresh{db};
  Board board;
  StandingsReader standings;
  bool prepared = false;  // the state queries of this connection got their statements
};

}  // namespace

QString ReaderAnswer::failure() const {
  if (message.isEmpty()) return QStringLiteral("(no message)");
  return statement.isEmpty() ? message : message + QStringLiteral(" | statement: ") + statement.trimmed();
}

struct BoardReader::Request {
  enum class Kind { Select, Prepare, Refresh, Disconnect, Edit, Call };
  Kind kind = Kind::Edit;
  Ticket ticket = 0;
  QString configPath;
  QString alias;
  QStringList params;
  bool connect = false;
  bool prepareFirst = false;  // a refresh on a thread whose queries have not got their statements yet
  bool standings = false;     // a refresh that reads the standings too
  std::function<void(Board&)> change;
  std::function<void(Database&)> work;
};

// Where the reading threads post their answers; the reader leaves it when it goes, so that a thread left
// behind never posts to a reader that is gone.
struct BoardReader::Mailbox {
  std::mutex mutex;
  BoardReader* reader = nullptr;

  void post(quint64 generation, Ticket ticket, const ReaderAnswer& answer, const Board& board,
            const std::optional<Standings>& standings) {
    const std::lock_guard lock(mutex);
    if (!reader) return;
    BoardReader* to = reader;
    QMetaObject::invokeMethod(
        to,
        [to, generation, ticket, answer, board, standings] {
          to->received(generation, ticket, answer, board, standings);
        },
        Qt::QueuedConnection);
  }
};

struct BoardReader::Thread {
  QThread thread;
  QObject* context = nullptr;      // lives in `thread`: requests run as its queued calls
  std::unique_ptr<Worker> worker;  // made and destroyed in `thread`
  std::atomic<bool> leftBehind{false};
};

namespace {

// Threads that did not end when asked: kept until they have, never destroyed while they run (not even
// when the program ends: it must end with std::_Exit then).
std::vector<std::unique_ptr<BoardReader::Thread>>& leftBehindThreads() {
  static auto* threads = new std::vector<std::unique_ptr<BoardReader::Thread>>;
  return *threads;
}

}  // namespace

BoardReader::Bounds BoardReader::Bounds::of(const QString& configPath, const QString& alias) {
  const AliasConfig config = AliasConfig::load(configPath, alias);
  Bounds bounds;
  // A server's name costs two attaches: the layer's own, which has the connect timeout, and the driver's.
  if (config.connectTimeout > 0) bounds.connect = std::chrono::seconds(2 * config.connectTimeout);
  if (config.readTimeout > 0) bounds.read = std::chrono::seconds(config.readTimeout);
  if (config.refreshTimeout > 0) bounds.refresh = std::chrono::seconds(config.refreshTimeout);
  return bounds;
}

BoardReader::BoardReader(QObject* parent) : QObject(parent), m_mailbox(std::make_shared<Mailbox>()) {
  qRegisterMetaType<ReaderAnswer>();
  qRegisterMetaType<Board>();
  qRegisterMetaType<Standings>();
  m_mailbox->reader = this;
  m_bound.setSingleShot(true);
  connect(&m_bound, &QTimer::timeout, this, &BoardReader::timedOut);
}

BoardReader::~BoardReader() {
  {
    const std::lock_guard lock(m_mailbox->mutex);
    m_mailbox->reader = nullptr;
  }
  stop(kStopWithin);
}

int BoardReader::runningThreads() {
  return g_runningThreads.load();
}

bool BoardReader::refreshing() const {
  for (const auto& request : m_pending)
    if (request->kind == Request::Kind::Refresh) return true;
  return false;
}

BoardReader::Ticket BoardReader::select(const QString& configPath, const QString& alias, const QStringList& params,
                                        bool connect) {
  m_configPath = configPath;
  m_alias = alias;
  m_params = params;
  m_bounds = Bounds::of(configPath, alias);
  auto request = std::make_unique<Request>();
  request->kind = Request::Kind::Select;
  request->configPath = configPath;
  request->alias = alias;
  request->params = params;
  request->connect = connect;
  return post(std::move(request));
}

BoardReader::Ticket BoardReader::prepare() {
  auto request = std::make_unique<Request>();
  request->kind = Request::Kind::Prepare;
  return post(std::move(request));
}

BoardReader::Ticket BoardReader::refresh(bool prepareFirst) {
  auto request = std::make_unique<Request>();
  request->kind = Request::Kind::Refresh;
  request->prepareFirst = prepareFirst;
  return post(std::move(request));
}

BoardReader::Ticket BoardReader::disconnect() {
  auto request = std::make_unique<Request>();
  request->kind = Request::Kind::Disconnect;
  return post(std::move(request));
}

BoardReader::Ticket BoardReader::edit(std::function<void(Board&)> change) {
  auto request = std::make_unique<Request>();
  request->kind = Request::Kind::Edit;
  request->change = std::move(change);
  return post(std::move(request));
}

BoardReader::Ticket BoardReader::call(std::function<void(Database&)> work) {
  auto request = std::make_unique<Request>();
  request->kind = Request::Kind::Call;
  request->work = std::move(work);
  return post(std::move(request));
}

BoardReader::Ticket BoardReader::post(std::unique_ptr<Request> request) {
  request->ticket = m_nextTicket++;
  if (!m_thread) startThread();
  dispatch(*request);
  m_pending.push_back(std::move(request));
  if (m_pending.size() == 1) armBound();
  return m_pending.back()->ticket;
}

void BoardReader::startThread() {
  m_thread = std::make_unique<Thread>();
  ++m_generation;
  Thread* t = m_thread.get();
  t->context = new QObject;
  t->context->moveToThread(&t->thread);
  QObject::connect(&t->thread, &QThread::finished, t->context, &QObject::deleteLater, Qt::DirectConnection);
  QObject::connect(&t->thread, &QThread::finished, [] { --g_runningThreads; });
  t->thread.setObjectName(QStringLiteral("board reader"));
  ++g_runningThreads;
  t->thread.start();

  // The new thread starts from the board as it stands, on the database the last select named, and
  // connects when its first request needs it.
  const Board seed = m_board;
  const Standings standingsSeed = m_standings;
  const QString configPath = m_configPath;
  const QString alias = m_alias;
  const QStringList params = m_params;
  QMetaObject::invokeMethod(
      t->context,
      [t, seed, standingsSeed, configPath, alias, params] {
        t->worker = std::make_unique<Worker>(seed, standingsSeed);
        t->worker->db.setConfigPath(configPath);
        if (!alias.isEmpty()) t->worker->db.setAliasName(alias);
        if (!params.isEmpty()) t->worker->db.setParams(params);
      },
      Qt::QueuedConnection);
}

void BoardReader::dispatch(Request& request) {
  Thread* t = m_thread.get();
  const quint64 generation = m_generation;
  const std::shared_ptr<Mailbox> mailbox = m_mailbox;
  // A new thread's queries get the statements that the old one's had, before its first refresh.
  if (request.kind == Request::Kind::Refresh && m_prepared) request.prepareFirst = true;
  if (request.kind == Request::Kind::Refresh) request.standings = m_standingsOn;
  const Request r = request;
  QMetaObject::invokeMethod(
      t->context,
      [t, generation, mailbox, r] {
        if (t->leftBehind) return;
        Worker& w = *t->worker;
        ReaderAnswer answer;
        std::optional<Standings> standings;
        try {
          switch (r.kind) {
            case Request::Kind::Select:
              w.db.disconnect();
              w.db.setConfigPath(r.configPath);
              w.db.setAliasName(r.alias);
              w.db.setParams(r.params);
              if (r.connect) w.db.connect();
              break;
            case Request::Kind::Prepare:
              w.refresh.prepare();
              w.prepared = true;
              break;
            case Request::Kind::Refresh:
              if (r.prepareFirst && !w.prepared) {
                w.refresh.prepare();
                w.prepared = true;
              }
              if (r.standings) {
                // The standings read the refresh's own snapshot, where the engine has one.
                const Database::RefreshScope together(w.db);
                answer.result = w.refresh.run(w.board);
                if (w.standings.update(w.board)) standings = w.standings.standings();
              } else {
                answer.result = w.refresh.run(w.board);
              }
              break;
            case Request::Kind::Disconnect:
              w.db.disconnect();
              break;
            case Request::Kind::Edit:
              r.change(w.board);
              break;
            case Request::Kind::Call:
              r.work(w.db);
              break;
          }
        } catch (const DatabaseError& e) {
          answer.outcome = ReaderAnswer::Outcome::Failed;
          answer.message = e.message();
          answer.statement = e.statement();
        } catch (const std::exception& e) {
          answer.outcome = ReaderAnswer::Outcome::Failed;
          answer.message = QString::fromUtf8(e.what());
        } catch (...) {
          answer.outcome = ReaderAnswer::Outcome::Failed;
        }
        // Also when the statements could not be given: the board keeps what it shows, its state says why.
        if (!answer.ok() && r.kind == Request::Kind::Refresh)
          w.board.markDatabaseDown(QDateTime::currentDateTimeUtc());
        mailbox->post(generation, r.ticket, answer, w.board, standings);
      },
      Qt::QueuedConnection);
}

void BoardReader::received(quint64 generation, Ticket ticket, const ReaderAnswer& answer, const Board& board,
                           const std::optional<Standings>& standings) {
  if (generation != m_generation || m_pending.empty() || m_pending.front()->ticket != ticket) return;
  const std::unique_ptr<Request> request = std::move(m_pending.front());
  m_pending.pop_front();
  if (answer.ok() && (request->kind == Request::Kind::Prepare ||
                      (request->kind == Request::Kind::Refresh && request->prepareFirst)))
    m_prepared = true;
  armBound();
  if (board != m_board) {
    m_board = board;
    emit boardChanged(m_board);
  }
  if (standings && *standings != m_standings) {
    m_standings = *standings;
    emit standingsChanged(m_standings);
  }
  m_recent.emplace_back(ticket, answer);
  if (m_recent.size() > kRecentAnswers) m_recent.pop_front();
  emit answered(ticket, answer);
}

std::chrono::milliseconds BoardReader::boundOf(const Request& request) const {
  using std::chrono::milliseconds;
  // Zero where a part it needs has no bound.
  const auto sum = [](std::initializer_list<milliseconds> parts) {
    milliseconds total = kGrace;
    for (const milliseconds part : parts) {
      if (part.count() <= 0) return milliseconds(0);
      total += part;
    }
    return total;
  };
  switch (request.kind) {
    case Request::Kind::Select:
      return request.connect ? sum({m_bounds.read, m_bounds.connect}) : sum({m_bounds.read});
    case Request::Kind::Prepare:
    case Request::Kind::Refresh:
    case Request::Kind::Call:
      return sum({m_bounds.connect, m_bounds.refresh});
    case Request::Kind::Disconnect:
      return sum({m_bounds.read});
    case Request::Kind::Edit:
      break;
  }
  return milliseconds(0);
}

void BoardReader::armBound() {
  m_bound.stop();
  if (m_pending.empty()) return;
  const std::chrono::milliseconds bound = boundOf(*m_pending.front());
  if (bound.count() > 0) m_bound.start(bound);
}

void BoardReader::timedOut() {
  if (m_pending.empty()) return;
  const std::unique_ptr<Request> request = std::move(m_pending.front());
  m_pending.pop_front();
  const qint64 seconds = qint64(std::chrono::duration_cast<std::chrono::seconds>(boundOf(*request)).count());
  qCWarning(lcDb).noquote() << QStringLiteral(
                                   "the database did not answer within %1 s; its connection is left to end by "
                                   "itself and the next request connects anew")
                                   .arg(seconds);
  // The thread is still in the database client: it ends by itself when the call returns.
  endThread(std::chrono::milliseconds(0));
  ReaderAnswer answer;
  answer.outcome = ReaderAnswer::Outcome::TimedOut;
  answer.message = QStringLiteral("The database did not answer within %1 s").arg(seconds);
  if (request->kind == Request::Kind::Refresh || request->kind == Request::Kind::Prepare ||
      request->kind == Request::Kind::Call) {
    m_board.markDatabaseDown(QDateTime::currentDateTimeUtc());
    emit boardChanged(m_board);
  }
  // What was asked after it goes to a new thread, in the same order.
  startThread();
  for (const auto& later : m_pending) dispatch(*later);
  armBound();
  m_recent.emplace_back(request->ticket, answer);
  if (m_recent.size() > kRecentAnswers) m_recent.pop_front();
  emit answered(request->ticket, answer);
}

bool BoardReader::stop(std::chrono::milliseconds within) {
  m_bound.stop();
  m_pending.clear();
  return endThread(within);
}

bool BoardReader::endThread(std::chrono::milliseconds within) {
  auto& leftBehind = leftBehindThreads();
  std::erase_if(leftBehind, [](const std::unique_ptr<Thread>& t) { return t->thread.isFinished(); });
  if (!m_thread) return true;
  Thread* t = m_thread.get();
  t->leftBehind = true;  // requests still queued there are dropped
  QMetaObject::invokeMethod(
      t->context,
      [t] {
        t->worker.reset();  // closes the connection
        t->thread.quit();
      },
      Qt::QueuedConnection);
  const bool ended = t->thread.wait(QDeadlineTimer(qint64(within.count())));
  if (ended)
    m_thread.reset();
  else
    leftBehind.push_back(std::move(m_thread));
  return ended;
}

ReaderAnswer BoardReader::wait(Ticket ticket, std::chrono::milliseconds atMost) {
  const auto answeredAlready = [this, ticket]() -> std::optional<ReaderAnswer> {
    for (auto it = m_recent.rbegin(); it != m_recent.rend(); ++it)
      if (it->first == ticket) return it->second;
    return std::nullopt;
  };
  if (const auto answer = answeredAlready()) return *answer;
  std::optional<ReaderAnswer> got;
  QEventLoop loop;
  const QMetaObject::Connection c =
      connect(this, &BoardReader::answered, &loop, [&](Ticket t, const ReaderAnswer& answer) {
        if (t != ticket) return;
        got = answer;
        loop.quit();
      });
  bool pending = false;
  for (const auto& request : m_pending) pending = pending || request->ticket == ticket;
  QTimer enough;
  if (atMost.count() > 0) {
    enough.setSingleShot(true);
    connect(&enough, &QTimer::timeout, &loop, &QEventLoop::quit);
    enough.start(atMost);
  }
  if (pending) loop.exec();
  QObject::disconnect(c);
  if (got) return *got;
  ReaderAnswer none;
  none.outcome = enough.isActive() || atMost.count() <= 0 ? ReaderAnswer::Outcome::Stopped : ReaderAnswer::Outcome::Pending;
  return none;
}

void BoardReader::waitIdle() {
  while (!m_pending.empty()) {
    if (wait(m_pending.back()->ticket).outcome == ReaderAnswer::Outcome::Stopped) return;
  }
}
