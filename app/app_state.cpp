/*
 * Keeps the shared state in plain fields that callers change in place; watchers hear of a change
 * only when it runs inside update(). The two switches come from the preferences store through
 * initializePersistedState(), which also sets prefs, and until then their setters change memory
 * alone. resetForUserChange() and forgetAccountChoices() each group their assignments in one
 * update(), so changed() fires after the last of them.
 */
#include "app_state.h"

#include "app_preferences.h"
#include "log_categories.h"
#include "platform_services.h"
#include "preferences_store.h"

// Never deleted, so code that still runs during static destruction can reach it.
TsAppState &TsAppState::instance()
{
    static TsAppState *state = new TsAppState(); // lives for the whole process
    return *state;
}

// An entry's position is the index updateSelectedModelsAtIndex() takes: these 16 entries give 0 to
// 15.
QStringList TsAppState::defaultSelectedModels()
{
    return {
        QStringLiteral("anthropic/claude-3.5-sonnet"),
        QStringLiteral("google/gemini-2.0-flash-001"),
        QStringLiteral("openai/gpt-4o"),
        QStringLiteral("x-ai/grok-2"),
        QStringLiteral("perplexity/sonar"),
        QStringLiteral("meta-llama/llama-3.3-70b-instruct"),
        QStringLiteral("deepseek/deepseek-chat"),
        QStringLiteral("qwen/qwen-2.5-72b-instruct"),
        QStringLiteral("moonshotai/kimi-k1.5"),
        QStringLiteral("mistralai/mistral-large-2411"),
        QStringLiteral("minimax/minimax-01"),
        QStringLiteral("xiaomi/mimo-v2.5-pro"),
        QStringLiteral("microsoft/phi-4"),
        QStringLiteral("z-ai/glm-4.5-air"),
        QStringLiteral("nvidia/llama-3.1-nemotron-70b-instruct"),
        QStringLiteral("cohere/command-r-plus"),
    };
}

void TsAppState::initializePersistedState()
{
    prefs = &PlatformServices::preferences();
    // Each switch is loaded on its own: a value of another type, or any failure of the
    // store, keeps that switch's current value.
    auto safeInit = [this](const Preference<bool> &preference, bool &field) {
        try {
            // Uses stored() and not read(): with nothing stored, read() would give the declared
            // default false and overwrite the field's current value.
            if (const auto stored = preference.stored(*prefs))
                field = *stored;
        } catch (const std::exception &error) {
            qCWarning(lcPrefs).noquote() << QStringLiteral("A saved switch was not read; it keeps its value: ")
                    + QString::fromUtf8(error.what());
        } catch (...) {
            qCWarning(lcPrefs, "A saved switch was not read; it keeps its value.");
        }
    };
    safeInit(AppPreferences::privacyMode, m_isPrivacyModeEnabled);
    safeInit(AppPreferences::masking, m_maskingEnabled);
}

void TsAppState::update(const std::function<void()> &change)
{
    change();
    emit changed();
}

void TsAppState::setIsPrivacyModeEnabled(bool value)
{
    m_isPrivacyModeEnabled = value;
    // The setter does not pass on the result of the write: the new value holds in memory whether
    // or not it reached the store.
    if (prefs)
        AppPreferences::privacyMode.write(*prefs, value);
}

void TsAppState::setMaskingEnabled(bool value)
{
    m_maskingEnabled = value;
    if (prefs)
        AppPreferences::masking.write(*prefs, value);
}

void TsAppState::addToSelectedPlatforms(const QString &brand)
{
    selectedPlatforms.append(brand);
}

// Takes out the first match only: a brand added twice is still listed once after one removal. An
// absent brand changes nothing.
void TsAppState::removeFromSelectedPlatforms(const QString &brand)
{
    selectedPlatforms.removeOne(brand);
}

bool TsAppState::updateSelectedModelsAtIndex(qsizetype index, const std::function<QString(const QString &)> &updateFn)
{
    // With 16 entries, index 15 is replaced, while 16 and -1 return before updateFn is called.
    if (index < 0 || index >= selectedModels.size())
        return false;
    selectedModels[index] = updateFn(selectedModels.at(index));
    return true;
}

void TsAppState::resetForUserChange()
{
    // Through update, so that no watching view keeps showing the last user's session.
    update([this] {
        // The selected platforms, the models and the two switches are left as they are;
        // forgetAccountChoices() handles those.
        sessionKey.clear();
        sessionPanes.clear();
        currentChatId = 0;
        currentPromptId = 0;
        currentProjectId = 0;
        userMemoryEnabled = false;
        userMemoryText.clear();
    });
}

void TsAppState::forgetAccountChoices()
{
    update([this] {
        // Assigned directly, because the setters would write false to the store.
        m_isPrivacyModeEnabled = false;
        m_maskingEnabled = false;
        selectedPlatforms.clear();
        selectedModels = defaultSelectedModels();
    });
}

void TsAppState::resetToDefaultsForTesting()
{
    // Detaches the store, so setters called later stay in memory until initializePersistedState()
    // runs again. This reset emits no changed().
    prefs = nullptr;
    selectedPlatforms.clear();
    selectedModels = defaultSelectedModels();
    sessionPanes.clear();
    m_isPrivacyModeEnabled = false;
    zdrModelIds.clear();
    aiModelList.clear();
    currentChatId = 0;
    sessionKey.clear();
    editingPlatformIndex = 0;
    currentPromptId = 0;
    paneWidth = 600.0;
    userMemoryEnabled = false;
    userMemoryText.clear();
    currentProjectId = 0;
    m_maskingEnabled = false;
}

bool hasSessionKey(const QString &key)
{
    // The comparison is exact, so "NULL" counts as a key.
    return !key.isEmpty() && key != QLatin1String("null");
}
