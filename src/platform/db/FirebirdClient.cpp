/*
 * Firebird client helpers that work without a Qt query. They turn a status vector into text, check
 * that a database can be attached, create a database, take QIBASE's attachment handle out of a
 * QSqlDatabase, and cancel the call under way on an attachment. Attaching and creating build a
 * parameter buffer by hand: a version byte, then items, each a tag, a one-byte length and its
 * bytes.
 */
#include "platform/db/FirebirdClient.h"

#include <ibase.h>

#include <QSqlDriver>
#include <QVariant>
#include <type_traits>

namespace FirebirdClient {

static_assert(std::is_same_v<ISC_STATUS, intptr_t>, "errorText() takes the client's status vector");

// fb_interpret moves the cursor from one message to the next, and the messages are joined with " -
// ". The result is empty when the vector holds no message.
QString errorText(const intptr_t* status) {
  QString text;
  char buffer[512];
  const ISC_STATUS* cursor = status;
  while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
    if (!text.isEmpty()) text += QStringLiteral(" - ");
    text += QString::fromUtf8(buffer);
  }
  return text;
}

namespace {

// The length must fit in one byte, so a 300-byte value is sent as its first 255 bytes.
void addItem(QByteArray& dpb, char item, const QByteArray& value) {
  dpb.append(item);
  dpb.append(char(qMin<qsizetype>(value.size(), 255)));
  dpb.append(value.left(255));
}

}  // namespace

bool namesServer(const QString& databaseName) {
  // On this side of the client every name with a colon names a node; local files are plain paths.
  return databaseName.contains(u':');
}

// Returns empty on success and the client's message on failure. The attachment exists only to
// prove it can be made and is detached at once. The timeout item is sent only when `seconds` is
// positive, as a 4-byte integer in host byte order.
QString tryAttach(const QString& databaseName, const QString& user, const QString& password, int seconds) {
  // The same user, password and character set as QIBASE sends, so a refusal reads as it would there.
  QByteArray dpb;
  dpb.append(char(isc_dpb_version1));
  addItem(dpb, isc_dpb_user_name, user.toLocal8Bit());
  addItem(dpb, isc_dpb_password, password.toLocal8Bit());
  addItem(dpb, isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
  if (seconds > 0) {
    const ISC_LONG timeout = seconds;
    dpb.append(char(isc_dpb_connect_timeout));
    dpb.append(char(sizeof timeout));
    dpb.append(reinterpret_cast<const char*>(&timeout), sizeof timeout);
  }

  ISC_STATUS status[20] = {};
  isc_db_handle attachment = 0;
  const QByteArray name = databaseName.toLocal8Bit();
  if (isc_attach_database(status, 0, name.constData(), &attachment, short(dpb.size()), dpb.constData()) != 0) {
    const QString text = errorText(status);
    return text.isEmpty() ? QStringLiteral("Unable to open database") : text;
  }
  isc_detach_database(status, &attachment);
  return {};
}

// Single quotes in the name, user and password are doubled to keep each one a single literal. The
// statement runs in dialect 3 with empty handles, and the new database is detached right after.
// With asyncWrites, it is attached again with forced writes set to 0.
QString createDatabase(const QString& databaseName, const QString& user, const QString& password, bool asyncWrites) {
  const auto failure = [](const ISC_STATUS* status) {
    const QString text = errorText(status);
    return text.isEmpty() ? QStringLiteral("Unable to create database") : text;
  };
  const auto quoted = [](QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\''; };
  const QByteArray statement = QStringLiteral("CREATE DATABASE %1 USER %2 PASSWORD %3 DEFAULT CHARACTER SET UTF8")
                                   .arg(quoted(databaseName), quoted(user), quoted(password))
                                   .toLocal8Bit();
  ISC_STATUS status[20] = {};
  isc_db_handle attachment = 0;
  isc_tr_handle transaction = 0;
  if (isc_dsql_execute_immediate(status, &attachment, &transaction, 0, statement.constData(), 3, nullptr) != 0)
    return failure(status);
  isc_detach_database(status, &attachment);
  if (!asyncWrites) return {};

  // Forced writes are a property of the database, set by its owner when attaching.
  QByteArray dpb;
  dpb.append(char(isc_dpb_version1));
  addItem(dpb, isc_dpb_user_name, user.toLocal8Bit());
  addItem(dpb, isc_dpb_password, password.toLocal8Bit());
  dpb.append(char(isc_dpb_force_write));
  dpb.append(char(1));
  dpb.append(char(0));
  const QByteArray name = databaseName.toLocal8Bit();
  if (isc_attach_database(status, 0, name.constData(), &attachment, short(dpb.size()), dpb.constData()) != 0)
    return failure(status);
  isc_detach_database(status, &attachment);
  return {};
}

// Returns 0 when the database is not open, has no driver, or its driver's handle is not an
// isc_db_handle.
unsigned attachmentOf(const QSqlDatabase& db) {
  if (!db.isOpen() || !db.driver()) return 0;
  const QVariant handle = db.driver()->handle();
  // QIBASE hands out its isc_db_handle, an unsigned int in this client's ABI.
  return handle.metaType() == QMetaType::fromType<isc_db_handle>()
             ? *static_cast<const isc_db_handle*>(handle.constData())
             : 0;
}

// A zero attachment does nothing. The cancel's status is ignored.
void abort(unsigned attachment) {
  if (attachment == 0) return;
  ISC_STATUS status[20] = {};
  isc_db_handle handle = attachment;
  fb_cancel_operation(status, &handle, fb_cancel_abort);
}

}  // namespace FirebirdClient
