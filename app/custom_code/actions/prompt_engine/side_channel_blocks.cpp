/*
 * Separates an answer into the text to show and the blocks in which the model proposes facts and a
 * chat title, and writes those proposals to SQLite. extractOrvaneBlocks yields the fact lines for
 * applyFactEdits, which parses, checks and runs them one by one, and the title for applyChatTitle.
 * Model output is treated as a request: changing or deleting a fact needs an id from the caller's
 * set, texts are cleaned and shortened, and exceptions from the database are caught here.
 */
#include "side_channel_blocks.h"

#include "backend/sqlite/sqlite_manager.h"
#include "log_categories.h"

#include <QRegularExpression>

namespace PromptEngine {

namespace {

const QRegularExpression &factsBlockPattern()
{
    // The lazy capture stops at the first closing tag or, in an answer that was cut short, at the
    // end of the text, so an unclosed block is taken out too. The title pattern follows the same
    // rule.
    static const QRegularExpression pattern(QStringLiteral("<orvane_facts>([\\s\\S]*?)(?:</orvane_facts>|\\z)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression &titleBlockPattern()
{
    static const QRegularExpression pattern(QStringLiteral("<orvane_title>([\\s\\S]*?)(?:</orvane_title>|\\z)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The text without the given matches, and the matches' first captures in order.
QString removeMatches(const QString &text, const QRegularExpression &pattern, QStringList *captures)
{
    QString rest;
    qsizetype from = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        rest += QStringView(text).mid(from, match.capturedStart() - from);
        from = match.capturedEnd();
        captures->append(match.captured(1));
    }
    rest += QStringView(text).mid(from);
    return rest;
}

QString trimmedEnd(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

// The first count UTF-16 units of text, one fewer when the cut would split a pair.
QString firstUnits(const QString &text, qsizetype count)
{
    if (text.size() <= count)
        return text;
    // With a limit of 60, a high surrogate at index 59 has its partner at 60, so 59 units are
    // kept.
    if (count > 0 && text.at(count - 1).isHighSurrogate())
        --count;
    return text.left(count);
}

// Whether "<orvane_" in any case is in text. A case-blind search over a long answer
// folds every character; looking only at each "<" gives the same answer for less.
bool holdsBlockTag(const QString &text)
{
    const QStringView view(text);
    for (qsizetype at = view.indexOf(u'<'); at >= 0; at = view.indexOf(u'<', at + 1)) {
        if (view.sliced(at).startsWith(QLatin1String("<orvane_"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

qint64 idOf(const QString &digits)
{
    bool ok = false;
    const qint64 id = digits.toLongLong(&ok);
    // A number too large for qint64 gives 0, which then needs to be in the editable set like any
    // other id.
    return ok ? id : 0;
}

// Runs one command; gives whether it counts as a change.
bool applyFactCommand(const FactCommand &command, const QSet<qint64> &editableFactIds, qint64 projectId)
{
    switch (command.kind) {
    case FactCommand::Delete:
        // The id was written by the model, so it must be one that the caller listed; the project
        // id in the WHERE clause bars rows of other projects.
        if (!editableFactIds.contains(command.id))
            return false;
        SQLiteManager::database().execute(QStringLiteral("DELETE FROM project_facts WHERE id = ? AND project_id = ?;"),
                                          {command.id, projectId});
        return true;
    case FactCommand::Update: {
        const QString text = cleanFactText(command.text);
        if (!editableFactIds.contains(command.id) || text.isEmpty())
            return false;
        SQLiteManager::database().execute(
            QStringLiteral("UPDATE project_facts SET fact_text = ?, edited_by_user = 0, updated_at = CURRENT_TIMESTAMP "
                           "WHERE id = ? AND project_id = ?;"),
            {text, command.id, projectId});
        return true;
    }
    case FactCommand::Add: {
        const QString text = cleanFactText(command.text);
        if (text.isEmpty())
            return false;
        SqliteDatabase &db = SQLiteManager::database();
        // Adding a fact the project already has is no change. SQLite's built-in lower() folds
        // ASCII letters only, so "Likes Tea" matches "likes tea", but "É" and "é" count as
        // different.
        const auto existing = db.query(
            QStringLiteral(
                "SELECT id FROM project_facts WHERE project_id = ? AND lower(fact_text) = lower(?) LIMIT 1;"),
            {projectId, text});
        if (!existing.isEmpty())
            return false;
        db.execute(QStringLiteral("INSERT INTO project_facts (project_id, fact_text, edited_by_user, created_at, "
                                  "updated_at) VALUES (?, ?, 0, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP);"),
                   {projectId, text});
        return true;
    }
    case FactCommand::None:
        break;
    }
    return false;
}

} // namespace

OrvaneBlocks extractOrvaneBlocks(const QString &answer)
{
    OrvaneBlocks blocks;
    // Most answers hold no block at all: spare them the two pattern searches.
    if (!holdsBlockTag(answer)) {
        blocks.text = trimmedEnd(answer);
        return blocks;
    }
    QStringList factContents;
    // Facts go first, so a title tag inside a facts block is removed with it and never becomes the
    // title.
    const QString withoutFacts = removeMatches(answer, factsBlockPattern(), &factContents);
    for (const QString &content : std::as_const(factContents)) {
        for (const QString &piece : content.split(QLatin1Char('\n'))) {
            const QString line = piece.trimmed();
            if (!line.isEmpty())
                blocks.factLines.append(line);
        }
    }
    QStringList titles;
    const QString withoutTitles = removeMatches(withoutFacts, titleBlockPattern(), &titles);
    // Only the first title is used, though every title block has been removed from the text.
    if (!titles.isEmpty())
        blocks.title = titles.first().trimmed();
    blocks.text = trimmedEnd(withoutTitles);
    return blocks;
}

FactCommand parseFactCommand(const QString &line)
{
    // The patterns allow list marks before the command, so "- update #12: Likes tea" gives Update,
    // id 12 and "Likes tea". The end anchor after the digits refuses a DELETE line with further
    // words.
    static const QRegularExpression deletePattern(QStringLiteral("^[-*\\s]*DELETE\\s*#?\\s*(\\d+)\\s*\\z"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression updatePattern(QStringLiteral("^[-*\\s]*UPDATE\\s*#?\\s*(\\d+)\\s*:\\s*(.+)\\z"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression addPattern(QStringLiteral("^[-*\\s]*ADD\\s*:\\s*(.+)\\z"),
                                               QRegularExpression::CaseInsensitiveOption);
    FactCommand command;
    if (const auto match = deletePattern.match(line); match.hasMatch()) {
        command.kind = FactCommand::Delete;
        command.id = idOf(match.captured(1));
    } else if (const auto match = updatePattern.match(line); match.hasMatch()) {
        command.kind = FactCommand::Update;
        command.id = idOf(match.captured(1));
        command.text = match.captured(2);
    } else if (const auto match = addPattern.match(line); match.hasMatch()) {
        command.kind = FactCommand::Add;
        command.text = match.captured(1);
    }
    return command;
}

QString cleanFactText(const QString &text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QString cleaned = QString(text).replace(whiteSpace, QStringLiteral(" ")).trimmed();
    // The cut at 300 units can fall just after a space, hence the second trim.
    return firstUnits(cleaned, 300).trimmed();
}

QString cleanChatTitle(const QString &title)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    // "#" is stripped only at the start and "." only at the end, so "Key of F#" and ".5 mm drills"
    // keep theirs. "**Trip to Rome.**" becomes "Trip to Rome".
    static const QRegularExpression leading(QStringLiteral("^[\\s\"'\\x{201C}\\x{201D}\\x{2018}\\x{2019}*#]+"));
    static const QRegularExpression trailing(QStringLiteral("[\\s\"'\\x{201C}\\x{201D}\\x{2018}\\x{2019}*.]+\\z"));
    QString cleaned = QString(title).replace(lineBreaks, QStringLiteral(" ")).trimmed();
    cleaned.remove(leading);
    cleaned.remove(trailing);
    cleaned = cleaned.trimmed();
    // A title of 60 units stays whole; a longer one becomes at most 60 units and an ellipsis.
    if (cleaned.size() > 60)
        cleaned = firstUnits(cleaned, 60).trimmed() + QChar(0x2026);
    return cleaned;
}

void applyFactEdits(const QSet<qint64> &editableFactIds, const QStringList &factLines, qint64 projectId)
{
    if (projectId <= 0 || factLines.isEmpty())
        return;
    int changes = 0;
    for (const QString &line : factLines) {
        // Only applied changes count towards the limit, so refused or unreadable lines use none of
        // it.
        if (changes >= kMaxFactChangesPerAnswer)
            break;
        // Each line has its own try, so a command that fails is logged and the next one still
        // runs. Facts added here do not join the editable set.
        try {
            if (applyFactCommand(parseFactCommand(line), editableFactIds, projectId))
                ++changes;
        } catch (const std::exception &error) {
            qCInfo(lcEngine).noquote() << QStringLiteral("v35 fact edit failed for \"") + line + QStringLiteral("\": ")
                    + QString::fromUtf8(error.what());
        }
    }
    if (changes == 0)
        return;
    try {
        SQLiteManager::database().execute(
            QStringLiteral("UPDATE projects SET updated_at = CURRENT_TIMESTAMP WHERE id = ?;"), {projectId});
    } catch (const std::exception &) {
        // The facts are written; a project that keeps its old time is harmless.
    }
    qCInfo(lcEngine).noquote()
        << QStringLiteral("v35: applied %1 fact change(s) to project %2").arg(changes).arg(projectId);
}

void applyChatTitle(qint64 chatId, const QString &fallbackTitle, const QString &proposedTitle)
{
    const QString title = cleanChatTitle(proposedTitle);
    if (title.isEmpty())
        return;
    try {
        // The old title is part of the condition, so the proposal replaces only the fallback
        // title; a chat that was renamed in the meantime keeps its name.
        SQLiteManager::database().execute(
            QStringLiteral("UPDATE chats SET title = ?, updated_at = CURRENT_TIMESTAMP WHERE id = ? AND title = ?;"),
            {title, chatId, fallbackTitle});
    } catch (const std::exception &error) {
        qCInfo(lcEngine).noquote() << QStringLiteral("v35 chat title failed: ") + QString::fromUtf8(error.what());
    }
}

} // namespace PromptEngine
