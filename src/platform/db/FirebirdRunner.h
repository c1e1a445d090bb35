#pragma once

#include <QHash>
#include <cstdint>
#include <memory>

#include "platform/db/FirebirdValues.h"
#include "platform/db/StatementRunner.h"

// Statements on a Firebird attachment through the client's own DSQL calls (FirebirdCalls.h), on the
// attachment that Qt's QIBASE driver opened. The statements of one refresh share one read-only snapshot
// transaction, begun with the refresh's first statement and committed when the refresh ends, where Qt
// begins and commits one per statement. A statement outside a refresh has a transaction of its own.
// Nothing prepared is kept from one refresh to the next: a prepared statement holds its tables, and the
// results program could not drop or alter them while the board runs.
//
// The refresh's statements compile in a read-only read committed transaction of their own, against the
// definitions committed when they compile, and run in the refresh's snapshot. A table's definitions that
// the attachment reads (after a change to them) inside a snapshot older than the change would stay with
// the attachment, old, until it closes; the results program may change a column's type while a
// refresh's snapshot is open.
//
// Over a network the statements of a level (runLevel) go together as one EXECUTE BLOCK (FirebirdBlock.h):
// two round trips for all of them; the statements the last refresh read go along with the first level
// of a refresh. A block declares each statement's columns with the types the statement had when it
// last ran on its own, learned by its shape (the text without its values) under a hash of the tables'
// definitions, which the block reads apart from the snapshot, as its statements compile. A statement
// whose shape is not known yet, or whose result holds a blob or a type a block cannot declare alike,
// runs on its own.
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
  using Layout = firebird::Layout;
  using Rows = firebird::Rows;
  using Layouts = std::vector<std::shared_ptr<const Layout>>;
  void beginRefresh(const QString& statement);  // starts the refresh's snapshot when it has none
  void readSchemaHash();
  void forgetShapes(const char* why);
  void sendTogether(const QStringList& statements, const Layouts& layouts,
                    QHash<QString, std::shared_ptr<const Rows>>& into);

  unsigned m_attachment;
  unsigned m_refreshTransaction = 0;
  // Where the refresh's statements compile, open from the first refresh on (see above).
  unsigned m_compileTransaction = 0;

  // The columns of the statements that ran on their own, by shape, valid while the tables' definitions
  // hash to m_schemaHash (read before any of them was learned; empty: not read).
  QHash<QString, std::shared_ptr<const Layout>> m_shapes;
  QString m_schemaHash;
  bool m_together;         // over a network, until a block has failed in a way that would repeat at every refresh
  int m_blocksFailed = 0;  // in a row
};
