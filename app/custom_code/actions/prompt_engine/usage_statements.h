#pragma once

#include <QString>

// The statements on the usage ledger, word for word, for its writer and for the usage
// view's reads. The per-brand statement takes the last prompt id, today and this month
// as bound values; the row insert takes the eleven columns in the order it names them.
namespace PromptEngine::UsageStatements {

inline const QString createTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS usage_log (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "prompt_id INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL, day TEXT NOT NULL, month TEXT NOT NULL, "
    "model_id TEXT NOT NULL, brand TEXT NOT NULL, cost REAL NOT NULL DEFAULT 0, "
    "prompt_tokens INTEGER NOT NULL DEFAULT 0, completion_tokens INTEGER NOT NULL DEFAULT 0, "
    "cached_tokens INTEGER NOT NULL DEFAULT 0, cache_write_tokens INTEGER NOT NULL DEFAULT 0);");
inline const QString tableInfo = QStringLiteral("PRAGMA table_info(usage_log);");
inline const QString addPromptId = QStringLiteral(
    "ALTER TABLE usage_log ADD COLUMN prompt_id INTEGER NOT NULL DEFAULT 0;");
inline const QString monthIndex = QStringLiteral(
    "CREATE INDEX IF NOT EXISTS idx_usage_log_month ON usage_log (month, brand);");
inline const QString insertRow = QStringLiteral(
    "INSERT INTO usage_log (prompt_id, created_at, day, month, model_id, brand, cost, prompt_tokens, "
    "completion_tokens, cached_tokens, cache_write_tokens) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");

inline const QString lastPrompt = QStringLiteral(
    "SELECT prompt_id FROM usage_log WHERE prompt_id > 0 ORDER BY id DESC LIMIT 1;");
inline const QString perBrand = QStringLiteral(
    "SELECT brand, SUM(CASE WHEN prompt_id = ? AND prompt_id > 0 THEN cost ELSE 0 END) AS last_cost, SUM(CASE WHEN "
    "day = ? THEN cost ELSE 0 END) AS today_cost, SUM(cost) AS month_cost FROM usage_log WHERE month = ? GROUP BY "
    "brand ORDER BY month_cost DESC;");
inline const QString firstDay = QStringLiteral("SELECT MIN(day) AS first_day FROM usage_log;");

} // namespace PromptEngine::UsageStatements
