/*
 * Checks the helper functions that views call: reading JSON by path, casting, formatting numbers
 * and dates, opening links, refreshing views and several small list, map and value helpers. Most
 * of the larger helpers are driven by tables, where a _data function supplies rows of input and
 * expected result to the test of the same name. Tests that touch shared services first put in a
 * replacement, such as a stopped clock or an environment with a recording link opener, and then
 * look at what it returned or received. The widget tests rely on the event loop, since a requested
 * refresh arrives later than the call that asked for it.
 */
#include "clock.h"
#include "fake_url_opener.h"
#include "log_capture.h"
#include "log_categories.h"
#include "platform_services.h"
#include "tessel/tessel_util.h"
#include "tessel/util/lat_lng.h"
#include "tessel/util/uploaded_file.h"
#include "test_environment.h"

#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {
// Returns the same instant on each call, so an age measured against it does not depend on how long
// the test takes.
class StoppedClock final : public Clock
{
public:
    explicit StoppedClock(QDateTime at) : m_at(std::move(at)) {}
    QDateTime now() const override { return m_at; }

private:
    QDateTime m_at;
};

// Returns the top-level object. Text that is not valid JSON, or whose top level is an array, gives
// an empty object instead of an error, so a typo in a test string shows up as missing keys.
QJsonValue parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Looks for both sets of Arabic digits, U+0660 to U+0669 and the extended U+06F0 to U+06F9. Dates
// must use the digits 0 to 9 in Arabic text too.
bool hasArabicDigits(const QString &text)
{
    for (const QChar c : text) {
        if ((c.unicode() >= 0x0660 && c.unicode() <= 0x0669) || (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9))
            return true;
    }
    return false;
}

// Stands in for a view with a refresh() method, which is what safeSetState calls on it. Counting
// the calls shows whether several requests were merged into one.
class RefreshCountingView : public QWidget
{
public:
    void refresh() { ++refreshes; }
    int refreshes = 0;
};
} // namespace

class TestTesselUtil : public QObject
{
    Q_OBJECT
private slots:
    void getJsonFieldEvaluatesPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("asList");
        // Undefined serves as the marker for an empty result, because it cannot be confused with a
        // value that JSON text can contain.
        QTest::addColumn<QJsonValue>("expected"); // Undefined: absent

