#pragma once

#include <QStringList>

#include "data/Statements.h"
#include "platform/db/Query.h"
#include "standings/Standings.h"

class Database;

// The standings on the board's connection, in the reader's thread: after a refresh, one statement when
// the figures of the competitor on the hill have changed since the last read (standingsKey), none
// otherwise. A statement that fails is logged once and leaves the standings as they were; the next
// refresh tries again.
class StandingsReader {
 public:
  explicit StandingsReader(Database& db, Standings seed = {});

  // After a refresh of `board` (within its scope, so that on engines that have one the rows come from
  // the refresh's snapshot). True when the standings changed.
  bool update(const Board& board);
  const Standings& standings() const { return m_standings; }

 private:
  bool take(Standings next);

  LiteralText m_lit;
  Query m_query;
  QStringList m_key;  // of the last read, or of the board that emptied the table
  Standings m_standings;
  RankChanges m_changes;
  bool m_failing = false;
};
