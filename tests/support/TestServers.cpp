/*
 * Starts and stops private MariaDB, Firebird and mosquitto servers for the tests, each in a
 * temporary folder of its own on a loopback port below the kernel's range for outgoing
 * connections. Each start checks the tools, writes the configuration, prepares data, accounts or
 * certificates, then launches the server detached with TestServer::launch and polls until it
 * answers. TestServer keeps the pid, port, folder and launch arguments, so halt, restart, pause
 * and resume can act on the same process, and save, load and adopt carry that state through a
 * QSettings file. sharedMariaDb and sharedFirebird start one pair per process, or load the pair an
 * outside fixture named in JUMPBOARD_TEST_SERVERS.
 */
#include "support/TestServers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString& what) {
  throw std::runtime_error(what.toStdString());
}

// Fails when the build found no path for the tool: an empty path, a path that ends in NOTFOUND, or
// a path to a file that is not there.
QString tool(const char* path, const char* package) {
  const QString p = QString::fromUtf8(path);
  if (p.isEmpty() || p.endsWith(QLatin1String("NOTFOUND")) || !QFileInfo(p).exists())
    fail(QStringLiteral("%1 is missing: install %2 (scripts/setup)").arg(p, QString::fromUtf8(package)));
  return p;
}

// Whether a listener could bind `port` on loopback now.
bool bindable(int port) {
  // The socket is closed at once, so the answer can go stale before the caller binds the port
  // itself.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(quint16(port));
  const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(s);
  return ok;
}

// The lowest port the kernel hands out to outgoing connections and to binds of port 0.
int ephemeralLow() {
  QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
  if (range.open(QIODevice::ReadOnly)) {
    bool ok = false;
    // The file holds two numbers, for example "32768\t60999\n"; simplified turns that into "32768
    // 60999" and section 0 gives the lower bound, 32768.
    const int low = QString::fromLatin1(range.readAll()).simplified().section(u' ', 0, 0).toInt(&ok);
    if (ok) return low;
  }
  // Used when the file is missing or cannot be read as a number.
  return 32768;
}

bool portAnswers(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(quint16(port));
  // A connect succeeds only once something listens on the port.
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(s);
  return ok;
}

// A process that has ended but waits for its parent to collect it counts as gone.
bool alive(qint64 pid) {
  // Signal 0 sends nothing; kill returns non-zero when no process has that pid.
  if (pid <= 0 || ::kill(pid_t(pid), 0) != 0) return false;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  // Without /proc the process counts as alive, because the kill check passed.
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray text = stat.readAll();
  const qsizetype close = text.lastIndexOf(')');
  // The stat line reads like "1234 (mariadbd) Z ...": lastIndexOf finds the last ')' at 14, since
  // the command name may itself hold ')', and the state letter is two places on, at 16.
  return !(close > 0 && text.size() > close + 2 && text.at(close + 2) == 'Z');
}

QString readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

void writeFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail(QStringLiteral("cannot write %1").arg(path));
  f.write(data);
}

QString newFolder(const char* what) {
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/jumpboard-%1-XXXXXX").arg(QString::fromUtf8(what)));
  if (!dir.isValid()) fail(QStringLiteral("no temp folder for the %1 server").arg(QString::fromUtf8(what)));
  // The folder must outlive this QTemporaryDir; TestServer::stop removes it.
  dir.setAutoRemove(false);
  return dir.path();
}

// Runs a tool to its end; throws with its output when it fails.
void run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = {}) {
  QProcess p;
  // An empty environment means the child inherits this process's own.
  if (!env.isEmpty()) p.setProcessEnvironment(env);
  // Merged channels let the failure message carry both stdout and stderr.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  // The tool gets up to 120 s; a timeout, a crash or a non-zero exit all fail with the tool's
  // output and QProcess's error text.
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    p.kill();
    fail(QStringLiteral("%1 %2 failed: %3")
             .arg(program, arguments.join(u' '), QString::fromLocal8Bit(p.readAll()) + p.errorString()));
  }
}

