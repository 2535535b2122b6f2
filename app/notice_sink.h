#pragma once

#include <QString>
#include <functional>

class QObject;

// Shows a notice to the user of the screen `context`, replacing a notice still shown.
using NoticeSink = std::function<void(QObject *context, const QString &text)>;

// Code below the interface reaches the notice bar only through this sink, which the
// interface installs; until then a notice is only noted in the log (without its text).
void setNoticeSink(NoticeSink sink);

// Hands the notice to the installed sink. A gone context shows nothing.
void showNotice(QObject *context, const QString &text);
