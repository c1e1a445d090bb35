#include "platform/ui/Dialogs.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "platform/Logging.h"

namespace Dialogs {
namespace {

Handler& testHandler() {
  static Handler handler;
  return handler;
}

void show(QWidget* parent, Kind kind, const QString& message) {
  // Logged as well: on a board nobody watches, the journal tells what it waits for.
  if (kind == Kind::Error)
    qCWarning(lcApp).noquote() << "error box:" << message;
  else
    qCInfo(lcApp).noquote() << "message box:" << message;
  // A copy, so that a handler may replace itself while it runs.
  if (const Handler handler = testHandler()) {
    handler(kind, message);
    return;
  }
  QMessageBox box(kind == Kind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                  QGuiApplication::applicationDisplayName(), message, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace

void showError(QWidget* parent, const QString& message) {
  show(parent, Kind::Error, message);
}

void showMessage(QWidget* parent, const QString& message) {
  show(parent, Kind::Message, message);
}

void setHandler(Handler handler) {
  testHandler() = std::move(handler);
}

}  // namespace Dialogs
