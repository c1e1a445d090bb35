/*
 * Holds the latest standings and rereads them only when the board's state calls for rows and its
 * standings key has changed. update picks the statement by layout and round, runs it through
 * rankedRows, and passes the table to take. take marks rank moves and reports whether anything but
 * the read time changed.
 */
#include "standings/StandingsReader.h"

#include "data/StandingsStatements.h"
#include "platform/Logging.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"

StandingsReader::StandingsReader(Database& db, Standings seed)
    : m_lit(literalTextOf(db)), m_query(db), m_standings(std::move(seed)) {}

bool StandingsReader::update(const Board& board) {
  const StandingsRead read = standingsReadFor(board);
  if (read == StandingsRead::Keep) return false;
  const QStringList key = standingsKey(board);
  if (key == m_key) return false;
  if (read == StandingsRead::Empty) {
    m_key = key;
    return take(standingsFor(board, {}));
  }

  using statements::StandingsOf;
  const bool first = board.FHon == QLatin1String("1");
  const StandingsOf of = board.layout == Layout::Team ? (first ? StandingsOf::TeamsFirstRound : StandingsOf::TeamsSecondRound)
                                                      : (first ? StandingsOf::FirstRoundClass : StandingsOf::SecondRound);
  std::vector<StandingsRow> rows;
  try {
    m_query.setSql(statements::standingsRows(m_lit, of, board.FTcode, board.FClass));
    m_query.open();
    rows = rankedRows(board, m_query);
    m_query.close();
  } catch (const DatabaseError& e) {
    m_query.close();
    // Only the first failure in a run is logged; a successful read resets m_failing.
    if (!m_failing)
      qCWarning(lcRefresh).noquote() << QStringLiteral("the standings could not be read (tried again at the next "
                                                       "refresh): %1 | statement: %2")
                                            .arg(e.message(), e.statement().trimmed());
    // m_key is left as it was, so the next update with the same board tries the read again.
    m_failing = true;
    return false;
  }
  m_failing = false;
  m_key = key;
  return take(standingsFor(board, std::move(rows)));
}

// Only a table that differs in more than the time of its read is news.
bool StandingsReader::take(Standings next) {
  m_changes.mark(next);
  Standings same = next;
  same.read = m_standings.read;
  // When the tables are equal, the kept table also keeps its earlier read time.
  if (same == m_standings) return false;
  m_standings = std::move(next);
  return true;
}
