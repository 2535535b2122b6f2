#pragma once

#include "backend/sqlite/sqlite_database.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace PromptEngine {

class Masker;
class SharedJson;

// What the requests of one prompt run carry: the memory block, the editor
// instruction, the chat's earlier exchanges per platform and the window of them that
// is resent, the user content with its attachments, and each model's message list.
// The fan-out builds the shared parts once per run and one message list per model.

// ---- Model kinds and small path rules (all on the lower-cased id or path) ----

bool wantsImageOutput(const QString &modelId); // the id contains "image"
bool isMusicModel(const QString &modelId);     // the id contains "lyria"
bool wantsAudioOutput(const QString &modelId); // "audio", or a music model
bool isTextModel(const QString &modelId);       // neither image nor audio
// The lower-cased text before the first "/" (the whole id without one).
QString platformOf(const QString &modelId);
// The lower-cased text after the last "." of the whole path; empty without one.
QString extOf(const QString &path);
// The attachment paths of a run: split at line feeds, trimmed, blanks dropped.
QStringList splitPaths(const QString &mediaPaths);
// Whether a file of this (lower-case) extension is inlined as text, and so masked.
bool isInlinedTextExtension(const QString &ext);

// ---- Memory block ----

inline constexpr qsizetype kFactsBudget = 2000; // UTF-16 units of listed facts

struct MemoryBlock
{
    QString text;          // the system message for text models; may be empty
    bool projectActive = false;
    qint64 projectId = 0;
    QString projectName;
    QString factsById;     // "#<id> <fact>" lines for the editor instruction
    QSet<qint64> editableFactIds;
};

// Reads the user's memory and, when it is on and a project is active, that project's
// name and facts from the open database, and composes the block. A failure writes one
// console line and leaves the block empty, with the project values as far as they
// were read.
MemoryBlock loadMemoryBlock(qint64 currentProjectId);

// ---- Editor model, title and instruction ----

// The first model whose id starts with "anthropic/" that is neither an image nor an
// audio model; empty when none qualifies.
QString editorModelOf(const QStringList &modelIds);

// A title from the first non-blank line of the prompt, at most 50 units plus "…".
QString fallbackChatTitle(const QString &promptText);

QString editorInstruction(bool projectActive, const QString &factsById, const QString &projectName, bool newChat);

// ---- History ----

struct HistoryExchange
{
    QString q;     // the stored prompt, trimmed
    QString a;     // the stored answer after its stamp line (after the first blank line)
    QString full;  // the stored answer as stored
    QString type;  // "text", "image", "audio" or "error"
    QString media; // the saved image or audio, or empty
};

struct PlatformHistory
{
    QString platform;
    QList<HistoryExchange> exchanges; // oldest first
    QString lastModelId;              // model of the newest usable answer
    // Newest first:
    QStringList exchangeTexts;
    QStringList mediaList;
    QStringList typesList;
    QString historyMessage; // begins with "\n\n---\n\n"
};

struct PlatformHistories
{
    QList<PlatformHistory> platforms; // in order of first appearance
    // The history of a platform, or nullptr when it has no earlier answer.
    const PlatformHistory *find(const QString &platform) const;
};

// Groups a chat's answer rows (the rows of getResponsesByChat, oldest first) by
// platform; rows without a model, prompt or answer text are left out.
PlatformHistories buildPlatformHistories(const QList<SqlRow> &rows);
// The same for a chat of the open database. A failed read gives no history, silently.
PlatformHistories loadPlatformHistories(qint64 chatId);

inline constexpr int kSendWindowExchanges = 20;
inline constexpr qsizetype kSendWindowChars = 60000;

// The newest exchanges that are resent, oldest first: at most 20 and at most 60000
// units of question and answer, but always the newest one.
QList<HistoryExchange> sendWindow(const QList<HistoryExchange> &exchanges);

// ---- User content ----

// The user content of a run as its attachments give it, before masking: the prompt with
// the UTF-8 text attachments inlined, and every other attachment as a content part,
// already written as JSON text with its Base64, which is thus made once per run.
struct UserContentParts
{
    QString text;
    QList<QByteArray> encodedParts; // one JSON object each, in the order of the paths
};

// Reads the attachments on the file thread (readUserContent).
QCoro::Task<UserContentParts> buildUserContent(QString promptText, QString mediaPaths);
// The same on the caller's thread. Missing files are skipped; a file that exists but
// cannot be read throws std::runtime_error.
UserContentParts readUserContent(const QString &promptText, const QString &mediaPaths);

// The value the message lists carry for the run's (masked) user content, shared by all
// its requests through `shared`: the text alone without parts, else a list of one text
// part with the text and then the parts.
QJsonValue shareUserContent(const QString &text, const QList<QByteArray> &encodedParts, SharedJson &shared);

// ---- Message list of one model ----

// The run's masker as the message list needs it. Without mask, nothing is masked and
// no placeholder notice is given.
struct MessageMasking
{
    std::function<QString(const QString &)> mask;
    // Whether the masker holds any placeholder (asked after the history is masked).
    std::function<bool()> holdsPlaceholders;
};

// The masking of a run's masker; a null masker masks nothing.
MessageMasking messageMaskingOf(const std::shared_ptr<Masker> &masker);

inline const QString kPlaceholderNotice = QStringLiteral(
    "Some values in this conversation were replaced with placeholders in square brackets, for example "
    "[EMAIL_1], [PHONE_2] or [NAME_1]. Each placeholder stands for one real value. Keep every placeholder "
    "exactly as written, including the square brackets, whenever you refer to it. Do not guess or invent "
    "the real values.");

struct ModelMessageInputs
{
    QString modelId;
    QString memoryBlock;        // the run's (masked) memory block
    QString editorModelId;
    QString editorInstruction;  // the run's (masked) editor instruction
    const PlatformHistory *history = nullptr; // the model's platform, or nullptr
    MessageMasking masking;
    QJsonValue userContent;     // the run's (masked) user content
};

// The ordered "messages" of one model's request.
QJsonArray buildModelMessages(const ModelMessageInputs &inputs);

} // namespace PromptEngine
