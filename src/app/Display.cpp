// The refresh as the window runs it, and the board drawn onto the window's controls.
#include <QLabel>
#include <QLineEdit>

#include "app/TFedit.h"
#include "platform/Logging.h"
#include "platform/db/DatabaseError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Looks.h"
#include "ui_FmDisp.h"

namespace {

const QString kDatabaseDown = QStringLiteral("データベースが稼動していません。");

// Whether the last refresh set the round label: it sizes itself to its text whenever it is set, also
// to the text it already shows (the stored label is narrower than its text).
bool roundLabelSet(const Board& board) {
  switch (board.state) {
    case BoardState::NoRound:
    case BoardState::Preparing:
      return true;
    case BoardState::Waiting:
    case BoardState::Running:
    case BoardState::DatabaseDown:
      return board.FHon == QLatin1String("1") || board.FHon == QLatin1String("2") || board.FHon == QLatin1String("3");
    case BoardState::Starting:
      break;
  }
  return false;
}

}  // namespace

int TFedit::UpdateDisplay() {
  // A tick that falls while the failure message of an earlier refresh is up starts nothing: the
  // message shows once and the window closes when it is acknowledged.
  if (m_failureMessageUp) return 0;
  QString failure;
  try {
    if (m_keepRunning && !m_prepared) {
      m_refresh.prepare();  // start-up could not give the state queries their statements
      m_prepared = true;
    }
    const int result = m_refresh.run(m_board);
    if (!m_lastFailure.isEmpty()) {
      qCInfo(lcRefresh) << "the database can be read again";
      m_lastFailure.clear();
    }
    draw();
    return result;
  } catch (const DatabaseError& e) {
    failure = e.statement().isEmpty() ? e.message() : e.message() + QStringLiteral(" | statement: ") + e.statement().trimmed();
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  } catch (...) {
    failure = QStringLiteral("(no message)");
  }
  m_board.markDatabaseDown(QDateTime::currentDateTimeUtc());
  logFailure(failure);
  draw();  // what the steps wrote before the failure stays on the board
  return m_keepRunning ? keepGoing() : failed();
}

void TFedit::logFailure(const QString& failure) {
  // Unattended, the same failure at every tick is logged once.
  if (failure == m_lastFailure) return;
  qCWarning(lcRefresh).noquote() << "refresh failed:" << failure;
  if (m_keepRunning) m_lastFailure = failure;
}

int TFedit::keepGoing() {
  // The connection may have gone with the server: the next tick connects anew, within the layer's waits.
  Database1.disconnect();
  return 0;
}

// The database failure: the message once, then the window closes.
int TFedit::failed() {
  m_failureMessageUp = true;
  Dialogs::showMessage(this, kDatabaseDown);
  if (m_showing) {
    m_closeWhenShown = true;  // the window closes once shown; until then no tick refreshes
    return 0;
  }
  // Still up while closing: a close that cannot save the settings shows its own error, and ticks
  // during that box must not start refreshes inside it.
  close();
  m_failureMessageUp = false;
  return 0;
}

void TFedit::setBoard(const Board& board) {
  m_board = board;
  draw();
}

void TFedit::ClearDisplay() {
  m_board.ClearDisplay();
  draw();
}

void TFedit::draw() {
  for (std::size_t i = 0; i < kControlCount; ++i) {
    const ControlState& state = m_board.at(controlAt(i));
    QWidget* w = m_controls[i];
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      if (edit->text() != state.text) edit->setText(state.text);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      // The round label and the connection line size themselves to their text.
      const bool autoSized = w == m_ui->lHon || w == m_ui->Linfo;
      if (autoSized && (label->text() != state.text ||
                        (w == m_ui->lHon && roundLabelSet(m_board) && label->size() != label->sizeHint()))) {
        setAutoSizedText(label, state.text);
      } else if (!autoSized && label->text() != state.text) {
        label->setText(state.text);
      }
    }
    if (w->isHidden() == state.visible) w->setVisible(state.visible);
    if (state.shade != m_drawnShades[i]) {
      // Panels and labels keep the system's own colours, which no step changes.
      if (state.shade != Shade::None && state.shade != Shade::ButtonFace)
        setBackground(w, shadeColour(state.shade, background(w)));
      m_drawnShades[i] = state.shade;
    }
  }
  drawBanner();

  if (m_board.layout != Layout::Stored) {
    const LayoutGeometry& g = m_board.layout == Layout::Team ? kTeamGeometry : kIndividualGeometry;
    m_ui->Panel4->resize(m_ui->Panel4->width(), g.resultsFrameHeight);
    setOuterHeight(g.windowOuterHeight);
    m_ui->Panel1->move(m_ui->Panel1->x(), g.nextPanelTop);
  }
  emit boardChanged();
}

QString databaseDownBanner(const QDateTime& since) {
  return QStringLiteral("データベースを読めません（%1 から）。\n表示は最後に読めた内容です。再接続を続けています。")
      .arg(since.toLocalTime().toString(QStringLiteral("HH:mm:ss")));
}

// Unattended, the banner lies over the top of the results frame, above everything else, while the
// database cannot be read.
void TFedit::drawBanner() {
  if (!m_keepRunning) return;
  const bool down = m_board.state == BoardState::DatabaseDown;
  if (!m_banner) {
    if (!down) return;
    m_banner = new QLabel(this);
    m_banner->setObjectName(QStringLiteral("DatabaseDownBanner"));
    m_banner->setAlignment(Qt::AlignCenter);
    m_banner->setStyleSheet(QStringLiteral("background: #c00000; color: white; font-weight: bold; font-size: 16px;"));
    m_banner->setGeometry(m_ui->Panel4->x(), m_ui->Panel4->y(), m_ui->Panel4->width(), 48);
  }
  if (down) {
    m_banner->setText(databaseDownBanner(m_board.failingSince));
    m_banner->raise();
  }
  m_banner->setVisible(down);
}
