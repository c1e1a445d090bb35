#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <memory>

#include "board/Board.h"
#include "platform/db/Database.h"
#include "refresh/Refresh.h"

class QLabel;
class QTimer;
namespace Ui {
class Fedit;
}

// The banner of an unattended board whose database cannot be read since `since`.
QString databaseDownBanner(const QDateTime& since);

// The board's one window: the stored layout, the connection "DB", the refresh with its six queries and
// the timer. The refresh fills a Board; the window draws it. Handlers are defined in the files of their
// concern (app/, connection/).
class TFedit : public QWidget {
  Q_OBJECT

 public:
  // `settingsPath` is the suite's settings file; dblayer.ini lies beside it unless `dbLayerPath` is given.
  explicit TFedit(const QString& settingsPath, const QString& dbLayerPath = {}, QWidget* parent = nullptr);
  ~TFedit() override;

  // For tests and tools: what the window holds beyond its controls.
  Database& database() { return Database1; }
  const QString& dbType() const { return FDbType; }
  const QString& dbDir() const { return FDbDir; }
  QTimer* timer() const { return Timer1; }
  const Board& board() const { return m_board; }
  void setBoard(const Board& board);  // replaces what the board shows, and draws it
  const QString& settingsPath() const { return m_settingsPath; }

  int UpdateDisplay();
  void ClearDisplay();

  // Unattended (--keep-running), set before the window is shown: a failed refresh shows a banner over
  // the board instead of the message box and closes nothing; every tick tries again, connecting anew,
  // and the first good refresh removes the banner. A database that cannot be reached at start-up leaves
  // the timer on and the board trying.
  void setKeepRunning(bool on) { m_keepRunning = on; }
  bool keepRunning() const { return m_keepRunning; }

 signals:
  // The board has been drawn: what it shows may have changed (the web server publishes it).
  void boardChanged();

 public slots:
  void Button4Click();
  void Timer1Timer();
  void RGdbClick();
  void RGdbiClick();
  void CuteButton1Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Start-up and close (app/).
  void FormCreate();
  void FormShow();
  void FormClose();  // throws SettingsError when the file cannot be written
  void centreOnScreen();
  void setOuterHeight(int height);

  // The board drawn onto the controls (app/Display.cpp): texts, visibility, colours and the layout's
  // geometry, wherever a control differs from the board.
  void draw();
  int failed();       // the failure message, then close
  int keepGoing();    // unattended: the banner; the next tick connects anew
  void logFailure(const QString& failure);
  void drawBanner();

  std::unique_ptr<Ui::Fedit> m_ui;
  QString m_settingsPath;

  Database Database1;
  Refresh m_refresh{Database1};  // the six queries on Database1 and the refresh's steps
  QTimer* Timer1 = nullptr;

  // Remembered database choice.
  QString FDbType;
  QString FDbDir;

  Board m_board;  // what the board shows
  std::array<QWidget*, kControlCount> m_controls{};  // the board's controls by their names
  std::array<Shade, kControlCount> m_drawnShades{};   // as the stored layout colours them, then as drawn

  bool m_shown = false;
  bool m_showing = false;           // inside the first show, where start-up runs
  bool m_closeWhenShown = false;    // a refresh failed during start-up: close once the window is up
  bool m_failureMessageUp = false;  // a refresh's failure message is on the screen

  bool m_keepRunning = false;
  bool m_prepared = false;       // unattended: the state queries have their statements
  QString m_lastFailure;         // unattended: logged once while it stays the same
  QLabel* m_banner = nullptr;    // unattended: over the board while the database cannot be read
};
