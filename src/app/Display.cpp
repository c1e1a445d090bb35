// The refresh as the window runs it, and the board drawn onto the window's controls.
#include <QLabel>
#include <QLineEdit>

#include "app/TFedit.h"
#include "platform/Logging.h"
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
  // message shows once and the window closes when it is acknowledged. Nor does one that falls while a
  // refresh is under way.
  if (m_failureMessageUp || m_reader.refreshing()) return 0;
  // Unattended, a refresh first gives the state queries their statements when start-up could not.
  m_refreshTicket = m_reader.refresh(m_keepRunning);
  return 0;
}

void TFedit::boardRead(const Board& board) {
  m_board = board;
  draw();
}

void TFedit::readerAnswered(BoardReader::Ticket ticket, const ReaderAnswer& answer) {
  if (const auto choice = m_interbaseChoices.find(ticket); choice != m_interbaseChoices.end()) {
    const InterbaseChoice made = choice->second;
    m_interbaseChoices.erase(choice);
    selected(made, answer);
  } else if (ticket == m_refreshTicket) {
    m_refreshTicket = 0;
    refreshed(answer);
  }
}

// The board the refresh left is drawn by now, what the steps wrote before a failure included.
void TFedit::refreshed(const ReaderAnswer& answer) {
  if (answer.ok()) {
    m_lastResult = answer.result;
    if (!m_lastFailure.isEmpty()) {
      qCInfo(lcRefresh) << "the database can be read again";
      m_lastFailure.clear();
    }
    return;
  }
  if (answer.outcome == ReaderAnswer::Outcome::Stopped) return;
  m_lastResult = 0;
  logFailure(answer.failure());
  if (m_keepRunning)
    keepGoing();
  else
    failed();
}

void TFedit::logFailure(const QString& failure) {
  // Unattended, the same failure at every tick is logged once.
  if (failure == m_lastFailure) return;
  qCWarning(lcRefresh).noquote() << "refresh failed:" << failure;
  if (m_keepRunning) m_lastFailure = failure;
}

void TFedit::keepGoing() {
  // The connection may have gone with the server: the next tick connects anew, within the layer's waits.
  m_reader.disconnect();
}

// The database failure: the message once, then the window closes.
void TFedit::failed() {
  m_failureMessageUp = true;
  Dialogs::showMessage(this, kDatabaseDown);
  if (m_showing) {
    m_closeWhenShown = true;  // the window closes once shown; until then no tick refreshes
    return;
  }
  // Still up while closing: a close that cannot save the settings shows its own error, and ticks
  // during that box must not start refreshes inside it.
  close();
  m_failureMessageUp = false;
}

void TFedit::setBoard(const Board& board) {
  m_reader.wait(m_reader.edit([board](Board& b) { b = board; }));
}

void TFedit::ClearDisplay() {
  m_reader.edit([](Board& b) { b.ClearDisplay(); });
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
    centreOnceLaidOut();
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
    // The selection panel stays above everything while it is up, so that every choice can be clicked.
    if (!m_ui->Panel5->isHidden()) m_ui->Panel5->raise();
  }
  m_banner->setVisible(down);
}