        const QJsonValue absent(QJsonValue::Undefined);
        QTest::newRow("nested index and name") << "$.data[0].id" << false << QJsonValue(7);
        QTest::newRow("bracket names") << "$['data'][0][\"id\"]" << false << QJsonValue(7);
        QTest::newRow("missing key") << "$.nothing" << false << absent;
        // A name applied to a list finds nothing; it is not looked up in the elements. That takes
        // a wildcard, as in the rows further down.
        QTest::newRow("name on a list") << "$.items.id" << false << absent;
        QTest::newRow("index out of range") << "$.items[2]" << false << absent;
        // Negative indexes count from the end. In [1,2], -1 gives 2, while -3 falls before the
        // first element and is absent.
        QTest::newRow("negative index") << "$.items[-1]" << false << QJsonValue(2);
        QTest::newRow("negative index out of range") << "$.items[-3]" << false << absent;
        // asList wraps a result that is not already a list. The list under data comes back as it
        // is, while 5 becomes [5] and the map becomes a list holding that map.
        QTest::newRow("list as list is unchanged") << "$.data" << true << parse(R"({"a":[{"id":7}]})")["a"];
        QTest::newRow("number as list") << "$.five" << true << QJsonValue(QJsonArray{5});
        QTest::newRow("map as list") << "$.pair" << true << QJsonValue(QJsonArray{parse(R"({"a":"x","b":"y"})")});
        QTest::newRow("wildcard over list") << "$.items[*]" << false << QJsonValue(QJsonArray{1, 2});
        // Over a map the wildcard gives the values without their keys. QJsonObject keeps its keys
        // sorted, so x, stored under a, comes before y, stored under b.
        QTest::newRow("dot wildcard over map") << "$.pair.*" << false << QJsonValue(QJsonArray{"x", "y"});
        QTest::newRow("wildcard then name") << "$.rows[*].id" << false << QJsonValue(QJsonArray{1, 2});
        // A wildcard with a single match gives the bare value 7, not [7]. A caller that needs a
        // list whatever the number of matches has to pass asList, as the next row does.
        QTest::newRow("wildcard with one match") << "$.data[*].id" << false << QJsonValue(7);
        QTest::newRow("wildcard with one match as list") << "$.data[*].id" << true << QJsonValue(QJsonArray{7});
        // A key that exists with the value null gives the same result as a missing key.
        QTest::newRow("matched null") << "$.none" << false << absent;
        QTest::newRow("root") << "$.five" << false << QJsonValue(5);
        // This path lacks the leading $, and the next one never closes its bracket. Both give no
        // result and also log a message, which the test recognises by the path's text.
        QTest::newRow("unreadable path") << "data.id" << false << absent;
        QTest::newRow("unclosed bracket") << "$.items[0" << false << absent;
    }

    void getJsonFieldEvaluatesPaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, asList);
        QFETCH(QJsonValue, expected);
        const QJsonValue json = parse(R"({"data":[{"id":7}],"items":[1,2],"five":5,"none":null,
                                          "pair":{"a":"x","b":"y"},"rows":[{"id":1},{"id":2}]})");
        // The capture has to exist before the call, since the message is logged while the path is
        // being read.
        LogCapture uiLog(lcUi());
        const std::optional<QJsonValue> result = getJsonField(json, path, asList);
        const bool unreadable = path.startsWith(QLatin1String("data.")) || path.endsWith(QLatin1String("[0"));
        if (unreadable)
            QCOMPARE(uiLog.count(QRegularExpression(QStringLiteral("^getJsonField: unreadable path "))), 1);
        // An absent result is checked as an empty optional. On failure the message prints what
        // came back as JSON, with value_or supplying a null so that the text can be built even
        // when there is no value.
        if (expected.isUndefined())
            QVERIFY2(!result.has_value(), qPrintable(QJsonDocument(QJsonArray{result.value_or(QJsonValue())}).toJson()));
        else
            QCOMPARE(result, std::optional<QJsonValue>(expected));
    }

    // The path $ names the input itself, so a bare 3 comes back as 3. An undefined input stays
    // absent even for that path.
    void getJsonFieldOfAbsentInputIsAbsent()
    {
        QVERIFY(!getJsonField(QJsonValue(QJsonValue::Undefined), QStringLiteral("$")).has_value());
        QCOMPARE(getJsonField(QJsonValue(3), QStringLiteral("$")), std::optional<QJsonValue>(QJsonValue(3)));
    }

    void castToTypeConvertsNumbersAndChecksTypes()
    {
        QCOMPARE(castToType<int>(QJsonValue(3.0)), std::optional<int>(3));
        QCOMPARE(castToType<double>(QJsonValue(2)), std::optional<double>(2.0));
        // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold; it would turn
        // into ...992. The test fails if the value passes through a double on its way from the
        // text to the cast.
        QCOMPARE(castToType<qint64>(getJsonField(parse(R"({"v":9007199254740993})"), QStringLiteral("$.v"))),
                 std::optional<qint64>(Q_INT64_C(9007199254740993)));
        QCOMPARE(castToType<QString>(QJsonValue(QStringLiteral("x"))), std::optional<QString>(QStringLiteral("x")));
        // A missing value and a JSON null both give an empty optional. Exceptions are kept for
        // values that are present but have the wrong type.
        QVERIFY(!castToType<int>(std::nullopt).has_value());
        QVERIFY(!castToType<QString>(QJsonValue(QJsonValue::Null)).has_value());

        // A plain try block is used because the message matters as well: it has to contain the
        // offending value, so that a log shows what was received.
        try {
            castToType<int>(QJsonValue(3.5));
            QFAIL("3.5 became an integer");
        } catch (const TsTypeError &error) {
            QVERIFY2(QString::fromStdString(error.what()).contains(QLatin1String("3.5")), error.what());
        }
        // Kinds are not converted into each other: the text 2 is no number, the number 2 is no
        // text and 1 is no bool.
        QVERIFY_THROWS_EXCEPTION(TsTypeError, castToType<double>(QJsonValue(QStringLiteral("2"))));
        QVERIFY_THROWS_EXCEPTION(TsTypeError, castToType<QString>(QJsonValue(2)));
        QVERIFY_THROWS_EXCEPTION(TsTypeError, castToType<bool>(QJsonValue(1)));
        // 3e10 is a whole number but lies beyond the largest int, 2147483647, so it must be
        // refused and not cut down to fit.
        QVERIFY_THROWS_EXCEPTION(TsTypeError, castToType<int>(QJsonValue(3e10)));
    }

    void formatNumberUsesTheDecimalAndCurrencyForms_data()
    {
        QTest::addColumn<double>("value");
        // A dash stands for calling without a currency, which the test turns into an empty
        // optional.
        QTest::addColumn<QString>("currency"); // "-": none
        QTest::addColumn<QString>("expected");
        QTest::newRow("decimal") << 1234.5 << "-" << "1,234.5";
        QTest::newRow("currency") << 1234.5 << "$" << "$1,234.50";
        QTest::newRow("zero with currency") << 0.0 << "$" << "$0.00";
        QTest::newRow("zero") << 0.0 << "-" << "0";
        QTest::newRow("negative") << -1234.5 << "-" << "-1,234.5";
        QTest::newRow("negative with currency") << -5.0 << "$" << "-$5.00";
        // Without a currency, up to three fraction digits are printed and trailing zeros are
        // dropped: .891234 becomes .891, while 1234.5 keeps one digit. With a currency there are
        // two, as in $1,234.50.
        QTest::newRow("three fraction digits at most") << 1234567.891234 << "-" << "1,234,567.891";
        // Rounding has to come before grouping. 999.9999 rounds to 1000, which then needs a
        // separator that the unrounded digits did not.
        QTest::newRow("rounds up into the next group") << 999.9999 << "-" << "1,000";
        // Rounded to three digits this is zero, and the minus sign must go with the digits that
        // were lost.
        QTest::newRow("tiny negative shows no sign") << -0.0001 << "-" << "0";
        // 1e21 is larger than a 64-bit integer can hold, so the grouping cannot work by converting
        // the value to one.
        QTest::newRow("large") << 1e21 << "-" << "1,000,000,000,000,000,000,000";
        QTest::newRow("large with currency") << 123456789012.0 << "€" << "€123,456,789,012.00";
        QTest::newRow("small with currency") << 0.5 << "$" << "$0.50";
    }

    void formatNumberUsesTheDecimalAndCurrencyForms()
    {
        QFETCH(double, value);
        QFETCH(QString, currency);
        QFETCH(QString, expected);
        QCOMPARE(formatNumber(value, currency == QLatin1String("-") ? std::nullopt : std::optional(currency)), expected);
    }

    void dateTimeFormatPrintsPatternsAndSkeletons_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // The Arabic month name is taken from QLocale instead of being written out, so the
        // expected text follows the locale data of the Qt in use.
        const QString arMar = QLocale(QStringLiteral("ar")).monthName(3, QLocale::ShortFormat);
        QTest::newRow("numeric en") << "yyyy-MM-dd HH:mm" << "en" << "2026-03-05 14:07";
        QTest::newRow("numeric ar") << "yyyy-MM-dd HH:mm" << "ar" << "2026-03-05 14:07";
        QTest::newRow("short year letter en") << "d MMM y" << "en" << "5 Mar 2026";
        QTest::newRow("short year letter ar") << "d MMM y" << "ar" << QStringLiteral("5 %1 2026").arg(arMar);
        // A skeleton names the parts wanted, and the locale decides their order and punctuation.
        // yMd gives 3/5/2026 in English and 5/3/2026 in Arabic, whereas a pattern with separators
        // keeps its own order in both.
        QTest::newRow("skeleton en") << "yMMMd" << "en" << "Mar 5, 2026";
        QTest::newRow("skeleton ar") << "yMMMd" << "ar" << QStringLiteral("5 %1 2026").arg(arMar);
        QTest::newRow("numeric skeleton en") << "yMd" << "en" << "3/5/2026";
        QTest::newRow("numeric skeleton ar") << "yMd" << "ar" << "5/3/2026";
        QTest::newRow("twelve-hour clock") << "jm" << "en" << "2:07 PM";
        QTest::newRow("two-digit year") << "dd/MM/yy" << "en" << "05/03/26";
        // Text in single quotes is copied literally, and two quotes in a row inside it stand for
        // one. So 'o''clock' prints o'clock and its letters are not read as date fields.
        QTest::newRow("quoted and stray letters") << "d 'of' MMMM, 'o''clock' H" << "en" << "5 of March, o'clock 14";
        QTest::newRow("day name") << "EEEE" << "en" << "Thursday";
    }

    void dateTimeFormatPrintsPatternsAndSkeletons()
    {
        QFETCH(QString, format);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        // Month and day are both single digits and the hour is past noon, so the rows can tell
        // padded from unpadded fields and 14 from 2 PM.
        const QDateTime when(QDate(2026, 3, 5), QTime(14, 7, 9));
        const QString text = dateTimeFormat(format, when, locale);
        QCOMPARE(text, expected);
        QVERIFY(!hasArabicDigits(text));
    }

    // A missing date and an invalid QDateTime both print as empty text, in the relative form as
    // well, where there would be no age to measure.
    void dateTimeFormatOfNoDateIsEmpty()
    {
        QCOMPARE(dateTimeFormat(QStringLiteral("yMMMd"), std::nullopt, QStringLiteral("en")), QString());
        QCOMPARE(dateTimeFormat(QStringLiteral("relative"), QDateTime(), QStringLiteral("ar")), QString());
    }

    void relativeTimeInEachLocale_data()
    {
        QTest::addColumn<qint64>("secondsAgo"); // negative: ahead
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("moment") << qint64(10) << "en" << "a moment ago";
        QTest::newRow("minute") << qint64(70) << "en" << "about a minute ago";
        // 320 seconds print as 5 minutes; the 20 seconds left over do not change the count.
        QTest::newRow("minutes") << qint64(5 * 60 + 20) << "en" << "5 minutes ago";
        QTest::newRow("hours") << qint64(3 * 3600) << "en" << "3 hours ago";
        QTest::newRow("a day") << qint64(36 * 3600) << "en" << "a day ago";
        QTest::newRow("days") << qint64(5 * 86400) << "en" << "5 days ago";
        QTest::newRow("months") << qint64(95 * 86400) << "en" << "3 months ago";
        QTest::newRow("a year") << qint64(400 * 86400) << "en" << "about a year ago";
        QTest::newRow("years") << qint64(3 * 365 * 86400 + 86400) << "en" << "3 years ago";
        // A negative age means a time ahead. The count works as it does for the past, and only the
        // words around it change.
        QTest::newRow("ahead") << qint64(-5 * 60 - 20) << "en" << "5 minutes from now";
        QTest::newRow("short en") << qint64(5 * 60) << "en_short" << "5 min";
        QTest::newRow("short en now") << qint64(3) << "en_short" << "now";
        // Arabic nouns change their form with the number. Two uses a dual without a digit, 3 to 10
        // take the plural, as with 5 here, and from 11 the singular form returns, as with 11 and
        // 12.
        QTest::newRow("ar two") << qint64(2 * 60) << "ar" << "منذ دقيقتين";
        QTest::newRow("ar few") << qint64(5 * 60) << "ar" << "منذ 5 دقائق";
        QTest::newRow("ar many") << qint64(11 * 60) << "ar" << "منذ 11 دقيقة";
        QTest::newRow("ar days many") << qint64(12 * 86400) << "ar" << "منذ 12 يومًا";
        QTest::newRow("ar ahead") << qint64(-3 * 3600) << "ar" << "بعد 3 ساعات";
        QTest::newRow("ar short") << qint64(5 * 60) << "ar_short" << "5 د";
        QTest::newRow("unknown locale uses en") << qint64(5 * 60) << "fr" << "5 minutes ago";
    }

    void relativeTimeInEachLocale()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2026, 3, 5), QTime(14, 7, 9));
        // The locale texts are registered before the first formatting call. This line runs again
        // for each row, so repeating the registration must not change the results.
        setTimeagoLocales();
        // The current time is passed in, which makes the rows independent of any clock.
        // Subtracting a negative age gives a moment after now.
        QCOMPARE(formatRelativeTime(now.addSecs(-secondsAgo), locale, now), expected);
    }

    void dateTimeFormatRelativeMeasuresFromNow()
    {
        // The extra 10 seconds put the age clearly past five full minutes, and the time the test
        // itself takes can only add to it.
        const QDateTime fiveMinutesAgo = QDateTime::currentDateTime().addSecs(-5 * 60 - 10);
        QCOMPARE(dateTimeFormat(QStringLiteral("relative"), fiveMinutesAgo, QStringLiteral("en")),
                 QStringLiteral("5 minutes ago"));

        // "Now" is the registered clock's.
        const QDateTime stopped(QDate(2026, 3, 5), QTime(14, 7, 9));
        // From here on both getCurrentTimestamp and the relative format must read the registered
        // clock. The exact comparison with stopped would fail if either went to the system's time
        // instead.
        PlatformServices::setClock(std::make_unique<StoppedClock>(stopped));
        QCOMPARE(getCurrentTimestamp(), stopped);
        QCOMPARE(dateTimeFormat(QStringLiteral("relative"), stopped.addSecs(-3 * 3600), QStringLiteral("en")),
                 QStringLiteral("3 hours ago"));
        // The reset comes last because the comparisons above need the stopped clock, and the tests
        // that follow should not run with it.
        PlatformServices::reset();
    }

    void responsiveVisibilityFollowsTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("visible");
        QTest::newRow("phone") << 400 << false;
        // 766 and 767 pin the edge: the width 767 itself already counts as wide enough.
        QTest::newRow("below the edge") << 766 << false;
        QTest::newRow("at the edge") << 767 << true;
    }

    void responsiveVisibilityFollowsTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, visible);
        QWidget window;
        window.resize(width, 300);
        auto *inner = new QWidget(&window);
        // The inner widget stays 100 wide in all rows. A visible result at 767 therefore shows
        // that the width of its window is measured and not its own.
        inner->resize(100, 100);
        QCOMPARE(responsiveVisibility(inner), visible);
    }

    // The text starts where the reading direction starts, also after a later change of
    // direction and whatever other children the label has (a selectable text's control).
    void alignTextToStartFollowsTheDirection_data()
    {
        QTest::addColumn<bool>("selectable");
        // Aligning the same label a second time must leave the same result, including after later
        // changes of direction.
        QTest::addColumn<int>("calls");
        QTest::newRow("plain label") << false << 1;
        QTest::newRow("label with another child") << true << 1;
        QTest::newRow("aligned twice") << true << 2;
    }

    void alignTextToStartFollowsTheDirection()
    {
        QFETCH(bool, selectable);
        QFETCH(int, calls);
        QLabel label(QStringLiteral("مرحبا Orvane"));
        // Sets a vertical alignment alone. alignTextToStart may replace the horizontal part, but
        // the bottom alignment has to survive, which the expected values below include.
        label.setAlignment(Qt::AlignBottom);
        if (selectable) {
            // Making the text selectable gives the label an internal child object. The check after
            // it confirms that the child exists, since otherwise this row would test the same as
            // the plain one.
            label.setTextInteractionFlags(Qt::TextSelectableByMouse);
            QVERIFY(!label.children().isEmpty());
        }
        for (int i = 0; i < calls; ++i)
            alignTextToStart(&label);
        // Without AlignAbsolute, Qt mirrors left and right for right-to-left widgets. The flag
        // makes the value name the physical side, so the test sees the side itself change.
        const Qt::Alignment left = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignBottom;
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignBottom;
        QCOMPARE(label.alignment(), left);
        // alignTextToStart is not called again here. The label has to follow the new direction by
        // itself, and then return when the direction is switched back.
        label.setLayoutDirection(Qt::RightToLeft);
        QCOMPARE(label.alignment(), right);
        label.setLayoutDirection(Qt::LeftToRight);
        QCOMPARE(label.alignment(), left);
    }

    void launchUrlOpensOnlyWebAndMailLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("servicePage"); // LinkKind::SecurePage
        QTest::addColumn<QString>("error");    // empty: handed to the opener
        QTest::addColumn<QString>("opened");   // what the opener was given
        QTest::newRow("https") << "https://example.com/pay?session=1" << false << ""
                               << "https://example.com/pay?session=1";
        QTest::newRow("http") << "http://example.com" << false << ""
                              << "http://example.com";
        QTest::newRow("mailto") << "mailto:help@example.com?subject=Hi" << false << ""
                                << "mailto:help@example.com?subject=Hi";
        // Parameters that would attach a local file are removed before the link is handed on.
        // Names are compared without regard to case and after decoding, so att%61ch counts as
        // attach, since %61 is the letter a. The subject and body stay in their order.
        QTest::newRow("mailto attaching files")
            << "mailto:a@example.com?subject=Hi&attach=/home/u/.ssh/id_rsa&Attachment=%2Fetc%2Fpasswd&att%61ch=x&body=B"
            << false << ""
            << "mailto:a@example.com?subject=Hi&body=B";
        // When nothing remains of the query, its question mark goes too.
        QTest::newRow("mailto attaching only") << "mailto:a@example.com?ATTACH=/home/u/.ssh/id_rsa" << false << ""
                                               << "mailto:a@example.com";
        QTest::newRow("file") << "file:///etc/passwd" << false
                              << "Could not launch file:///etc/passwd: links of the kind \"file\" are not opened"
                              << "";
        QTest::newRow("script")
            << "javascript:alert(1)" << false
            << "Could not launch javascript:alert(1): links of the kind \"javascript\" are not opened"
            << "";
        QTest::newRow("no address") << "not a link" << false << "Could not launch not a link: not a valid address"
                                    << "";
        // The scheme is one that may be opened, but without a host there is nowhere to go, so this
        // has a message of its own.
        QTest::newRow("no host") << "https://" << false << "Could not launch https://: the address names no host"
                                 << "";
        QTest::newRow("service page over https") << "https://pay.example.com/c/1" << true << ""
                                                 << "https://pay.example.com/c/1";
        QTest::newRow("service page over http")
            << "http://pay.example.com/c/1" << true
            << "Could not launch http://pay.example.com/c/1: the page does not use https"
            << "";
        // A service page normally has to use https. Plain http is accepted when the host is the
        // machine itself, as with a local checkout page.
        QTest::newRow("service page on this machine") << "http://127.0.0.1:8765/checkout/1" << true << ""
                                                      << "http://127.0.0.1:8765/checkout/1";
        // A mail link is fine as an ordinary link but can never be a service page, and it is
        // refused with the same reason as an http page.
        QTest::newRow("service page as mail")
            << "mailto:a@example.com" << true << "Could not launch mailto:a@example.com: the page does not use https"
            << "";
    }

    void launchUrlOpensOnlyWebAndMailLinks()
    {
        QFETCH(QString, url);
        QFETCH(bool, servicePage);
        QFETCH(QString, error);
        QFETCH(QString, opened);
        // Puts a recording opener in place of the system's, so the links in the table do not start
        // a browser or a mail program.
        TestEnvironment env;
        const LaunchUrlResult result = launchURL(url, servicePage ? LinkKind::SecurePage : LinkKind::WebOrMail);
        QCOMPARE(result.error, error);
        QCOMPARE(result.opened, error.isEmpty());
        // For a refused link the expected list is empty, which checks that the opener was not
        // called at all and not merely that an error was returned.
        const QList<QUrl> expected = opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)};
        QCOMPARE(env.urlOpener().opened, expected);
    }

    // A machine without a browser takes no link: that is a failure with its reason, for
    // a service page too, so that nobody waits for a page that never opened.
    void launchUrlThatTheSystemDoesNotOpenFails()
    {
        TestEnvironment env;
        // Makes the opener report failure, as a system without a browser would.
        env.urlOpener().result = false;
        const LaunchUrlResult result = launchURL(QStringLiteral("https://example.com"));
        QVERIFY(!result.opened);
        QVERIFY(result.failed());
        QCOMPARE(result.error, QStringLiteral("Could not launch https://example.com: the system did not open it"));
        // openServicePage returns just the error text, and its wording matches the one launchURL
        // puts in its result.
        QCOMPARE(openServicePage(QStringLiteral("https://pay.example.com/c/1")),
                 QStringLiteral("Could not launch https://pay.example.com/c/1: the system did not open it"));
        // Both links did reach the opener, so the failure comes from its answer and not from a
        // check made beforehand.
        QCOMPARE(env.urlOpener().opened,
                 (QList<QUrl>{QUrl(QStringLiteral("https://example.com")),
                              QUrl(QStringLiteral("https://pay.example.com/c/1"))}));
    }

    void safeSetStateRefreshesOnceAndOnlyALiveView()
    {
        // Created with new and without a parent because the test deletes it halfway through to see
        // what happens to a pending refresh. The QPointer turns null at that moment.
        auto *view = new RefreshCountingView;
        QPointer<RefreshCountingView> pointer(view);
        int changes = 0;
        // The change runs during the call, while the refresh waits for the event loop. After two
        // calls changes is already 2 and refreshes still 0; then a single refresh covers both.
        QVERIFY(safeSetState(pointer, [&] { ++changes; }));
        QVERIFY(safeSetState(pointer, [&] { ++changes; }));
        QCOMPARE(changes, 2);
        QCOMPARE(view->refreshes, 0);
        QTRY_COMPARE(view->refreshes, 1);
        // One more pass through the event loop gives a second, unwanted refresh the chance to show
        // up before the count is checked again.
        QCoreApplication::processEvents();
        QCOMPARE(view->refreshes, 1);

        // Works with a plain pointer as well, and shows that a new request is accepted once the
        // earlier refresh has been delivered.
        QVERIFY(safeSetState(view, [&] { ++changes; }));
        QTRY_COMPARE(view->refreshes, 2);
        QCOMPARE(changes, 3);

        QVERIFY(safeSetState(pointer)); // refresh pending when the view goes
        delete view;
        // With the view gone the call returns false and the change is not run, so changes stays at
        // 3.
        QVERIFY(!safeSetState(pointer, [&] { ++changes; }));
        QCOMPARE(changes, 3);
        QCoreApplication::processEvents(); // nothing runs on the deleted view
    }

    // Replaced are an empty optional, a JSON null and an empty string, also when the string is
    // inside a JSON value. Zero is a real value and stays, both as an int and in JSON.
    void valueOrDefaultReplacesOnlyAbsentAndEmpty()
    {
        const QString fallback = QStringLiteral("d");
        QCOMPARE(valueOrDefault(QString(), fallback), fallback);
        QCOMPARE(valueOrDefault(QStringLiteral("x"), fallback), QStringLiteral("x"));
        QCOMPARE(valueOrDefault(std::optional<QString>(), fallback), fallback);
        QCOMPARE(valueOrDefault(std::optional<int>(0), 1), 0);
        QCOMPARE(valueOrDefault(std::optional<int>(), 1), 1);
        QCOMPARE(valueOrDefault(QJsonValue(QJsonValue::Null), QJsonValue(1)), QJsonValue(1));
        QCOMPARE(valueOrDefault(QJsonValue(QString()), QJsonValue(1)), QJsonValue(1));
        QCOMPARE(valueOrDefault(QJsonValue(0), QJsonValue(1)), QJsonValue(0));
    }

    // n items get n - 1 separators, with none at either end. A list of one therefore comes back
    // unchanged, and an empty list stays empty.
    void divideSeparatesNeighboursOnly()
    {
        QCOMPARE(divide(QStringList{"a", "b", "c"}, QStringLiteral("|")), (QStringList{"a", "|", "b", "|", "c"}));
        QCOMPARE(divide(QStringList{"a"}, QStringLiteral("|")), QStringList{"a"});
        QCOMPARE(divide(QStringList{}, QStringLiteral("|")), QStringList{});

        QWidget a, b, c;
        QList<QWidget *> separators;
        // For widgets the separator comes from a function that is called once per gap, because one
        // widget cannot stand in two places of a layout. Three widgets need two different
        // separators.
        const QList<QWidget *> divided = divide(QList<QWidget *>{&a, &b, &c}, [&] {
            separators.append(new QWidget);
            return separators.last();
        });
        // value() returns null for a missing index where operator[] would assert, so too few
        // separators end in a failed comparison and not in a crash.
        QCOMPARE(divided, (QList<QWidget *>{&a, separators.value(0), &b, separators.value(1), &c}));
        QVERIFY(separators[0] != separators[1]);
        // The separators were created without a parent, so the test has to delete them. The three
        // widgets a, b and c live on the stack.
        qDeleteAll(separators);
    }

    void withoutNullsDropsOnlyNulls()
    {
        QCOMPARE(withoutNulls(parse(R"({"a":1,"b":null,"c":"","d":false})").toObject()),
                 parse(R"({"a":1,"c":"","d":false})").toObject());
        // An invalid QVariant and one holding nullptr both count as null. A null QString is still
        // a string value and is kept, as are the empty string and false in the JSON case above.
        const QVariantMap map{{"a", 1}, {"b", QVariant()}, {"c", QVariant::fromValue(nullptr)}, {"d", QString()}};
        QCOMPARE(withoutNulls(map), (QVariantMap{{"a", 1}, {"d", QString()}}));
    }

    void controllerTextOfNoControllerIsEmpty()
    {
        // The cast gives the null pointer a type, as a bare nullptr does not say which kind of
        // controller is meant.
        QCOMPARE(controllerText(static_cast<const QLineEdit *>(nullptr)), QString());
        QLineEdit edit(QStringLiteral("typed"));
        QCOMPARE(controllerText(&edit), QStringLiteral("typed"));
    }

    // Two files made separately from equal bytes are different, while a copy equals its source and
    // has the same hash. Changing one field of the copy is enough to make them unequal again.
    void uploadedFilesCompareBytesByIdentity()
    {
        const TsUploadedFile first = TsUploadedFile::fromBytes(QStringLiteral("a.txt"), "abc");
        const TsUploadedFile sameContent = TsUploadedFile::fromBytes(QStringLiteral("a.txt"), "abc");
        QVERIFY(first != sameContent);
        TsUploadedFile copy = first;
        QVERIFY(copy == first);
        QCOMPARE(qHash(copy), qHash(first));
        copy.originalFilename = QStringLiteral("orig.txt");
        QVERIFY(copy != first);
        // The text gives the number of bytes and not their content, and fields that were not set
        // appear as null.
        QCOMPARE(copy.toString(), QStringLiteral("TsUploadedFile(name: a.txt, bytes: 3, height: null, width: null, "
                                                 "blurHash: null, originalFilename: orig.txt,)"));
    }

    void latLngTextAndEquality()
    {
        // Whole numbers keep a decimal, so -2.0 does not shorten to -2.
        QCOMPARE((LatLng{1.5, -2.0}).toString(), QStringLiteral("LatLng(lat: 1.5, lng: -2.0)"));
        QVERIFY((LatLng{1.5, -2.0}) == (LatLng{1.5, -2.0}));
        QVERIFY((LatLng{1.5, -2.0}) != (LatLng{1.5, 2.0}));
        QCOMPARE(qHash(LatLng{1.5, -2.0}), qHash(LatLng{1.5, -2.0}));
    }
};

// Supplies main() with the application object that the widgets and the event loop in these tests
// need.
QTEST_MAIN(TestTesselUtil)
#include "tst_tessel_util.moc"
