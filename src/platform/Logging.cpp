#include "platform/Logging.h"

// Debug messages are off unless a rule switches them on.
Q_LOGGING_CATEGORY(lcDb, "jumpboard.db", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRefresh, "jumpboard.refresh", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "jumpboard.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcApp, "jumpboard.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWeb, "jumpboard.web", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMqtt, "jumpboard.mqtt", QtInfoMsg)
