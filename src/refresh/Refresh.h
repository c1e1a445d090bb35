#pragma once

#include <QStringList>

#include "data/Statements.h"
#include "refresh/Rules.h"

class Database;

// The refresh: reads the state of the competition and fills a Board, step by step, every 2000 ms. What
// it reads is declared in levels (Plan.h), each level read at once; the steps then take the results.
// Every statement runs anew at every refresh, each text at most once.
class Refresh {
 public:
  explicit Refresh(Database& db);

  // At start-up: runs the three statements of the state in turn (opening connects when needed). Throws
  // DatabaseError at the first that fails.
  void prepare();

  // One refresh of `board`: -1 when HON has no row, 0 otherwise. A database failure leaves what the
  // steps before it wrote, marks the board's state and passes on as DatabaseError.
  int run(Board& board);

  // The statements of the last refresh in the order its steps took their results, each as often as a
  // step took it: what a refresh that sent each step's statements in turn would send.
  const QStringList& stepStatements() const { return m_stepStatements; }

 private:
  Database& m_db;
  LiteralText m_lit;
  QStringList m_lastStatements;  // what the last refresh that ended well read
  QStringList m_stepStatements;
};
