/*
 * Reads and writes chats, prompts and answers on whichever database handle is open at the call,
 * and parses the date texts stored with them. An exchange starts with savePrompt, whose row id
 * goes to performSaveAiResponse to insert a "loading" row for a model; updateAiResponse later
 * finds that row by prompt id and model name and fills it. Values are bound by position, so each
 * parameter list must follow the order of the question marks in its SQL.
 */
#include "sqlite_queries.h"

#include "backend/sqlite/sqlite_manager.h"

#include <QRegularExpression>

namespace {

// Row needs a constructor that takes a SqlRow. The whole result is read before the first Row is
// built, so no statement is still running during the conversion.
template<typename Row>
QList<Row> readQuery(const QString &sql, const QVariantList &params = {})
{
    const QList<SqlRow> rows = SQLiteManager::database().query(sql, params);
    QList<Row> result;
    result.reserve(rows.size());
    for (const SqlRow &row : rows)
        result.append(Row(row));
    return result;
}

} // namespace

QList<GetResponsesByChatRow> SQLiteManager::getResponsesByChat(qint64 chatId)
{
    // The inner join drops answers whose prompt row is gone. The chats table is not consulted, so
    // the answers of a deleted chat can still be read.
    return readQuery<GetResponsesByChatRow>(
        QStringLiteral("SELECT ar.id, ar.prompt_id, ar.model_name, ar.model_variant, ar.response_text, "
                       "ar.response_type, ar.media_url, ar.privacy_status, p.prompt_text, ar.created_at\n"
                       "FROM ai_responses ar\n"
                       "JOIN prompts p ON ar.prompt_id = p.id\n"
                       "WHERE ar.chat_id = ?\n"
                       "ORDER BY ar.created_at ASC;\n"),
        {chatId});
}

QList<qint64> SQLiteManager::getAllChatIds(bool starredOnly, const QString &searchText)
{
    // Only the ids: a list of ten thousand chats must follow each keystroke, and the
    // wrapper builds a map per row and column. The schema's history index gives this
    // order, equal times by id, without a sort.
    const QList<SqlRow> rows = database().query(QStringLiteral("SELECT id FROM chats\n"
                                                               "WHERE (? = 0 OR is_starred = 1)\n"
                                                               "  AND (title LIKE '%' || ? || '%')\n"
                                                               "ORDER BY updated_at DESC, id;\n"),
                                                {starredOnly ? 1 : 0, searchText});
    QList<qint64> ids;
    ids.reserve(rows.size());
    // The query selects a single column, so the first entry of the map is the id; with a second
    // column it would be the alphabetically first name.
    for (const SqlRow &row : rows)
        ids.append(row.first().toLongLong());
    return ids;
}

