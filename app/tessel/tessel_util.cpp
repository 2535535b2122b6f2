#include "tessel_util.h"

#include "log_categories.h"
#include "platform_services.h"
#include "url_opener.h"

#include <QHash>
#include <QJsonDocument>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QtDebug>
#include <array>
#include <cmath>

// ---------------------------------------------------------------------------------------
// JSON paths

namespace {

struct PathStep
{
    enum Kind { Name, Index, Wildcard } kind;
    QString name;
    qint64 index = 0;
};

// Parses "$" and its steps; nullopt for a path it cannot read.
std::optional<QList<PathStep>> parsePath(const QString &path)
{
    QList<PathStep> steps;
    qsizetype i = 0;
    const qsizetype n = path.size();
    auto skipSpaces = [&] {
        while (i < n && path.at(i).isSpace())
            ++i;
    };
    skipSpaces();
    if (i >= n || path.at(i) != QLatin1Char('$'))
        return std::nullopt;
    ++i;
    while (true) {
        skipSpaces();
        if (i >= n)
            return steps;
        const QChar c = path.at(i);
        if (c == QLatin1Char('.')) {
            ++i;
            if (i < n && path.at(i) == QLatin1Char('*')) {
                ++i;
                steps.append({PathStep::Wildcard, {}, 0});
                continue;
            }
            const qsizetype start = i;
            while (i < n && path.at(i) != QLatin1Char('.') && path.at(i) != QLatin1Char('[')
                   && !path.at(i).isSpace())
                ++i;
            if (i == start)
                return std::nullopt; // ".." or a trailing "."
            steps.append({PathStep::Name, path.mid(start, i - start), 0});
        } else if (c == QLatin1Char('[')) {
            ++i;
            skipSpaces();
            if (i >= n)
                return std::nullopt;
            const QChar open = path.at(i);
            if (open == QLatin1Char('\'') || open == QLatin1Char('"')) {
                ++i;
                QString name;
                while (i < n && path.at(i) != open) {
                    if (path.at(i) == QLatin1Char('\\') && i + 1 < n)
                        ++i;
                    name.append(path.at(i++));
                }
                if (i >= n)
                    return std::nullopt;
                ++i; // closing quote
                steps.append({PathStep::Name, name, 0});
            } else if (open == QLatin1Char('*')) {
                ++i;
                steps.append({PathStep::Wildcard, {}, 0});
            } else {
                const qsizetype start = i;
                if (path.at(i) == QLatin1Char('-'))
                    ++i;
                while (i < n && path.at(i).isDigit() && path.at(i).unicode() < 128)
                    ++i;
                bool ok = false;
                const qint64 index = path.mid(start, i - start).toLongLong(&ok);
                if (!ok)
                    return std::nullopt;
                steps.append({PathStep::Index, {}, index});
            }
            skipSpaces();
            if (i >= n || path.at(i) != QLatin1Char(']'))
                return std::nullopt;
            ++i;
        } else {
            return std::nullopt;
        }
    }
}

void applyStep(const PathStep &step, const QJsonValue &node, QList<QJsonValue> &out)
{
    switch (step.kind) {
    case PathStep::Name:
        if (node.isObject()) {
            const QJsonObject object = node.toObject();
            const auto it = object.constFind(step.name);
            if (it != object.constEnd())
                out.append(it.value());
        }
        break;
    case PathStep::Index:
        if (node.isArray()) {
            const QJsonArray array = node.toArray();
            const qint64 index = step.index < 0 ? array.size() + step.index : step.index;
            if (index >= 0 && index < array.size())
                out.append(array.at(index));
        }
        break;
    case PathStep::Wildcard:
        if (node.isObject()) {
            const QJsonObject object = node.toObject();
            for (auto it = object.constBegin(); it != object.constEnd(); ++it)
                out.append(it.value());
        } else if (node.isArray()) {
            const QJsonArray array = node.toArray();
            for (const QJsonValue &item : array)
                out.append(item);
        }
        break;
    }
}

} // namespace

