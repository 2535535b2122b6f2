#include "usage_ledger.h"

#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/prompt_engine/message_stamp.h"
#include "custom_code/actions/prompt_engine/request_assembly.h"
#include "log_categories.h"

#include <QHash>
#include <QJsonObject>
#include <QLocale>
#include <QVariant>
#include <cmath>
#include <stdexcept>

namespace PromptEngine {

namespace {

// The lower-cased text before the first "/" of a model id (the whole id without one).
QString numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString brandOf(const QString &modelId)
{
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
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong)
            return number.toLongLong();
        const double real = value.toDouble();
        // Only values inside [-2^63, 2^63) truncate to a 64-bit integer.
        if (!std::isfinite(real) || real >= 0x1p63 || real < -0x1p63)
            throw std::range_error("unusable token count " + numberText(real).toStdString());
        return static_cast<qint64>(std::trunc(real));
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().toLongLong(&ok);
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
    return usageMonth(date) + QLatin1Char('-') + p2(date.day());
}

QString usageMonth(const QDate &date)
{
    return QString::number(date.year()) + QLatin1Char('-') + p2(date.month());
}

void ensureUsagePromptIdColumn(SqliteDatabase &db)
{
    const auto columns = db.query(QStringLiteral("PRAGMA table_info(usage_log);"));
    for (const SqlRow &column : columns) {
        if (column.value(QStringLiteral("name")).toString() == QLatin1String("prompt_id"))
            return;
    }
    try {
        db.execute(QStringLiteral("ALTER TABLE usage_log ADD COLUMN prompt_id INTEGER NOT NULL DEFAULT 0;"));
    } catch (const SqliteError &) {
        // Another writer added the column a moment before.
    }
}

void ensureUsageLogTable(SqliteDatabase &db)
{
    db.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS usage_log (id INTEGER PRIMARY KEY AUTOINCREMENT, prompt_id INTEGER NOT NULL "
        "DEFAULT 0, created_at TEXT NOT NULL, day TEXT NOT NULL, month TEXT NOT NULL, model_id TEXT NOT NULL, brand "
        "TEXT NOT NULL, cost REAL NOT NULL DEFAULT 0, prompt_tokens INTEGER NOT NULL DEFAULT 0, completion_tokens "
        "INTEGER NOT NULL DEFAULT 0, cached_tokens INTEGER NOT NULL DEFAULT 0, cache_write_tokens INTEGER NOT NULL "
        "DEFAULT 0);"));
    ensureUsagePromptIdColumn(db);
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_usage_log_month ON usage_log (month, brand);"));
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
        if (!(cost > 0) && promptTokens == 0 && completionTokens == 0)
            return;
        // An infinite or undefined cost would spoil every sum of the ledger.
        if (!std::isfinite(cost))
            throw std::range_error("unusable cost " + numberText(cost).toStdString());

        SqliteDatabase &db = SQLiteManager::database();
        const QDateTime now = localNow.isValid() ? localNow : QDateTime::currentDateTime();
        const auto insertRow = [&] {
            db.execute(QStringLiteral("INSERT INTO usage_log (prompt_id, created_at, day, month, model_id, brand, cost, "
                                      "prompt_tokens, completion_tokens, cached_tokens, cache_write_tokens) VALUES (?, ?, "
                                      "?, ?, ?, ?, ?, ?, ?, ?, ?);"),
                       {promptId, usageCreatedAt(now), usageDay(now.date()), usageMonth(now.date()), modelId,
                        brandOf(modelId), cost, promptTokens, completionTokens, cachedTokens, cacheWriteTokens});
        };
        // The table is made and upgraded once per opened database rather than before every
        // row; should it be missing all the same, it is made and the row written again.
        static quint64 checkedDatabase = 0;
        if (checkedDatabase != SQLiteManager::databaseEpoch()) {
            ensureUsageLogTable(db);
            checkedDatabase = SQLiteManager::databaseEpoch();
            insertRow();
        } else {
            try {
                insertRow();
            } catch (const SqliteError &) {
                ensureUsageLogTable(db);
                insertRow();
            }
        }
        qCInfo(lcEngine).noquote() << QStringLiteral("ORVANE usage: ") + modelId + QStringLiteral(" $") + numberText(cost)
                                      + QStringLiteral(" in=") + QString::number(promptTokens) + QStringLiteral(" out=")
                                      + QString::number(completionTokens) + QStringLiteral(" cached=") + QString::number(cachedTokens);
    } catch (const std::exception &error) {
        qCInfo(lcEngine).noquote() << QStringLiteral("ORVANE usage log failed: ") + QString::fromUtf8(error.what());
    }
}

} // namespace PromptEngine
