/*
 * Builds one Firebird EXECUTE BLOCK that runs several selects in turn, and splits the rows it
 * returns back into each statement's own. shapeOf masks quoted values so that statements alike but
 * for their values can be told apart from others; declaredType maps a column, as the statement
 * alone described it, to the type a block output must declare, and canGoTogether accepts a layout
 * only when every column has one. buildBlock gives columns output slots that statements share by
 * type, after a first row that carries a schema hash. splitBlock checks the block's described
 * outputs and that hash against the learned layouts before it copies the values row by row into
 * per-statement Rows.
 */
#include "platform/db/FirebirdBlock.h"

#include <ibase.h>

#include <algorithm>
#include <cstring>

namespace firebird {

// A single flag tracks whether the scan is inside quotes. Each literal becomes '?' and only text
// outside quotes is kept, so numbers are not masked: "A='it''s' AND B=1" gives "A='?' AND B=1". An
// unclosed quote swallows the rest of the text.
QString shapeOf(const QString& statement) {
  QString shape;
  shape.reserve(statement.size());
  bool inLiteral = false;
  for (qsizetype i = 0; i < statement.size(); ++i) {
    const QChar ch = statement.at(i);
    if (!inLiteral) {
      if (ch == u'\'') {
        inLiteral = true;
        shape += QStringLiteral("'?'");
      } else {
        shape += ch;
      }
    } else if (ch == u'\'') {
      // Skipping the second quote of a doubled pair keeps it from being read as the closing quote.
      if (i + 1 < statement.size() && statement.at(i + 1) == u'\'')
        ++i;  // a quote doubled inside the value
      else
        inLiteral = false;
    }
  }
  return shape;
}

// The client describes text in the attachment's character set, UTF8, except text in NONE and OCTETS.
QString declaredType(const Column& c) {
  // At scale 0 the plain integer type is used. Otherwise the type is NUMERIC, with the scale
  // negated because the client reports it as a negative number: an SQL_LONG at scale -2 gives
  // NUMERIC(9,2).
  const auto numeric = [&c](const char* integer, int precision) {
    return c.scale == 0 ? QString::fromLatin1(integer) : QStringLiteral("NUMERIC(%1,%2)").arg(precision).arg(-c.scale);
  };
  switch (c.type) {
    case SQL_VARYING:
    case SQL_TEXT: {
      static const char* const kSets[] = {"NONE", "OCTETS", "ASCII", "UNICODE_FSS", "UTF8"};
      static const int kBytesPerCharacter[] = {1, 1, 1, 3, 4};
      // The low byte of the subtype is the character-set id, and only ids 0 to 4 are handled. The
      // length is in bytes and is divided into characters, so a UTF8 VARCHAR of 40 bytes gives
      // VARCHAR(10) CHARACTER SET UTF8. A length that does not divide evenly gives an empty type.
      const int set = c.subtype & 0xff;
      if (set > 4 || c.length <= 0 || c.length % kBytesPerCharacter[set] != 0) return {};
      return QStringLiteral("%1(%2) CHARACTER SET %3")
          .arg(c.type == SQL_VARYING ? QStringLiteral("VARCHAR") : QStringLiteral("CHAR"))
          .arg(c.length / kBytesPerCharacter[set])
          .arg(QString::fromLatin1(kSets[set]));
    }
    case SQL_SHORT:
      return numeric("SMALLINT", 4);
    case SQL_LONG:
      // Only a 4-byte SQL_LONG is declared as INTEGER.
      return c.length == 4 ? numeric("INTEGER", 9) : QString();
    case SQL_INT64:
      return numeric("BIGINT", 18);
    case SQL_FLOAT:
      // A float with a nonzero scale has no type the block can declare alike.
      return c.scale == 0 ? QStringLiteral("FLOAT") : QString();
    case SQL_DOUBLE:
      return c.scale == 0 ? QStringLiteral("DOUBLE PRECISION") : QString();
    case SQL_TIMESTAMP:
      return QStringLiteral("TIMESTAMP");
    case SQL_TYPE_DATE:
      return QStringLiteral("DATE");
    case SQL_TYPE_TIME:
      return QStringLiteral("TIME");
    case SQL_BOOLEAN:
      return QStringLiteral("BOOLEAN");
    default:  // blobs (whose bytes are read one more round trip apart), arrays
      return {};
  }
}

// A statement that is not a select, one with no columns, or one with any column declaredType
// leaves empty cannot go in a block.
bool canGoTogether(const Layout& layout) {
  if (!layout.select || layout.columns.empty()) return false;
  for (const Column& c : layout.columns)
    if (declaredType(c).isEmpty()) return false;
  return true;
}

// The field lines are sorted before LIST joins them, so the same definitions always hash alike.
// Tables flagged as system tables are skipped. COALESCE turns the null that HASH gives over no
// rows into 0.
QString schemaHashSelect() {
  return QStringLiteral(
      "SELECT COALESCE(HASH(LIST(F, ',')), 0) FROM (SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || "
      "TRIM(RF.RDB$FIELD_NAME) || ':' || COALESCE(RF.RDB$FIELD_POSITION, -1) || ':' || "
      "COALESCE(FS.RDB$FIELD_TYPE, -1) || ':' || COALESCE(FS.RDB$FIELD_SCALE, 0) || ':' || "
      "COALESCE(FS.RDB$FIELD_LENGTH, 0) || ':' || COALESCE(FS.RDB$CHARACTER_SET_ID, -1) || ':' || "
      "COALESCE(FS.RDB$FIELD_SUB_TYPE, 0) || ':' || COALESCE(RF.RDB$NULL_FLAG, FS.RDB$NULL_FLAG, 0) || ':' || "
      "R.RDB$RELATION_ID || ':' || COALESCE(R.RDB$FORMAT, 0) AS F FROM RDB$RELATION_FIELDS RF "
      "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
      "JOIN RDB$FIELDS FS ON FS.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
      "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1)");
}

// Each column takes an output of its type that no other column of its statement holds; the outputs a
// statement leaves alone are null (a null costs nothing on the wire).
Block buildBlock(const QStringList& statements, const std::vector<std::shared_ptr<const Layout>>& layouts) {
  Block block;
  QStringList types;  // of the outputs, by number
  // Each column takes the first output of its type that its own statement has not taken yet. For
  // example, statement 0 has INTEGER, INTEGER and gets outputs 0 and 1; statement 1 has INTEGER,
  // DATE and gets 0 and 2. The types are then INTEGER, INTEGER, DATE. outputOf is filled per
  // layout, so `statements` must not outnumber `layouts`.
  for (const auto& layout : layouts) {
    std::vector<int>& outputs = block.outputOf.emplace_back();
    for (const Column& c : layout->columns) {
      const QString type = declaredType(c);
      int k = 0;
      while (k < types.size() && (types[k] != type || std::find(outputs.begin(), outputs.end(), k) != outputs.end()))
        ++k;
      if (k == types.size()) types.append(type);
      outputs.push_back(k);
    }
  }

  // JB$Q and JB$H are outputs 0 and 1, which is why Block::kFirstOutput is 2. The first row sets
  // JB$Q to -1 and then nulls JB$H, so only that row carries the hash.
  QString declarations = QStringLiteral("JB$Q SMALLINT, JB$H BIGINT");
  for (qsizetype k = 0; k < types.size(); ++k) declarations += QStringLiteral(", JB$%1 ").arg(k) + types[k];
  // The hash in a transaction of its own, begun as the block runs: the definitions committed by then, as
  // the block's statements compiled, where the refresh's snapshot may still see older ones.
  QString body = QStringLiteral("JB$Q = -1;\r\nIN AUTONOMOUS TRANSACTION DO\r\n") + schemaHashSelect() +
                 QStringLiteral("\r\nINTO :JB$H;\r\nSUSPEND;\r\nJB$H = NULL;\r\n");
  // Before each statement, its number goes into JB$Q and every output it does not take is nulled.
  // This stops a value left over from an earlier statement's rows from showing up in this
  // statement's rows.
  for (qsizetype i = 0; i < statements.size(); ++i) {
    const std::vector<int>& outputs = block.outputOf[std::size_t(i)];
    body += QStringLiteral("JB$Q = %1;\r\n").arg(i);
    for (int k = 0; k < types.size(); ++k)
      if (std::find(outputs.begin(), outputs.end(), k) == outputs.end())
        body += QStringLiteral("JB$%1 = NULL;\r\n").arg(k);
    QStringList into;
    for (const int k : outputs) into.append(QStringLiteral(":JB$%1").arg(k));
    // The text is trimmed so that surrounding whitespace does not end up between the statement and
    // its INTO.
    body += QStringLiteral("FOR ") + statements[i].trimmed() + QStringLiteral("\r\nINTO ") +
            into.join(QStringLiteral(", ")) + QStringLiteral(" DO SUSPEND;\r\n");
  }
  block.text = QStringLiteral("EXECUTE BLOCK RETURNS (") + declarations + QStringLiteral(")\r\nAS\r\nBEGIN\r\n") +
               body + QStringLiteral("END");
  return block;
}

// The verdict starts as Malformed, so each early return that does not set it reports a malformed
// block.
Split splitBlock(const Block& block, const Rows& blockRows, const std::vector<std::shared_ptr<const Layout>>& layouts,
                 const QString& schemaHash) {
  Split split;
  const Layout& blockLayout = *blockRows.layout;
  const auto shortAt = [](const char* row, const Column& c) { return *reinterpret_cast<const short*>(row + c.offset); };
  // Each output must be described as the statement's column was, or the bytes would not read alike.
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    // An output differs when its type, scale, byte length or character set is not the one the
    // statement's own column had.
    for (std::size_t j = 0; j < layouts[i]->columns.size(); ++j) {
      const Column& want = layouts[i]->columns[j];
      const std::size_t at = block.columnOf(qsizetype(i), j);
      // An output number past the columns the block described leaves the split Malformed.
      if (at >= blockLayout.columns.size()) return split;
      const Column& got = blockLayout.columns[at];
      if (got.type != want.type || got.scale != want.scale || got.length != want.length ||
          (got.subtype & 0xff) != (want.subtype & 0xff)) {
        split.verdict = Split::Verdict::OutputsDiffer;
        split.column = want.name;
        return split;
      }
    }
  }
  if (blockLayout.columns.size() < Block::kFirstOutput) return split;
  const Column& statementColumn = blockLayout.columns[0];
  const Column& hashColumn = blockLayout.columns[1];
  // The first row must be the hash row: JB$Q equal to -1, and a non-null JB$H whose decimal text
  // equals `schemaHash`. An empty result fails this test too. These reads rely on the block
  // declaring JB$Q as SMALLINT and JB$H as BIGINT.
  if (blockRows.count == 0 || shortAt(blockRows.row(0), statementColumn) != -1 ||
      isNull(blockRows.row(0), hashColumn) ||
      QString::number(*reinterpret_cast<const qint64*>(blockRows.row(0) + hashColumn.offset)) != schemaHash) {
    split.verdict = Split::Verdict::DefinitionsChanged;
    return split;
  }

