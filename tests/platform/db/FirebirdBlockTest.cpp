// Statements sent to a Firebird server as one block, and its rows split back into each statement's
// own: the text the runner sends and what it accepts, from column layouts and rows made in memory. That
// a server answers a block as the statements alone answer is SentTogetherTest's.
#include <gtest/gtest.h>
#include <ibase.h>

#include <cstring>

#include "platform/db/FirebirdBlock.h"
#include "support/QtPrinters.h"

using namespace Qt::StringLiterals;
using namespace firebird;

namespace {

// Builds a column description for the layouts below. nullable defaults to true; the BlockRows
// fixture passes false to mark ST1 NOT NULL.
Column column(const char* name, short type, short length, short scale = 0, short subtype = 0, bool nullable = true) {
  Column c;
  c.name = QString::fromLatin1(name);
  c.type = type;
  c.length = length;
  c.scale = scale;
  c.subtype = subtype;
  c.nullable = nullable;
  return c;
}

// This is the subtype that declaredType declares as CHARACTER SET UTF8, as the cases below show.
constexpr short kUtf8 = 4;

// placeColumns fills in the offsets, null offsets and row size that RowWriter relies on, so a
// layout must pass through here before a row is written for it.
std::shared_ptr<const Layout> layoutOf(std::vector<Column> columns, bool select = true) {
  auto layout = std::make_shared<Layout>();
  layout->columns = std::move(columns);
  layout->select = select;
  placeColumns(*layout);
  return layout;
}

// A row as the client fills it, value by value.
class RowWriter {
 public:
  // The row starts zero-filled at the layout's size with every column marked null, so only the
  // columns a test sets read as values.
  explicit RowWriter(const Layout& layout) : m_layout(layout), m_row(std::size_t(layout.rowSize), 0) {
    for (const Column& c : m_layout.columns) setNull(c.name);  // what a statement leaves alone is null
  }
  RowWriter& setShort(const char* name, short value) { return set(name, &value, sizeof value); }
  RowWriter& setInt(const char* name, qint32 value) { return set(name, &value, sizeof value); }
  RowWriter& setInt64(const char* name, qint64 value) { return set(name, &value, sizeof value); }
  // A varying column is stored as a short byte count followed by that many bytes, starting at the
  // column's offset.
  RowWriter& setText(const char* name, const QByteArray& utf8) {
    const Column& c = find(QString::fromLatin1(name));
    const short length = short(utf8.size());
    std::memcpy(m_row.data() + c.offset, &length, sizeof length);
    std::memcpy(m_row.data() + c.offset + sizeof length, utf8.constData(), std::size_t(utf8.size()));
    return notNull(c);
  }
  RowWriter& setNull(const QString& name) {
    // A null indicator of -1 marks the value null; notNull writes 0 to the same two bytes.
    const short minusOne = -1;
    std::memcpy(m_row.data() + find(name).nullOffset, &minusOne, sizeof minusOne);
    return *this;
  }
  const std::vector<char>& row() const { return m_row; }

 private:
  const Column& find(const QString& name) const {
    for (const Column& c : m_layout.columns)
      if (c.name == name) return c;
    // An unknown column name throws, so a misspelt name in a test fails loudly instead of writing
    // nowhere.
    throw std::invalid_argument("no column " + name.toStdString());
  }
  RowWriter& set(const char* name, const void* value, std::size_t size) {
    const Column& c = find(QString::fromLatin1(name));
    // The value's bytes are copied as they lie in memory, so the row holds host byte order.
    std::memcpy(m_row.data() + c.offset, value, size);
    return notNull(c);
  }
  RowWriter& notNull(const Column& c) {
    std::memset(m_row.data() + c.nullOffset, 0, sizeof(short));
    return *this;
  }