std::optional<QJsonValue> getJsonField(const QJsonValue &json, const QString &path, bool asList)
{
    if (json.isUndefined())
        return std::nullopt;
    const auto steps = parsePath(path);
    if (!steps) {
        qCWarning(lcUi).noquote() << "getJsonField: unreadable path" << path;
        return std::nullopt;
    }
    QList<QJsonValue> nodes{json};
    for (const PathStep &step : *steps) {
        QList<QJsonValue> next;
        for (const QJsonValue &node : std::as_const(nodes))
            applyStep(step, node, next);
        nodes = std::move(next);
        if (nodes.isEmpty())
            return std::nullopt;
    }
    if (nodes.size() == 1) {
        const QJsonValue &match = nodes.constFirst();
        if (match.isNull())
            return std::nullopt;
        if (asList && !match.isArray())
            return QJsonValue(QJsonArray{match});
        return match;
    }
    QJsonArray matches;
    for (const QJsonValue &node : std::as_const(nodes))
        matches.append(node);
    return QJsonValue(matches);
}

// ---------------------------------------------------------------------------------------
// Type conversion

namespace tessel_detail {

void throwTypeError(const char *expected, const QJsonValue &value)
{
    QString shown;
    switch (value.type()) {
    case QJsonValue::Object:
        shown = QStringLiteral("a map");
        break;
    case QJsonValue::Array:
        shown = QStringLiteral("a list");
        break;
    case QJsonValue::String:
        shown = QStringLiteral("the text \"%1\"").arg(value.toString());
        break;
    case QJsonValue::Bool:
        shown = value.toBool() ? QStringLiteral("the boolean true") : QStringLiteral("the boolean false");
        break;
    case QJsonValue::Double:
        shown = QStringLiteral("the number %1").arg(value.toDouble(), 0, 'g', 17);
        break;
    default:
        shown = QStringLiteral("null");
        break;
    }
    throw TsTypeError(QStringLiteral("type error: %1 is not of type %2").arg(shown, QLatin1String(expected)).toStdString());
}

qint64 integralNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        throwTypeError("int", value);
    const double number = value.toDouble();
    // 2^63 is the first double beyond qint64.
    if (!std::isfinite(number) || std::trunc(number) != number || number < -9223372036854775808.0
        || number >= 9223372036854775808.0)
        throwTypeError("int", value);
    // Integers read from JSON text keep their exact 64-bit value.
    return value.toInteger();
}

} // namespace tessel_detail

// ---------------------------------------------------------------------------------------
// Numbers

namespace {

// The digits of magnitude (>= 0) with grouping commas and between minFraction and
// maxFraction fraction digits.
QString groupedDecimal(double magnitude, int minFraction, int maxFraction)
{
    QString text = QString::number(magnitude, 'f', maxFraction);
    QString integer = text;
    QString fraction;
    if (const qsizetype dot = text.indexOf(QLatin1Char('.')); dot >= 0) {
        integer = text.left(dot);
        fraction = text.mid(dot + 1);
    }
    while (fraction.size() > minFraction && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    for (qsizetype pos = integer.size() - 3; pos > 0; pos -= 3)
        integer.insert(pos, QLatin1Char(','));
    return fraction.isEmpty() ? integer : integer + QLatin1Char('.') + fraction;
}

bool isAllZeros(const QString &digits)
{
    for (const QChar c : digits) {
        if (c.isDigit() && c != QLatin1Char('0'))
            return false;
    }
    return true;
}

} // namespace

QString formatNumber(double value, const std::optional<QString> &currency)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    QString prefix;
    if (currency)
        prefix = currency->isEmpty() ? QLocale().currencySymbol().left(1) : *currency;
    QString body;
    if (std::isinf(value))
        body = QStringLiteral("∞");
    else
        body = currency ? groupedDecimal(std::fabs(value), 2, 2) : groupedDecimal(std::fabs(value), 0, 3);
    // A value that rounds to zero shows no sign.
    const bool negative = value < 0 && !isAllZeros(body);
    const QString text = (negative ? QStringLiteral("-") : QString()) + prefix + body;
    return text.isEmpty() ? QString::number(value) : text;
}

// ---------------------------------------------------------------------------------------
// Dates

namespace {

QString latinDigits(QString text)
{
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            c = QChar(char16_t(u'0' + (u - 0x0660)));
        else if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(char16_t(u'0' + (u - 0x06F0)));
    }
    return text;
}

