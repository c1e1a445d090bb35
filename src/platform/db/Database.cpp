#include "platform/db/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <algorithm>
#include <atomic>
#include <optional>

#include "platform/Logging.h"
#include "platform/db/AliasConfig.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FirebirdClient.h"
#include "platform/db/Query.h"
#include "platform/db/ResultSet.h"
#include "platform/db/StatementRunner.h"

namespace {

// Every Database gets its own Qt connection, so several windows or tests can live in one process.
QString uniqueConnectionName() {
  static std::atomic<int> serial{0};
  return QStringLiteral("DB#%1").arg(++serial);
}

QString errorText(const QSqlError& error, const QString& fallback) {
  const QString text = error.text().trimmed();
  return text.isEmpty() ? fallback : text;
}

// The ODBC connection string gets what the board needs of MariaDB Connector/ODBC unless the mapped
// name already says it: text in utf8mb4 whatever the tables' character sets, and bounded waits
// (CONN_TIMEOUT covers the server's greeting, which the ODBC login timeout does not; READ_TIMEOUT and
// WRITE_TIMEOUT a statement on an established connection). Other drivers ignore keywords they lack.
QString withOdbcAttributes(const QString& source, const AliasConfig& config) {
  QString text = source;
  const auto add = [&text](const QString& keyword, const QString& value) {
    for (const QString& part : text.split(u';')) {
      if (part.section(u'=', 0, 0).trimmed().compare(keyword, Qt::CaseInsensitive) == 0) return;
    }
    if (!text.endsWith(u';')) text += u';';
    text += keyword + u'=' + value;
  };
  add(QStringLiteral("CHARSET"), QStringLiteral("utf8mb4"));
  if (config.connectTimeout > 0) add(QStringLiteral("CONN_TIMEOUT"), QString::number(config.connectTimeout));
  // A statement has no more time than a whole refresh.
  int perStatement = config.readTimeout;
  if (config.refreshTimeout > 0 && (perStatement == 0 || config.refreshTimeout < perStatement))
    perStatement = config.refreshTimeout;
  if (perStatement > 0) {
    add(QStringLiteral("READ_TIMEOUT"), QString::number(perStatement));
    add(QStringLiteral("WRITE_TIMEOUT"), QString::number(perStatement));
  }
  return text;
}

// A database name for the log: an ODBC connection string may carry a password.
QString shownName(QString name) {
  static const QRegularExpression secret(QStringLiteral("\\b(PWD|PASSWORD)=[^;]*"),
                                         QRegularExpression::CaseInsensitiveOption);
  return name.replace(secret, QStringLiteral("\\1=***"));
}

}  // namespace

Database::Database(QObject* parent) : QObject(parent), m_connectionName(uniqueConnectionName()) {}

Database::~Database() {
  disconnect();
}

void Database::ensureDisconnected(const char* what) const {
  if (m_connected) {
    throw DatabaseError(QStringLiteral("Cannot change the %1 of database %2 while it is connected")
                            .arg(QString::fromUtf8(what), name()));
  }
}

void Database::setAliasName(const QString& alias) {
  ensureDisconnected("alias");
  m_alias = alias;
}

void Database::setParams(const QStringList& lines) {
  ensureDisconnected("parameters");
  m_params = lines;
}

void Database::setParam(int index, const QString& line) {
  ensureDisconnected("parameters");
  if (index < 0 || index >= m_params.size()) {
    throw DatabaseError(QStringLiteral("Parameter line %1 out of bounds (%2 lines)").arg(index).arg(m_params.size()));
  }
  m_params[index] = line;
}

