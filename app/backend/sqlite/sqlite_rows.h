#pragma once

#include "backend/sqlite/sqlite_database.h"

#include <QString>
#include <optional>

// One result row of a read query: column name -> value.
class SqliteRow
{
public:
    explicit SqliteRow(SqlRow row = {})
        : data(std::move(row))
    {
    }

    SqlRow data;

protected:
    // The text of the column, or nothing when it is NULL.
    std::optional<QString> optionalText(const QString &column) const;
    // These throw SqliteError when the column is NULL or holds another type.
    QString requiredText(const QString &column) const;
    qint64 requiredInt(const QString &column) const;
};

// One answer joined with its prompt. The other columns ("id", "prompt_id",
// "model_variant", "response_type", "media_url", "privacy_status", "created_at") are
// read from `data` by name.
class GetResponsesByChatRow : public SqliteRow
{
public:
    using SqliteRow::SqliteRow;
    std::optional<QString> modelName() const { return optionalText(QStringLiteral("model_name")); }
    std::optional<QString> promptText() const { return optionalText(QStringLiteral("prompt_text")); }
    std::optional<QString> responseText() const { return optionalText(QStringLiteral("response_text")); }
};

// One chat of the history list.
class GetAllChatsRow : public SqliteRow
{
public:
    using SqliteRow::SqliteRow;
    qint64 id() const { return requiredInt(QStringLiteral("id")); }
    std::optional<QString> title() const { return optionalText(QStringLiteral("title")); }
    QString createdAt() const { return requiredText(QStringLiteral("created_at")); }
    std::optional<QString> updatedAt() const { return optionalText(QStringLiteral("updated_at")); }
    qint64 isStarred() const { return requiredInt(QStringLiteral("is_starred")); }
};

class GetLastInsertIdRow : public SqliteRow
{
public:
    using SqliteRow::SqliteRow;
    qint64 id() const { return requiredInt(QStringLiteral("id")); }
};
