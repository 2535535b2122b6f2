#pragma once

#include "backend/sqlite/sqlite_rows.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One listed chat as a card shows it. Read from a query row field by field, so a row
// with an unreadable date or star still lists (the date shows empty, the star off);
// only a row without a readable id is left out.
struct HistoryChat
{
    qint64 id = 0;
    QString title; // as stored; empty when absent
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    bool starred = false;

    // The row's id, or nothing when it cannot be read.
    static std::optional<qint64> idOf(const GetAllChatsRow &row);
    static std::optional<HistoryChat> fromRow(const GetAllChatsRow &row);
};