qint64 launch(const QString& program, const QStringList& arguments, const QString& log,
              const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  // startDetached lets the server outlive this QProcess and returns only its pid, so it is never
  // reaped here; alive therefore treats a zombie as gone.
  QProcess p;
  p.setProgram(program);
  p.setArguments(arguments);
  p.setProcessEnvironment(env);
  p.setStandardOutputFile(log);
  // Both streams go to the same log, which waitUntilReady shows when start-up fails.
  p.setStandardErrorFile(log, QIODevice::Append);
  p.setStandardInputFile(QProcess::nullDevice());
  qint64 pid = 0;
  if (!p.startDetached(&pid)) fail(QStringLiteral("cannot start %1: %2").arg(program, p.errorString()));
  return pid;
}

// Polls until the server takes connections; a server that dies or takes too long fails with its log.
void waitUntilReady(qint64 pid, const QString& log, const std::function<bool()>& ready) {
  // Polls every 50 ms for at most 60 s, and checks that the process lives before checking the
  // deadline, so a crash fails at once with the log.
  QDeadlineTimer deadline(60000);
  while (!ready()) {
    if (!alive(pid)) fail(QStringLiteral("the server ended at start-up:\n%1").arg(readAll(log)));
    if (deadline.hasExpired()) fail(QStringLiteral("the server did not start in 60 s:\n%1").arg(readAll(log)));
    QThread::msleep(50);
  }
}

QString currentUser() {
  const passwd* pw = ::getpwuid(::geteuid());
  // When the effective user has no passwd entry, the servers are told to run as root.
  return pw ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("root");
}

}  // namespace

// With a low bound of 32768, bounded(22768) yields 0 to 22767, so the port lies in 10000 to 32767;
// after 200 ports that would not bind, or when the low bound is 10000 or less, the kernel picks
// one.
int unusedLoopbackPort() {
  // Picked below the kernel's range for outgoing connections: a port from that range can be taken by
  // any client socket before the server binds it, which made a server fail to start now and then.
  const int low = ephemeralLow();
  if (low > 10000) {
    for (int attempt = 0; attempt < 200; ++attempt) {
      const int port = 10000 + int(QRandomGenerator::global()->bounded(quint32(low - 10000)));
      if (bindable(port)) return port;
    }
  }
  // Binding port 0 asks the kernel for a free port, and getsockname reads back which one it gave.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (s >= 0) ::close(s);
    fail(QStringLiteral("no free loopback port"));
  }
  ::close(s);
  return ntohs(address.sin_port);
}

// --- any server -----------------------------------------------------------------------------------------

TestServer::~TestServer() {
  // A destructor that throws while the stack unwinds ends the program, so failures of stop are
  // dropped here.
  try {
    stop();
  } catch (...) {
  }
}

void TestServer::pause() const {
  // SIGSTOP freezes the server without closing its sockets, so clients see it stop answering; pid
  // 0 or below means nothing was started or loaded.
  if (m_pid > 0) ::kill(pid_t(m_pid), SIGSTOP);
}

void TestServer::resume() const {
  if (m_pid > 0) ::kill(pid_t(m_pid), SIGCONT);
}

namespace {

void endProcess(qint64 pid) {
  // SIGCONT comes first because a paused server cannot act on SIGTERM.
  if (!alive(pid)) return;
  ::kill(pid_t(pid), SIGCONT);
  ::kill(pid_t(pid), SIGTERM);
  // Gives the server 20 s to shut down cleanly, then kills it and waits for it to go without a
  // time limit.
  QDeadlineTimer deadline(20000);
  while (alive(pid) && !deadline.hasExpired()) QThread::msleep(20);
  if (alive(pid)) ::kill(pid_t(pid), SIGKILL);
  while (alive(pid)) QThread::msleep(20);
}

}  // namespace

void TestServer::stop() {
  // Only a server this object started or adopted is stopped, and m_owned is cleared first, so a
  // second call, such as the destructor's after an explicit stop, does nothing.
  if (!m_owned) return;
  m_owned = false;
  endProcess(m_pid);
  // The folder is removed only when it lies under the temporary directory.
  if (!m_folder.isEmpty() && m_folder.startsWith(QDir::tempPath())) QDir(m_folder).removeRecursively();
}

