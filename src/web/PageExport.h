#pragma once

#include <QString>
#include <QStringList>

// The board's pages as static files (jumpboard --export-pages DIR), so that any web server can serve the
// pages that follow a broker: index.html (the whole board), overlay.html, their scripts and styles, the
// MQTT client (mqtt.min.js) and its licence. Links between them are made relative, so the folder may lie
// under any path. Files of those names in DIR are replaced; nothing else there is touched.
// The files written, or none with `error` set.
QStringList exportPages(const QString& dir, QString* error);
