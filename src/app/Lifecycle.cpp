// Start-up, the timer and closing: the window's life from creation to the end of the program.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include "app/TFedit.h"
#include "platform/db/DatabaseError.h"
#include "connection/Remembered.h"
#include "platform/ui/Guard.h"
#include "platform/ui/RadioGroup.h"
#include "ui_FmDisp.h"

void TFedit::FormCreate() {
  const Remembered::Choice remembered = Remembered::read(m_settingsPath);
  FDbType = remembered.dbType;
  FDbDir = remembered.dbDir;
  m_ui->RGdb->setItemIndex(-1);
  m_ui->RGdbi->setItemIndex(-1);
  m_ui->Panel5->setGeometry(rect());
  m_ui->Panel5->raise();
}

void TFedit::FormShow() {
  ClearDisplay();
  try {
    // Selecting the remembered choice runs its handler, which connects.
    if (FDbType == QLatin1String("MySQL")) {
      m_ui->RGdb->setItemIndex(FDbDir == QLatin1String("local") ? 0 : 1);
    } else {
      m_ui->RGdbi->setItemIndex(FDbDir == QLatin1String("local") ? 0 : 1);
    }
    Timer1->start();
  } catch (const std::exception&) {
    // A database that cannot be reached at start-up leaves the timer off; the panel stays up for
    // another choice. An unattended board keeps trying.
    if (m_keepRunning) Timer1->start();
  }
  if (m_keepRunning) {
    // Nothing waits for the database: the first refresh gives the state queries their statements, and
    // a failure shows the banner and the next tick tries again. A database that answers at once gives
    // the window its height before it is shown.
    m_ui->Panel3->move(48, 16);
    m_ui->Panel6->move(m_ui->Panel6->x(), 16);
    UpdateDisplay();
    m_reader.wait(m_refreshTicket, kUnattendedStartWithin);
    return;
  }
  runGuarded(this, [this] {
    // The three state queries: a failure leaves the rest of start-up undone.
    const ReaderAnswer prepared = m_reader.wait(m_reader.prepare());
    if (!prepared.ok()) throw DatabaseError(prepared.message);
    m_ui->Panel3->move(48, 16);
    m_ui->Panel6->move(m_ui->Panel6->x(), 16);
    UpdateDisplay();
    m_reader.wait(m_refreshTicket);  // the first refresh sets the window's height before it is centred
  });
}

void TFedit::FormClose() {
  Remembered::write(m_settingsPath, {FDbType, FDbDir});
}

void TFedit::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (m_shown) return;
  m_shown = true;
  m_showing = true;
  FormShow();
  centreOnScreen();
  m_centredWithLayout = m_board.layout != Layout::Stored;
  m_showing = false;
  if (m_closeWhenShown) {
    // A refresh failed during start-up. Closed inside its own show, the window would come up hidden
    // and the program would not end; it closes once it is up.
    QMetaObject::invokeMethod(
        this,
        [this] {
          close();
          m_failureMessageUp = false;
        },
        Qt::QueuedConnection);
  }
}

void TFedit::closeEvent(QCloseEvent* event) {
  try {
    FormClose();
    event->accept();
  } catch (const std::exception& e) {
    // The choice could not be saved: the window stays open and says why.
    event->ignore();
    Dialogs::showError(this, QString::fromUtf8(e.what()));
  }
}

void TFedit::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_ui->Panel5->setGeometry(rect());
}

void TFedit::Button4Click() {
  close();
}

void TFedit::Timer1Timer() {
  // Start-up runs the first refresh itself; a tick that falls while it waits for the database starts
  // nothing.
  if (m_showing) return;
  UpdateDisplay();
}

// Unattended, the window may come up before its first refresh: it is centred again once that gives it
// its height, unless it is drawn scaled in a view of its own.
void TFedit::centreOnceLaidOut() {
  if (m_centredWithLayout || !m_shown || m_showing || m_board.layout == Layout::Stored) return;
  m_centredWithLayout = true;
  if (!graphicsProxyWidget()) centreOnScreen();
}

void TFedit::centreOnScreen() {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

void TFedit::setOuterHeight(int outer) {
  // The frame is known once the window manager has decorated the window; before that, and when the board
  // is drawn scaled in a view of its own, estimate the title bar from the style.
  int decoration = frameGeometry().height() - geometry().height();
  if (decoration <= 0 && (!isVisible() || graphicsProxyWidget()))
    decoration = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
  resize(width(), outer - decoration);
}
