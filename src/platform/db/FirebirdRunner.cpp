/*
 * Runs statements on a Firebird attachment, either alone in a snapshot of their own or, within a
 * refresh, compiled in the long-lived compile transaction and run in the refresh's snapshot. Over
 * a network, runLevel gathers the statements whose columns were learned by shape into blocks
 * bounded by bytes per row and hands them to sendTogether. The rest run alone through run(), which
 * learns their layouts once readSchemaHash has stored the hash of the tables' definitions.
 * sendTogether splits a block's rows back per statement and, by the verdict, keeps them, forgets
 * what was learned, or stops sending blocks for good. Two process-wide counters tally the
 * statements that blocks brought and those that ran alone.
 */
#include "platform/db/FirebirdRunner.h"

#include <atomic>

#include "platform/Logging.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FirebirdBlock.h"
#include "platform/db/FirebirdCalls.h"

using namespace firebird;

namespace {

// Shared by every runner of the process; relaxed order is enough, as each is a lone counter and no
// other data depends on it.
std::atomic<std::uint64_t> g_sentInBlocks{0};
std::atomic<std::uint64_t> g_ranAlone{0};

}  // namespace

FirebirdRunner::FirebirdRunner(unsigned attachment, bool overNetwork)
    : m_attachment(attachment), m_together(overNetwork) {}

// The refresh's snapshot is ended before the compile transaction, which otherwise stays open from
// one refresh to the next.
FirebirdRunner::~FirebirdRunner() {
  endRefresh();
  endTransaction(m_compileTransaction);
}

std::uint64_t FirebirdRunner::sentInBlocks() {
  return g_sentInBlocks.load(std::memory_order_relaxed);
}

std::uint64_t FirebirdRunner::ranAlone() {
  return g_ranAlone.load(std::memory_order_relaxed);
}

std::shared_ptr<ResultSet> FirebirdRunner::run(const QString& statement, bool inRefresh) {
  if (!inRefresh) {
    // The statement's own transaction ends with it, whatever happens to it; the statement's free goes
    // to the server with the commit.
    struct Own {
      unsigned transaction;
      ~Own() { endTransaction(transaction); }
    } own{startSnapshot(m_attachment, statement)};
    return std::make_shared<FirebirdResult>(fetch(m_attachment, &own.transaction, statement));
  }
  beginRefresh(statement);
  // The hash of the tables' definitions comes before the first columns learned under it.
  if (m_together && m_schemaHash.isEmpty()) readSchemaHash();
  // Compiles under the compile transaction and runs under the refresh's snapshot.
  std::shared_ptr<const Rows> rows = fetch(m_attachment, &m_compileTransaction, &m_refreshTransaction, statement);
  g_ranAlone.fetch_add(1, std::memory_order_relaxed);
  // Learned only under a hash, so every stored layout belongs to the definitions it covers;
  // statements that differ only in their values share one entry.
  if (m_together && !m_schemaHash.isEmpty()) m_shapes.insert(shapeOf(statement), rows->layout);
  return std::make_shared<FirebirdResult>(rows);
}

void FirebirdRunner::beginRefresh(const QString& statement) {
  // Each transaction starts only while its handle is 0, so the first statement of a refresh opens
  // it and later ones reuse it.
  if (m_compileTransaction == 0) m_compileTransaction = startReadCommitted(m_attachment, statement);
  if (m_refreshTransaction == 0) m_refreshTransaction = startSnapshot(m_attachment, statement);
}

void FirebirdRunner::endRefresh() {
  endTransaction(m_refreshTransaction);
}

void FirebirdRunner::readSchemaHash() {
  try {
    // As the statements compile: against the definitions committed now.
    FirebirdResult result(fetch(m_attachment, &m_compileTransaction, schemaHashSelect()));
    // Anything but exactly one row leaves the hash empty, which turns blocks off below.
    m_schemaHash = result.rowCount() == 1 ? result.text(0, 0) : QString();
  } catch (const DatabaseError& e) {
    // The statements still run, each on its own.
    qCInfo(lcDb).noquote() << "the tables' definitions cannot be read; statements will not be sent together:"
                           << e.message();
    m_together = false;
  }
  // m_together is never set back to true, so from here on the connection's statements run alone.
  if (m_schemaHash.isEmpty()) m_together = false;
}

void FirebirdRunner::forgetShapes(const char* why) {
  qCDebug(lcDb) << "columns learned so far forgotten:" << why;
  // Clearing the hash as well makes run() read it again before any layout is learned under it.
  m_shapes.clear();
  m_schemaHash.clear();
}

