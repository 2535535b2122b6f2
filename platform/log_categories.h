#pragma once

#include <QLoggingCategory>

// Every area that writes to the log has one category here; nothing logs without one.
// QT_LOGGING_RULES switches areas on and off (for example "orvane.net.debug=false"), and
// tests capture by category. Nothing secret is ever logged, in any category.
Q_DECLARE_LOGGING_CATEGORY(lcEngine)    // "orvane.engine": the prompt engine and its stores
Q_DECLARE_LOGGING_CATEGORY(lcNet)       // "orvane.net": network calls that no other area owns
Q_DECLARE_LOGGING_CATEGORY(lcAuth)      // "orvane.auth": sign-in, the user streams, the secret store
Q_DECLARE_LOGGING_CATEGORY(lcDb)        // "orvane.db": the local database
Q_DECLARE_LOGGING_CATEGORY(lcFiles)     // "orvane.files": files and folders the app writes
Q_DECLARE_LOGGING_CATEGORY(lcPrefs)     // "orvane.prefs": the preferences file
Q_DECLARE_LOGGING_CATEGORY(lcUi)        // "orvane.ui": theme, language, navigation, notices
