/*
 * Defines the logging categories declared in the header; each string is the name that filter rules
 * match.
 */
#include "log_categories.h"

Q_LOGGING_CATEGORY(lcEngine, "orvane.engine")
Q_LOGGING_CATEGORY(lcNet, "orvane.net")
Q_LOGGING_CATEGORY(lcAuth, "orvane.auth")
Q_LOGGING_CATEGORY(lcDb, "orvane.db")
Q_LOGGING_CATEGORY(lcFiles, "orvane.files")
Q_LOGGING_CATEGORY(lcPrefs, "orvane.prefs")
Q_LOGGING_CATEGORY(lcUi, "orvane.ui")
