#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/db/StatementRunner.h"
#include "platform/db/Watchdog.h"

class QSqlDatabase;
class Query;

// The board's one named connection "DB": an alias (looked up in dblayer.ini) and an ordered list of
// parameter lines "NAME=value", counted from 0. Alias and lines may change only while disconnected.
class Database : public QObject {
  Q_OBJECT

 public:
  explicit Database(QObject* parent = nullptr);
  ~Database() override;

  static QString name() { return QStringLiteral("DB"); }

  QString aliasName() const { return m_alias; }
  void setAliasName(const QString& alias);  // throws DatabaseError while connected

  const QStringList& params() const { return m_params; }
  void setParams(const QStringList& lines);       // throws DatabaseError while connected
  void setParam(int index, const QString& line);  // replaces line `index`; throws while connected
  QString paramValue(const QString& name) const;  // value of the first line "name=..." (case-blind)

  // Path of dblayer.ini; empty means no configuration file (built-in defaults only).
  void setConfigPath(const QString& path) { m_configPath = path; }
  QString configPath() const { return m_configPath; }

  void connect();     // throws DatabaseError with the driver's message
  void disconnect();  // closes every query on this connection first; no effect when not connected
  bool connected() const;

  // The statements of one refresh, from its construction to its end. On Firebird they read one
  // read-only snapshot of the database (one transaction for the refresh, begun with its first statement,
  // where each statement would have had one of its own), on SQLite one read transaction. Whatever the
  // engine, a statement whose text comes again within the refresh has the result it had and is not sent
  // again; over ODBC (MariaDB) each statement reads the database as it is when it runs. Scopes may nest;
  // the outermost one counts. Once it has ended, nothing of the refresh is held on the server. The
  // statements of a refresh together have the alias's RefreshTimeout: one that would start past it
  // fails, and a Firebird call under way is broken off when it comes.
  class RefreshScope {
   public:
    explicit RefreshScope(Database& db);
    ~RefreshScope();
    RefreshScope(const RefreshScope&) = delete;
    RefreshScope& operator=(const RefreshScope&) = delete;

   private:
    Database& m_db;
  };

  // Reads `statements` (texts as sent), which do not depend on one another, at once where the engine
  // gains by it (StatementRunner::runLevel), within the refresh now running or a scope of their own. A
  // text the refresh has read already has the result it had. `ahead`: statements the refresh will
  // probably ask for later, which the engine may read along where that costs it nothing more. Connects
  // first when needed. Each statement's outcome, in their order; a failure goes to its statement, and
  // those after it may be left unrun. Never throws.
  std::vector<StatementOutcome> read(const QStringList& statements, const QStringList& ahead = {});
  // The statements asked for within the refresh now running, in their order, each text once.
  const QStringList& refreshStatements() const { return m_refreshStatements; }
  // Statements that every Database of the process has been asked for so far, a text once per refresh:
  // the benchmarks' statements per refresh.
  static std::uint64_t statementsRead();

  // The text to put between single quotes so that `value` stays one literal on this engine: quotes
  // doubled everywhere, backslashes doubled too where the engine reads them as escapes (QODBC, QMYSQL:
  // MariaDB). A NUL character cannot travel in a literal: throws DatabaseError.
  QString literalText(const QString& value) const;

  // The Qt connection; valid only while connected.
  QSqlDatabase handle() const;
  // The Qt driver of the connection, or while disconnected the one the alias names in dblayer.ini.
  QString driverName() const;

 private:
  friend class Query;
  void attach(Query* q);
  void detach(Query* q);
  std::shared_ptr<ResultSet> run(const QString& statement);  // throws DatabaseError
  void noteRead(const QString& statement);  // logs and counts a statement asked for, once per refresh
  void ensureDisconnected(const char* what) const;
  // Bounds one call that waits on the server (a statement with its fetches, a refresh's end, a detach)
  // by the alias's ReadTimeout, and within a refresh by what is left of its RefreshTimeout, where the
  // driver has no bound of its own (QIBASE): past it the call is broken off and fails like a lost
  // connection.
  Watchdog::Scope watchServerCall();
  void startRefreshClock();                         // the refresh's time runs from its first statement
  void checkRefreshTime(const QString& statement);  // throws DatabaseError past the refresh's time
  void serverCall(const QString& statement, const std::function<void()>& call);  // StatementRunner::ServerCall

  QString m_alias;
  QStringList m_params;
  QString m_configPath;
  QString m_driver;
  QString m_connectionName;
  bool m_connected = false;
  bool m_everConnected = false;  // a later connection is a reconnection, for the log
  int m_readTimeout = 0;     // seconds, of the connection now open
  int m_refreshTimeout = 0;  // seconds, of the connection now open
  // The refresh under way: its time runs from its first statement, once connected.
  bool m_refreshTimed = false;
  std::chrono::steady_clock::time_point m_refreshDeadline;
  std::unique_ptr<Watchdog> m_watchdog;
  QList<Query*> m_queries;
  std::unique_ptr<StatementRunner> m_runner;  // while connected
  int m_refreshDepth = 0;
  QStringList m_refreshStatements;
  QHash<QString, std::shared_ptr<ResultSet>> m_refreshResults;  // by text, within the refresh
};
