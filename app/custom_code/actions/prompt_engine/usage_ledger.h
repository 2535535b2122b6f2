#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QString>

class SqliteDatabase;

namespace PromptEngine {

// The brand under which the usage view groups a model: by the lower-cased text before
// the first "/" of its id ("ChatGPT", "Claude", ...; an unknown platform is its own
// brand).
QString brandOf(const QString &modelId);

// A reported token count: integers as they are, other numbers truncated toward zero,
// texts read as decimal integers; absent or unreadable gives 0. A number that is not
// finite or lies outside the 64-bit range is unusable and throws std::range_error.
qint64 usageInt(const QJsonValue &value);
// A reported cost: numbers as they are, texts read as real numbers; absent or
// unreadable gives 0.
double usageDouble(const QJsonValue &value);

// The texts a row is stamped with, from one reading of the local clock.
QString usageCreatedAt(const QDateTime &localTime); // 2025-03-07T09:05:01.250
QString usageDay(const QDate &date);                 // 2025-03-07
QString usageMonth(const QDate &date);               // 2025-03

// Adds the "prompt_id" column to a ledger made before it existed. Throws SqliteError
// when the table cannot be read; a failed add (a concurrent writer was first) is ignored.
void ensureUsagePromptIdColumn(SqliteDatabase &db);
// Creates the ledger table, its prompt id column and its index where missing. The
// usage view calls it too before reading. Throws SqliteError.
void ensureUsageLogTable(SqliteDatabase &db);

// Records one reported call in "usage_log" of the open database: nothing without a
// usage object, and nothing when it reports no cost above 0 and no prompt or
// completion tokens. localNow (the current local time when invalid) stamps the row.
// Every failure is logged and swallowed.
void logUsage(const QString &modelId, const QJsonValue &usage, qint64 promptId,
              const QDateTime &localNow = QDateTime());

} // namespace PromptEngine