QString Database::paramValue(const QString& paramName) const {
  for (const QString& line : m_params) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    if (QStringView(line).left(eq).trimmed().compare(paramName, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
  }
  return {};
}

namespace {

// "C:\IB_data\Jump.GDB": a drive letter, a colon and a path, as the profiles name their files.
bool namesWindowsDrive(const QString& name) {
#ifdef Q_OS_WIN
  Q_UNUSED(name);
  return false;
#else
  return name.size() > 2 && name.at(0).isLetter() && name.at(0).unicode() < 128 && name.at(1) == u':' &&
         (name.at(2) == u'\\' || name.at(2) == u'/');
#endif
}

// Where dblayer.ini says what an alias leads to, for the messages that send the installer there.
QString configPlace(const QString& configPath, const QString& alias) {
  return QStringLiteral("%1, section [%2]")
      .arg(configPath.isEmpty() ? QStringLiteral("dblayer.ini") : QDir::toNativeSeparators(configPath), alias);
}

// A driver that Qt cannot load: which one, where it was named, and what is there instead.
QString driverNotLoaded(const QString& driver, const QString& alias, const QString& configPath) {
  const QStringList installed = QSqlDatabase::drivers();
  QString text = installed.contains(driver)
                     ? QStringLiteral(
                           "The Qt SQL driver %1 is installed but could not be loaded (a library it needs "
                           "is missing).")
                           .arg(driver)
                     : QStringLiteral("The Qt SQL driver %1 is not installed.").arg(driver);
  text += QStringLiteral(
              " Alias %1 takes it from %2, or by default when no Driver= stands there. Installed "
              "drivers: %3.")
              .arg(alias, configPlace(configPath, alias),
                   installed.isEmpty() ? QStringLiteral("none") : installed.join(QStringLiteral(", ")));
  for (const QString& name : installed) {
    if (name != driver && name.compare(driver, Qt::CaseInsensitive) == 0)
      return text + QStringLiteral(" Driver names are written in capitals: %1.").arg(name);
  }
  static const QHash<QString, QString> debianPackages = {
      {QStringLiteral("QIBASE"), QStringLiteral("libqt6sql6-ibase")},
      {QStringLiteral("QODBC"), QStringLiteral("libqt6sql6-odbc")},
      {QStringLiteral("QSQLITE"), QStringLiteral("libqt6sql6-sqlite")},
      {QStringLiteral("QMYSQL"), QStringLiteral("libqt6sql6-mysql")},
      {QStringLiteral("QPSQL"), QStringLiteral("libqt6sql6-psql")}};
  if (const auto package = debianPackages.find(driver.toUpper()); package != debianPackages.end())
    text += QStringLiteral(" On Debian it comes with the package %1.").arg(*package);
  return text;
}

// The data source of an ODBC connection string: "JumpLocal;DATABASE=x" or "DSN=JumpLocal;...".
QString odbcDataSource(const QString& connection) {
  for (const QString& part : connection.split(u';')) {
    if (!part.contains(u'=')) return part.trimmed();
    if (part.section(u'=', 0, 0).trimmed().compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0)
      return part.section(u'=', 1).trimmed();
  }
  return connection;
}

// unixODBC could not find the data source: name it and the files it was looked for in (the driver
// manager's own rules: ODBCSYSINI names the folder of the system's odbc.ini, ODBCINI the user's file).
QString dataSourceNotFound(const QString& profileSource, const QString& connection, const QString& driverText,
                           const QString& alias, const QString& configPath) {
  const QString systemIni = qEnvironmentVariable("ODBCSYSINI", QStringLiteral("/etc")) + QStringLiteral("/odbc.ini");
  const QString userIni = qEnvironmentVariable("ODBCINI", QDir::homePath() + QStringLiteral("/.odbc.ini"));
  const QString source = odbcDataSource(connection);
  const QString mapped = source.compare(profileSource, Qt::CaseInsensitive) == 0
                             ? QString()
                             : QStringLiteral(" (the profile's %1, as dblayer.ini maps it)").arg(profileSource);
  return QStringLiteral(
             "The ODBC data source %1%2 is not defined. ODBC looks for it in %3 (%4) and in %5 (%6). "
             "Add a section [%1] to one of them that names the MariaDB ODBC driver, the server and the "
             "database, or map %7 to a data source that exists in %8. (%9)")
      .arg(source, mapped, systemIni,
           qEnvironmentVariableIsSet("ODBCSYSINI") ? QStringLiteral("ODBCSYSINI names its folder")
                                                   : QStringLiteral("the system's; ODBCSYSINI names another folder"),
           userIni,
           qEnvironmentVariableIsSet("ODBCINI") ? QStringLiteral("ODBCINI names it")
                                                : QStringLiteral("the user's; ODBCINI names another file"),
           profileSource, configPlace(configPath, alias), driverText);
}

}  // namespace

void Database::connect() {
  if (m_connected) return;
  const AliasConfig config = AliasConfig::load(m_configPath, m_alias);
  if (config.driver.isEmpty()) throw DatabaseError(QStringLiteral("Unknown database alias: %1").arg(m_alias));

  // The profile names its database by "ODBC DSN" (MySQL lists) or by "SERVER NAME" (InterBase lists).
  // The MySQL local list carries both with the same value; a "DATABASE NAME" line is not used, since
  // the data source itself names its database. With QODBC the mapped value is the DSN, or a whole
  // ODBC connection string when dblayer.ini maps the DSN to one.
  QString source = paramValue(QStringLiteral("ODBC DSN"));
  if (source.isEmpty()) source = paramValue(QStringLiteral("SERVER NAME"));
  QString databaseName = config.mapName(source);
  const QString user = paramValue(QStringLiteral("USER NAME"));
  const QString password = paramValue(QStringLiteral("PASSWORD"));
  if (config.driver == QLatin1String("QODBC") && !databaseName.isEmpty())
    databaseName = withOdbcAttributes(databaseName, config);

  QString failure;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(config.driver, m_connectionName);
    if (!db.isValid()) {
      failure = driverNotLoaded(config.driver, m_alias, m_configPath);
    } else if (databaseName.isEmpty()) {
      failure = QStringLiteral("No database named for alias %1").arg(m_alias);
    } else if (namesWindowsDrive(databaseName)) {
      // The profiles speak of Windows drives; here such a name leads nowhere (Firebird would even take
      // "C" for a host to look up). Tell the installer where to say what it means on this machine.
      failure = QStringLiteral("%1 is not a database on this machine: map it in %2, section [%3]")
                    .arg(databaseName, m_configPath.isEmpty() ? QStringLiteral("dblayer.ini") : m_configPath, m_alias);
    } else if (config.driver == QLatin1String("QSQLITE") && !QFileInfo(databaseName).isFile()) {
      // SQLite would create an empty database; the board only reads, so a missing file is a failure.
      failure = QStringLiteral("unable to open database file: %1").arg(databaseName);
    } else {
      // QIBASE gives the client no connect timeout: a first attach with one finds a server that does
      // not answer within ConnectTimeout instead of the client's 180 s.
      if (config.driver == QLatin1String("QIBASE") && FirebirdClient::namesServer(databaseName))
        failure = FirebirdClient::tryAttach(databaseName, user, password, config.connectTimeout);
      if (failure.isEmpty()) {
        db.setDatabaseName(databaseName);
        db.setUserName(user);
        db.setPassword(password);
        db.setConnectOptions(config.options);
        if (!db.open()) {
          failure = errorText(db.lastError(), QStringLiteral("Unable to open database %1").arg(databaseName));
          if (config.driver == QLatin1String("QODBC") && failure.contains(QLatin1String("Data source name not found")))
            failure = dataSourceNotFound(source, databaseName, failure, m_alias, m_configPath);
        }
      }
    }
  }
  if (!failure.isEmpty()) {
    QSqlDatabase::removeDatabase(m_connectionName);
    qCWarning(lcDb).noquote() << QStringLiteral("cannot connect to %1 (%2):").arg(m_alias, shownName(databaseName)) << failure;
    throw DatabaseError(failure);
  }
  qCInfo(lcDb).noquote() << QStringLiteral("%1 to %2 (%3, %4)")
                                .arg(m_everConnected ? QStringLiteral("connected again") : QStringLiteral("connected"),
                                     m_alias, config.driver, shownName(databaseName));
  m_everConnected = true;
  m_driver = config.driver;
  m_readTimeout = config.readTimeout;
  m_refreshTimeout = config.refreshTimeout;
  m_connected = true;
  m_runner = StatementRunner::forConnection(handle(), config.connections);
}

