#pragma once

#include <QString>

#include "board/Board.h"
#include "platform/db/Database.h"
#include "refresh/Refresh.h"

class EngineDb;

// The board without its window, as the benchmarks run it: the connection, the refresh and the Board it
// fills, started as the window starts (the result fields emptied, the profile connected, the state
// queries prepared, a first refresh) and refreshed on demand. Drawing is the window's business.
class HeadlessBoard {
 public:
  // On a fixture's database, through its dblayer.ini and the InterBase local profile.
  explicit HeadlessBoard(const EngineDb& db);
  // On the choice remembered in the settings file, with dblayer.ini beside it.
  explicit HeadlessBoard(const QString& settingsPath);
  HeadlessBoard(const HeadlessBoard&) = delete;
  HeadlessBoard& operator=(const HeadlessBoard&) = delete;

  int refresh() { return m_refresh.run(m_board); }  // throws DatabaseError
  // The last refresh's statements as its steps took them, repeats included (Refresh::stepStatements).
  const QStringList& stepStatements() const { return m_refresh.stepStatements(); }
  const Board& board() const { return m_board; }
  Database& database() { return m_db; }

 private:
  void start();

  Database m_db;
  Refresh m_refresh{m_db};
  Board m_board;
};
