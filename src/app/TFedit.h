#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <chrono>
#include <map>
#include <memory>

#include "board/Board.h"
#include "reader/BoardReader.h"

class QLabel;
class QTimer;
namespace Ui {
class Fedit;
}

// The banner of an unattended board whose database cannot be read since `since`.
QString databaseDownBanner(const QDateTime& since);

// The board's one window: the stored layout and the timer. The connection "DB" and the refresh with its
// six queries live in the reader's thread: a tick asks it for a refresh, and the window draws each Board
// it hands back, so that the window answers at once whatever the database does. Handlers are defined in
// the files of their concern (app/, connection/).
class TFedit : public QWidget {
  Q_OBJECT

 public:
  // `settingsPath` is the suite's settings file; dblayer.ini lies beside it unless `dbLayerPath` is given.
  explicit TFedit(const QString& settingsPath, const QString& dbLayerPath = {}, QWidget* parent = nullptr);
  ~TFedit() override;

  // For tests and tools: what the window holds beyond its controls.
  BoardReader& reader() { return m_reader; }  // the connection and the refresh, on their thread
  const QString& dbType() const { return FDbType; }
  const QString& dbDir() const { return FDbDir; }
  QTimer* timer() const { return Timer1; }
  const Board& board() const { return m_board; }  // as drawn
  void setBoard(const Board& board);  // replaces what the board shows, and draws it (waits for the reader)
  const QString& settingsPath() const { return m_settingsPath; }

  // Starts a refresh on the reader's thread, unless one is under way or the failure message of an
  // earlier one is up; its board is drawn when it comes. Returns 0.
  int UpdateDisplay();
  // The result of the last refresh that ended: -1 when HON had no row, else 0.
  int lastRefreshResult() const { return m_lastResult; }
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
  void centreOnceLaidOut();
  void setOuterHeight(int height);

  // The board drawn onto the controls (app/Display.cpp): texts, visibility, colours and the layout's
  // geometry, wherever a control differs from the board.
  void draw();
  void boardRead(const Board& board);
  void readerAnswered(BoardReader::Ticket ticket, const ReaderAnswer& answer);
  void refreshed(const ReaderAnswer& answer);
  // An InterBase choice's connection, made or failed: the connection line, or the error.
  struct InterbaseChoice {
    QString line;     // the profile's line 0, shown once connected
    bool byOperator;  // a click on the panel, whose failure the error dialog reports
  };
  void selected(const InterbaseChoice& choice, const ReaderAnswer& answer);
  void failed();     // the failure message, then close
  void keepGoing();  // unattended: the banner; the next tick connects anew
  void logFailure(const QString& failure);
  void drawBanner();

  std::unique_ptr<Ui::Fedit> m_ui;
  QString m_settingsPath;
  QString m_dbLayerPath;

  BoardReader m_reader;  // Database1, the six queries and the refresh's steps, on a thread of their own
  BoardReader::Ticket m_refreshTicket = 0;  // the refresh under way
  std::map<BoardReader::Ticket, InterbaseChoice> m_interbaseChoices;  // connecting
  int m_lastResult = 0;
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
  // Unattended, how long start-up waits for the first refresh before it shows the window all the same.
  static constexpr std::chrono::milliseconds kUnattendedStartWithin{1000};
  bool m_centredWithLayout = false;  // centred with the height of a layout
  QString m_lastFailure;         // unattended: logged once while it stays the same
  QLabel* m_banner = nullptr;    // unattended: over the board while the database cannot be read
};
