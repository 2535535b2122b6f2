/*
 * Checks the application's one shared state object: which fields come back from the preferences
 * file, which calls emit changed, and what the two kinds of reset clear. TsAppState is a
 * singleton, so the tests share it and each begins from init(), which puts the defaults back. A
 * restart is played by startProcess(), which resets that object, installs a new store on the given
 * path and loads from it. Fields assigned directly stay silent and are lost on such a restart; the
 * two switches go through setters that write to the store.
 */
#include "app_preferences.h"
#include "app_state.h"
#include "platform_services.h"
#include "preferences_store.h"
#include "test_environment.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// A fresh process: the state at its defaults and the preferences read again from the file.
TsAppState &startProcess(const QString &prefsPath)
{
    TsAppState &state = TsAppState::instance();
    // The reset comes first because the object outlives the pretended process; without it, values
    // from before would pass for loaded ones.
    state.resetToDefaultsForTesting();
    // The new store must be in place before initializePersistedState(), which loads the switches
    // from the installed preferences.
    PlatformServices::setPreferences(std::make_unique<JsonFilePreferencesStore>(prefsPath));
    state.initializePersistedState();
    return state;
}

QJsonObject pane(const char *model)
{
    return QJsonObject{{QStringLiteral("model"), QString::fromLatin1(model)}};
}
} // namespace

class TestAppState : public QObject
{
    Q_OBJECT
private slots:
    void init() { TsAppState::instance().resetToDefaultsForTesting(); }

    void firstStartHasTheDefaults()
    {
        TestEnvironment env;
        TsAppState &state = startProcess(env.rootPath() + QStringLiteral("/prefs.json"));
        QVERIFY(!state.isPrivacyModeEnabled());
        QVERIFY(!state.maskingEnabled());
        // Sixteen slots, indexes 0 to 15; the update test below relies on 16 being the first index
        // outside.
        QCOMPARE(state.selectedModels.size(), 16);
        QCOMPARE(state.selectedModels.first(), QStringLiteral("anthropic/claude-3.5-sonnet"));
        QCOMPARE(state.selectedModels.at(11), QStringLiteral("xiaomi/mimo-v2.5-pro"));
        QCOMPARE(state.selectedModels.last(), QStringLiteral("cohere/command-r-plus"));
        QCOMPARE(state.paneWidth, 600.0);
        QVERIFY(state.selectedPlatforms.isEmpty() && state.sessionPanes.isEmpty() && state.sessionKey.isEmpty());
        QCOMPARE(state.currentChatId, 0);
        QCOMPARE(&TsAppState::instance(), &state);
    }

    void onlyTheTwoSwitchesSurviveARestart()
    {
        TestEnvironment env;
        const QString path = env.rootPath() + QStringLiteral("/prefs.json");
        {
            TsAppState &state = startProcess(path);
            state.setIsPrivacyModeEnabled(true);
            state.setMaskingEnabled(true);
            state.sessionKey = QStringLiteral("vault");
            state.sessionPanes = {pane("openai/gpt-4o")};
            state.currentChatId = 1700000000000;
            state.currentProjectId = 4;
            state.selectedPlatforms = {QStringLiteral("Claude")};
            // Direct assignment changes memory alone, so the restart below gives
            // defaultSelectedModels() again.
            state.selectedModels[0] = QStringLiteral("anthropic/other");
        }
        // Same object as in the block above, now reset and loaded from the same path, so a switch
        // that is on can only have come from the file.
        TsAppState &state = startProcess(path);
        QVERIFY(state.isPrivacyModeEnabled());
        QVERIFY(state.maskingEnabled());
        QVERIFY(state.sessionKey.isEmpty());
        QVERIFY(state.sessionPanes.isEmpty());
        QCOMPARE(state.currentChatId, 0);
        QCOMPARE(state.currentProjectId, 0);
        QVERIFY(state.selectedPlatforms.isEmpty());
        QCOMPARE(state.selectedModels, TsAppState::defaultSelectedModels());

        // Turning a switch off must be written as well: the stored true has to be replaced, or the
        // next start would load it again.
        state.setIsPrivacyModeEnabled(false);
        QVERIFY(!startProcess(path).isPrivacyModeEnabled());
    }

