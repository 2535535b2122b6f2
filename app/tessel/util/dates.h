#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

// Formats a date-time in a locale ("en", "ar", "en_short", ...). Absent or invalid:
// the empty text. "relative": how long ago (or ahead) it is, in words of the locale's
// relative-time messages ("en", "en_short", "ar", "ar_short"; others use "en").
// Otherwise the format is a date pattern or skeleton in the usual letters ("yyyy-MM-dd
// HH:mm", "d MMM y", "yMMMd", "yMd", "Hm", ...); names of months and days come from the
// locale, digits are always Latin, and a year is printed in full.
QString dateTimeFormat(const QString &format, const std::optional<QDateTime> &dateTime,
                       const QString &locale);

// The relative-time messages of one locale: each function gets the whole number of
// units (at least 1) and gives the words.
struct RelativeTimeMessages
{
    QString prefixAgo;    // put before a past time ("" in English)
    QString suffixAgo;    // put after it ("ago")
    QString prefixFromNow;
    QString suffixFromNow;
    std::function<QString(qint64 seconds)> lessThanOneMinute;
    std::function<QString(qint64)> aboutAMinute;
    std::function<QString(qint64 minutes)> minutes;
    std::function<QString(qint64)> aboutAnHour;
    std::function<QString(qint64 hours)> hours;
    std::function<QString(qint64)> aDay;
    std::function<QString(qint64 days)> days;
    std::function<QString(qint64)> aboutAMonth;
    std::function<QString(qint64 months)> months;
    std::function<QString(qint64)> aboutAYear;
    std::function<QString(qint64 years)> years;
    QString wordSeparator = QStringLiteral(" ");
};

// Registers (or replaces) the messages of a relative-time locale.
void setRelativeTimeLocaleMessages(const QString &locale, RelativeTimeMessages messages);

// Registers the built-in "en", "en_short", "ar" and "ar_short" messages again.
void setTimeagoLocales();

// The current local date and time, from the platform's clock.
QDateTime getCurrentTimestamp();

// The relative-time text of dateTime seen from now, in a registered locale.
QString formatRelativeTime(const QDateTime &dateTime, const QString &locale,
                           const QDateTime &now = getCurrentTimestamp());
