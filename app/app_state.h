#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class PreferencesStore;

// The one process-wide application state that the screens and the prompt engine share.
// Fields are read and assigned directly; a plain assignment notifies nobody. A change
// that watching views must see goes through update(), which runs the change and then
// emits changed(). Only the two switches isPrivacyModeEnabled and maskingEnabled are
// saved, through their setters.
class TsAppState : public QObject
{
    Q_OBJECT
public:
    // The one instance; the first call creates it with the defaults.
    static TsAppState &instance();

    // Loads the two saved switches from the registered preferences store. A stored
    // value of another type keeps the default.
    void initializePersistedState();

    // Runs the change, then notifies every listener.
    void update(const std::function<void()> &change);

    PreferencesStore *prefs = nullptr;
    QStringList selectedPlatforms;
    QStringList selectedModels = defaultSelectedModels();
    QList<QJsonObject> sessionPanes;
    QStringList zdrModelIds;
    QList<QJsonObject> aiModelList;
    qint64 currentChatId = 0;
    QString sessionKey;
    qint64 editingPlatformIndex = 0;
    qint64 currentPromptId = 0;
    double paneWidth = 600.0;
    bool userMemoryEnabled = false;
    QString userMemoryText;
    qint64 currentProjectId = 0;

    bool isPrivacyModeEnabled() const { return m_isPrivacyModeEnabled; }
    bool maskingEnabled() const { return m_maskingEnabled; }
    // The saving setters: assign, then write the boolean to the preferences store.
    // No notification.
    void setIsPrivacyModeEnabled(bool value);
    void setMaskingEnabled(bool value);

    void addToSelectedPlatforms(const QString &brand);
    void removeFromSelectedPlatforms(const QString &brand);
    // Replaces the entry at index with updateFn(old). An index outside the list
    // changes nothing and returns false.
    bool updateSelectedModelsAtIndex(qsizetype index, const std::function<QString(const QString &)> &updateFn);

    // On sign-out and on every change of user: the session's key, panes, chat,
    // prompt and project ids and the user's memory go back to their defaults (one
    // notification).
    void resetForUserChange();

    // Once the account whose choices these were is deleted: privacy mode and masking off,
    // no platform tile on and the default models, as on a computer nobody has used (one
    // notification). The stored values are removed by the caller.
    void forgetAccountChoices();

    // Back to a freshly created state (tests only).
    void resetToDefaultsForTesting();

    static QStringList defaultSelectedModels();

signals:
    void changed();

private:
    TsAppState() = default;
    bool m_isPrivacyModeEnabled = false;
    bool m_maskingEnabled = false;
};

// Whether a session key holds key material: the empty text and "null" both mean none.
bool hasSessionKey(const QString &key);
