#pragma once

#include <QJsonObject>

class QWidget;

// The board's window described for a web page that draws the same board: every panel, label and field
// as the window holds it (its parent, place, size, text, font, alignment, colour), the colours the board's
// shades stand for on this system, and the geometry of each layout. The selection panel and the buttons
// are the window's own business and left out.
QJsonObject windowLayout(const QWidget& window);
