#pragma once

#include <QJsonObject>

#include "board/Board.h"

// The board published for other programs and the web pages: every control by its name (text, shown,
// colour), the state of the last refresh, and the same board in plain words. Values are the board's
// texts exactly as they stand. A plain-words value is the text a person sees: empty when the field or
// a panel it lies on is hidden. Members may be added within a format; any other change takes a new
// format number.
inline constexpr int kBoardJsonFormat = 1;

QJsonObject boardJson(const Board& board);

// A layout as the JSON names it: "individual", "team" or "stored".
QString layoutJsonName(Layout layout);

// Whether a control is on the screen: shown itself, and every panel it lies on shown.
bool shownOnBoard(const Board& board, Control c);
