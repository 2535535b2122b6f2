#pragma once

#include "backend/sqlite/sqlite_database.h"

#include <QDateTime>
#include <QString>
#include <optional>

// Inserts the waiting answer row of one model for a prompt: response_type "loading",
// empty texts and no status yet. Throws SqliteError.
void performSaveAiResponse(SqliteDatabase &db, qint64 chatId, const QString &modelName,
                           const QString &privacyStatus, qint64 promptId);

// The text with every single quote doubled. Values handed to the database are bound
// as parameters and never go through this.
QString sqlSafe(const QString &text);

// Reads a stored timestamp ("YYYY-MM-DD HH:MM:SS", UTC unless it carries a zone) as a
// local date and time; nothing for an empty text or a text that is no date.
std::optional<QDateTime> parseSqliteDate(const std::optional<QString> &text);