  const Layout& m_layout;
  std::vector<char> m_row;
};

TEST(FirebirdBlock, StatementsAlikeButForTheirValuesHaveOneShape) {
  // shapeOf blanks the inside of each quoted literal to '?' and leaves unquoted text alone.
  // Statements that differ only in literal values therefore share a shape, while different column
  // lists do not.
  EXPECT_EQ(shapeOf(u"select * from race where tcode='T1' and zek='12'"_s),
            u"select * from race where tcode='?' and zek='?'"_s);
  EXPECT_EQ(shapeOf(u"select * from race where tcode='T1' and zek='12'"_s),
            shapeOf(u"select * from race where tcode='大会２' and zek='7'"_s));
  EXPECT_EQ(shapeOf(u"where name='O''Hare' and x=1"_s), u"where name='?' and x=1"_s) << "a doubled quote stays inside";
  EXPECT_NE(shapeOf(u"select zek from race where tcode='T1'"_s), shapeOf(u"select name from race where tcode='T1'"_s));
}

TEST(FirebirdBlock, OutputsAreDeclaredAsTheColumnsWere) {
  struct Case {
    Column column;
    const char* declared;  // "" where the column cannot go in a block
  };
  // Text lengths are in bytes. For example, 160 bytes in UTF8 declares VARCHAR(40) at four bytes
  // per character, and 10 bytes, not a multiple of four, cannot be declared. A negative scale
  // gives that many decimal places at the type's full precision, for example NUMERIC(9,1) for an
  // INTEGER with scale -1.
  const Case cases[] = {
      {column("NAME", SQL_VARYING, 160, 0, kUtf8), "VARCHAR(40) CHARACTER SET UTF8"},
      {column("CODE", SQL_TEXT, 8, 0, 0), "CHAR(8) CHARACTER SET NONE"},
      {column("RAW", SQL_VARYING, 20, 0, 1), "VARCHAR(20) CHARACTER SET OCTETS"},
      {column("ODD", SQL_VARYING, 10, 0, kUtf8), ""},  // not whole characters
      {column("SJIS", SQL_VARYING, 20, 0, 5), ""},     // a character set the client describes otherwise
      {column("TOTALP1", SQL_LONG, 4, -1), "NUMERIC(9,1)"},
      {column("POINTS", SQL_SHORT, 2, -2), "NUMERIC(4,2)"},
      {column("ST1", SQL_LONG, 4), "INTEGER"},
      {column("COUNTN", SQL_INT64, 8), "BIGINT"},
      {column("BIG", SQL_INT64, 8, -3), "NUMERIC(18,3)"},
      {column("REAL", SQL_DOUBLE, 8), "DOUBLE PRECISION"},
      {column("F", SQL_FLOAT, 4), "FLOAT"},
      {column("WHEN", SQL_TIMESTAMP, 8), "TIMESTAMP"},
      {column("DAY", SQL_TYPE_DATE, 4), "DATE"},
      {column("AT", SQL_TYPE_TIME, 4), "TIME"},
      {column("DONE", SQL_BOOLEAN, 1), "BOOLEAN"},
      {column("NOTE", SQL_BLOB, 8), ""},
  };
  for (const Case& c : cases) {
    // Names the failing column in the test output.
    SCOPED_TRACE(c.column.name.toStdString());
    EXPECT_EQ(declaredType(c.column), QString::fromLatin1(c.declared));
  }
  const Column name = column("NAME", SQL_VARYING, 160, 0, kUtf8);
  // A block can be built only from a select layout that has at least one column and no blob
  // column.
  EXPECT_TRUE(canGoTogether(*layoutOf({name})));
  EXPECT_FALSE(canGoTogether(*layoutOf({name, column("NOTE", SQL_BLOB, 8)}))) << "a blob";
  EXPECT_FALSE(canGoTogether(*layoutOf({name}, false))) << "not a select";
  EXPECT_FALSE(canGoTogether(*layoutOf({}))) << "no column";
}

// Statements share outputs of their types; each column of a statement has an output of its own. The hash
// comes from a transaction of its own, begun as the block runs, not from the refresh's older snapshot.
TEST(FirebirdBlock, RunsEachStatementInTurnIntoSharedOutputs) {
  // The statements end in CRLF, and the block text below keeps each one as written.
  const QStringList statements{u"select name, st1 from race where zek='12'\r\n"_s,
                               u"select st1, st2 from race\r\nwhere tcode='T1'\r\n"_s};
  const auto nameAndStart = layoutOf({column("NAME", SQL_VARYING, 160, 0, kUtf8), column("ST1", SQL_LONG, 4)});
  const auto twoStarts = layoutOf({column("ST1", SQL_LONG, 4), column("ST2", SQL_LONG, 4)});
  const Block block = buildBlock(statements, {nameAndStart, twoStarts});
  // Statement 0 uses outputs 0 and 1. Statement 1's INTEGER columns reuse output 1 and add output
  // 2, since one statement's two columns cannot share an output.
  EXPECT_EQ(block.outputOf, (std::vector<std::vector<int>>{{0, 1}, {1, 2}}));
  // Statement 1's column 1 uses output 2, and JB$Q and JB$H take block columns 0 and 1, so it is
  // block column 2+2=4.
  EXPECT_EQ(block.columnOf(1, 1), 4u);
  // JB$Q tags each row: -1 for the hash row, then the index of the statement that produced it.
  // JB$H is cleared after the hash row, and before each statement the outputs it does not use are
  // set to null, so values from an earlier statement cannot show in its rows.
  EXPECT_EQ(block.text,
            u"EXECUTE BLOCK RETURNS (JB$Q SMALLINT, JB$H BIGINT, JB$0 VARCHAR(40) CHARACTER SET UTF8, "
            "JB$1 INTEGER, JB$2 INTEGER)\r\nAS\r\nBEGIN\r\n"
            "JB$Q = -1;\r\nIN AUTONOMOUS TRANSACTION DO\r\n"_s +
                schemaHashSelect() +
                u"\r\nINTO :JB$H;\r\nSUSPEND;\r\nJB$H = NULL;\r\n"
                "JB$Q = 0;\r\nJB$2 = NULL;\r\n"
                "FOR select name, st1 from race where zek='12'\r\nINTO :JB$0, :JB$1 DO SUSPEND;\r\n"
                "JB$Q = 1;\r\nJB$0 = NULL;\r\n"
                "FOR select st1, st2 from race\r\nwhere tcode='T1'\r\nINTO :JB$1, :JB$2 DO SUSPEND;\r\n"
                "END"_s);
}

// The rows a server would hand back for the block above, made in memory.
class BlockRows : public ::testing::Test {
 protected:
  // Statement 1's ST1 is declared NOT NULL, which the NullWhereNotNull case relies on.
  const std::shared_ptr<const Layout> nameAndStart =
      layoutOf({column("NAME", SQL_VARYING, 160, 0, kUtf8), column("ST1", SQL_LONG, 4)});
  const std::shared_ptr<const Layout> twoStarts =
      layoutOf({column("ST1", SQL_LONG, 4, 0, 0, false), column("ST2", SQL_LONG, 4)});
  const std::vector<std::shared_ptr<const Layout>> layouts{nameAndStart, twoStarts};
  const Block block = buildBlock({u"select name, st1 ...\r\n"_s, u"select st1, st2 ...\r\n"_s}, layouts);
  // The block's outputs as the client describes them.
  std::shared_ptr<const Layout> blockLayout =
      layoutOf({column("JB$Q", SQL_SHORT, 2), column("JB$H", SQL_INT64, 8), column("JB$0", SQL_VARYING, 160, 0, kUtf8),
                column("JB$1", SQL_LONG, 4), column("JB$2", SQL_LONG, 4)});
  // splitBlock receives this hash as decimal text and compares it with the hash row's value.
  static constexpr qint64 kHash = 123456789;

