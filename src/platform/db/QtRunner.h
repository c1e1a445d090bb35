#pragma once

#include <QSqlDatabase>

#include "platform/db/StatementRunner.h"

// Statements through Qt's own driver, for the engines the layer has no reader of its own for (QMYSQL):
// each runs as a forward-only QSqlQuery whose rows are read whole at once.
class QtRunner final : public StatementRunner {
 public:
  explicit QtRunner(QSqlDatabase db) : m_db(std::move(db)) {}
  std::shared_ptr<ResultSet> run(const QString& statement, bool inRefresh) override;

 private:
  QSqlDatabase m_db;
};
