#pragma once

#include "custom_code/actions/action_result.h"

#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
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
QString usageDay(const QDate &date);                // 2025-03-07
QString usageMonth(const QDate &date);              // 2025-03

// Adds the "prompt_id" column to a ledger made before it existed. Throws SqliteError
// when the table cannot be read; a failed add (a concurrent writer was first) is ignored.
void ensureUsagePromptIdColumn(SqliteDatabase &db);
// Creates the ledger table, its prompt id column and its index where missing. Throws
// SqliteError.
void ensureUsageLogTable(SqliteDatabase &db);

// Records one reported call in "usage_log" of the open database: nothing without a
// usage object, and nothing when it reports no cost above 0 and no prompt or
// completion tokens. localNow (the current local time when invalid) stamps the row.
// Every failure is logged and swallowed.
void logUsage(const QString &modelId, const QJsonValue &usage, qint64 promptId,
              const QDateTime &localNow = QDateTime());

// One brand with rows in the month, as the usage view lists it: the costs of its rows
// of the last prompt, of the day and of the month.
struct UsageBrandCosts
{
    QString brand; // as stored; empty when the column holds nothing
    double lastCost = 0;
    double todayCost = 0;
    double monthCost = 0;
};

// What the usage view shows of the ledger on one day.
struct UsageSummary
{
    QList<UsageBrandCosts> rows; // the brands of the day's month, most expensive first
    double lastTotal = 0;
    double todayTotal = 0;
    double monthTotal = 0;
    qint64 lastPromptId = 0; // of the newest row that names a prompt; 0 when none does
    QString firstDay;        // the earliest day of the whole ledger; empty when it has none
};

// Reads the summary for the local date `today` from the open database, after creating
// the table, or adding its prompt id column, where missing (the index is the writer's).
// A failure, no open database included, is logged and reported as "Usage could not be
// loaded.".
ActionValue<UsageSummary> loadUsageSummary(const QDate &today);

} // namespace PromptEngine
