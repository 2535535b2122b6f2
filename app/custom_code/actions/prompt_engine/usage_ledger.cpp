/*
 * Turns the usage figures reported for a model call into one ledger row and sums those rows per
 * brand for the usage view. The writer reads the figures leniently, drops reports with nothing to
 * count and stamps the row with day and month texts. The reader selects by the same texts, so both
 * must build them with the same functions. The writer prepares the table when the database epoch
 * changes or an insert fails, the reader on each load. Conversion and database errors end in a log
 * line, and the reader also returns a failure.
 */
#include "usage_ledger.h"

#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/prompt_engine/message_stamp.h"
#include "custom_code/actions/prompt_engine/request_assembly.h"
#include "custom_code/actions/prompt_engine/usage_statements.h"
#include "log_categories.h"

#include <QHash>
#include <QJsonObject>
#include <QLocale>
#include <QVariant>
#include <cmath>
#include <stdexcept>

namespace PromptEngine {

namespace {

// Uses the fewest digits that read back as the same double, so small costs keep their full
// precision in the log.
QString numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The table in the shape both its writer and the usage view make it, with the prompt
// id column that older ledgers lack.
void createUsageTable(SqliteDatabase &db)
{
    db.execute(UsageStatements::createTable);
    ensureUsagePromptIdColumn(db);
}

double costAt(const SqlRow &row, const QString &column)
{
    const QVariant value = row.value(column);
    return value.isValid() ? value.toDouble() : 0.0;
}

} // namespace

QString brandOf(const QString &modelId)
{
    // Keys are lower case to match what platformOf returns. The brand is stored in each row, so a
    // changed entry affects only rows written afterwards, and one month can then list both names.
    // Two platforms share "GLM" and are summed as one brand.
    static const QHash<QString, QString> brands{
        {QStringLiteral("anthropic"), QStringLiteral("Claude")},
        {QStringLiteral("google"), QStringLiteral("Gemini")},
        {QStringLiteral("openai"), QStringLiteral("ChatGPT")},
        {QStringLiteral("x-ai"), QStringLiteral("Grok")},
        {QStringLiteral("perplexity"), QStringLiteral("Perplexity")},
        {QStringLiteral("meta-llama"), QStringLiteral("Meta")},
        {QStringLiteral("deepseek"), QStringLiteral("DeepSeek")},
        {QStringLiteral("qwen"), QStringLiteral("Qwen")},
        {QStringLiteral("moonshotai"), QStringLiteral("Kimi")},
        {QStringLiteral("mistralai"), QStringLiteral("Mistral")},
        {QStringLiteral("minimax"), QStringLiteral("MiniMax")},
        {QStringLiteral("xiaomi"), QStringLiteral("MiMo")},
        {QStringLiteral("microsoft"), QStringLiteral("Copilot")},
        {QStringLiteral("z-ai"), QStringLiteral("GLM")},
        {QStringLiteral("zhipuai"), QStringLiteral("GLM")},
        {QStringLiteral("nvidia"), QStringLiteral("Nemotron")},
        {QStringLiteral("cohere"), QStringLiteral("Cohere")},
    };
    const QString platform = platformOf(modelId);
    return brands.value(platform, platform);
}

qint64 usageInt(const QJsonValue &value)
{
    if (value.isDouble()) {
        // Qt keeps JSON integers as 64-bit values. Going through a double would round those above
        // 2^53, for example 9007199254740993 to 9007199254740992.
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong)
            return number.toLongLong();
        const double real = value.toDouble();
        // Only values inside [-2^63, 2^63) truncate to a 64-bit integer.
        if (!std::isfinite(real) || real >= 0x1p63 || real < -0x1p63)
            throw std::range_error("unusable token count " + numberText(real).toStdString());
        // The range check has to come first, because casting a double outside the range is
        // undefined. Here 12.9 gives 12 and -12.9 gives -12.
        return static_cast<qint64>(std::trunc(real));
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().toLongLong(&ok);
        // "42" gives 42, while "12.5" or a text beyond 64 bits gives 0 instead of throwing.
        return ok ? parsed : 0;
    }
    return 0;
}

double usageDouble(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        // Qt also accepts "inf" and "nan" here, so the result may not be finite; logUsage checks
        // for that.
        const double parsed = value.toString().toDouble(&ok);
        return ok ? parsed : 0.0;
    }
    return 0.0;
}