// Named skeletons and the pattern each stands for; Arabic orders day before month.
QString expandSkeleton(const QString &format, bool arabic)
{
    static const QHash<QString, QString> english = {
        {QStringLiteral("d"), QStringLiteral("d")},
        {QStringLiteral("E"), QStringLiteral("EEE")},
        {QStringLiteral("EEEE"), QStringLiteral("EEEE")},
        {QStringLiteral("LLL"), QStringLiteral("LLL")},
        {QStringLiteral("LLLL"), QStringLiteral("LLLL")},
        {QStringLiteral("M"), QStringLiteral("L")},
        {QStringLiteral("Md"), QStringLiteral("M/d")},
        {QStringLiteral("MEd"), QStringLiteral("EEE, M/d")},
        {QStringLiteral("MMM"), QStringLiteral("LLL")},
        {QStringLiteral("MMMd"), QStringLiteral("MMM d")},
        {QStringLiteral("MMMEd"), QStringLiteral("EEE, MMM d")},
        {QStringLiteral("MMMM"), QStringLiteral("LLLL")},
        {QStringLiteral("MMMMd"), QStringLiteral("MMMM d")},
        {QStringLiteral("MMMMEEEEd"), QStringLiteral("EEEE, MMMM d")},
        {QStringLiteral("y"), QStringLiteral("y")},
        {QStringLiteral("yM"), QStringLiteral("M/y")},
        {QStringLiteral("yMd"), QStringLiteral("M/d/y")},
        {QStringLiteral("yMEd"), QStringLiteral("EEE, M/d/y")},
        {QStringLiteral("yMMM"), QStringLiteral("MMM y")},
        {QStringLiteral("yMMMd"), QStringLiteral("MMM d, y")},
        {QStringLiteral("yMMMEd"), QStringLiteral("EEE, MMM d, y")},
        {QStringLiteral("yMMMM"), QStringLiteral("MMMM y")},
        {QStringLiteral("yMMMMd"), QStringLiteral("MMMM d, y")},
        {QStringLiteral("yMMMMEEEEd"), QStringLiteral("EEEE, MMMM d, y")},
        {QStringLiteral("H"), QStringLiteral("HH")},
        {QStringLiteral("Hm"), QStringLiteral("HH:mm")},
        {QStringLiteral("Hms"), QStringLiteral("HH:mm:ss")},
        {QStringLiteral("j"), QStringLiteral("h a")},
        {QStringLiteral("jm"), QStringLiteral("h:mm a")},
        {QStringLiteral("jms"), QStringLiteral("h:mm:ss a")},
        {QStringLiteral("ms"), QStringLiteral("mm:ss")},
    };
    static const QHash<QString, QString> arabicOrder = {
        {QStringLiteral("Md"), QStringLiteral("d/M")},
        {QStringLiteral("MEd"), QStringLiteral("EEE، d/M")},
        {QStringLiteral("MMMd"), QStringLiteral("d MMM")},
        {QStringLiteral("MMMEd"), QStringLiteral("EEE، d MMM")},
        {QStringLiteral("MMMMd"), QStringLiteral("d MMMM")},
        {QStringLiteral("MMMMEEEEd"), QStringLiteral("EEEE، d MMMM")},
        {QStringLiteral("yMd"), QStringLiteral("d/M/y")},
        {QStringLiteral("yMEd"), QStringLiteral("EEE، d/M/y")},
        {QStringLiteral("yMMMd"), QStringLiteral("d MMM y")},
        {QStringLiteral("yMMMEd"), QStringLiteral("EEE، d MMM y")},
        {QStringLiteral("yMMMMd"), QStringLiteral("d MMMM y")},
        {QStringLiteral("yMMMMEEEEd"), QStringLiteral("EEEE، d MMMM y")},
    };
    if (arabic) {
        if (const auto it = arabicOrder.constFind(format); it != arabicOrder.constEnd())
            return it.value();
    }
    return english.value(format, format);
}

