#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "board/Board.h"
#include "standings/Standings.h"

class Database;

// What became of one request to the reader.
struct ReaderAnswer {
  enum class Outcome {
    Done,
    Failed,    // the database layer failed: `message`, and `statement` when one was running
    TimedOut,  // no answer within the request's bound: the reading thread was left to itself
    Stopped,   // the reader stopped, or the program is ending, before it answered
    Pending,   // not answered yet: a wait that had a time of its own
  };
  Outcome outcome = Outcome::Done;
  QString message;
  QString statement;
  int result = 0;  // a refresh's: -1 when HON has no row

  bool ok() const { return outcome == Outcome::Done; }
  // The message with the statement that failed, as the log shows it.
  QString failure() const;
};

// The board's reading of its database, on a thread of its own, so that nothing the database does (a
// slow link, a server that stops answering) holds the thread that draws the board and answers the
// person at it. The reading thread owns the connection, the refresh and the Board it fills; requests
// run there one after another in the order they were made, and each board they leave comes back here
// by value (`boardChanged`), to the window and to every other output alike.
//
// Every request has a bound: past it the request is answered TimedOut, the board is marked as one
// whose database cannot be read, and the thread is left to finish its call by itself while a new one
// takes the following requests (connecting anew). Nothing here ever waits for the database.
class BoardReader : public QObject {
  Q_OBJECT

 public:
  using Ticket = quint64;

  // The bounds of the requests, from the alias's waits in dblayer.ini. Zero: no bound.
  struct Bounds {
    std::chrono::milliseconds connect{0};   // connecting: the first attach and the driver's own open
    std::chrono::milliseconds read{0};      // one statement, or ending a refresh, or detaching
    std::chrono::milliseconds refresh{0};   // all the statements of one refresh
    static Bounds of(const QString& configPath, const QString& alias);
  };

  explicit BoardReader(QObject* parent = nullptr);
  ~BoardReader() override;  // stop(kStopWithin)
  BoardReader(const BoardReader&) = delete;
  BoardReader& operator=(const BoardReader&) = delete;

  // Requests. Each returns at once; `answered` tells its ticket's answer later, in this thread.
  // The database's dblayer.ini, alias and parameter lines: disconnects first. Connects unless told not to.
  Ticket select(const QString& configPath, const QString& alias, const QStringList& params, bool connect = true);
  Ticket prepare();     // the three state queries get their statements and are opened (connecting when needed)
  // One refresh of the board (connecting when needed); first the state queries' statements where
  // they have none yet, when told to.
  Ticket refresh(bool prepareFirst = false);
  Ticket disconnect();  // closes the connection; the next refresh connects anew
  // Changes the board outside a refresh (the connection line, the emptied result fields, a test's
  // board), in its turn among the requests.
  Ticket edit(std::function<void(Board&)> change);
  // Runs `work` on the connection in its turn (tools and tests). Throwing DatabaseError fails it.
  Ticket call(std::function<void(Database&)> work);

  // The standings after every refresh whose jumper's figures changed (one statement more then, none
  // otherwise), handed back with the board (`standingsChanged`). Off unless an output wants them: the
  // board then reads nothing more. For the refreshes asked for from now on.
  void setStandings(bool on) { m_standingsOn = on; }
  bool standingsOn() const { return m_standingsOn; }

  bool busy() const { return !m_pending.empty(); }
  bool refreshing() const;  // a refresh is outstanding
  bool prepared() const { return m_prepared; }  // the state queries got their statements

  // Turns this thread's event loop until the request is answered: everything else this thread does
  // goes on meanwhile. Returns Stopped when the loop is told to end first, Pending after `atMost`.
  ReaderAnswer wait(Ticket ticket, std::chrono::milliseconds atMost = std::chrono::milliseconds(0));
  // Until every request made so far is answered.
  void waitIdle();

  // The board as the last answered request left it.
  const Board& board() const { return m_board; }
  // The standings as the last refresh that read them left them.
  const Standings& standings() const { return m_standings; }

  // The profile of the connection, as the last select set it.
  const QString& aliasName() const { return m_alias; }
  const QStringList& params() const { return m_params; }
  const QString& configPath() const { return m_configPath; }
  Bounds bounds() const { return m_bounds; }

  // Ends the reading thread, closing its connection. False when it has not ended within `within`: a
  // call hung in the database client; the thread is then left to end by itself.
  bool stop(std::chrono::milliseconds within);
  static constexpr std::chrono::milliseconds kStopWithin{500};
  // Reading threads of every reader still running: left hung, or not stopped yet. A program that ends
  // while one runs must end without running the database clients' own clean-up (std::_Exit).
  static int runningThreads();

 signals:
  void boardChanged(const Board& board);
  void standingsChanged(const Standings& standings);  // just after the board they were read with
  void answered(BoardReader::Ticket ticket, const ReaderAnswer& answer);

 public:
  struct Thread;  // one reading thread and what lives in it

 private:
  struct Request;
  struct Mailbox;

  Ticket post(std::unique_ptr<Request> request);
  void dispatch(Request& request);
  void startThread();
  void received(quint64 generation, Ticket ticket, const ReaderAnswer& answer, const Board& board,
                const std::optional<Standings>& standings);
  void armBound();
  void timedOut();
  bool endThread(std::chrono::milliseconds within);  // false: left behind, still in the client
  std::chrono::milliseconds boundOf(const Request& request) const;

  std::shared_ptr<Mailbox> m_mailbox;
  std::unique_ptr<Thread> m_thread;
  quint64 m_generation = 0;
  Ticket m_nextTicket = 1;
  std::deque<std::unique_ptr<Request>> m_pending;  // posted, not yet answered, oldest first
  QTimer m_bound;  // the oldest pending request's
  bool m_prepared = false;
  bool m_standingsOn = false;

  QString m_configPath;
  QString m_alias;
  QStringList m_params;
  Bounds m_bounds;

  Board m_board;
  Standings m_standings;
  std::deque<std::pair<Ticket, ReaderAnswer>> m_recent;  // the last answers, for a wait() that comes late
};

Q_DECLARE_METATYPE(ReaderAnswer)
