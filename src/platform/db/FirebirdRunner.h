#pragma once

#include <QHash>
#include <memory>

namespace firebird_runner {
struct Rows;
}

#include "platform/db/StatementRunner.h"

// Statements on a Firebird attachment through the client's own DSQL calls, on the attachment that Qt's
// QIBASE driver opened. Over the remote protocol a statement costs two round trips: its prepare, and its
// execute sent together with the first fetch (the client defers the execute), which brings the rows in
// batches; the free goes along with the next call. The statements of one refresh share one read-only
// snapshot transaction, begun with the refresh's first statement and committed when the refresh ends,
// where Qt begins and commits one per statement; within that snapshot a text that comes again has the
// rows it had, and is not sent again. A statement outside a refresh has a transaction of its own.
// Nothing prepared is kept from one refresh to the next: a prepared statement holds its tables, and the
// results program could not drop or alter them while the board runs.
//
// Rows are copied as the client hands them over and each value is made into text only when it is read,
// exactly as QIBASE with QSql::HighPrecision and valueText() make it.
class FirebirdRunner final : public StatementRunner {
 public:
  explicit FirebirdRunner(unsigned attachment);
  ~FirebirdRunner() override;

  std::unique_ptr<ResultSet> run(const QString& statement, bool inRefresh) override;
  void endRefresh() override;

 private:
  struct Prepared;
  using Rows = firebird_runner::Rows;
  std::unique_ptr<Prepared> prepare(const QString& statement, unsigned* transaction);
  std::shared_ptr<const Rows> fetch(const QString& statement, unsigned* transaction);
  unsigned startTransaction(const QString& statement);

  unsigned m_attachment;
  unsigned m_refreshTransaction = 0;
  QHash<QString, std::shared_ptr<const Rows>> m_refreshRows;  // this refresh's results, by text
};