QString usageCreatedAt(const QDateTime &localTime)
{
    // Milliseconds are the clock's finest step here, so the microseconds are always zero.
    return localTime.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

QString usageDay(const QDate &date)
{
    // Zero-padded parts make text order equal date order, which MIN(day) in the first-day query
    // relies on.
    return usageMonth(date) + QLatin1Char('-') + p2(date.day());
}

QString usageMonth(const QDate &date)
{
    return QString::number(date.year()) + QLatin1Char('-') + p2(date.month());
}

void ensureUsagePromptIdColumn(SqliteDatabase &db)
{
    // Stands outside the try, so a failed read reaches the caller. The table must exist already,
    // since a missing one yields no columns.
    const auto columns = db.query(UsageStatements::tableInfo);
    for (const SqlRow &column : columns) {
        if (column.value(QStringLiteral("name")).toString() == QLatin1String("prompt_id"))
            return;
    }
    try {
        // Existing rows get prompt id 0, which the last-prompt query passes over.
        db.execute(UsageStatements::addPromptId);
    } catch (const SqliteError &) {
        // Another writer added the column a moment before.
    }
}

void ensureUsageLogTable(SqliteDatabase &db)
{
    createUsageTable(db);
    db.execute(UsageStatements::monthIndex);
}

void logUsage(const QString &modelId, const QJsonValue &usage, qint64 promptId, const QDateTime &localNow)
{
    if (!usage.isObject())
        return;
    try {
        const QJsonObject figures = usage.toObject();
        const double cost = usageDouble(figures.value(QLatin1String("cost")));
        const qint64 promptTokens = usageInt(figures.value(QLatin1String("prompt_tokens")));
        const qint64 completionTokens = usageInt(figures.value(QLatin1String("completion_tokens")));
        qint64 cachedTokens = 0;
        qint64 cacheWriteTokens = 0;
        const QJsonValue details = figures.value(QLatin1String("prompt_tokens_details"));
        if (details.isObject()) {
            cachedTokens = usageInt(details.toObject().value(QLatin1String("cached_tokens")));
            cacheWriteTokens = usageInt(details.toObject().value(QLatin1String("cache_write_tokens")));
        }
        // Written as a negation so that an undefined cost without tokens is dropped here too. A
        // cost of 0 with 5 prompt tokens is still recorded.
        if (!(cost > 0) && promptTokens == 0 && completionTokens == 0)
            return;
        // An infinite or undefined cost would spoil every sum of the ledger.
        if (!std::isfinite(cost))
            throw std::range_error("unusable cost " + numberText(cost).toStdString());

        SqliteDatabase &db = SQLiteManager::database();
        // One reading serves all three stamps, so a call at midnight cannot get a day and a month
        // that disagree.
        const QDateTime now = localNow.isValid() ? localNow : QDateTime::currentDateTime();
        const auto insertRow = [&] {
            db.execute(UsageStatements::insertRow,
                       {promptId, usageCreatedAt(now), usageDay(now.date()), usageMonth(now.date()), modelId,
                        brandOf(modelId), cost, promptTokens, completionTokens, cachedTokens, cacheWriteTokens});
        };
        // The table is made and upgraded once per opened database rather than before every
        // row; should it be missing all the same, it is made and the row written again.
        static quint64 checkedDatabase = 0;
        if (checkedDatabase != SQLiteManager::databaseEpoch()) {
            ensureUsageLogTable(db);
            // Set only after the table was prepared, so a failure above leaves the next call to
            // try again.
            checkedDatabase = SQLiteManager::databaseEpoch();
            insertRow();
        } else {
            try {
                insertRow();
            } catch (const SqliteError &) {
                // Any database error leads here, not just a missing table. If the second insert
                // fails as well, the outer handler logs it and the row is lost.
                ensureUsageLogTable(db);
                insertRow();
            }
        }
        qCInfo(lcEngine).noquote() << QStringLiteral("ORVANE usage: ") + modelId + QStringLiteral(" $")
                + numberText(cost) + QStringLiteral(" in=") + QString::number(promptTokens) + QStringLiteral(" out=")
                + QString::number(completionTokens) + QStringLiteral(" cached=") + QString::number(cachedTokens);
    } catch (const std::exception &error) {
        qCInfo(lcEngine).noquote() << QStringLiteral("ORVANE usage log failed: ") + QString::fromUtf8(error.what());
    }
}

ActionValue<UsageSummary> loadUsageSummary(const QDate &today)
{
    UsageSummary summary;
    try {
        SqliteDatabase &db = SQLiteManager::database();
        createUsageTable(db);
        const QList<SqlRow> last = db.query(UsageStatements::lastPrompt);
        if (!last.isEmpty())
            summary.lastPromptId = last.first().value(QStringLiteral("prompt_id")).toLongLong();
        // The values bind in the order last prompt, day, month. The month filter covers all three
        // sums: on 1 April, a last prompt from 31 March adds nothing to the last cost. With no
        // prompt id found, 0 is bound and the statement's own "> 0" test keeps rows without a
        // prompt out.
        const QList<SqlRow> brands = db.query(UsageStatements::perBrand,
                                              {summary.lastPromptId, usageDay(today), usageMonth(today)});
        for (const SqlRow &row : brands) {
            UsageBrandCosts costs;
            costs.brand = row.value(QStringLiteral("brand")).toString();
            costs.lastCost = costAt(row, QStringLiteral("last_cost"));
            costs.todayCost = costAt(row, QStringLiteral("today_cost"));
            costs.monthCost = costAt(row, QStringLiteral("month_cost"));
            summary.lastTotal += costs.lastCost;
            summary.todayTotal += costs.todayCost;
            summary.monthTotal += costs.monthCost;
            summary.rows.append(costs);
        }
        const QList<SqlRow> first = db.query(UsageStatements::firstDay);
        // MIN over an empty table still returns one row, holding NULL, so the value is checked as
        // well as the row.
        if (!first.isEmpty() && first.first().value(QStringLiteral("first_day")).isValid())
            summary.firstDay = first.first().value(QStringLiteral("first_day")).toString();
    } catch (const std::exception &error) {
        qCInfo(lcDb).noquote() << QStringLiteral("usage view: load failed: ") + QString::fromUtf8(error.what());
        // Sums gathered before the error are discarded, so the view never gets a partial summary.
        return ActionValue<UsageSummary>::failure(QStringLiteral("Usage could not be loaded."));
    }
    return ActionValue<UsageSummary>::success(summary);
}

} // namespace PromptEngine
