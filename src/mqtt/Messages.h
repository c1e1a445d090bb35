#pragma once

#include <QByteArray>
#include <QJsonObject>

#include "board/Board.h"

// What the board publishes to the broker, as JSON.
//
// PREFIX/board: the board's JSON (format 1, as /api/board serves it) with "sequence", which grows by one
// for every board that differs from the one before (a gap: a board that a newer one replaced before it
// was sent). "lastRefresh" is the refresh that made this board; boards that differ in nothing else are not
// sent again.
//
// PREFIX/status: {"format": 1, "online": true, "databaseReadable": true|false|null (no refresh yet),
// "failingSince": time|null, "lastRefresh": time|null, "state": "running", "version": "3.5"}; the
// broker's last will for the board is {"format": 1, "online": false, "version": "3.5"}.
inline constexpr int kStatusJsonFormat = 1;

QJsonObject boardMessageJson(const Board& board, quint64 sequence);
QJsonObject statusJson(const Board& board, bool online, const QString& version);
QJsonObject lastWillJson(const QString& version);

// The same object without "lastRefresh", compact: two boards or statuses that compare equal here differ
// only in the time of the refresh, which alone is no reason to send one again.
QByteArray withoutRefreshTime(QJsonObject json);
