#pragma once

#include <QDateTime>
#include <QString>

namespace PromptEngine {

// n in decimal, left-padded with "0" to at least two characters.
QString p2(int n);

// The run's time text: "HH:mm - dd-MM-yyyy" of a local date and time, the year in plain
// decimal.
QString headerTimestamp(const QDateTime &localTime);

// The first line of every stored answer, without its mask note:
// "<name> - HH:mm - dd-MM-yyyy - ZDR ✓|✗" and, when provider is not blank,
// " - <provider>". The mark is ✓ only for the privacy status "safe".
QString messageStamp(const QString &displayName, const QString &headerTimestamp, const QString &privacyStatus,
                     const QString &provider = QString());

// The stored text of an answer: the stamp line, its mask note, a blank line, the body.
QString stampedAnswerText(const QString &stamp, const QString &maskNote, const QString &body);
// The stored text of a failed request: the stamp line (without provider), its mask
// note, "\n\nError: " and the error.
QString stampedErrorText(const QString &stamp, const QString &maskNote, const QString &error);

} // namespace PromptEngine