void Database::disconnect() {
  for (Query* query : m_queries) query->close();
  m_refreshResults.clear();  // results must not outlive their connection
  if (!m_connected) return;
  {
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    const Watchdog::Scope watch = watchServerCall();  // ending a transaction and detaching wait for the server
    m_runner.reset();
    db.close();
  }
  QSqlDatabase::removeDatabase(m_connectionName);
  m_connected = false;
  m_driver.clear();
}

bool Database::connected() const {
  return m_connected;
}

QSqlDatabase Database::handle() const {
  return m_connected ? QSqlDatabase::database(m_connectionName, false) : QSqlDatabase();
}

QString Database::driverName() const {
  return m_connected ? m_driver : AliasConfig::load(m_configPath, m_alias).driver;
}

QString Database::literalText(const QString& value) const {
  if (value.contains(QChar(0))) throw DatabaseError(QStringLiteral("A text value holds a NUL character"));
  QString text = value;
  text.replace(u'\'', QStringLiteral("''"));
  const QString driver = driverName();
  if (driver == QLatin1String("QODBC") || driver == QLatin1String("QMYSQL")) {
    text.replace(u'\\', QStringLiteral("\\\\"));
  }
  return text;
}

Watchdog::Scope Database::watchServerCall() {
  using std::chrono::milliseconds;
  if (m_driver != QLatin1String("QIBASE")) return Watchdog::Scope(nullptr, {}, {});
  // A call ends at ReadTimeout, and within a refresh where the refresh's own time does.
  std::optional<milliseconds> limit;
  if (m_readTimeout > 0) limit = std::chrono::seconds(m_readTimeout);
  if (m_refreshDepth > 0 && m_refreshTimed) {
    const auto left = std::max(milliseconds(1), std::chrono::duration_cast<milliseconds>(
                                                    m_refreshDeadline - std::chrono::steady_clock::now()));
    limit = limit ? std::min(*limit, left) : left;
  }
  if (!limit) return Watchdog::Scope(nullptr, {}, {});
  const unsigned attachment = FirebirdClient::attachmentOf(handle());
  if (attachment == 0) return Watchdog::Scope(nullptr, {}, {});
  if (!m_watchdog) m_watchdog = std::make_unique<Watchdog>();
  return Watchdog::Scope(m_watchdog.get(), *limit, [attachment] { FirebirdClient::abort(attachment); });
}