void FirebirdRunner::runLevel(Level& level) {
  if (!m_together || m_schemaHash.isEmpty()) {
    StatementRunner::runLevel(level);  // each alone, learning their columns
    return;
  }
  // The statements whose columns are known go in blocks, with those read along; the others run alone.
  QHash<QString, std::shared_ptr<const Rows>> fromBlocks;
  QStringList together;
  Layouts layouts;
  // Bytes per row of the block being gathered. Were the limit 1000 and 700 gathered, a statement
  // of 400 sends the 700 first and starts a new block at 400.
  int rowBytes = 0;
  const auto send = [&] {
    if (together.isEmpty()) return;
    try {
      level.serverCall(together.first(), [&] {
        beginRefresh(together.first());
        sendTogether(together, layouts, fromBlocks);
      });
    } catch (const DatabaseError&) {
      // Each statement runs on its own, and fails there if it fails.
    }
    together.clear();
    layouts.clear();
    rowBytes = 0;
  };
  // The ahead statements go along so that their rows can be handed over as read along; duplicates
  // are skipped.
  for (const QString& statement : level.statements + level.ahead) {
    if (together.contains(statement)) continue;
    const std::shared_ptr<const Layout> layout = m_shapes.value(shapeOf(statement));
    if (!layout || !canGoTogether(*layout)) continue;
    // A single statement over the limit still goes, alone in its block, since the check needs
    // something gathered first.
    if (!together.isEmpty() && rowBytes + layout->rowSize > kMostBytesPerBlockRow) send();
    together.append(statement);
    layouts.push_back(layout);
    rowBytes += layout->rowSize;
  }
  send();

  level.outcomes.resize(std::size_t(level.statements.size()));
  for (qsizetype i = 0; i < level.statements.size(); ++i) {
    const QString& statement = level.statements.at(i);
    StatementOutcome& outcome = level.outcomes[std::size_t(i)];
    if (const std::shared_ptr<const Rows> rows = fromBlocks.value(statement)) {
      outcome.result = std::make_shared<FirebirdResult>(rows);
      continue;
    }
    try {
      // Runs inside the refresh, so its layout is learned for the next refresh.
      level.serverCall(statement, [&] { outcome.result = run(statement, true); });
    } catch (const DatabaseError& e) {
      outcome.failure = e;
      // The statements after the first failure get neither a result nor a failure.
      break;
    }
  }
  // Only ahead statements that a block brought are handed over; the others are not run here.
  for (const QString& statement : std::as_const(level.ahead))
    if (const std::shared_ptr<const Rows> rows = fromBlocks.value(statement))
      level.readAlong.insert(statement, std::make_shared<FirebirdResult>(rows));
}

// Runs `statements` in one block and puts each one's rows in `into`, when the block's answer can be read
// as each statement's own.
void FirebirdRunner::sendTogether(const QStringList& statements, const Layouts& layouts,
                                  QHash<QString, std::shared_ptr<const Rows>>& into) {
  const Block block = buildBlock(statements, layouts);
  qCDebug(lcDb).noquote() << "sending together:" << statements.size() << "statements";
  std::shared_ptr<const Rows> rows;
  try {
    rows = fetch(m_attachment, &m_compileTransaction, &m_refreshTransaction, block.text);
  } catch (const DatabaseError& e) {
    qCDebug(lcDb).noquote() << "statements sent together failed:" << e.message();
    forgetShapes("a block failed");
    // Three failed fetches in a row stop the blocks; any verdict other than OutputsDiffer resets
    // the count.
    if (++m_blocksFailed >= 3) {
      qCInfo(lcDb).noquote() << "statements are no longer sent together on this connection:" << e.message();
      m_together = false;
    }
    return;
  }

  // splitBlock also checks the block's answer against m_schemaHash.
  Split split = splitBlock(block, *rows, layouts, m_schemaHash);
  if (split.verdict != Split::Verdict::OutputsDiffer) m_blocksFailed = 0;
  switch (split.verdict) {
    case Split::Verdict::Rows:
      // split.rows is in the order of statements, one entry each.
      for (qsizetype i = 0; i < statements.size(); ++i) into.insert(statements[i], split.rows[std::size_t(i)]);
      // Counts statements, not blocks.
      g_sentInBlocks.fetch_add(std::uint64_t(statements.size()), std::memory_order_relaxed);
      break;
    case Split::Verdict::OutputsDiffer:
      qCInfo(lcDb).noquote() << "a block's output is not described as its column; statements are no longer sent"
                                " together on this connection:"
                             << split.column;
      m_together = false;
      break;
    case Split::Verdict::DefinitionsChanged:
      forgetShapes("the tables' definitions have changed");
      break;
    case Split::Verdict::NullWhereNotNull:
      forgetShapes("a value is null where its column was not nullable");
      break;
    // Nothing is forgotten; this block's statements run alone this time.
    case Split::Verdict::Malformed:
      break;
  }
}