void TestServer::halt() {
  // Unlike stop, halt keeps m_owned, the folder and m_launch, so restart can launch the same
  // server again on the same data and port.
  if (!m_owned || m_launch.program.isEmpty()) fail(QStringLiteral("only a server this test started can halt"));
  endProcess(m_pid);
}

void TestServer::restart() {
  if (!m_owned || m_launch.program.isEmpty()) fail(QStringLiteral("only a server this test started can restart"));
  // A server that still runs is left as it is.
  if (alive(m_pid)) return;
  // Reruns the saved launch; the port is in the saved arguments or configuration, so clients
  // reconnect to the same place.
  launch(m_launch.program, m_launch.arguments, m_launch.log, m_launch.env, m_launch.ready);
}

void TestServer::launch(const QString& program, const QStringList& arguments, const QString& log,
                        const QProcessEnvironment& env, std::function<bool()> ready) {
  // Stored before starting, so a restart repeats exactly this launch.
  m_launch = {program, arguments, log, env, ready};
  // The leading :: calls the file's free launch, not this member.
  m_pid = ::launch(program, arguments, log, env);
  waitUntilReady(m_pid, log, ready);
}

void TestServer::save(QSettings& state, const QString& group) const {
  // Written as group/folder, group/port and group/pid, the keys that load reads back.
  state.beginGroup(group);
  state.setValue(QStringLiteral("folder"), m_folder);
  state.setValue(QStringLiteral("port"), m_port);
  state.setValue(QStringLiteral("pid"), m_pid);
  state.endGroup();
}

void TestServer::load(const QSettings& state, const QString& group) {
  m_folder = state.value(group + QStringLiteral("/folder")).toString();
  m_port = state.value(group + QStringLiteral("/port")).toInt();
  m_pid = state.value(group + QStringLiteral("/pid")).toLongLong();
  // Any missing or non-positive value fails, naming the group and the state file.
  if (m_folder.isEmpty() || m_port <= 0 || m_pid <= 0)
    fail(QStringLiteral("no %1 server in %2").arg(group, state.fileName()));
}

// Unlike a plain load, an adopted server is owned, so this object's stop or destructor ends it and
// removes its folder.
void TestServer::adopt(const QSettings& state, const QString& group) {
  load(state, group);
  m_owned = true;
}

// --- MariaDB -------------------------------------------------------------------------------------------

