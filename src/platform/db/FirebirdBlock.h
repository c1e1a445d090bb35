#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/db/FirebirdValues.h"

// Several statements sent to a Firebird server as one EXECUTE BLOCK, and its rows split back into each
// statement's own: what the runner sends and what it accepts, as pure functions of texts, column
// layouts and rows.
//
// The block runs each statement in turn, its text unchanged, as FOR <statement> INTO ... DO SUSPEND. Its
// outputs take each statement's columns with the types they had when the statement last ran on its own,
// so that every value comes back with the very bytes the statement alone hands over; statements share
// outputs of their types, so a row is about as wide as the widest statement's. A first row carries a
// hash of the tables' definitions, read in a transaction of its own as the block runs (the definitions its
// statements compiled against, which the refresh's snapshot may not see yet): rows read against other
// definitions than the types were learned under are not used.
namespace firebird {

// A block's rows must stay well inside the server's limit on the size of one row (64 KiB).
constexpr int kMostBytesPerBlockRow = 32 * 1024;

// The text of a statement with each value between single quotes taken out: statements alike but for
// their values have the same columns.
QString shapeOf(const QString& statement);

// The type a block's output must have to hand a column's value over with the very bytes the statement
// alone hands over; empty for a column that must not go in a block (blobs, arrays, a character set or a
// length the block cannot declare alike).
QString declaredType(const Column& c);
// A select whose every column a block can declare.
bool canGoTogether(const Layout& layout);

// A hash of the definitions of the database's own tables and views: their ids and format versions, and
// each column's name, place, type, size, scale, character set and NOT NULL. Any change to the tables the
// board reads changes it.
QString schemaHashSelect();

struct Block {
  QString text;
  // By statement and column: the output it takes, counted after the block's own two (the statement's
  // number JB$Q, and the hash JB$H).
  std::vector<std::vector<int>> outputOf;

  static constexpr std::size_t kFirstOutput = 2;
  std::size_t columnOf(qsizetype statement, std::size_t column) const {
    return kFirstOutput + std::size_t(outputOf[std::size_t(statement)][column]);
  }
};
// The block that runs `statements`, whose columns are `layouts` (each one canGoTogether).
Block buildBlock(const QStringList& statements, const std::vector<std::shared_ptr<const Layout>>& layouts);

// What a block's rows say.
struct Split {
  enum class Verdict {
    Rows,                // each statement's rows, in `rows`
    OutputsDiffer,       // an output is not described as its column was: blocks do not work here
    DefinitionsChanged,  // the hash is not the one the types were learned under
    NullWhereNotNull,    // a null in a column learned NOT NULL: not the same table any more
    Malformed,           // a row of no statement
  };
  Verdict verdict = Verdict::Malformed;
  std::vector<std::shared_ptr<Rows>> rows;  // by statement
  QString column;                           // the column whose output differs
};
Split splitBlock(const Block& block, const Rows& blockRows, const std::vector<std::shared_ptr<const Layout>>& layouts,
                 const QString& schemaHash);

}  // namespace firebird
