/*
 * Builds the JSON that the board publishes: the board with its sequence number, the status with
 * its online flag and database readability, and the broker's last will. It also gives a compact
 * byte form without the refresh time, which callers compare to decide whether a message has really
 * changed.
 */
#include "mqtt/Messages.h"

#include <QJsonDocument>
#include <QJsonValue>

#include "board/BoardJson.h"

namespace {

// An invalid time becomes JSON null; a valid one is written in UTC with milliseconds.
QJsonValue time(const QDateTime& t) {
  return t.isValid() ? QJsonValue(t.toUTC().toString(Qt::ISODateWithMs)) : QJsonValue();
}

}  // namespace

QJsonObject boardMessageJson(const Board& board, quint64 sequence) {
  QJsonObject json = boardJson(board);
  json.insert(QStringLiteral("sequence"), qint64(sequence));
  return json;
}

QJsonObject statusJson(const Board& board, bool online, const QString& version) {
  // The value is false only in DatabaseDown, true in every state but Starting, and stays null in
  // Starting.
  QJsonValue readable;  // null: no refresh has said yet
  if (board.state == BoardState::DatabaseDown)
    readable = false;
  else if (board.state != BoardState::Starting)
    readable = true;
  return {
      {QStringLiteral("format"), kStatusJsonFormat},
      {QStringLiteral("online"), online},
      {QStringLiteral("databaseReadable"), readable},
      {QStringLiteral("failingSince"), time(board.failingSince)},
      {QStringLiteral("lastRefresh"), time(board.lastRefresh)},
      {QStringLiteral("state"), QLatin1String(stateName(board.state))},
      {QStringLiteral("version"), version},
  };
}

QJsonObject lastWillJson(const QString& version) {
  return {{QStringLiteral("format"), kStatusJsonFormat},
          {QStringLiteral("online"), false},
          {QStringLiteral("version"), version}};
}

// The object is taken by value, so removing the key leaves the caller's object as it was.
QByteArray withoutRefreshTime(QJsonObject json) {
  json.remove(QStringLiteral("lastRefresh"));
  return QJsonDocument(json).toJson(QJsonDocument::Compact);
}
