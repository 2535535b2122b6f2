/*
 * Reads a JSON file into memory once, answers every lookup from that copy, and writes the whole
 * copy back after each change. Getters go through typedValue(), which checks the recorded type,
 * and then check the JSON kind of the value themselves. Setters go through store(), which wraps
 * the value with its type name and calls save(). The type name in a getter and its setter must
 * match, or the value reads as absent.
 */
#include "preferences_store.h"

#include "log_categories.h"
#include "private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <QDebug>

namespace {
// These field names are part of the file format: with other names, values saved earlier would read
// as absent.
const QString kType = QStringLiteral("type");
const QString kValue = QStringLiteral("value");
} // namespace

JsonFilePreferencesStore::JsonFilePreferencesStore(QString filePath)
    : m_filePath(std::move(filePath))
{
    if (m_filePath.isEmpty())
        return;
    QFile file(m_filePath);
    // Having no file yet is normal, so nothing is logged and m_values stays empty.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPrefs).noquote() << "Preferences could not be read:" << file.errorString();
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCWarning(lcPrefs).noquote() << "Preferences file is damaged and starts empty:" << m_filePath;
        return;
    }
    m_values = doc.object();
}

QString JsonFilePreferencesStore::defaultFilePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(dir).filePath(QStringLiteral("preferences.json"));
}

bool JsonFilePreferencesStore::contains(const QString &key) const
{
    // Looks at the key alone: a stored string makes this true although getInt() on the same key
    // gives nothing.
    return m_values.contains(key);
}

std::optional<QJsonValue> JsonFilePreferencesStore::typedValue(const QString &key,
                                                               const QString &type) const
{
    const QJsonValue entry = m_values.value(key);
    if (!entry.isObject())
        return std::nullopt;
    const QJsonObject object = entry.toObject();
    if (object.value(kType).toString() != type)
        return std::nullopt;
    // Undefined when the entry has a type but no value; the kind checks in the getters turn that
    // into nothing.
    return object.value(kValue);
}

std::optional<bool> JsonFilePreferencesStore::getBool(const QString &key) const
{
    const auto value = typedValue(key, QStringLiteral("bool"));
    if (!value || !value->isBool())
        return std::nullopt;
    return value->toBool();
}

std::optional<qint64> JsonFilePreferencesStore::getInt(const QString &key) const
{
    // 64-bit integers are kept as decimal text so that no digit is lost to a double.
    const auto value = typedValue(key, QStringLiteral("int"));
    if (!value || !value->isString())
        return std::nullopt;
    bool ok = false;
    // A double would turn 9007199254740993 into 9007199254740992; the text keeps it. ok is false
    // for text such as "12x" or a number beyond 64 bits.
    const qint64 number = value->toString().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

std::optional<double> JsonFilePreferencesStore::getDouble(const QString &key) const
{
    const auto value = typedValue(key, QStringLiteral("double"));
    if (!value || !value->isDouble())
        return std::nullopt;
    return value->toDouble();
}

std::optional<QString> JsonFilePreferencesStore::getString(const QString &key) const
{
    const auto value = typedValue(key, QStringLiteral("string"));
    if (!value || !value->isString())
        return std::nullopt;
    return value->toString();
}

std::optional<QStringList> JsonFilePreferencesStore::getStringList(const QString &key) const
{
    const auto value = typedValue(key, QStringLiteral("stringList"));
    if (!value || !value->isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &item : value->toArray()) {
        // One item of another kind voids the whole list, so a caller does not get a shortened one.
        if (!item.isString())
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

bool JsonFilePreferencesStore::setBool(const QString &key, bool value)
{
    return store(key, QStringLiteral("bool"), value);
}

bool JsonFilePreferencesStore::setInt(const QString &key, qint64 value)
{
    return store(key, QStringLiteral("int"), QString::number(value));
}

bool JsonFilePreferencesStore::setDouble(const QString &key, double value)
{
    return store(key, QStringLiteral("double"), value);
}

bool JsonFilePreferencesStore::setString(const QString &key, const QString &value)
{
    return store(key, QStringLiteral("string"), value);
}

bool JsonFilePreferencesStore::setStringList(const QString &key, const QStringList &value)
{
    return store(key, QStringLiteral("stringList"), QJsonArray::fromStringList(value));
}

bool JsonFilePreferencesStore::remove(const QString &key)
{
    m_values.remove(key);
    return save();
}

bool JsonFilePreferencesStore::store(const QString &key, const QString &type,
                                     const QJsonValue &value)
{
    // Replaces an entry of any type under this key. The new value stays in memory when save()
    // fails, so getters return it although the result is false.
    m_values.insert(key, QJsonObject{{kType, type}, {kValue, value}});
    return save();
}

bool JsonFilePreferencesStore::save() const
{
    if (m_filePath.isEmpty())
        return true;
    // QSaveFile creates no folders, so this has to come before open().
    makePrivateFolder(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcPrefs).noquote() << "Preferences could not be written:" << file.errorString();
        return false;
    }
    // Comes before write(), so that the temporary file is restricted before it receives the
    // content.
    file.setPermissions(kOwnerOnlyFile);
    file.write(QJsonDocument(m_values).toJson(QJsonDocument::Indented));
    // commit() also fails after an earlier write error, so this one test covers write() too; the
    // previous file then stays as it was.
    if (!file.commit()) {
        qCWarning(lcPrefs).noquote() << "Preferences could not be written:" << file.errorString();
        return false;
    }
    return true;
}
