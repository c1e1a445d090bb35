#pragma once

#include <QHash>
#include <cstdint>
#include <memory>

namespace firebird_runner {
struct Layout;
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
// The statements of a level (runLevel) go together as one EXECUTE BLOCK that runs each of them in turn
// with its text unchanged and hands their rows back as one result: two round trips for all of them,
// and the statements the last refresh read go along with the first level of a refresh. The block's
// outputs take each statement's columns with the types the statement had when it last ran on its own
// (the same text but for the values between its quotes); the block also reads a hash of the tables'
// definitions, and when that differs from the hash read before those types were learned, its rows are
// dropped and the statements run on their own again. A statement whose result holds a blob, or a type
// the block cannot declare alike, always runs on its own.
//
// Rows are copied as the client hands them over and each value is made into text only when it is read,
// exactly as QIBASE with QSql::HighPrecision and valueText() make it.
class FirebirdRunner final : public StatementRunner {
 public:
  // `overNetwork`: the attachment is to a server (not the embedded engine); only then do statements go
  // together, since without round trips to save a block costs more than the statements alone.
  FirebirdRunner(unsigned attachment, bool overNetwork);
  ~FirebirdRunner() override;

  std::shared_ptr<ResultSet> run(const QString& statement, bool inRefresh) override;
  void endRefresh() override;
  void runLevel(Level& level) override;

  // Statements that blocks of every runner of the process have brought so far (asked for, or read
  // along), and statements of refreshes that ran on their own.
  static std::uint64_t sentInBlocks();
  static std::uint64_t ranAlone();

 private:
  struct Prepared;
  using Rows = firebird_runner::Rows;
  std::unique_ptr<Prepared> prepare(const QString& statement, unsigned* transaction);
  std::shared_ptr<const Rows> fetch(const QString& statement, unsigned* transaction);
  unsigned startTransaction(const QString& statement);
  void beginRefresh(const QString& statement);  // starts the refresh's transaction when it has none
  void readSchemaHash();
  void forgetShapes(const char* why);
  using Layout = firebird_runner::Layout;
  void sendTogether(const QStringList& statements, const std::vector<std::shared_ptr<const Layout>>& layouts,
                    QHash<QString, std::shared_ptr<const Rows>>& into);

  unsigned m_attachment;
  unsigned m_refreshTransaction = 0;

  // The columns of the statements that ran on their own, by text without its values, valid while the
  // tables' definitions hash to m_schemaHash (read before any of them was learned; empty: not read).
  QHash<QString, std::shared_ptr<const Layout>> m_shapes;
  QString m_schemaHash;
  bool m_together;  // over a network, until a block has failed in a way that would repeat at every refresh
  int m_blocksFailed = 0;  // in a row
};
