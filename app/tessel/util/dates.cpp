/*
 * Turns date-times into text, either by a pattern or as words for the distance from now. A pattern
 * request goes through a skeleton lookup, a translation into Qt's format letters and QLocale. A
 * relative request takes a message set by locale name from one process-wide table, picks the
 * wording by elapsed time and joins it with a prefix or suffix. The table fills itself on first
 * use, and its "en" entry serves both as the sign that it is filled and as the fallback for
 * unknown names. Both routes end by turning Arabic digits into Latin ones.
 */
#include "dates.h"

#include "clock.h"
#include "platform_services.h"

#include <QHash>
#include <QLocale>
#include <array>
#include <cmath>

namespace {

// Maps the two Arabic digit blocks, U+0660 to U+0669 and U+06F0 to U+06F9, by their offset from
// the block's zero: U+0663 lies 3 above U+0660 and becomes '3'. Everything else stays as it is.
// The text is taken by value, so the edit in place does not reach the caller's string.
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
    // A key must equal the whole format, not a part of it. The patterns on the right still use the
    // usual letters and have to pass through toQtFormat, which folds "L" and "M" into the same
    // month field.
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
    // Holds just the skeletons that put a day beside a month. Others, such as "yMMM" or "Hm", fall
    // through to the table above even for Arabic. The Arabic comma is no ASCII letter, so
    // toQtFormat copies it unchanged.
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
    // A format that is no key comes back as it is, which lets a written-out pattern such as
    // "yyyy-MM-dd" share this path. A short pattern that is also a key is still expanded: "H"
    // becomes "HH", so seven o'clock prints as "07".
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
    // The quotes keep Qt from reading the letters as format codes. The text is a run of one
    // letter, so it never holds a quote that would need doubling.
    auto literal = [](const QString &text) { return QLatin1Char('\'') + text + QLatin1Char('\''); };
    while (i < n) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            // Quoted text (with '' for a quote) means the same in both forms.
            qsizetype j = i + 1;
            // A doubled quote outside quoted text stands for one quote character and opens
            // nothing, so it must be caught before the scan for a closing quote.
            if (j < n && pattern.at(j) == QLatin1Char('\'')) {
                out += QStringLiteral("''");
                i += 2;
                continue;
            }
            // Leaves j on the closing quote, or at n if there is none. A doubled quote inside is
            // stepped over as a pair, so 'o''clock' is one piece of text.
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
            // The slice holds the opening quote and the text but not the closing quote, which is
            // added here. An unclosed quote is thereby closed at the end: "d 'x" gives "d 'x'".
            out += pattern.mid(i, j - i) + QLatin1Char('\'');
            i = j + 1;
            continue;
        }
        // Only ASCII letters can be fields; digits, punctuation and letters of other scripts are
        // copied as they stand.
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        if (!letter) {
            out += c;
            ++i;
            continue;
        }
        // A run of the same letter is one field, and its length picks the form. The index moves
        // past the whole run before the switch, so no case has to advance it.
        qsizetype run = 1;
        while (i + run < n && pattern.at(i + run) == c)
            ++run;
        const QString original = pattern.mid(i, run);
        i += run;
        switch (c.toLatin1()) {
        case 'y':
            // Only a run of exactly two gives the two-digit year. A single "y" must grow to
            // "yyyy", as Qt has no one-letter year: "d MMM y" becomes "d MMM yyyy".
            out += run == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case 'M':
        case 'L':
            // Qt's month forms end at four letters, so a longer run is cut to the full name.
            out += QString(std::min<qsizetype>(run, 4), QLatin1Char('M'));
            break;
        case 'd':
            out += run == 1 ? QStringLiteral("d") : QStringLiteral("dd");
            break;
        case 'E':
        case 'c':
            // One to three letters give the short day name. It must be at least "ddd", because "d"
            // and "dd" are the day of the month in Qt.
            out += run >= 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
            break;
        case 'H':
        case 'k':
            out += run == 1 ? QStringLiteral("H") : QStringLiteral("HH");
            break;
        case 'h':
        case 'K':
            // Qt counts "h" in twelve hours only when the format also holds an AM/PM marker, as
            // "h:mm a" does.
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
            // Quoting matters for letters that mean something to Qt but not here, such as "t" and
            // "z". "ddTHH" becomes "dd'T'HH".
            out += literal(original);
            break;
        }
    }
    return out;
}

