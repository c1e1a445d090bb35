#pragma once

// Private database servers for the tests, each on a free loopback port in a temp folder of its own with
// its own configuration; a server goes when its object goes (SIGTERM, then SIGKILL).
//
//   const MariaDbServer& shared = sharedMariaDb();         // the one most tests share
//   auto own = FirebirdServer::start();                    // a test that stops its server starts its own
//   own->pause();                                          // SIGSTOP: the server stops answering
//   own->halt(); own->restart();                           // the server goes, then comes back as it was
//
// The shared pair comes from the CTest fixture (tests/support/engine_servers.cpp, which names its state
// file in JUMPBOARD_TEST_SERVERS) or, for a test binary run by hand, is started on first use and stopped
// at exit. A server that cannot start throws std::runtime_error with the reason: no test skips for it.
//
// MariaDB: root@localhost (socket, no password) is the admin; over TCP the board's accounts root/tolpe
// (MySQL profiles) and SYSDBA/quillbarn (the InterBase profiles, when dblayer.ini sends them to
// MariaDB) may only SELECT. The private odbc.ini defines the data sources JumpLocal and JumpServer on
// this server, naming a database "jump" that is never made: which database a test reads, dblayer.ini
// says (JumpLocal;DATABASE=...).
// Firebird: SYSDBA/quillbarn (the InterBase profiles) and ROOT/tolpe (the MySQL profiles, when
// dblayer.ini sends them to Firebird) in the server's own security database.
//
// An MQTT broker (Debian's mosquitto) is started by each test that needs one: it starts in milliseconds,
// and the tests stop, pause and restart theirs.

#include <QProcessEnvironment>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TestServer {
 public:
  virtual ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  qint64 pid() const { return m_pid; }
  QString folder() const { return m_folder; }
  int port() const { return m_port; }
  void pause() const;   // SIGSTOP
  void resume() const;  // SIGCONT
  void stop();          // ends the process if this object started it, and removes its folder
  // A server this object started: halt() ends its process and keeps its folder and port; restart()
  // starts it again as it was, its databases as they were, and waits until it takes connections.
  void halt();
  void restart();

 protected:
  TestServer() = default;
  void save(QSettings& state, const QString& group) const;
  void load(const QSettings& state, const QString& group);
  void adopt(const QSettings& state, const QString& group);  // load, then stop it with this object

  // Starts the server process and waits until it takes connections; restart() does it again.
  void launch(const QString& program, const QStringList& arguments, const QString& log,
              const QProcessEnvironment& env, std::function<bool()> ready);

  QString m_folder;
  int m_port = 0;
  qint64 m_pid = 0;
  struct Launch {
    QString program;
    QStringList arguments;
    QString log;
    QProcessEnvironment env;
    std::function<bool()> ready;
  } m_launch;
  bool m_owned = false;  // started by this object (or adopted from a stale state file): stop at the end
};

class MariaDbServer : public TestServer {
 public:
  static std::unique_ptr<MariaDbServer> start();
  static std::unique_ptr<MariaDbServer> load(const QSettings& state, bool adopt = false);
  void save(QSettings& state) const;

  QString socket() const { return m_folder + QStringLiteral("/sock"); }
  QString odbcIni() const { return m_folder + QStringLiteral("/odbc/odbc.ini"); }
  QString odbcSysDir() const { return m_folder + QStringLiteral("/odbc"); }
  // An ODBC connection string that reaches `database` on this server without a data source.
  QString connectionString(const QString& database) const;
  // The admin's connection string: root over the socket.
  QString adminConnectionString() const;

 private:
  MariaDbServer() = default;
};

class FirebirdServer : public TestServer {
 public:
  static std::unique_ptr<FirebirdServer> start();
  static std::unique_ptr<FirebirdServer> load(const QSettings& state, bool adopt = false);
  void save(QSettings& state) const;

  // The name by which a client reaches the database file `path` through this server.
  QString url(const QString& path) const;

 private:
  FirebirdServer() = default;
};

// mosquitto on free loopback ports: MQTT over TCP, where only the accounts below may log in, the same over
// TLS, and MQTT over WebSockets for web pages, where anyone may read and nobody may write. Under kPrefix
// the board's account writes and the viewer's reads; nothing is kept across a restart. The TLS
// listener's certificate (for 127.0.0.1 and localhost) is signed by a CA made for this broker, ca().
class MosquittoServer : public TestServer {
 public:
  // `maxConnections` per listener; -1: as many as the process may open.
  static std::unique_ptr<MosquittoServer> start(int maxConnections = -1);

  int webSocketPort() const { return m_webSocketPort; }
  int tlsPort() const { return m_tlsPort; }
  QString ca() const { return m_folder + QStringLiteral("/ca.pem"); }
  QString log() const { return m_folder + QStringLiteral("/broker.log"); }

  static constexpr const char* kPrefix = "jumpboard/test";
  static constexpr const char* kBoardUser = "board";
  static constexpr const char* kBoardPassword = "snowgate-7";
  static constexpr const char* kViewerUser = "viewer";
  static constexpr const char* kViewerPassword = "larch-3";

 private:
  MosquittoServer() = default;
  int m_webSocketPort = 0;
  int m_tlsPort = 0;
};

// The servers most tests share (see above). The first call of sharedMariaDb() also points the process's
// ODBC configuration (ODBCINI, ODBCSYSINI) at the server's private files.
const MariaDbServer& sharedMariaDb();
const FirebirdServer& sharedFirebird();

// Folder of the shared servers' state file, from JUMPBOARD_TEST_SERVERS ("" when not run by CTest).
QString sharedServersStateFile();

// A loopback port no listener holds, picked where outgoing connections do not take theirs.
int unusedLoopbackPort();