std::unique_ptr<MariaDbServer> MariaDbServer::start() {
  // Every tool is checked before any folder is made, so a missing package fails before anything is
  // left behind.
  const QString mariadbd = tool(JUMPBOARD_MARIADBD, "mariadb-server");
  const QString installDb = tool(JUMPBOARD_MARIADB_INSTALL_DB, "mariadb-server");
  const QString client = tool(JUMPBOARD_MARIADB_CLIENT, "mariadb-client");
  const QString driver = tool(JUMPBOARD_MAODBC, "odbc-mariadb");

  std::unique_ptr<MariaDbServer> server(new MariaDbServer);
  server->m_folder = newFolder("mariadb");
  server->m_owned = true;
  const QString data = server->m_folder + QStringLiteral("/data");
  const QString log = server->m_folder + QStringLiteral("/server.log");
  // Small logs and pool: test data needs no durability, and a fresh server is made in about a second.
  const QStringList common = {QStringLiteral("--no-defaults"),
                              QStringLiteral("--datadir=") + data,
                              QStringLiteral("--user=") + currentUser(),
                              QStringLiteral("--lower-case-table-names=1"),
                              QStringLiteral("--innodb-log-file-size=4M"),
                              QStringLiteral("--innodb-buffer-pool-size=32M")};
  // The installer gets the same common options as the server below, so the server opens the data
  // directory as it was made.
  run(installDb, common + QStringList{QStringLiteral("--auth-root-authentication-method=normal"),
                                      QStringLiteral("--skip-test-db"), QStringLiteral("--skip-name-resolve")});

  server->m_port = unusedLoopbackPort();
  // Port and socket are copied into locals so the ready check owns them by value, apart from the
  // server object.
  const QString socket = server->socket();
  const int port = server->m_port;
  // Ready means both the socket file exists and the TCP port takes connections: the admin string
  // uses the socket, the board's accounts use TCP.
  server->launch(
      mariadbd,
      common + QStringList{QStringLiteral("--port=%1").arg(server->m_port), QStringLiteral("--bind-address=127.0.0.1"),
                           QStringLiteral("--socket=") + server->socket(),
                           QStringLiteral("--pid-file=") + server->m_folder + QStringLiteral("/pid"),
                           QStringLiteral("--character-set-server=utf8mb4"),
                           QStringLiteral("--collation-server=utf8mb4_general_ci"),
                           // clients over TCP are their address, so root@127.0.0.1
                           // is the board's account, not root@localhost
                           QStringLiteral("--skip-name-resolve"), QStringLiteral("--innodb-flush-log-at-trx-commit=0"),
                           QStringLiteral("--max-connections=400")},
      log, QProcessEnvironment::systemEnvironment(),
      [port, socket] { return QFileInfo::exists(socket) && portAnswers(port); });

  // mariadb-install-db gave root@127.0.0.1 every right and no password; the board's accounts may read only.
  const char* accounts =
      "DROP USER IF EXISTS 'root'@'127.0.0.1', 'root'@'::1';"
      "CREATE USER 'root'@'127.0.0.1' IDENTIFIED BY 'tolpe';"
      "GRANT SELECT ON *.* TO 'root'@'127.0.0.1';"
      "CREATE USER 'SYSDBA'@'127.0.0.1' IDENTIFIED BY 'quillbarn';"
      "GRANT SELECT ON *.* TO 'SYSDBA'@'127.0.0.1';";
  // Runs over the socket as root@localhost, which the statement leaves untouched, so it keeps
  // every right the installer gave it.
  run(client, {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socket, QStringLiteral("--user=root"),
               QStringLiteral("--execute=") + QString::fromUtf8(accounts)});

  // The data sources of the MySQL profiles. No character set here: the layer sets the connection's own.
  QDir().mkpath(server->odbcSysDir());
  QByteArray ini;
  for (const char* dsn : {"JumpLocal", "JumpServer"}) {
    ini += QStringLiteral("[%1]\nDriver=%2\nServer=127.0.0.1\nPort=%3\nDatabase=jump\n\n")
               .arg(QString::fromUtf8(dsn), driver)
               .arg(port)
               .toUtf8();
  }
  writeFile(server->odbcIni(), ini);
  // An empty odbcinst.ini: the Driver entries are full paths, so no installed driver list is
  // needed, and the machine's own is not read.
  writeFile(server->odbcSysDir() + QStringLiteral("/odbcinst.ini"), {});
  return server;
}

// Without adopt the server is only read from the state file and is not owned, so destroying it
// leaves the process running.
std::unique_ptr<MariaDbServer> MariaDbServer::load(const QSettings& state, bool adopt) {
  std::unique_ptr<MariaDbServer> server(new MariaDbServer);
  if (adopt)
    server->adopt(state, QStringLiteral("mariadb"));
  else
    server->TestServer::load(state, QStringLiteral("mariadb"));
  return server;
}

void MariaDbServer::save(QSettings& state) const {
  TestServer::save(state, QStringLiteral("mariadb"));
}

QString MariaDbServer::connectionString(const QString& database) const {
  return QStringLiteral("DRIVER=%1;SERVER=127.0.0.1;PORT=%2;DATABASE=%3")
      .arg(QString::fromUtf8(JUMPBOARD_MAODBC))
      .arg(m_port)
      .arg(database);
}

QString MariaDbServer::adminConnectionString() const {
  // SOCKET names the Unix socket, so this connects as root@localhost with every right and no
  // password, unlike the read-only accounts at 127.0.0.1.
  return QStringLiteral("DRIVER=%1;SERVER=localhost;SOCKET=%2;UID=root;PWD=;CHARSET=utf8mb4")
      .arg(QString::fromUtf8(JUMPBOARD_MAODBC), socket());
}

