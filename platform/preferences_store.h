#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// A typed key-value store for the user's preferences. A value stored under a key
// with another type than the one asked for reads as absent.
class PreferencesStore
{
public:
    virtual ~PreferencesStore() = default;

    virtual bool contains(const QString &key) const = 0;
    virtual std::optional<bool> getBool(const QString &key) const = 0;
    virtual std::optional<qint64> getInt(const QString &key) const = 0;
    virtual std::optional<double> getDouble(const QString &key) const = 0;
    virtual std::optional<QString> getString(const QString &key) const = 0;
    virtual std::optional<QStringList> getStringList(const QString &key) const = 0;

    // Each setter stores the value and reports whether it reached the backing store.
    virtual bool setBool(const QString &key, bool value) = 0;
    virtual bool setInt(const QString &key, qint64 value) = 0;
    virtual bool setDouble(const QString &key, double value) = 0;
    virtual bool setString(const QString &key, const QString &value) = 0;
    virtual bool setStringList(const QString &key, const QStringList &value) = 0;
    virtual bool remove(const QString &key) = 0;
};

// Keeps the preferences as one JSON object in a file, rewritten whole and atomically
// on every change. Each value is stored with its type, so a boolean stays a boolean
// and a 64-bit integer stays exact. An empty file path keeps the values in memory only.
class JsonFilePreferencesStore final : public PreferencesStore
{
public:
    explicit JsonFilePreferencesStore(QString filePath);

    // The file in the application's configuration folder.
    static QString defaultFilePath();

    QString filePath() const { return m_filePath; }

    bool contains(const QString &key) const override;
    std::optional<bool> getBool(const QString &key) const override;
    std::optional<qint64> getInt(const QString &key) const override;
    std::optional<double> getDouble(const QString &key) const override;
    std::optional<QString> getString(const QString &key) const override;
    std::optional<QStringList> getStringList(const QString &key) const override;

    bool setBool(const QString &key, bool value) override;
    bool setInt(const QString &key, qint64 value) override;
    bool setDouble(const QString &key, double value) override;
    bool setString(const QString &key, const QString &value) override;
    bool setStringList(const QString &key, const QStringList &value) override;
    bool remove(const QString &key) override;

private:
    bool store(const QString &key, const QString &type, const QJsonValue &value);
    std::optional<QJsonValue> typedValue(const QString &key, const QString &type) const;
    bool save() const;

    QString m_filePath;
    QJsonObject m_values; // key -> {"type": ..., "value": ...}
};