std::optional<GetAllChatsRow> SQLiteManager::getChat(qint64 chatId)
{
    const QList<GetAllChatsRow> rows = readQuery<GetAllChatsRow>(
        QStringLiteral("SELECT id, title, created_at, updated_at, is_starred FROM chats WHERE id = ?;\n"), {chatId});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QList<GetLastInsertIdRow> SQLiteManager::getLastInsertId()
{
    SqliteDatabase &db = database();
    // The epoch ties the remembered id to the handle it came from. With prompt 42 saved at epoch
    // 3, later inserts on that handle still give 42; after a reopen the epoch is 4 and the new
    // handle's own last row id is used.
    const bool promptSavedHere = m_lastSavedPrompt && m_lastSavedPrompt->epoch == databaseEpoch();
    const qint64 id = promptSavedHere ? m_lastSavedPrompt->rowId : db.lastInsertRowId();
    return {GetLastInsertIdRow(SqlRow{{QStringLiteral("id"), id}})};
}

void SQLiteManager::createChat(qint64 chatId)
{
    // The caller chooses the id. Columns not named here, such as updated_at and is_starred, take
    // the table's defaults.
    database().execute(QStringLiteral("INSERT INTO chats (id, title, created_at) "
                                      "VALUES (?, 'New Workspace Session...', CURRENT_TIMESTAMP);\n"),
                       {chatId});
}

qint64 SQLiteManager::savePrompt(qint64 chatId, const QString &mediaPaths, const QString &promptText)
{
    SqliteDatabase &db = database();
    // The values follow the SQL, not the signature: the prompt text comes before the media paths.
    // Both are strings, so a swap would compile and store them in the wrong columns.
    db.execute(QStringLiteral("INSERT INTO prompts (chat_id, prompt_text, media_paths, created_at)\n"
                              "VALUES (?, ?, ?, CURRENT_TIMESTAMP);\n"),
               {chatId, promptText, mediaPaths});
    // Taken at once: rows inserted later on this handle (usage, facts, masks of
    // earlier answers) must not be mistaken for the prompt.
    const qint64 rowId = db.lastInsertRowId();
    m_lastSavedPrompt = SavedPrompt{databaseEpoch(), rowId};
    return rowId;
}

void SQLiteManager::updateAiResponse(const QString &mediaUrl, const QString &modelName,
                                     const QString &privacyStatus, qint64 promptId,
                                     const QString &responseText, const QString &responseType,
                                     const QString &status)
{
    // The parameter order differs from the signature here too, with the two WHERE values last.
    // When no row matches, nothing is changed and no error is raised.
    database().execute(QStringLiteral("UPDATE ai_responses SET response_text = ?, status = ?, "
                                      "privacy_status = ?, response_type = ?, media_url = ?\n"
                                      "WHERE prompt_id = ? AND model_name = ?;\n"),
                       {responseText, status, privacyStatus, responseType, mediaUrl, promptId, modelName});
}

void SQLiteManager::updateChatTitle(qint64 chatId, const QString &title)
{
    // Setting updated_at also moves the chat to the front of the history, which is sorted by that
    // column.
    database().execute(
        QStringLiteral("UPDATE chats SET title = ?, updated_at = CURRENT_TIMESTAMP WHERE id = ?;\n\n"),
        {title, chatId});
}

void SQLiteManager::toggleStarred(qint64 chatId)
{
    // The flip happens inside one statement, so no stale value is read first. A NULL or any value
    // other than 1 counts as not starred and becomes 1.
    database().execute(QStringLiteral("UPDATE chats SET is_starred = CASE WHEN is_starred = 1 THEN 0 ELSE 1 END,\n"
                                      "    updated_at = CURRENT_TIMESTAMP WHERE id = ?;\n"),
                       {chatId});
}

void SQLiteManager::deleteChat(qint64 chatId)
{
    database().execute(QStringLiteral("DELETE FROM chats WHERE id = ?;\n"), {chatId});
}

// Works on the handle it is given instead of looking up the current one, so the caller decides
// which database receives the row. The empty response text and the type "loading" stand until
// updateAiResponse overwrites them.
void performSaveAiResponse(SqliteDatabase &db, qint64 chatId, const QString &modelName,
                           const QString &privacyStatus, qint64 promptId)
{
    db.execute(QStringLiteral("INSERT INTO ai_responses (prompt_id, chat_id, model_name, model_variant, "
                              "response_text, response_type, media_url, privacy_status, created_at)\n"
                              "VALUES (?, ?, ?, '', '', 'loading', '', ?, CURRENT_TIMESTAMP);\n"),
               {promptId, chatId, modelName, privacyStatus});
}

// Doubles single quotes for text placed inside a single-quoted SQL literal: it's becomes it''s. A
// bound parameter must not go through this, or the doubled quote would be stored.
QString sqlSafe(const QString &text)
{
    QString safe = text;
    return safe.replace(QLatin1Char('\''), QStringLiteral("''"));
}

// Returns the instant in local time, or nothing for missing, blank or malformed text. The hour is
// required, so a date alone is rejected, while "14" as the time part means 14:00:00.
std::optional<QDateTime> parseSqliteDate(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    if (t.isEmpty())
        return std::nullopt;

    // Date, time (minutes, seconds and a fraction optional) and an optional zone. A
    // text without a zone is UTC.
    static const QRegularExpression pattern(QStringLiteral(
        "\\A(\\d{4})-(\\d\\d)-(\\d\\d)[ T](\\d\\d)(?::(\\d\\d)(?::(\\d\\d)(?:[.,](\\d+))?)?)?"
        " ?(?:([zZ])|([+-])(\\d\\d)(?::?(\\d\\d))?)?\\z"));
    const QRegularExpressionMatch m = pattern.match(t);
    if (!m.hasMatch())
        return std::nullopt;

    // Optional groups that did not take part in the match count as 0.
    const auto number = [&m](int group) { return m.captured(group).isEmpty() ? 0 : m.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    // The fraction is cut or padded to three digits: "5" becomes 500 ms and "123456" becomes 123
    // ms, without rounding.
    const int millis = m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(number(4), number(5), number(6), millis);
    // The pattern checks only the digit layout; month 13 or hour 25 gets past it and is refused
    // here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    qint64 offsetSeconds = 0;
    // Group 9 is the sign of a numeric zone. With Z or no zone it is not captured and the offset
    // stays 0.
    if (m.hasCaptured(9)) {
        const int hours = number(10);
        const int minutes = number(11);
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // The sign covers hours and minutes together: -05:30 gives -(18000 + 1800) = -19800
        // seconds.
        offsetSeconds = (qint64(hours) * 3600 + minutes * 60) * (m.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    // The offset is subtracted to reach UTC: 14:00+02:00 has offset 7200 and becomes 12:00 UTC
    // before the conversion to local time.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds).toLocalTime();
}