// The table is built on the first call, so it can be used at any point of start-up. Callers get
// the one shared instance, and a change through the reference is seen by all of them.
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
    // The texts are captured by copy because the function outlives this call. For exactly 1 and 2
    // the noun stands alone without a number; beyond that the last two digits decide. So 103 takes
    // the "few" form, 111 the "many" form, and 100 and 102 the "other" form.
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

// Ignores its number, so a constant wording fits the same function type as a counted one.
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
// The rows are told apart by position alone, and swapped rows would still compile. Prefixes and
// suffixes are left empty for the caller to set.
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

// With no prefix or suffix set, past and future read alike: five minutes either way is "5 min".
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
    // The arguments of arabicCount are the forms for one, two, few, many and other, in that order.
    // The second is a dual noun that already says "two", so no digit goes with it.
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
    // Arabic puts its marker before the time, so the prefixes are set here where English sets the
    // suffixes.
    m.prefixAgo = QStringLiteral("منذ");
    m.prefixFromNow = QStringLiteral("بعد");
    return m;
}

RelativeTimeMessages arabicShortMessages()
{
    // The abbreviations do not change with the number, so the plain count is enough.
    return unitMessages(QStringLiteral("الآن"), {{{QStringLiteral("1 د"), count(QStringLiteral("د"))},
                                                  {QStringLiteral("1 س"), count(QStringLiteral("س"))},
                                                  {QStringLiteral("1 ي"), count(QStringLiteral("ي"))},
                                                  {QStringLiteral("1 ش"), count(QStringLiteral("ش"))},
                                                  {QStringLiteral("1 سنة"), count(QStringLiteral("سنة"))}}});
}

} // namespace

// An entry of the same name is replaced. Each function in the messages must be set, since
// formatRelativeTime calls them unchecked and an empty std::function throws.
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
    // This has to be a reference: the entries registered two lines further down must show up in it
    // for the lookup that follows.
    const auto &locales = relativeTimeLocales();
    if (!locales.contains(QStringLiteral("en")))
        setTimeagoLocales();
    const RelativeTimeMessages m = locales.value(locale, locales.value(QStringLiteral("en")));

    // Positive when dateTime lies before now. Qt gives 0 if either side is invalid, which would
    // read as "a moment", so dateTimeFormat turns invalid values away first.
    qint64 elapsedMs = dateTime.msecsTo(now);
    // The sign is kept before it is dropped, as it later picks the prefix and suffix. Equal times
    // count as past.
    const bool future = elapsedMs < 0;
    elapsedMs = std::abs(elapsedMs);
    // Each division drops the remainder, so 119 seconds are 1 minute and 47 hours are 1 day.
    const qint64 seconds = elapsedMs / 1000;
    const qint64 minutes = seconds / 60;
    const qint64 hours = minutes / 60;
    const qint64 days = hours / 24;

    QString words;
    // The first limit that fits wins, so the order from small to large must stay. Fifty minutes
    // fail "minutes < 45" and give "about an hour"; 150 minutes are 2 whole hours and give "2
    // hours". Months and years are fixed lengths of 30 and 365 days, not calendar ones: 100 days
    // are 3 months, 800 days are 2 years.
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
    // Empty parts must go before the join, or the separator would stand at the ends. English past
    // leaves "5 minutes" and "ago", giving "5 minutes ago".
    parts.removeAll(QString());
    return latinDigits(parts.join(m.wordSeparator));
}

QString dateTimeFormat(const QString &format, const std::optional<QDateTime> &dateTime, const QString &locale)
{
    if (!dateTime || !dateTime->isValid())
        return QString();
    // Tested before any pattern work, since the word would otherwise be read as letters. The
    // locale is passed on as a table key, so names like "en_short" work here.
    if (format == QLatin1String("relative")) {
        setTimeagoLocales();
        return formatRelativeTime(*dateTime, locale);
    }
    // An empty name selects the application's default locale. The order of day and month then
    // depends on the language alone, so regional Arabic locales share it.
    const QLocale qtLocale = locale.isEmpty() ? QLocale() : QLocale(locale);
    const bool arabic = qtLocale.language() == QLocale::Arabic;
    return latinDigits(qtLocale.toString(*dateTime, toQtFormat(expandSkeleton(format, arabic))));
}

QDateTime getCurrentTimestamp()
{
    return PlatformServices::clock().now();
}