// Turns a date pattern in the usual letters into Qt's format: "y" is the full year,
// "MMM" a month name, "EEE" a day name, "a" the AM/PM marker, and quoted text and
// letters without meaning stay literal.
QString toQtFormat(const QString &pattern)
{
    QString out;
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    auto literal = [](const QString &text) { return QLatin1Char('\'') + text + QLatin1Char('\''); };
    while (i < n) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            // Quoted text (with '' for a quote) means the same in both forms.
            qsizetype j = i + 1;
            if (j < n && pattern.at(j) == QLatin1Char('\'')) {
                out += QStringLiteral("''");
                i += 2;
                continue;
            }
            while (j < n) {
                if (pattern.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && pattern.at(j + 1) == QLatin1Char('\''))
                        j += 2;
                    else
                        break;
                } else {
                    ++j;
                }
            }
            out += pattern.mid(i, j - i) + QLatin1Char('\'');
            i = j + 1;
            continue;
        }
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        if (!letter) {
            out += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < n && pattern.at(i + run) == c)
            ++run;
        const QString original = pattern.mid(i, run);
        i += run;
        switch (c.toLatin1()) {
        case 'y':
            out += run == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case 'M':
        case 'L':
            out += QString(std::min<qsizetype>(run, 4), QLatin1Char('M'));
            break;
        case 'd':
            out += run == 1 ? QStringLiteral("d") : QStringLiteral("dd");
            break;
        case 'E':
        case 'c':
            out += run >= 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
            break;
        case 'H':
        case 'k':
            out += run == 1 ? QStringLiteral("H") : QStringLiteral("HH");
            break;
        case 'h':
        case 'K':
            out += run == 1 ? QStringLiteral("h") : QStringLiteral("hh");
            break;
        case 'm':
            out += run == 1 ? QStringLiteral("m") : QStringLiteral("mm");
            break;
        case 's':
            out += run == 1 ? QStringLiteral("s") : QStringLiteral("ss");
            break;
        case 'S':
            out += QStringLiteral("zzz");
            break;
        case 'a':
            out += QStringLiteral("AP");
            break;
        default:
            out += literal(original);
            break;
        }
    }
    return out;
}

QHash<QString, RelativeTimeMessages> &relativeTimeLocales()
{
    static QHash<QString, RelativeTimeMessages> locales;
    return locales;
}

QString counted(qint64 n, const QString &unit)
{
    return QString::number(n) + QLatin1Char(' ') + unit;
}

// Arabic counted nouns: one, two, 3-10 (plural), 11-99 (singular, accusative), and the
// rest (singular).
std::function<QString(qint64)> arabicCount(QString one, QString two, QString few, QString many, QString other)
{
    return [=](qint64 n) {
        const qint64 lastTwo = n % 100;
        if (n == 1)
            return one;
        if (n == 2)
            return two;
        if (lastTwo >= 3 && lastTwo <= 10)
            return counted(n, few);
        if (lastTwo >= 11)
            return counted(n, many);
        return counted(n, other);
    };
}

std::function<QString(qint64)> fixed(QString text)
{
    return [text](qint64) { return text; };
}

std::function<QString(qint64)> count(QString unit)
{
    return [unit](qint64 n) { return counted(n, unit); };
}

// Messages from the text for "less than a minute" and, for minutes, hours, days, months
// and years in turn, the text for about one of the unit and the counted form.
using UnitTexts = std::pair<QString, std::function<QString(qint64)>>;
RelativeTimeMessages unitMessages(const QString &moment, const std::array<UnitTexts, 5> &units)
{
    RelativeTimeMessages m;
    m.lessThanOneMinute = fixed(moment);
    m.aboutAMinute = fixed(units[0].first);
    m.minutes = units[0].second;
    m.aboutAnHour = fixed(units[1].first);
    m.hours = units[1].second;
    m.aDay = fixed(units[2].first);
    m.days = units[2].second;
    m.aboutAMonth = fixed(units[3].first);
    m.months = units[3].second;
    m.aboutAYear = fixed(units[4].first);
    m.years = units[4].second;
    return m;
}

RelativeTimeMessages englishMessages()
{
    RelativeTimeMessages m = unitMessages(QStringLiteral("a moment"),
                                          {{{QStringLiteral("about a minute"), count(QStringLiteral("minutes"))},
                                            {QStringLiteral("about an hour"), count(QStringLiteral("hours"))},
                                            {QStringLiteral("a day"), count(QStringLiteral("days"))},
                                            {QStringLiteral("about a month"), count(QStringLiteral("months"))},
                                            {QStringLiteral("about a year"), count(QStringLiteral("years"))}}});
    m.suffixAgo = QStringLiteral("ago");
    m.suffixFromNow = QStringLiteral("from now");
    return m;
}

RelativeTimeMessages englishShortMessages()
{
    return unitMessages(QStringLiteral("now"), {{{QStringLiteral("1 min"), count(QStringLiteral("min"))},
                                                 {QStringLiteral("~1 h"), count(QStringLiteral("h"))},
                                                 {QStringLiteral("~1 d"), count(QStringLiteral("d"))},
                                                 {QStringLiteral("~1 mo"), count(QStringLiteral("mo"))},
                                                 {QStringLiteral("~1 yr"), count(QStringLiteral("yr"))}}});
}

