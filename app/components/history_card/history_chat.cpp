/*
 * Turns a database row into a HistoryChat, reading each column on its own so that an unreadable
 * value falls back to a default, while an unreadable id drops the whole row.
 */
#include "history_chat.h"

#include "backend/sqlite/sqlite_queries.h"

#include <exception>

namespace {

template<class Read>
auto leniently(Read read) -> std::optional<std::decay_t<decltype(read())>>
{
    try {
        return read();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

std::optional<qint64> HistoryChat::idOf(const GetAllChatsRow &row)
{
    return leniently([&] { return row.id(); });
}

std::optional<HistoryChat> HistoryChat::fromRow(const GetAllChatsRow &row)
{
    const std::optional<qint64> id = idOf(row);
    if (!id)
        return std::nullopt;
    HistoryChat chat;
    chat.id = *id;
    chat.title = leniently([&] { return row.title().value_or(QString()); }).value_or(QString());
    // The read itself yields an optional, so value_or(std::nullopt) folds two levels into one: a
    // failed read and an absent date both end up empty.
    chat.createdAt = leniently([&] { return parseSqliteDate(row.createdAt()); }).value_or(std::nullopt);
    chat.updatedAt = leniently([&] { return parseSqliteDate(row.updatedAt()); }).value_or(std::nullopt);
    chat.starred = leniently([&] { return row.isStarred(); }).value_or(0) == 1;
    return chat;
}
