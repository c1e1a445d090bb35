#pragma once

#include <QSqlDatabase>
#include <QString>
#include <cstdint>

// What the board needs from the Firebird client that Qt's QIBASE driver does not offer: a
// bounded wait for a server that does not answer (QIBASE hands the client no connect timeout, so the
// client's own 180 s apply), and breaking off a statement that waits on a server that stopped answering
// (an established connection has no read timeout at all). And, for the simulator and the tests, the one
// way to make a database file.
namespace FirebirdClient {

// The name leads to a server ("host:path", "host/port:path", "inet://...") rather than a local file.
bool namesServer(const QString& databaseName);

// Attaches with a connect timeout of `seconds` and detaches at once. Returns the client's message when
// the server cannot be reached or refuses the user, an empty string when it let the user in.
QString tryAttach(const QString& databaseName, const QString& user, const QString& password, int seconds);

// Creates a database, a local file through the embedded engine or a name on a server, in the UTF8
// character set, owned by `user`. With `asyncWrites` its commits do not wait for the disk (forced writes
// off: for a simulator's or a test's data). Returns the client's message on failure, "" on success.
QString createDatabase(const QString& databaseName, const QString& user, const QString& password, bool asyncWrites);

// The client's message for a status vector (ISC_STATUS is intptr_t), its lines joined by " - ".
QString errorText(const intptr_t* status);

// The attachment behind an open QIBASE connection, for abort(); 0 when there is none.
unsigned attachmentOf(const QSqlDatabase& db);

// Breaks off whatever runs on the attachment, from any thread: its socket is closed, the waiting call
// returns with a network error and the attachment is of no further use.
void abort(unsigned attachment);

}  // namespace FirebirdClient
