#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace PromptEngine {

// What an answer carries besides its text: the facts and title blocks that the editor
// model appends.
struct OrvaneBlocks
{
    QString text;          // the answer without any block, trailing white space trimmed
    QStringList factLines; // the non-empty trimmed lines of every facts block, in order
    QString title;         // the trimmed content of the first title block, else empty
};

// Takes every facts and title block out of an answer (tags in any case; a block whose
// closing tag is missing runs to the end). Never fails.
OrvaneBlocks extractOrvaneBlocks(const QString &answer);

// One command of a facts block.
struct FactCommand
{
    enum Kind { None, Add, Update, Delete };
    Kind kind = None;
    qint64 id = 0; // UPDATE and DELETE; 0 when the number cannot be read
    QString text;  // ADD and UPDATE, as written (not yet cleaned)
};

// Reads one fact line: DELETE first, then UPDATE, then ADD; anything else is None.
FactCommand parseFactCommand(const QString &line);

// A fact text as it is stored: white space runs become one blank, trimmed, at most 300
// characters.
QString cleanFactText(const QString &text);

// A proposed chat title as it is stored: one line, without surrounding quotes, stars,
// "#" before or full stops after, at most 60 characters (then followed by "…").
QString cleanChatTitle(const QString &title);

// The most changes one answer may make to a project's facts.
inline constexpr int kMaxFactChangesPerAnswer = 12;

// Applies the fact lines of the editor model to the project's facts on the open
// database: at most 12 changes, updates and deletes only of the listed ids and only
// within the project, no second copy of an existing fact. Each failure is logged and
// skips its line; nothing is thrown.
void applyFactEdits(const QSet<qint64> &editableFactIds, const QStringList &factLines, qint64 projectId);

// Gives the chat the proposed title, but only while it still carries fallbackTitle.
// Failures are logged; nothing is thrown.
void applyChatTitle(qint64 chatId, const QString &fallbackTitle, const QString &proposedTitle);

} // namespace PromptEngine
