/*
 * Reaches a connection in one of two ways, from a fixture's configuration or from a remembered
 * settings file, then starts both the same way: clear the board, connect, prepare the refresh, and
 * run a first refresh.
 */
#include "HeadlessBoard.h"

#include "connection/Remembered.h"
#include "platform/settings/SettingsPaths.h"
#include "support/EngineDb.h"

HeadlessBoard::HeadlessBoard(const EngineDb& db) {
  db.configure(m_db);
  start();
}

HeadlessBoard::HeadlessBoard(const QString& settingsPath) {
  const Remembered::Choice choice = Remembered::read(settingsPath);
  m_db.setConfigPath(dbLayerConfigPath(settingsPath));
  m_db.setAliasName(Remembered::alias(choice));
  m_db.setParams(Remembered::params(choice));
  start();
}

void HeadlessBoard::start() {
  m_board.ClearDisplay();
  m_db.connect();
  m_refresh.prepare();
  refresh();
}