  // Each statement gets its own Rows with its learned layout, even when no row comes back for it.
  std::vector<std::shared_ptr<Rows>> results;
  for (const auto& layout : layouts) {
    results.push_back(std::make_shared<Rows>());
    results.back()->layout = layout;
  }
  std::vector<char> row;
  // Row 0 is the hash row and is skipped. A JB$Q outside the statements' range leaves the split
  // Malformed.
  for (int r = 1; r < blockRows.count; ++r) {
    const char* const from = blockRows.row(r);
    const short i = shortAt(from, statementColumn);
    if (i < 0 || std::size_t(i) >= layouts.size()) return split;
    const Layout& layout = *layouts[std::size_t(i)];
    // The buffer is zeroed for every row, so the null indicator of a non-null value stays 0. Only
    // a null value sets its indicator to -1.
    row.assign(std::size_t(layout.rowSize), 0);
    for (std::size_t j = 0; j < layout.columns.size(); ++j) {
      const Column& to = layout.columns[j];
      const Column& got = blockLayout.columns[block.columnOf(i, j)];
      if (isNull(from, got)) {
        if (!to.nullable) {
          split.verdict = Split::Verdict::NullWhereNotNull;
          split.column = to.name;
          return split;
        }
        *reinterpret_cast<short*>(row.data() + to.nullOffset) = -1;
        continue;
      }
      // The types were checked to be described alike, so copying valueSize bytes from the output
      // gives the bytes the statement alone would have fetched.
      std::memcpy(row.data() + to.offset, from + got.offset, std::size_t(valueSize(to)));
    }
    results[std::size_t(i)]->append(row);
  }
  split.verdict = Split::Verdict::Rows;
  split.rows = std::move(results);
  return split;
}

}  // namespace firebird