// --- Firebird ------------------------------------------------------------------------------------------

std::unique_ptr<FirebirdServer> FirebirdServer::start() {
  const QString firebird = tool(JUMPBOARD_FIREBIRD_SERVER, "firebird3.0-server");
  const QString isql = tool(JUMPBOARD_ISQL, "firebird3.0-utils");
  const QString confDir = tool(JUMPBOARD_FIREBIRD_CONF_DIR, "firebird3.0-common");
  const QString securityDb = tool(JUMPBOARD_FIREBIRD_SECURITY_DB, "firebird3.0-server");

  std::unique_ptr<FirebirdServer> server(new FirebirdServer);
  server->m_folder = newFolder("firebird");
  server->m_owned = true;
  const QString folder = server->m_folder;
  server->m_port = unusedLoopbackPort();

  // The client and server read their configuration from $FIREBIRD: the machine's files with this
  // server's port, address and security database.
  for (const QString& name : QDir(confDir).entryList({QStringLiteral("*.conf")}, QDir::Files)) {
    QFile source(confDir + u'/' + name);
    if (!source.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read %1").arg(source.fileName()));
    QByteArray text;
    for (const QByteArray& line : source.readAll().split('\n')) {
      const QByteArray key = line.trimmed().split('=').value(0).trimmed().toLower();
      if (name == QLatin1String("firebird.conf") &&
          (key == "remoteserviceport" || key == "remotebindaddress" || key == "securitydatabase"))
        continue;
      // The alias keeps its block of settings below it; only its file changes.
      if (name == QLatin1String("databases.conf") && key == "security.db") {
        // The alias's own line is rewritten to this folder's copy of the security database.
        text += QStringLiteral("security.db = %1/security.fdb\n").arg(folder).toUtf8();
        continue;
      }
      text += line + '\n';
    }
    // Appended after the machine's settings, so this server listens on its own port and only on
    // loopback.
    if (name == QLatin1String("firebird.conf"))
      // SecurityDatabase too: without it the users below would be set in the machine's security database.
      text +=
          QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2/security.fdb\n")
              .arg(server->m_port)
              .arg(folder)
              .toUtf8();
    // The character set module is named in fbintl.conf as $(root)/intl/fbintl, and the root is $FIREBIRD.
    // A copy, not a link: through a link the module loads but its character sets (SJIS_0208 among them)
    // stay "not installed".
    if (name == QLatin1String("fbintl.conf")) {
      const QString intl = tool(JUMPBOARD_FIREBIRD_INTL_DIR, "firebird3.0-server-core");
      QDir().mkpath(folder + QStringLiteral("/intl"));
      // fbintl.conf is written twice: into intl, where the module sits, and into the folder itself
      // like every other .conf file.
      writeFile(folder + QStringLiteral("/intl/") + name, text);
      if (!QFile::copy(intl + QStringLiteral("/libfbintl.so"), folder + QStringLiteral("/intl/libfbintl.so")))
        fail(QStringLiteral("cannot copy %1/libfbintl.so").arg(intl));
    }
    writeFile(folder + u'/' + name, text);
  }
  // QFile::copy does not overwrite; the folder is new, so the copy only fails when the source
  // cannot be read.
  if (!QFile::copy(securityDb, folder + QStringLiteral("/security.fdb")))
    fail(QStringLiteral("cannot copy %1").arg(securityDb));
  // Makes the copy readable and writable by its owner, as the server and isql must change it.
  QFile::setPermissions(folder + QStringLiteral("/security.fdb"), QFile::ReadOwner | QFile::WriteOwner);
  QDir().mkpath(folder + QStringLiteral("/lock"));

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("FIREBIRD"), folder);
  env.insert(QStringLiteral("FIREBIRD_LOCK"), folder + QStringLiteral("/lock"));
  // The caller's ISC_USER and ISC_PASSWORD are removed, so neither isql nor the server is run with
  // credentials from outside this test.
  env.remove(QStringLiteral("ISC_USER"));
  env.remove(QStringLiteral("ISC_PASSWORD"));

  writeFile(folder + QStringLiteral("/users.sql"),
            "CREATE OR ALTER USER SYSDBA PASSWORD 'quillbarn';\n"
            "CREATE OR ALTER USER ROOT PASSWORD 'tolpe';\n"
            "COMMIT;\n");
  // The last argument is a file path rather than host/port:path, so isql works on this folder's
  // security database before any server runs.
  run(isql,
      {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
       QStringLiteral("-i"), folder + QStringLiteral("/users.sql"), folder + QStringLiteral("/security.fdb")},
      env);

  const QString log = folder + QStringLiteral("/server.log");
  const int port = server->m_port;
  // The server gets no arguments: it reads everything from $FIREBIRD and $FIREBIRD_LOCK in env.
  server->launch(firebird, {}, log, env, [port] { return portAnswers(port); });
  return server;
}

