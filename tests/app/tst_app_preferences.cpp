/*
 * Compares preference keys and defaults with literal values, then takes one boolean preference
 * through a store: a value of the wrong type, a write, a removal. The table rows reach the test
 * through QVariant columns, so preferences of different types share one check. A renamed key or
 * changed default fails its own row.
 */
#include "app_preferences.h"

#include <QTest>

// Every remembered preference under the key and with the default other versions of
// the app read and wrote.
namespace {
template<typename T>
QVariant variant(const Preference<T> &preference)
{
    // Turns no default into an invalid QVariant, which stays apart from a default of false:
    // themeMode gives QVariant(), masking gives QVariant(false).
    return preference.defaultValue() ? QVariant::fromValue(*preference.defaultValue()) : QVariant();
}
} // namespace

class TestAppPreferences : public QObject
{
    Q_OBJECT
private slots:
    void keysAndDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("defaultValue"); // invalid: none, the reader's own fallback applies
        QTest::addColumn<QString>("expectedKey");
        QTest::addColumn<QVariant>("expectedDefault");
        using namespace AppPreferences;
        // The key depends on the user id: u1 ends up as the tail of ts_pending_email_change_u1.
        const Preference<QString> pending = pendingEmailChange(QStringLiteral("u1"));
        QTest::newRow("theme") << themeMode.key() << variant(themeMode) << "__theme_mode__" << QVariant();
        QTest::newRow("language") << locale.key() << variant(locale) << "__locale_key__" << QVariant();
        QTest::newRow("picked models") << pickedModels.key() << variant(pickedModels) << "orvane_user_picked_models"
                                       << QVariant();
        QTest::newRow("privacy") << privacyMode.key() << variant(privacyMode) << "ts_isPrivacyModeEnabled" << QVariant(false);
        QTest::newRow("masking") << masking.key() << variant(masking) << "ts_maskingEnabled" << QVariant(false);
        QTest::newRow("pending e-mail change") << pending.key() << variant(pending) << "ts_pending_email_change_u1"
                                               << QVariant();
    }
    void keysAndDefaults()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, defaultValue);
        QFETCH(QString, expectedKey);
        QFETCH(QVariant, expectedDefault);
        QCOMPARE(key, expectedKey);
        QCOMPARE(defaultValue, expectedDefault);
    }

    // A value stored with another type reads as the default, and is replaced by a write.
    void otherTypeReadsAsTheDefault()
    {
        JsonFilePreferencesStore store{QString()};
        const Preference<bool> &masking = AppPreferences::masking;
        QVERIFY(store.setString(masking.key(), QStringLiteral("true")));
        // stored() reports only a value of the right type, while read() falls back to the default,
        // so the string "true" gives nullopt here and false from read().
        QCOMPARE(masking.stored(store), std::nullopt);
        QCOMPARE(masking.read(store), std::optional<bool>(false));
        QVERIFY(masking.write(store, true));
        QCOMPARE(masking.read(store), std::optional<bool>(true));
        QVERIFY(masking.remove(store));
        QVERIFY(!masking.isStored(store));
        // With neither a value nor a default, read() has nothing to return but nullopt.
        QCOMPARE(AppPreferences::themeMode.read(store), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestAppPreferences)
#include "tst_app_preferences.moc"