RelativeTimeMessages arabicMessages()
{
    RelativeTimeMessages m = unitMessages(
        QStringLiteral("لحظات"),
        {{{QStringLiteral("دقيقة"),
           arabicCount(QStringLiteral("دقيقة"), QStringLiteral("دقيقتين"), QStringLiteral("دقائق"),
                       QStringLiteral("دقيقة"), QStringLiteral("دقيقة"))},
          {QStringLiteral("ساعة تقريبًا"),
           arabicCount(QStringLiteral("ساعة"), QStringLiteral("ساعتين"), QStringLiteral("ساعات"),
                       QStringLiteral("ساعة"), QStringLiteral("ساعة"))},
          {QStringLiteral("يوم"),
           arabicCount(QStringLiteral("يوم"), QStringLiteral("يومين"), QStringLiteral("أيام"), QStringLiteral("يومًا"),
                       QStringLiteral("يوم"))},
          {QStringLiteral("شهر تقريبًا"),
           arabicCount(QStringLiteral("شهر"), QStringLiteral("شهرين"), QStringLiteral("أشهر"),
                       QStringLiteral("شهرًا"), QStringLiteral("شهر"))},
          {QStringLiteral("سنة تقريبًا"),
           arabicCount(QStringLiteral("سنة"), QStringLiteral("سنتين"), QStringLiteral("سنوات"),
                       QStringLiteral("سنة"), QStringLiteral("سنة"))}}});
    m.prefixAgo = QStringLiteral("منذ");
    m.prefixFromNow = QStringLiteral("بعد");
    return m;
}

RelativeTimeMessages arabicShortMessages()
{
    return unitMessages(QStringLiteral("الآن"), {{{QStringLiteral("1 د"), count(QStringLiteral("د"))},
                                                  {QStringLiteral("1 س"), count(QStringLiteral("س"))},
                                                  {QStringLiteral("1 ي"), count(QStringLiteral("ي"))},
                                                  {QStringLiteral("1 ش"), count(QStringLiteral("ش"))},
                                                  {QStringLiteral("1 سنة"), count(QStringLiteral("سنة"))}}});
}

} // namespace

void setRelativeTimeLocaleMessages(const QString &locale, RelativeTimeMessages messages)
{
    relativeTimeLocales().insert(locale, std::move(messages));
}

void setTimeagoLocales()
{
    setRelativeTimeLocaleMessages(QStringLiteral("en"), englishMessages());
    setRelativeTimeLocaleMessages(QStringLiteral("en_short"), englishShortMessages());
    setRelativeTimeLocaleMessages(QStringLiteral("ar"), arabicMessages());
    setRelativeTimeLocaleMessages(QStringLiteral("ar_short"), arabicShortMessages());
}

QString formatRelativeTime(const QDateTime &dateTime, const QString &locale, const QDateTime &now)
{
    const auto &locales = relativeTimeLocales();
    if (!locales.contains(QStringLiteral("en")))
        setTimeagoLocales();
    const RelativeTimeMessages m = locales.value(locale, locales.value(QStringLiteral("en")));

    qint64 elapsedMs = dateTime.msecsTo(now);
    const bool future = elapsedMs < 0;
    elapsedMs = std::abs(elapsedMs);
    const qint64 seconds = elapsedMs / 1000;
    const qint64 minutes = seconds / 60;
    const qint64 hours = minutes / 60;
    const qint64 days = hours / 24;

    QString words;
    if (seconds < 45)
        words = m.lessThanOneMinute(seconds);
    else if (seconds < 90)
        words = m.aboutAMinute(1);
    else if (minutes < 45)
        words = m.minutes(minutes);
    else if (minutes < 90)
        words = m.aboutAnHour(1);
    else if (hours < 24)
        words = m.hours(hours);
    else if (hours < 48)
        words = m.aDay(1);
    else if (days < 30)
        words = m.days(days);
    else if (days < 60)
        words = m.aboutAMonth(1);
    else if (days < 365)
        words = m.months(days / 30);
    else if (days < 730)
        words = m.aboutAYear(1);
    else
        words = m.years(days / 365);

    QStringList parts{future ? m.prefixFromNow : m.prefixAgo, words, future ? m.suffixFromNow : m.suffixAgo};
    parts.removeAll(QString());
    return latinDigits(parts.join(m.wordSeparator));
}

QString dateTimeFormat(const QString &format, const std::optional<QDateTime> &dateTime, const QString &locale)
{
    if (!dateTime || !dateTime->isValid())
        return QString();
    if (format == QLatin1String("relative")) {
        setTimeagoLocales();
        return formatRelativeTime(*dateTime, locale);
    }
    const QLocale qtLocale = locale.isEmpty() ? QLocale() : QLocale(locale);
    const bool arabic = qtLocale.language() == QLocale::Arabic;
    return latinDigits(qtLocale.toString(*dateTime, toQtFormat(expandSkeleton(format, arabic))));
}

