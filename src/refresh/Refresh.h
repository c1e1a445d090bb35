#pragma once

#include <QStringList>

#include "data/Statements.h"
#include "platform/db/Query.h"
#include "refresh/Rules.h"

class Database;

// The refresh: reads the state of the competition and fills a Board, step by step, every 2000 ms. It
// owns the board's six queries on the connection; every statement runs anew at every refresh.
class Refresh {
 public:
  explicit Refresh(Database& db);

  // At start-up: gives the three state queries their statements and opens each in turn (opening
  // connects when needed). Throws DatabaseError at the first that fails.
  void prepare();

  // One refresh of `board`: -1 when HON has no row, 0 otherwise. A database failure leaves what the
  // steps before it wrote, marks the board's state and passes on as DatabaseError.
  int run(Board& board);

 private:
  // Values of one refresh.
  struct Values {
    QString trialNo;     // NEWZEK.tstno: the trial jump's number in the trial round
    QString sumiValue;   // NEWZEK.sumi: "D" once the jump is complete
    QString classValue;  // RACE.class1 of the competitor on the hill
  };
  void SendAhead();
  int RunRefreshSteps(Board& board, Values& values);
  void RunRoundSteps(Board& board, Values& values);

  void ReadClass(const Board& board, Values& values);
  int countRows(const QStringList& countStatement);  // "countn" of a rank count
  TeamResult teamResult(const Board& board, statements::TeamRound round, statements::TeamRankTable table);

  Database& m_db;
  LiteralText m_lit;
  Query qWork1;
  Query Query1;
  Query Query2;
  Query Qedit;
  Query Query3;
  Query Qnext;
  QStringList m_lastStatements;  // what the last refresh that ended well ran
};