    void aStoredValueOfAnotherTypeLeavesTheSwitchOff()
    {
        TestEnvironment env;
        const QString path = env.rootPath() + QStringLiteral("/prefs.json");
        {
            // The block ends this store's life before startProcess() opens another on the same
            // path. It puts a string under a key that is read as a bool, which the load treats as
            // the default, false.
            JsonFilePreferencesStore store(path);
            store.setString(AppPreferences::masking.key(), QStringLiteral("true"));
            store.setBool(AppPreferences::privacyMode.key(), true);
        }
        TsAppState &state = startProcess(path);
        QVERIFY(!state.maskingEnabled());
        QVERIFY(state.isPrivacyModeEnabled()); // the other switch still loads
    }

    void selectedModelsOutsideTheSlotsChangeNothing()
    {
        TsAppState &state = TsAppState::instance();
        int calls = 0;
        // Counts its calls, so the test shows that a refused index does not run the function at
        // all, beyond returning false.
        auto rename = [&](const QString &old) {
            ++calls;
            return old + QStringLiteral("-new");
        };
        // 16 is one past the last slot and -1 lies before the first.
        QVERIFY(!state.updateSelectedModelsAtIndex(16, rename));
        QVERIFY(!state.updateSelectedModelsAtIndex(-1, rename));
        QCOMPARE(calls, 0);
        QCOMPARE(state.selectedModels, TsAppState::defaultSelectedModels());
        QVERIFY(state.updateSelectedModelsAtIndex(15, rename));
        QCOMPARE(state.selectedModels.at(15), QStringLiteral("cohere/command-r-plus-new"));
    }

    void selectedPlatformsAddAndRemove()
    {
        TsAppState &state = TsAppState::instance();
        state.addToSelectedPlatforms(QStringLiteral("Claude"));
        state.addToSelectedPlatforms(QStringLiteral("Grok"));
        // Adding does not merge duplicates, and removing takes out the first match only, so
        // Claude, Grok, Claude becomes Grok, Claude. Removing the absent Gemini changes nothing.
        state.addToSelectedPlatforms(QStringLiteral("Claude"));
        state.removeFromSelectedPlatforms(QStringLiteral("Gemini"));
        QCOMPARE(state.selectedPlatforms, (QStringList{"Claude", "Grok", "Claude"}));
        state.removeFromSelectedPlatforms(QStringLiteral("Claude"));
        QCOMPARE(state.selectedPlatforms, (QStringList{"Grok", "Claude"}));
    }

    void onlyUpdateNotifies()
    {
        TestEnvironment env;
        TsAppState &state = startProcess(QString());
        QSignalSpy spy(&state, &TsAppState::changed);
        qint64 seenByListener = -1;
        // The lambda writes to a local variable while its context object lives on after the test,
        // so the connection has to be cut before returning.
        auto connection = connect(&state, &TsAppState::changed, this, [&] { seenByListener = state.currentChatId; });

        state.sessionPanes = {pane("x-ai/grok-2")};
        state.currentChatId = 5;
        state.setMaskingEnabled(true);
        state.setIsPrivacyModeEnabled(true);
        state.addToSelectedPlatforms(QStringLiteral("Grok"));
        state.updateSelectedModelsAtIndex(0, [](const QString &) { return QStringLiteral("anthropic/x"); });
        // None of the six changes above emits, yet the masking switch has already reached the
        // store.
        QCOMPARE(spy.count(), 0);
        QCOMPARE(PlatformServices::preferences().getBool(AppPreferences::masking.key()), std::optional<bool>(true));

        // update() runs the function and then emits once, so several assignments can share one
        // notification.
        state.update([&] { state.currentChatId = 6; });
        QCOMPARE(spy.count(), 1);
        QCOMPARE(seenByListener, 6); // the change is applied before listeners hear of it
        disconnect(connection);
    }