std::unique_ptr<FirebirdServer> FirebirdServer::load(const QSettings& state, bool adopt) {
  std::unique_ptr<FirebirdServer> server(new FirebirdServer);
  if (adopt)
    server->adopt(state, QStringLiteral("firebird"));
  else
    server->TestServer::load(state, QStringLiteral("firebird"));
  return server;
}

void FirebirdServer::save(QSettings& state) const {
  TestServer::save(state, QStringLiteral("firebird"));
}

QString FirebirdServer::url(const QString& path) const {
  return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(path);
}

// --- mosquitto ------------------------------------------------------------------------------------------

std::unique_ptr<MosquittoServer> MosquittoServer::start(int maxConnections) {
  const QString mosquitto = tool(JUMPBOARD_MOSQUITTO, "mosquitto");
  const QString passwd = tool(JUMPBOARD_MOSQUITTO_PASSWD, "mosquitto");

  std::unique_ptr<MosquittoServer> server(new MosquittoServer);
  server->m_folder = newFolder("mosquitto");
  server->m_owned = true;
  const QString folder = server->m_folder;
  server->m_port = unusedLoopbackPort();
  // unusedLoopbackPort can hand out the same port twice, so the other two are redrawn until the
  // set holds three different ports.
  do {
    server->m_webSocketPort = unusedLoopbackPort();
    server->m_tlsPort = unusedLoopbackPort();
  } while (QSet<int>{server->m_port, server->m_webSocketPort, server->m_tlsPort}.size() < 3);

  // A CA of this broker's own, and the TLS listener's certificate signed by it.
  const QString openssl = tool(JUMPBOARD_OPENSSL, "openssl");
  const auto in = [&](const char* name) { return folder + u'/' + QLatin1String(name); };
  writeFile(in("server.ext"), "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
  run(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                QStringLiteral("-nodes"), QStringLiteral("-keyout"), in("ca.key"), QStringLiteral("-out"), in("ca.pem"),
                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=jumpboard test CA")});
  run(openssl, {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                QStringLiteral("-keyout"), in("server.key"), QStringLiteral("-out"), in("server.csr"),
                QStringLiteral("-subj"), QStringLiteral("/CN=localhost")});
  // The server certificate is signed by the CA above and lasts 2 days, enough for one test run;
  // -CAcreateserial writes the serial file openssl needs.
  run(openssl, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), in("server.csr"),
                QStringLiteral("-CA"), in("ca.pem"), QStringLiteral("-CAkey"), in("ca.key"),
                QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), in("server.pem"), QStringLiteral("-days"),
                QStringLiteral("2"), QStringLiteral("-extfile"), in("server.ext")});

  const QString passwords = folder + QStringLiteral("/passwords");
  // -c creates the password file, so only the first account uses it; the second call adds to that
  // file.
  run(passwd, {QStringLiteral("-c"), QStringLiteral("-b"), passwords, QString::fromUtf8(kBoardUser),
               QString::fromUtf8(kBoardPassword)});
  run(passwd, {QStringLiteral("-b"), passwords, QString::fromUtf8(kViewerUser), QString::fromUtf8(kViewerPassword)});
  const QByteArray prefix = kPrefix;
  // The board's account may read and write under the prefix, the viewer's may only read.
  writeFile(folder + QStringLiteral("/acl"), "user " + QByteArray(kBoardUser) + "\ntopic readwrite " + prefix +
                                                 "/#\n\nuser " + QByteArray(kViewerUser) + "\ntopic read " + prefix +
                                                 "/#\n");
  // Lines before any user are for clients without an account: the pages.
  writeFile(folder + QStringLiteral("/acl-web"), "topic read " + prefix + "/#\n");
  const QByteArray connections = QByteArray::number(maxConnections);
  // The plain and TLS listeners demand an account and the ACL; the WebSocket listener takes
  // anonymous clients who may only read. per_listener_settings keeps each listener's rules apart.
  writeFile(folder + QStringLiteral("/mosquitto.conf"),
            QStringLiteral("user %1\n"
                           "persistence false\n"
                           "per_listener_settings true\n"
                           "log_dest stderr\n"
                           "log_timestamp_format %Y-%m-%dT%H:%M:%S\n"
                           "\n"
                           "listener %2 127.0.0.1\n"
                           "allow_anonymous false\n"
                           "password_file %3\n"
                           "acl_file %4/acl\n"
                           "max_connections %5\n"
                           "\n"
                           "listener %6 127.0.0.1\n"
                           "protocol websockets\n"
                           "allow_anonymous true\n"
                           "acl_file %4/acl-web\n"
                           "max_connections %5\n"
                           "\n"
                           "listener %7 127.0.0.1\n"
                           "allow_anonymous false\n"
                           "password_file %3\n"
                           "acl_file %4/acl\n"
                           "cafile %4/ca.pem\n"
                           "certfile %4/server.pem\n"
                           "keyfile %4/server.key\n"
                           "max_connections %5\n")
                .arg(currentUser())
                .arg(server->m_port)
                .arg(passwords, folder, QString::fromLatin1(connections))
                .arg(server->m_webSocketPort)
                .arg(server->m_tlsPort)
                .toUtf8());
  const QList<int> ports = {server->m_port, server->m_webSocketPort, server->m_tlsPort};
  // Ready only when all three listeners take connections.
  server->launch(mosquitto, {QStringLiteral("-c"), folder + QStringLiteral("/mosquitto.conf")}, server->log(),
                 QProcessEnvironment::systemEnvironment(),
                 [ports] { return std::all_of(ports.begin(), ports.end(), portAnswers); });
  return server;
}