QDateTime getCurrentTimestamp()
{
    return QDateTime::currentDateTime();
}

// ---------------------------------------------------------------------------------------
// Views

bool responsiveVisibility(const QWidget *view)
{
    if (!view)
        return true;
    return view->window()->width() >= 767;
}

LaunchUrlResult launchURL(const QString &text)
{
    auto failure = [](const QString &shown, const QString &reason) {
        return LaunchUrlResult{false, QStringLiteral("Could not launch ") + shown + QStringLiteral(": ") + reason};
    };
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return failure(text, QStringLiteral("not a valid address"));
    const QString shown = url.toString();
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (url.host().isEmpty())
            return failure(shown, QStringLiteral("the address names no host"));
    } else if (scheme != QLatin1String("mailto")) {
        return failure(shown, QStringLiteral("links of the kind \"%1\" are not opened").arg(scheme));
    }
    return LaunchUrlResult{PlatformServices::urlOpener().openUrl(url), QString()};
}

void scheduleRefresh(QWidget *view, std::function<void()> refresh)
{
    static const char *const pending = "_tsRefreshPending";
    if (!view || view->property(pending).toBool())
        return;
    view->setProperty(pending, true);
    QTimer::singleShot(0, view, [view, refresh = std::move(refresh)] {
        view->setProperty(pending, QVariant());
        refresh();
    });
}

// ---------------------------------------------------------------------------------------
// Small helpers

QJsonValue valueOrDefault(const QJsonValue &value, const QJsonValue &defaultValue)
{
    if (value.isNull() || value.isUndefined() || (value.isString() && value.toString().isEmpty()))
        return defaultValue;
    return value;
}

QList<QWidget *> divide(const QList<QWidget *> &items, const std::function<QWidget *()> &makeSeparator)
{
    QList<QWidget *> result;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            result.append(makeSeparator());
        result.append(items.at(i));
    }
    return result;
}

QJsonObject withoutNulls(const QJsonObject &map)
{
    QJsonObject result;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (!it.value().isNull() && !it.value().isUndefined())
            result.insert(it.key(), it.value());
    }
    return result;
}

QVariantMap withoutNulls(const QVariantMap &map)
{
    QVariantMap result;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.value().isValid() && !it.value().isNull())
            result.insert(it.key(), it.value());
    }
    return result;
}

QString controllerText(const QLineEdit *controller)
{
    return controller ? controller->text() : QString();
}

QString controllerText(const QPlainTextEdit *controller)
{
    return controller ? controller->toPlainText() : QString();
}

QString controllerText(const QTextEdit *controller)
{
    return controller ? controller->toPlainText() : QString();
}

Qt::Alignment vellumValue(TsMainAxisAlignment alignment, Qt::Orientation mainAxis)
{
    const bool row = mainAxis == Qt::Horizontal;
    switch (alignment) {
    case TsMainAxisAlignment::start:
        return row ? Qt::AlignLeft : Qt::AlignTop;
    case TsMainAxisAlignment::center:
        return row ? Qt::AlignHCenter : Qt::AlignVCenter;
    case TsMainAxisAlignment::end:
        return row ? Qt::AlignRight : Qt::AlignBottom;
    case TsMainAxisAlignment::spaceAround:
    case TsMainAxisAlignment::spaceEvenly:
    case TsMainAxisAlignment::spaceBetween:
        break;
    }
    return Qt::Alignment();
}

Qt::Alignment vellumValue(TsCrossAxisAlignment alignment, Qt::Orientation mainAxis)
{
    const bool row = mainAxis == Qt::Horizontal;
    switch (alignment) {
    case TsCrossAxisAlignment::start:
        return row ? Qt::AlignTop : Qt::AlignLeft;
    case TsCrossAxisAlignment::center:
        return row ? Qt::AlignVCenter : Qt::AlignHCenter;
    case TsCrossAxisAlignment::end:
        return row ? Qt::AlignBottom : Qt::AlignRight;
    case TsCrossAxisAlignment::baseline:
        return row ? Qt::AlignBaseline : Qt::AlignLeft;
    case TsCrossAxisAlignment::stretch:
        break;
    }
    return Qt::Alignment();
}
