/*
 * Turns the columns of a result row, held as variants under their names, into typed values. The
 * required readers go through present, which rejects a missing or NULL column, and every reader
 * throws SqliteError on a value of another type instead of converting it.
 */
#include "sqlite_rows.h"

namespace {

const QVariant &present(const SqlRow &row, const QString &column)
{
    const auto it = row.constFind(column);
    if (it == row.constEnd() || !it->isValid())
        throw SqliteError(QStringLiteral("The column \"%1\" is NULL").arg(column).toStdString());
    return *it;
}

[[noreturn]] void wrongType(const QString &column, const char *wanted)
{
    throw SqliteError(QStringLiteral("The column \"%1\" does not hold %2").arg(column, QLatin1String(wanted)).toStdString());
}

} // namespace

std::optional<QString> SqliteRow::optionalText(const QString &column) const
{
    // A column the row lacks gives an invalid variant here, so it reads as nothing, just as NULL
    // does.
    const QVariant value = data.value(column);
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() != QMetaType::QString)
        wrongType(column, "a text");
    return value.toString();
}

QString SqliteRow::requiredText(const QString &column) const
{
    const QVariant &value = present(data, column);
    if (value.typeId() != QMetaType::QString)
        wrongType(column, "a text");
    return value.toString();
}

qint64 SqliteRow::requiredInt(const QString &column) const
{
    const QVariant &value = present(data, column);
    if (value.typeId() != QMetaType::LongLong)
        wrongType(column, "an integer");
    return value.toLongLong();
}
