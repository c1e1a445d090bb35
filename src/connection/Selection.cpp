// The database selection panel: the two choice groups and the confirm button. Connecting happens on the
// reader's thread: a choice returns at once, and its connection line is shown once connecting is done.
#include "app/TFedit.h"
#include "connection/Profiles.h"
#include "platform/db/DatabaseError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/RadioGroup.h"
#include "ui_FmDisp.h"

void TFedit::RGdbClick() {
  m_ui->RGdbi->setItemIndex(-1);
  const int item = m_ui->RGdb->itemIndex();
  const QStringList lines = Profiles::mySql(item);
  FDbType = QStringLiteral("MySQL");
  FDbDir = item == 0 ? QStringLiteral("local") : QStringLiteral("server");
  // An unreachable data source is not reported here; the next refresh finds it out. The line shows
  // all the same.
  m_reader.select(m_dbLayerPath, Profiles::kMySqlAlias, lines);
  const QString line = lines.value(2);
  m_reader.edit([line](Board& board) { board.setText(Control::Linfo, line); });
}

void TFedit::RGdbiClick() {
  QStringList lines = m_reader.params();
  if (FDbType == QLatin1String("MySQL")) {
    FDbType = QStringLiteral("Interbase");
    m_ui->RGdb->setItemIndex(-1);
    lines = Profiles::interbase();
  }
  if (m_ui->RGdbi->itemIndex() == 0) {
    lines[0] = Profiles::kInterbaseLocalFile;
    FDbDir = QStringLiteral("local");
  } else {
    lines[0] = Profiles::kInterbaseServerFile;
    FDbDir = QStringLiteral("server");
  }
  const BoardReader::Ticket ticket = m_reader.select(m_dbLayerPath, Profiles::kInterbaseAlias, lines);
  // At start-up a failure is dropped; the operator's own choice reports it.
  const InterbaseChoice choice{lines.value(0), !m_showing};
  if (m_showing && !m_keepRunning) {
    // Start-up goes on by whether the remembered choice connected: a failure leaves the handler.
    const ReaderAnswer answer = m_reader.wait(ticket);
    selected(choice, answer);
    if (!answer.ok()) throw DatabaseError(answer.message);
    return;
  }
  m_interbaseChoices.emplace(ticket, choice);
}

void TFedit::selected(const InterbaseChoice& choice, const ReaderAnswer& answer) {
  if (answer.ok()) {
    m_reader.edit([line = choice.line](Board& board) { board.setText(Control::Linfo, line); });
  } else if (choice.byOperator && answer.outcome != ReaderAnswer::Outcome::Stopped) {
    // The connection line keeps its text.
    Dialogs::showError(this, answer.message);
  }
}

void TFedit::CuteButton1Click() { m_ui->Panel5->hide(); }
