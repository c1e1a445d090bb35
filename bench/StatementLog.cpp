#include "StatementLog.h"

#include <QLoggingCategory>
#include <stdexcept>

namespace {
StatementLog* g_log = nullptr;
QtMessageHandler g_previous = nullptr;
const QString kPrefix = QStringLiteral("statement ");  // as Query::open logs each statement
}  // namespace

StatementLog::StatementLog() {
  if (g_log) throw std::logic_error("one StatementLog at a time");
  g_log = this;
  QLoggingCategory::setFilterRules(QStringLiteral("jumpboard.db.debug=true"));
  g_previous = qInstallMessageHandler(&StatementLog::handle);
}

StatementLog::~StatementLog() {
  qInstallMessageHandler(g_previous);
  QLoggingCategory::setFilterRules(QString());
  g_log = nullptr;
}

void StatementLog::handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // The log turned the category's debug messages on for its statements; the others it let through stay
  // quiet as they were.
  if (g_log && qstrcmp(context.category, "jumpboard.db") == 0 && type == QtDebugMsg) {
    if (message.startsWith(kPrefix)) g_log->m_statements.append(message.mid(kPrefix.size()));
    return;
  }
  if (g_previous) g_previous(type, context, message);
}