    void userChangeResetsTheSessionFieldsOnly()
    {
        TsAppState &state = TsAppState::instance();
        state.selectedPlatforms = {QStringLiteral("Claude")};
        state.selectedModels[2] = QStringLiteral("openai/o1");
        state.sessionPanes = {pane("openai/o1")};
        state.setIsPrivacyModeEnabled(true);
        state.zdrModelIds = {QStringLiteral("openai/o1")};
        state.aiModelList = {pane("openai/o1")};
        state.currentChatId = 1;
        state.sessionKey = QStringLiteral("key");
        state.editingPlatformIndex = 2;
        state.currentPromptId = 3;
        state.paneWidth = 420.0;
        state.userMemoryEnabled = true;
        state.userMemoryText = QStringLiteral("about me");
        state.currentProjectId = 4;
        state.setMaskingEnabled(true);
        // Created after the setup, so it counts the signals of resetForUserChange() alone.
        QSignalSpy spy(&state, &TsAppState::changed);

        state.resetForUserChange();

        // One signal covers the whole reset, although the seven fields checked below all change.
        QCOMPARE(spy.count(), 1);
        QVERIFY(state.sessionKey.isEmpty());
        QVERIFY(state.sessionPanes.isEmpty());
        QCOMPARE(state.currentChatId, 0);
        QCOMPARE(state.currentPromptId, 0);
        QCOMPARE(state.currentProjectId, 0);
        QVERIFY(!state.userMemoryEnabled);
        QVERIFY(state.userMemoryText.isEmpty());
        // untouched
        QCOMPARE(state.selectedPlatforms, QStringList{QStringLiteral("Claude")});
        QCOMPARE(state.selectedModels.at(2), QStringLiteral("openai/o1"));
        QVERIFY(state.isPrivacyModeEnabled());
        QVERIFY(state.maskingEnabled());
        QCOMPARE(state.zdrModelIds.size(), 1);
        QCOMPARE(state.aiModelList.size(), 1);
        QCOMPARE(state.editingPlatformIndex, 2);
        QCOMPARE(state.paneWidth, 420.0);
    }

    // After the account is deleted, the next account on this computer starts as on a new
    // one: no tile on, the default models, both switches off, with one notification.
    void forgottenChoicesAreTheDefaults()
    {
        TestEnvironment env;
        TsAppState &state = startProcess(env.rootPath() + QStringLiteral("/prefs.json"));
        state.addToSelectedPlatforms(QStringLiteral("Claude"));
        state.addToSelectedPlatforms(QStringLiteral("Grok"));
        state.updateSelectedModelsAtIndex(0, [](const QString &) { return QStringLiteral("anthropic/claude-3-opus"); });
        state.setIsPrivacyModeEnabled(true);
        state.setMaskingEnabled(true);
        QSignalSpy spy(&state, &TsAppState::changed);

        // Unlike resetForUserChange(), this clears platforms, models and switches, which the test
        // above shows surviving a change of user.
        state.forgetAccountChoices();

        QCOMPARE(spy.count(), 1);
        QVERIFY(state.selectedPlatforms.isEmpty());
        QCOMPARE(state.selectedModels, TsAppState::defaultSelectedModels());
        QVERIFY(!state.isPrivacyModeEnabled());
        QVERIFY(!state.maskingEnabled());
    }

    void sessionKeySentinels_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("held");
        QTest::newRow("empty") << QString() << false;
        // The four letters null count as no key, just like an empty string, so callers should ask
        // hasSessionKey() rather than test for emptiness.
        QTest::newRow("null text") << "null" << false;
        QTest::newRow("key") << "rk-v1-abc" << true;
    }

    void sessionKeySentinels()
    {
        QFETCH(QString, key);
        QFETCH(bool, held);
        QCOMPARE(hasSessionKey(key), held);
    }
};

QTEST_MAIN(TestAppState)
#include "tst_app_state.moc"
