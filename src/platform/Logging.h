#pragma once

#include <QLoggingCategory>

// Logging by area, to standard error; QT_LOGGING_RULES filters them ("jumpboard.refresh.debug=true").
// Failures are logged as warnings; a healthy tick logs nothing unless debug output is switched on.
Q_DECLARE_LOGGING_CATEGORY(lcDb)        // jumpboard.db: connecting, reconnecting, failed statements
Q_DECLARE_LOGGING_CATEGORY(lcRefresh)   // jumpboard.refresh: failed refreshes; debug: each refresh's outcome
Q_DECLARE_LOGGING_CATEGORY(lcSettings)  // jumpboard.settings: the settings file read or written
Q_DECLARE_LOGGING_CATEGORY(lcApp)       // jumpboard.app: the program's life: stop signals, boxes shown
Q_DECLARE_LOGGING_CATEGORY(lcWeb)       // jumpboard.web: the web server (--serve); debug: refused and dropped clients
Q_DECLARE_LOGGING_CATEGORY(lcMqtt)      // jumpboard.mqtt: the broker (--publish): connected, lost, refused