  // Every row is read through blockLayout, the block's own description, and not through a
  // statement's layout.
  Rows rows(std::vector<std::vector<char>> rowList) const {
    Rows r;
    r.layout = blockLayout;
    for (const auto& row : rowList) r.append(row);
    return r;
  }
  std::vector<char> hashRow(qint64 hash) const {
    // The hash row carries tag -1 and sets only JB$H.
    return RowWriter(*blockLayout).setShort("JB$Q", -1).setInt64("JB$H", hash).row();
  }
  std::vector<char> nameRow(const QByteArray& name, qint32 st1) const {
    // Statement 0's rows fill JB$0 and JB$1 under tag 0.
    return RowWriter(*blockLayout).setShort("JB$Q", 0).setText("JB$0", name).setInt("JB$1", st1).row();
  }
  std::vector<char> startsRow(qint32 st1, std::optional<qint32> st2) const {
    RowWriter w(*blockLayout);
    w.setShort("JB$Q", 1).setInt("JB$1", st1);
    // Leaving out st2 keeps JB$2 null, as the server would send it.
    if (st2) w.setInt("JB$2", *st2);
    return w.row();
  }
  // Reads every column of one row as text; a null reads as an empty QString.
  static QStringList texts(const std::shared_ptr<Rows>& rows, int row) {
    FirebirdResult result(rows);
    QStringList out;
    for (int c = 0; c < result.columns().size(); ++c) out.append(result.text(row, c));
    return out;
  }
};

TEST_F(BlockRows, SplitIntoEachStatementsRows) {
  const Split split =
      splitBlock(block, rows({hashRow(kHash), nameRow("鷹見", 3), startsRow(7, std::nullopt), nameRow("白峰", 4)}),
                 layouts, QString::number(kHash));
  ASSERT_EQ(split.verdict, Split::Verdict::Rows);
  ASSERT_EQ(split.rows.size(), 2u);
  ASSERT_EQ(split.rows[0]->count, 2);
  EXPECT_EQ(texts(split.rows[0], 0), (QStringList{u"鷹見"_s, u"3"_s}));
  EXPECT_EQ(texts(split.rows[0], 1), (QStringList{u"白峰"_s, u"4"_s}));
  ASSERT_EQ(split.rows[1]->count, 1);
  EXPECT_EQ(texts(split.rows[1], 0), (QStringList{u"7"_s, QString()})) << "a null stays null";
  EXPECT_EQ(split.rows[1]->layout, twoStarts) << "each statement's rows in its own layout";

  // A block with only the hash row still splits, into one empty result per statement.
  const Split empty = splitBlock(block, rows({hashRow(kHash)}), layouts, QString::number(kHash));
  ASSERT_EQ(empty.verdict, Split::Verdict::Rows);
  EXPECT_EQ(empty.rows[0]->count + empty.rows[1]->count, 0) << "statements without rows";
}

TEST_F(BlockRows, AreNotUsedWhereTheyCannotBeEachStatementsOwn) {
  struct Case {
    const char* name;
    Rows blockRows;
    Split::Verdict verdict;
  };
  // A wrong hash, a missing hash row and no rows at all all mean the definitions changed. A tag-1
  // row leaves JB$1, statement 1's NOT NULL ST1, null. Tag 2 belongs to no statement.
  const Case cases[] = {
      {"other definitions", rows({hashRow(kHash + 1), nameRow("鷹見", 3)}), Split::Verdict::DefinitionsChanged},
      {"no hash row", rows({nameRow("鷹見", 3)}), Split::Verdict::DefinitionsChanged},
      {"no row at all", rows({}), Split::Verdict::DefinitionsChanged},
      {"null where the column was NOT NULL",
       rows({hashRow(kHash), RowWriter(*blockLayout).setShort("JB$Q", 1).setInt("JB$2", 5).row()}),
       Split::Verdict::NullWhereNotNull},
      {"a row of no statement", rows({hashRow(kHash), RowWriter(*blockLayout).setShort("JB$Q", 2).row()}),
       Split::Verdict::Malformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Split split = splitBlock(block, c.blockRows, layouts, QString::number(kHash));
    EXPECT_EQ(split.verdict, c.verdict);
    // Any verdict other than Rows hands back no rows at all.
    EXPECT_TRUE(split.rows.empty());
  }

  // An output described otherwise than its column was would read other bytes.
  blockLayout =
      layoutOf({column("JB$Q", SQL_SHORT, 2), column("JB$H", SQL_INT64, 8), column("JB$0", SQL_VARYING, 160, 0, kUtf8),
                column("JB$1", SQL_LONG, 4, -1), column("JB$2", SQL_LONG, 4)});
  // The output layouts are compared before any statement row is read, so the hash row alone is
  // enough. The mismatch is reported under the name of the statement column the output serves.
  const Split differs = splitBlock(block, rows({hashRow(kHash)}), layouts, QString::number(kHash));
  EXPECT_EQ(differs.verdict, Split::Verdict::OutputsDiffer);
  EXPECT_EQ(differs.column, u"ST1"_s);
}

}  // namespace