void Database::startRefreshClock() {
  if (m_refreshDepth == 0 || m_refreshTimeout <= 0 || m_refreshTimed) return;
  m_refreshTimed = true;
  m_refreshDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_refreshTimeout);
}

void Database::checkRefreshTime(const QString& statement) {
  if (m_refreshDepth == 0 || m_refreshTimeout <= 0) return;
  startRefreshClock();
  if (std::chrono::steady_clock::now() < m_refreshDeadline) return;
  throw DatabaseError(QStringLiteral("The refresh took longer than %1 s (RefreshTimeout)").arg(m_refreshTimeout),
                      statement);
}

void Database::serverCall(const QString& statement, const std::function<void()>& call) {
  checkRefreshTime(statement);
  const Watchdog::Scope watch = watchServerCall();
  call();
}

namespace {
std::atomic<std::uint64_t> g_statementsRead{0};
}  // namespace

std::uint64_t Database::statementsRead() {
  return g_statementsRead.load(std::memory_order_relaxed);
}

void Database::noteRead(const QString& statement) {
  if (m_refreshDepth > 0) {
    if (m_refreshStatements.contains(statement)) return;
    m_refreshStatements.append(statement);
  }
  g_statementsRead.fetch_add(1, std::memory_order_relaxed);
  qCDebug(lcDb).noquote() << "statement" << statement;
}

std::shared_ptr<ResultSet> Database::run(const QString& statement) {
  const bool inRefresh = m_refreshDepth > 0;
  noteRead(statement);
  if (inRefresh) {
    if (std::shared_ptr<ResultSet> held = m_refreshResults.value(statement)) return held;
  }
  std::shared_ptr<ResultSet> result;
  serverCall(statement, [&] { result = m_runner->run(statement, inRefresh); });
  if (inRefresh) m_refreshResults.insert(statement, result);
  return result;
}

std::vector<StatementOutcome> Database::read(const QStringList& statements, const QStringList& ahead) {
  std::vector<StatementOutcome> outcomes(std::size_t(statements.size()));
  if (statements.isEmpty()) return outcomes;
  const RefreshScope scope(*this);
  if (!m_connected) {
    try {
      connect();
    } catch (const DatabaseError& e) {
      outcomes.front().failure = e;
      return outcomes;
    }
  }
  startRefreshClock();

  // What the refresh holds already answers at once; the rest goes to the runner, each text once.
  StatementRunner::Level level;
  for (const QString& statement : statements) {
    noteRead(statement);
    if (!m_refreshResults.contains(statement) && !level.statements.contains(statement))
      level.statements.append(statement);
  }
  for (const QString& statement : ahead)
    if (!m_refreshResults.contains(statement) && !level.statements.contains(statement)) level.ahead.append(statement);
  level.serverCall = [this](const QString& statement, const std::function<void()>& call) {
    serverCall(statement, call);
  };
  if (!level.statements.isEmpty()) m_runner->runLevel(level);
  level.outcomes.resize(std::size_t(level.statements.size()));

  for (auto it = level.readAlong.cbegin(); it != level.readAlong.cend(); ++it)
    if (level.ahead.contains(it.key())) m_refreshResults.insert(it.key(), it.value());
  for (qsizetype i = 0; i < level.statements.size(); ++i)
    if (const auto& result = level.outcomes[std::size_t(i)].result)
      m_refreshResults.insert(level.statements.at(i), result);
  for (qsizetype i = 0; i < statements.size(); ++i) {
    const QString& statement = statements.at(i);
    if (const std::shared_ptr<ResultSet> held = m_refreshResults.value(statement)) {
      outcomes[std::size_t(i)].result = held;
    } else if (const qsizetype at = level.statements.indexOf(statement); at >= 0) {
      outcomes[std::size_t(i)] = level.outcomes[std::size_t(at)];
    }
  }
  return outcomes;
}

Database::RefreshScope::RefreshScope(Database& db) : m_db(db) {
  if (m_db.m_refreshDepth++ > 0) return;
  m_db.m_refreshStatements.clear();
  m_db.m_refreshResults.clear();
  m_db.m_refreshTimed = false;
}

Database::RefreshScope::~RefreshScope() {
  if (--m_db.m_refreshDepth > 0) return;
  m_db.m_refreshResults.clear();
  if (!m_db.m_runner) return;
  const Watchdog::Scope watch = m_db.watchServerCall();
  m_db.m_runner->endRefresh();
}

void Database::attach(Query* q) {
  m_queries.append(q);
}

void Database::detach(Query* q) {
  m_queries.removeAll(q);
}
