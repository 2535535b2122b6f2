#pragma once

#include "ts_builtin_enums.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

// ---------------------------------------------------------------------------------------
// JSON paths

// Reads a value out of JSON by path. The paths understood are "$" followed by any chain
// of ".name", "['name']" (or double quotes), "[n]" (a negative n counts from the end),
// ".*" and "[*]" (every member of a map or list).
// - no match, or a single match that is JSON null: absent;
// - one match: its value; with asList a value that is not a list becomes a one-element
//   list, a list stays as it is;
// - two or more matches: a list of them in match order (whatever asList says).
// An unreadable path matches nothing (and logs a warning).
std::optional<QJsonValue> getJsonField(const QJsonValue &json, const QString &path, bool asList = false);

// ---------------------------------------------------------------------------------------
// Type conversion

// Raised by castToType when a value does not have the asked-for type.
class TsTypeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace tessel_detail {
[[noreturn]] void throwTypeError(const char *expected, const QJsonValue &value);
qint64 integralNumber(const QJsonValue &value); // throws TsTypeError
} // namespace tessel_detail

// Converts a JSON value to T. Absent (and JSON null) stays absent; double accepts any
// number; an integer type accepts a number whose value is integral (3.0 gives 3, 3.5 is
// a type error); every other type must already be that type. Types: double, int,
// qint64, bool, QString, QJsonObject, QJsonArray, QJsonValue.
template<class T>
std::optional<T> castToType(const std::optional<QJsonValue> &value)
{
    if (!value || value->isNull() || value->isUndefined())
        return std::nullopt;
    const QJsonValue &v = *value;
    if constexpr (std::is_same_v<T, QJsonValue>) {
        return v;
    } else if constexpr (std::is_same_v<T, double>) {
        if (!v.isDouble())
            tessel_detail::throwTypeError("double", v);
        return v.toDouble();
    } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, qint64>) {
        const qint64 number = tessel_detail::integralNumber(v);
        if constexpr (std::is_same_v<T, int>) {
            if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
                tessel_detail::throwTypeError("int", v);
        }
        return static_cast<T>(number);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!v.isBool())
            tessel_detail::throwTypeError("bool", v);
        return v.toBool();
    } else if constexpr (std::is_same_v<T, QString>) {
        if (!v.isString())
            tessel_detail::throwTypeError("String", v);
        return v.toString();
    } else if constexpr (std::is_same_v<T, QJsonObject>) {
        if (!v.isObject())
            tessel_detail::throwTypeError("Map", v);
        return v.toObject();
    } else if constexpr (std::is_same_v<T, QJsonArray>) {
        if (!v.isArray())
            tessel_detail::throwTypeError("List", v);
        return v.toArray();
    } else {
        static_assert(sizeof(T) == 0, "castToType: unsupported target type");
    }
}

// ---------------------------------------------------------------------------------------
// Numbers and dates

// Without currency: en_US decimal form, grouping commas and up to three fraction
// digits (1234.5 -> "1,234.5"). With currency: two fraction digits after the currency
// text (1234.5, "$" -> "$1,234.50"; -5, "$" -> "-$5.00"); an empty currency text takes
// the first character of the current locale's currency symbol.
QString formatNumber(double value, const std::optional<QString> &currency = std::nullopt);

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

// The relative-time text of dateTime seen from now, in a registered locale.
QString formatRelativeTime(const QDateTime &dateTime, const QString &locale,
                           const QDateTime &now = QDateTime::currentDateTime());

// The current local date and time.
QDateTime getCurrentTimestamp();

// ---------------------------------------------------------------------------------------
// Views

// False while the window holding the view is narrower than 767 logical pixels.
bool responsiveVisibility(const QWidget *view);

struct LaunchUrlResult
{
    bool opened = false; // the system's handler took the link
    QString error;       // "Could not launch <url>: <reason>" on failure, else empty
    bool failed() const { return !error.isEmpty(); }
};

