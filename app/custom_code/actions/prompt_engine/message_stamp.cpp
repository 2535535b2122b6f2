/*
 * Formats the stamp line of an answer and joins it with the mask note and the body or error. The
 * functions keep no state, and the caller passes in the time text.
 */
#include "message_stamp.h"

namespace PromptEngine {

QString p2(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

QString headerTimestamp(const QDateTime &localTime)
{
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    // 9:05 on 3 July 2031 gives "09:05 - 03-07-2031".
    return p2(time.hour()) + QLatin1Char(':') + p2(time.minute()) + QLatin1String(" - ") + p2(date.day())
        + QLatin1Char('-') + p2(date.month()) + QLatin1Char('-') + QString::number(date.year());
}

QString messageStamp(const QString &displayName, const QString &headerTimestamp, const QString &privacyStatus,
                     const QString &provider)
{
    // The comparison is exact, so "Safe" or an empty status gets ✗.
    QString stamp = displayName + QLatin1String(" - ") + headerTimestamp + QLatin1String(" - ")
        + (privacyStatus == QLatin1String("safe") ? QStringLiteral("ZDR ✓") : QStringLiteral("ZDR ✗"));
    // Trimming serves the blank test only; the provider is appended as it came.
    if (!provider.trimmed().isEmpty())
        stamp += QLatin1String(" - ") + provider;
    return stamp;
}

QString stampedAnswerText(const QString &stamp, const QString &maskNote, const QString &body)
{
    return stamp + maskNote + QLatin1String("\n\n") + body;
}

QString stampedErrorText(const QString &stamp, const QString &maskNote, const QString &error)
{
    return stamp + maskNote + QLatin1String("\n\nError: ") + error;
}

} // namespace PromptEngine
