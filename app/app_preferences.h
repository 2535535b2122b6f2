#pragma once

#include "preferences_store.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <type_traits>

// One remembered preference: its key, the type its value is stored with, and the value
// that applies while none of that type is stored (none where the reader has a fallback
// of its own, such as following the system). Preferences are read and written only
// through the declarations in AppPreferences below.
template<typename T>
class Preference
{
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, qint64> || std::is_same_v<T, double>
                      || std::is_same_v<T, QString> || std::is_same_v<T, QStringList>,
                  "a preference holds a type the preferences store keeps");

public:
    explicit Preference(QString key, std::optional<T> defaultValue = std::nullopt)
        : m_key(std::move(key))
        , m_default(std::move(defaultValue))
    {
    }

    const QString &key() const { return m_key; }
    const std::optional<T> &defaultValue() const { return m_default; }

    // The value stored with this preference's type; none when absent or of another type.
    std::optional<T> stored(const PreferencesStore &store) const
    {
        if constexpr (std::is_same_v<T, bool>)
            return store.getBool(m_key);
        else if constexpr (std::is_same_v<T, qint64>)
            return store.getInt(m_key);
        else if constexpr (std::is_same_v<T, double>)
            return store.getDouble(m_key);
        else if constexpr (std::is_same_v<T, QString>)
            return store.getString(m_key);
        else
            return store.getStringList(m_key);
    }

    // The stored value, or else the default.
    std::optional<T> read(const PreferencesStore &store) const
    {
        std::optional<T> value = stored(store);
        return value ? value : m_default;
    }

    // Each reports whether the change reached the backing store.
    bool write(PreferencesStore &store, const T &value) const
    {
        if constexpr (std::is_same_v<T, bool>)
            return store.setBool(m_key, value);
        else if constexpr (std::is_same_v<T, qint64>)
            return store.setInt(m_key, value);
        else if constexpr (std::is_same_v<T, double>)
            return store.setDouble(m_key, value);
        else if constexpr (std::is_same_v<T, QString>)
            return store.setString(m_key, value);
        else
            return store.setStringList(m_key, value);
    }
    bool remove(PreferencesStore &store) const { return store.remove(m_key); }
    bool isStored(const PreferencesStore &store) const { return store.contains(m_key); }

private:
    QString m_key;
    std::optional<T> m_default;
};

// Every preference the application remembers. A screen that remembers something new
// declares it here, with its key, type and default, and reads and writes it only
// through that declaration.
namespace AppPreferences {

// Absent follows the system's appearance; true is dark, false is light.
inline const Preference<bool> themeMode{QStringLiteral("__theme_mode__")};
// The language chosen in the app ("en", "ar"); absent or empty follows the system.
inline const Preference<QString> locale{QStringLiteral("__locale_key__")};
// JSON object text: the model id picked for each model slot, keyed by slot index.
inline const Preference<QString> pickedModels{QStringLiteral("orvane_user_picked_models")};
inline const Preference<bool> privacyMode{QStringLiteral("ts_isPrivacyModeEnabled"), false};
inline const Preference<bool> masking{QStringLiteral("ts_maskingEnabled"), false};

// JSON object text whose "email" holds the address the user asked to change to; the
// app only reads it and removes it once the change is honoured.
inline Preference<QString> pendingEmailChange(const QString &uid)
{
    return Preference<QString>(QStringLiteral("ts_pending_email_change_") + uid);
}

} // namespace AppPreferences
