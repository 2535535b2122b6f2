/*
 * Reads single fields out of a document's map and turns the map into text. The constructor
 * normalises the map once; the readers then share one pattern, where an absent or null value gives
 * a neutral result and another kind ends in wrongKind, which throws. Derived records call the
 * readers while they are constructed, so a bad value stops the record from being made.
 */
#include "firestore_record.h"

#include <QStringList>
#include <cmath>

namespace {

// Matched exactly, including case. A new field that holds a secret must be added here, or
// describe() will print its value.
const QStringList kSecretKeys = {QStringLiteral("encrypted_vault"), QStringLiteral("openRouterKey")};

bool isAbsent(const QVariant &value)
{
    // QVariantMap::value gives an invalid QVariant for a missing key, so a missing key and a
    // stored null are treated alike.
    return !value.isValid() || value.isNull();
}

// Bool and text are not listed, so a stored true or "5" is refused by the number readers instead
// of being converted.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void wrongKind(const QString &key, const char *kind)
{
    // The message names the key but not the stored value, which may be private.
    throw RecordError(QStringLiteral("The value of \"%1\" is not %2").arg(key, QString::fromLatin1(kind)).toStdString());
}

// The secret keys are left out at every depth: a map or a list of maps can carry them too.
QString describeValue(const QVariant &value)
{
    // A map with "a": 1 and an "openRouterKey" entry becomes "{a: 1}".
    if (value.typeId() == QMetaType::QVariantMap) {
        QStringList parts;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!kSecretKeys.contains(it.key()))
                parts.append(it.key() + QStringLiteral(": ") + describeValue(it.value()));
        }
        return QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QStringList parts;
        for (const QVariant &element : value.toList())
            parts.append(describeValue(element));
        return QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
    }
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(Qt::ISODateWithMs);
    if (isAbsent(value))
        return QStringLiteral("null");
    return value.toString();
}

} // namespace

FirestoreRecord::FirestoreRecord(QVariantMap data, DocumentReference reference)
    : m_data(mapFromFirestore(std::move(data)))
    , m_reference(std::move(reference))
{
}

QString FirestoreRecord::readText(const QString &key) const
{
    const QVariant value = m_data.value(key);
    if (isAbsent(value))
        return QString();
    if (value.typeId() != QMetaType::QString)
        wrongKind(key, "a text");
    return value.toString();
}

double FirestoreRecord::readReal(const QString &key) const
{
    const QVariant value = m_data.value(key);
    if (isAbsent(value))
        return 0.0;
    // Whole numbers pass too: a stored 5 reads as 5.0.
    if (!isNumber(value))
        wrongKind(key, "a number");
    return value.toDouble();
}

qint64 FirestoreRecord::readInteger(const QString &key) const
{
    const QVariant value = m_data.value(key);
    if (isAbsent(value))
        return 0;
    if (!isNumber(value))
        wrongKind(key, "a whole number");
    // The bound lies just under the int64 maximum of about 9.22e18, so the cast below cannot
    // overflow. 3.0 gives 3; 3.5, NaN and 1e19 throw.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double number = value.toDouble();
        // Only integral values that an int64 can hold are whole numbers here.
        if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) >= 9.2e18)
            wrongKind(key, "a whole number");
        return static_cast<qint64>(number);
    }
    return value.toLongLong();
}

bool FirestoreRecord::readFlag(const QString &key) const
{
    const QVariant value = m_data.value(key);
    if (isAbsent(value))
        return false;
    if (value.typeId() != QMetaType::Bool)
        wrongKind(key, "true or false");
    return value.toBool();
}

std::optional<QDateTime> FirestoreRecord::readDateTime(const QString &key) const
{
    const QVariant value = m_data.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (value.typeId() != QMetaType::QDateTime)
        wrongKind(key, "a date and time");
    return value.toDateTime();
}

QString FirestoreRecord::describe(const QString &kind) const
{
    // Prints the normalised map, so a stored "a.openRouterKey" is already nested under "a" and is
    // left out there.
    return kind + QStringLiteral("(reference: ") + m_reference.path + QStringLiteral(", data: ")
           + describeValue(m_data) + QStringLiteral(")");
}

QVariantMap snapshotData(const DocumentSnapshot &snapshot)
{
    // Without this check a missing document would read as a record full of empty texts and zeros.
    if (!snapshot.exists)
        throw RecordError(QStringLiteral("The document %1 does not exist").arg(snapshot.path).toStdString());
    return snapshot.data;
}