// --- the shared pair -----------------------------------------------------------------------------------

QString sharedServersStateFile() {
  // Empty when the variable is unset, and then each process starts its own servers.
  return qEnvironmentVariable("JUMPBOARD_TEST_SERVERS");
}

namespace {

template <class Server>
const Server& shared() {
  // Destroyed at exit: a pair this process started stops with it; the fixture's pair stays.
  static const std::unique_ptr<Server> server = [] {
    const QString stateFile = sharedServersStateFile();
    if (stateFile.isEmpty()) return Server::start();
    // A named file that does not exist fails rather than starting servers of this process's own.
    if (!QFileInfo::exists(stateFile))
      fail(QStringLiteral("JUMPBOARD_TEST_SERVERS names %1, which the fixture engine_servers has not written")
               .arg(stateFile));
    const QSettings state(stateFile, QSettings::IniFormat);
    auto loaded = Server::load(state);
    // A pid that no longer runs, or only as a zombie, fails here instead of in the first test's
    // connection.
    if (!alive(loaded->pid())) fail(QStringLiteral("the shared server %1 is not running").arg(loaded->pid()));
    return loaded;
  }();
  return *server;
}

}  // namespace

const MariaDbServer& sharedMariaDb() {
  const MariaDbServer& server = shared<MariaDbServer>();
  // Set once, on the first call, before any test can open an ODBC connection through this server.
  static const bool configured = [&server] {
    // unixODBC reads these when a connection is made; no data source of the machine can leak in.
    qputenv("ODBCINI", QFile::encodeName(server.odbcIni()));
    qputenv("ODBCSYSINI", QFile::encodeName(server.odbcSysDir()));
    return true;
  }();
  (void)configured;
  return server;
}

const FirebirdServer& sharedFirebird() {
  return shared<FirebirdServer>();
}
