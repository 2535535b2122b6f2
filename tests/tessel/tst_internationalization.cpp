/*
 * Checks text look-up by key and language, the parsing of locale texts, and the storing and
 * resolving of the chosen locale. Table-driven tests take their rows from the function of the same
 * name ending in _data. Locale texts go through createLocale(), and a stored one is read back and
 * then resolved to a language that has texts. The environment and the localisation state are set
 * up again before a test runs, so stored values do not carry over between rows.
 */
#include "platform_services.h"
#include "preferences_store.h"
#include "test_environment.h"
#include "tessel/internationalization.h"

#include <QTest>

namespace {
// Spelled out here rather than taken from the code under test, so a changed key fails
// storeLocaleWritesTheKey().
const QString kLocaleKey = QStringLiteral("__locale_key__");
}

class TestInternationalization : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each data row as well. The "absent" row of storedLocale() relies on this, as
    // later rows store a locale.
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        TsLocalizations::initialize();
    }
    void cleanup() { m_env.reset(); }

    void getText_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("en") << "13qypld3" << "en" << "Projects";
        QTest::newRow("ar") << "13qypld3" << "ar" << "المشاريع";
        // The table leaves the mask-word hint and its "Add" empty in Arabic: English shows.
        QTest::newRow("empty in ar: mask-word hint") << "qplkzag1" << "ar" << "Add a name or word to always mask...";
        QTest::newRow("empty in ar: Add") << "g6rxdbo5" << "ar" << "Add";
        QTest::newRow("unknown key en") << "zzzzzzzz" << "en" << "";
        QTest::newRow("unknown key ar") << "zzzzzzzz" << "ar" << "";
        // An unsupported language gives an empty text here, not the English one; the fallback to
        // English is for Arabic entries left empty.
        QTest::newRow("unsupported language") << "13qypld3" << "fr" << "";
    }
    void getText()
    {
        QFETCH(QString, key);
        QFETCH(QString, language);
        QFETCH(QString, text);
        const TsLocalizations texts(::createLocale(language));
        // The language code stays as given even when unsupported: "fr" is still "fr" here.
        QCOMPARE(texts.languageCode(), language);
        QCOMPARE(texts.getText(key), text);
    }

    // The first part becomes the language and the last part the script, so "US" lands in the
    // script field although it looks like a country. With a single part the script stays empty.
    void createLocaleSplitsLanguageAndScript_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("script");
        QTest::newRow("language only") << "ar" << "ar" << "";
        QTest::newRow("one underscore") << "en_US" << "en" << "US";
        QTest::newRow("two underscores drop the middle") << "zh_Hant_TW" << "zh" << "TW";
        QTest::newRow("trailing underscore") << "en_" << "en" << "";
    }
    void createLocaleSplitsLanguageAndScript()
    {
        QFETCH(QString, text);
        QFETCH(QString, language);
        QFETCH(QString, script);
        const TsLocale locale = ::createLocale(text);
        QCOMPARE(locale.languageCode, language);
        QCOMPARE(locale.scriptCode, script);
        QVERIFY(locale.countryCode.isEmpty());
    }

    void isSupportedLocale_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("supported");
        QTest::newRow("en") << "en" << "" << true;
        QTest::newRow("ar") << "ar" << "" << true;
        // The underscore is part of the language field here, since this test fills the fields
        // directly. createLocale() would split it off.
        QTest::newRow("en_") << "en_" << "" << true;
        // A supported language is not enough: the extra script makes the locale unsupported.
        QTest::newRow("en_US") << "en" << "US" << false;
        QTest::newRow("fr") << "fr" << "" << false;
        QTest::newRow("empty") << "" << "" << false;
    }
    void isSupportedLocale()
    {
        QFETCH(QString, language);
        QFETCH(QString, script);
        QFETCH(bool, supported);
        QCOMPARE(TsLocalizations::_isSupportedLocale(TsLocale{language, script, {}}), supported);
    }

    void storedLocale_data()
    {
        QTest::addColumn<bool>("store");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("resolved"); // the supported language that applies
        QTest::newRow("absent") << false << "" << false << "";
        // Storing an empty text succeeds, yet it reads back as no locale at all.
        QTest::newRow("empty") << true << "" << false << "";
        QTest::newRow("ar") << true << "ar" << true << "ar";
        // Two steps differ here: the stored locale keeps its script "US", and resolving it then
        // gives plain "en".
        QTest::newRow("en_US") << true << "en_US" << true << "en";
        QTest::newRow("unsupported falls back to en") << true << "fr" << true << "en";
    }
    void storedLocale()
    {
        QFETCH(bool, store);
        QFETCH(QString, stored);
        QFETCH(bool, present);
        QFETCH(QString, resolved);
        if (store)
            QVERIFY(TsLocalizations::storeLocale(stored));
        const std::optional<TsLocale> locale = TsLocalizations::getStoredLocale();
        QCOMPARE(locale.has_value(), present);
        // Rows without a locale stop here, so their "resolved" column is not used.
        if (present) {
            QCOMPARE(*locale, ::createLocale(stored));
            QCOMPARE(TsLocalizations::resolve(locale).toString(), resolved);
        }
    }

    void storeLocaleWritesTheKey()
    {
        QVERIFY(TsLocalizations::storeLocale(QStringLiteral("ar")));
        // Reads the preference directly, past getStoredLocale(), to pin the key and the plain text
        // form.
        QCOMPARE(PlatformServices::preferences().getString(kLocaleKey), std::optional<QString>(QStringLiteral("ar")));
        QCOMPARE(TsLocalizations::languages(), (QStringList{QStringLiteral("en"), QStringLiteral("ar")}));
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

// Nothing here draws, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestInternationalization)
#include "tst_internationalization.moc"