// Opens a link with the system's handler (PlatformServices::urlOpener()). Only http,
// https (both with a host) and mailto links are opened; any other text fails with an
// error the screen can show. A handler that declines the link is not a failure: the
// result then just says it was not opened.
LaunchUrlResult launchURL(const QString &url);

// Asks for one refresh() of the view at the next turn of the event loop; several asks in
// one turn give one refresh, and none runs once the view is gone.
void scheduleRefresh(QWidget *view, std::function<void()> refresh);

// Applies a change to a view's state and has the view refresh, but only while the view
// lives: when it was closed (for instance while an action awaited), nothing runs.
// View needs a public refresh(); the refresh runs at the next turn of the event loop.
// Returns whether the view was still there.
template<class View, class Change>
bool safeSetState(const QPointer<View> &view, Change &&change)
{
    if (view.isNull())
        return false;
    std::forward<Change>(change)();
    if (view.isNull()) // the change may have closed it
        return false;
    scheduleRefresh(view.data(), [v = view] {
        if (v)
            v->refresh();
    });
    return true;
}

template<class View>
bool safeSetState(const QPointer<View> &view)
{
    return safeSetState(view, [] {});
}

// From inside the view itself (nothing awaited since it was known to live).
template<class View, class Change>
bool safeSetState(View *view, Change &&change)
{
    return safeSetState(QPointer<View>(view), std::forward<Change>(change));
}

// ---------------------------------------------------------------------------------------
// Small helpers

// The value, unless it is absent or an empty text; then the default.
inline QString valueOrDefault(const QString &value, const QString &defaultValue)
{
    return value.isEmpty() ? defaultValue : value;
}
inline QString valueOrDefault(const std::optional<QString> &value, const QString &defaultValue)
{
    return value ? valueOrDefault(*value, defaultValue) : defaultValue;
}
template<class T>
T valueOrDefault(const std::optional<T> &value, const T &defaultValue)
{
    return value ? *value : defaultValue;
}
// JSON: undefined, null and the empty text give the default.
QJsonValue valueOrDefault(const QJsonValue &value, const QJsonValue &defaultValue);

// The items with the separator between each two neighbours, none at the ends.
template<class T>
QList<T> divide(const QList<T> &items, const T &separator)
{
    QList<T> result;
    result.reserve(items.isEmpty() ? 0 : items.size() * 2 - 1);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            result.append(separator);
        result.append(items.at(i));
    }
    return result;
}

// A widget can sit in one place only, so widget lists get a fresh separator at each gap.
QList<QWidget *> divide(const QList<QWidget *> &items, const std::function<QWidget *()> &makeSeparator);

// The (index, item) pairs of a list, in order.
template<class T>
QList<std::pair<qsizetype, T>> enumerate(const QList<T> &items)
{
    QList<std::pair<qsizetype, T>> result;
    result.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        result.append({i, items.at(i)});
    return result;
}

// The same entries less those whose value is null (or undefined / invalid).
QJsonObject withoutNulls(const QJsonObject &map);
QVariantMap withoutNulls(const QVariantMap &map);

// The current text of a text controller, or the empty text when there is none.
QString controllerText(const QLineEdit *controller);
QString controllerText(const QPlainTextEdit *controller);
QString controllerText(const QTextEdit *controller);

// The layout alignment of the same name along a row's (Qt::Horizontal) or column's
// (Qt::Vertical) main axis. The three space* values have no alignment of their own
// and give an empty alignment: the layout spreads the children.
Qt::Alignment vellumValue(TsMainAxisAlignment alignment, Qt::Orientation mainAxis = Qt::Horizontal);
// Across the main axis; stretch gives an empty alignment (the child fills the space).
Qt::Alignment vellumValue(TsCrossAxisAlignment alignment, Qt::Orientation mainAxis = Qt::Horizontal);
