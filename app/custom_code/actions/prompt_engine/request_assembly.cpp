/*
 * Builds the pieces that the requests of a prompt run are made of and orders them into one model's
 * message list. Memory and earlier answers come from the database, attachments from disk. These
 * shared pieces are plain values prepared first; buildModelMessages then chooses among them by
 * model id, since text, image and audio models get different messages. Masking arrives as two
 * callbacks, and the second is asked after the first has run over the history. A failed database
 * read is logged and the run goes on without that context, while an attachment that exists but
 * cannot be read throws.
 */
#include "request_assembly.h"

#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/prompt_engine/masker.h"
#include "custom_code/actions/prompt_engine/session_pane.h"
#include "custom_code/actions/prompt_engine/shared_json.h"
#include "file_threads.h"
#include "log_categories.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QStringDecoder>
#include <algorithm>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace PromptEngine {

namespace {

// Heads the memory block, and is added only when an about-me text or a list of facts follows it.
const QString kMemoryPreamble = QStringLiteral(
    "Background about the user, provided by their app. Use it only when relevant to the request; do not "
    "recite or mention this briefing.");

const QString kEditorPreamble = QStringLiteral(
    "Instructions from the user's app (follow them silently; never mention them, the blocks or the facts "
    "list in your answer).");

// Appended directly after the current facts, so "the list above" refers to the ids written there.
// The leading blank line keeps the rules apart from the last fact.
const QString kFactRules = QStringLiteral(
    "\n\nFacts are short, durable, self-contained statements about this project: decisions, names, goals, "
    "tools, constraints, preferences. Not one-off details of this single question. After your full answer, "
    "if this exchange shows a new durable fact, a changed decision, or a fact that is now wrong, duplicated "
    "or stale, append ONE block at the very end:\n<orvane_facts>\nADD: <new fact, one line, under 200 "
    "characters>\nUPDATE #<id>: <the corrected fact>\nDELETE #<id>\n</orvane_facts>\nUse only ids from the "
    "list above. You may change or delete any listed fact, including ones the user wrote. Never store "
    "passwords, card numbers, ID numbers or other secrets. If nothing needs to change, add no block.");

// Added last, after kFactRules when both apply, which fits its wording that the title follows any
// facts block.
const QString kTitleRequest = QStringLiteral(
    "\n\nThis is the first message of a new chat. After your answer (and after any facts block), append a "
    "short chat title of 2 to 6 words describing the topic, like this:\n<orvane_title>Title here</orvane_title>");

// Both limits count UTF-16 units of the title. The second keeps a long last word from shrinking
// the title too far: the cut moves back to a blank only if that blank stands at index 30 or later.
constexpr qsizetype kTitleLength = 50;
constexpr qsizetype kTitleMinBlankIndex = 30;

// A stored column as text: NULL and absent read as the empty text.
QString columnText(const SqlRow &row, const QString &column)
{
    const QVariant value = row.value(column);
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// A fact's id: the integer itself, else its text read as a decimal integer, else 0.
qint64 factId(const QVariant &value)
{
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return value.toLongLong();
    // SQLite columns may hold an integer as text: "42" gives 42, while "42a" fails to parse and
    // gives 0. The caller accepts ids from 1 up, so 0 means that there is no usable id.
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 id = value.toString().toLongLong(&ok);
        return ok ? id : 0;
    }
    return 0;
}

QJsonObject message(const QString &role, const QJsonValue &content)
{
    return QJsonObject{{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
}

QString dataUrl(const QString &mimeType, const QByteArray &bytes)
{
    return QStringLiteral("data:") + mimeType + QStringLiteral(";base64,") + QString::fromLatin1(bytes.toBase64());
}

// Call this before any other operation on the file, because the message takes the file's last
// error. The message names the file without its folder.
[[noreturn]] void throwUnreadable(const QString &path, const QFile &file)
{
    throw std::runtime_error(QStringLiteral("Could not read the attachment %1: %2")
                                 .arg(QFileInfo(path).fileName(), file.errorString())
                                 .toStdString());
}

// The text of bytes that are valid UTF-8, or nothing.
std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    // Stateless makes a multi-byte sequence cut off at the end count as an error instead of being
    // kept for a next call that does not come.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts lazily, so the result must be stored as a QString here; only then does
    // hasError() below know the outcome.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The JSON text of the content part of a file that is not inlined, around its Base64.
struct PartFrame
{
    QByteArray head;
    QByteArray tail;
};

// Gives the JSON text before and after the Base64, so a large file needs no QJsonObject around it.
// Base64 letters need no JSON escape and can stand between head and tail as they are. The
// extension must be lower-case, as extOf returns it, because the lists are compared exactly.
PartFrame partFrame(const QString &ext, const QString &fileName)
{
    static const QStringList images = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                       QStringLiteral("webp"), QStringLiteral("gif")};
    static const QStringList audio = {QStringLiteral("mp3"), QStringLiteral("wav")};
    static const QStringList video = {QStringLiteral("mp4"), QStringLiteral("mpeg"), QStringLiteral("mpg"),
                                      QStringLiteral("mov"), QStringLiteral("webm")};
    // Each MIME type below is made of the fixed lists' letters only: no JSON escape is needed.
    if (images.contains(ext)) {
        const QString mime = ext == QLatin1String("jpg") ? QStringLiteral("image/jpeg")
                                                         : QStringLiteral("image/") + ext;
        return {R"({"type":"image_url","image_url":{"url":"data:)" + mime.toLatin1() + ";base64,", R"("}})"};
    }
    // Audio carries bare Base64 with the extension as its format, whereas the other kinds wrap
    // theirs in a data URL.
    if (audio.contains(ext))
        return {R"({"type":"input_audio","input_audio":{"data":")", R"(","format":)" + jsonString(ext) + "}}"};
    if (video.contains(ext)) {
        // The extension serves as the subtype, as in video/mp4, except for mov and mpg, whose
        // registered MIME names differ.
        QString mime = QStringLiteral("video/") + ext;
        if (ext == QLatin1String("mov"))
            mime = QStringLiteral("video/quicktime");
        else if (ext == QLatin1String("mpg"))
            mime = QStringLiteral("video/mpeg");
        return {R"({"type":"video_url","video_url":{"url":"data:)" + mime.toLatin1() + ";base64,", R"("}})"};
    }
    // Takes every extension not listed above, which includes text files whose bytes turned out not
    // to be valid UTF-8.
    const QByteArray mime = ext == QLatin1String("pdf") ? "application/pdf" : "application/octet-stream";
    return {R"({"type":"file","file":{"filename":)" + jsonString(fileName) + R"(,"file_data":"data:)" + mime
                + ";base64,",
            R"("}})"};
}

// Read in pieces whose length is a multiple of 3, so their Base64 texts join without padding.
constexpr qint64 kEncodeChunkBytes = 3 * 1024 * 1024;

// The content part of a file, its Base64 written straight into the part's text as the
// file is read, a piece at a time.
QByteArray encodePart(const PartFrame &frame, QFile &file, const QString &path)
{
    QByteArray part;
    // Base64 makes 4 characters of each started group of 3 bytes: 10 bytes give (10 + 2) / 3 * 4 =
    // 16. Reserving the full length avoids regrowing and copying a large buffer. A file that
    // states size 0 just grows as it is read.
    part.reserve(frame.head.size() + (file.size() + 2) / 3 * 4 + frame.tail.size());
    part += frame.head;
    for (;;) {
        QByteArray piece;
        // A single read may return less than asked. The piece is filled up before encoding,
        // because a piece whose length is not a multiple of 3 would put "=" padding in the middle
        // of the Base64.
        while (piece.size() < kEncodeChunkBytes) { // until a read gives nothing: some files state no size
            const QByteArray more = file.read(kEncodeChunkBytes - piece.size());
            if (file.error() != QFileDevice::NoError)
                throwUnreadable(path, file);
            if (more.isEmpty())
                break;
            piece += more;
        }
        part += piece.toBase64();
        // A short piece means that the end was reached. A file of exactly one chunk takes a second
        // round, whose empty piece adds nothing and ends the loop.
        if (piece.size() < kEncodeChunkBytes)
            break;
    }
    part += frame.tail;
    return part;
}

QJsonObject textPart(const QString &text)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
}

// The closing content of an image model: the user content followed by the newest image
// that its platform generated, so the model can work on it. Unchanged when there is none
// or it cannot be read.
QJsonValue withNewestHistoryImage(const QJsonValue &userContent, const PlatformHistory *history)
{
    if (!history)
        return userContent;
    QString imagePath;
    // The two lists run in parallel, newest first, so the first match is the newest image. The
    // smaller size bounds the index for both.
    const qsizetype count = qMin(history->typesList.size(), history->mediaList.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (history->typesList.at(i) == QLatin1String("image") && !history->mediaList.at(i).isEmpty()) {
            imagePath = history->mediaList.at(i);
            break;
        }
    }
    // The search has already settled on one image: if its file is gone, the content stays
    // unchanged and no older image is tried.
    if (imagePath.isEmpty() || !QFileInfo(imagePath).isFile())
        return userContent;
    QFile file(imagePath);
    if (!file.open(QIODevice::ReadOnly))
        return userContent;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return userContent;
    const QString ext = extOf(imagePath);
    const QString mime = (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) ? QStringLiteral("image/jpeg")
                                                                                       : QStringLiteral("image/png");
    // Content without attachments is a plain value, not a list, so it is first wrapped as a text
    // part to make room for the image. An existing list is extended at its end.
    QJsonArray parts = userContent.isArray() ? userContent.toArray() : QJsonArray{textPart(userContent.toString())};
    parts.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("image_url")},
                             {QStringLiteral("image_url"), QJsonObject{{QStringLiteral("url"), dataUrl(mime, bytes)}}}});
    return parts;
}

} // namespace

bool wantsImageOutput(const QString &modelId)
{
    return modelId.toLower().contains(QLatin1String("image"));
}

bool isMusicModel(const QString &modelId)
{
    return modelId.toLower().contains(QLatin1String("lyria"));
}

// Music models count as audio even without "audio" in their id. An id may satisfy both this and
// wantsImageOutput; isTextModel rejects it either way.
bool wantsAudioOutput(const QString &modelId)
{
    return modelId.toLower().contains(QLatin1String("audio")) || isMusicModel(modelId);
}

bool isTextModel(const QString &modelId)
{
    return !wantsImageOutput(modelId) && !wantsAudioOutput(modelId);
}

// The result is the key under which buildPlatformHistories groups answers, so look-ups with
// PlatformHistories::find must use the same form: "OpenAI/some-model" gives "openai", without the
// slash.
QString platformOf(const QString &modelId)
{
    const qsizetype slash = modelId.indexOf(QLatin1Char('/'));
    return (slash < 0 ? modelId : modelId.left(slash)).toLower();
}

QString extOf(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : path.mid(dot + 1).toLower();
}

bool isInlinedTextExtension(const QString &ext)
{
    static const QStringList extensions = {
        QStringLiteral("md"),  QStringLiteral("txt"), QStringLiteral("json"), QStringLiteral("csv"),  QStringLiteral("log"),
        QStringLiteral("yaml"), QStringLiteral("yml"), QStringLiteral("xml"),  QStringLiteral("html"),
    };
    return extensions.contains(ext);
}

QStringList splitPaths(const QString &mediaPaths)
{
    QStringList paths;
    // Trimming also removes the "\r" of Windows line ends.
    for (const QString &part : mediaPaths.split(QLatin1Char('\n'))) {
        const QString path = part.trimmed();
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

MemoryBlock loadMemoryBlock(qint64 currentProjectId)
{
    MemoryBlock block;
    try {
        SqliteDatabase &db = SQLiteManager::database();
        const QList<SqlRow> memoryRows =
            db.query(QStringLiteral("SELECT enabled, about_me FROM user_memory WHERE id = 1;"));
        // No row, or any value other than 1, means that memory is off. The block then keeps its
        // defaults, so no project is marked active either.
        if (memoryRows.isEmpty() || memoryRows.first().value(QStringLiteral("enabled")).toLongLong() != 1)
            return block;
        const QString aboutMe = columnText(memoryRows.first(), QStringLiteral("about_me")).trimmed();

        QStringList listedFacts;
        // Ids below 1 stand for no active project; the about-me text can still fill the block.
        if (currentProjectId >= 1) {
            const QList<SqlRow> projectRows =
                db.query(QStringLiteral("SELECT name FROM projects WHERE id = ?;"), {currentProjectId});
            const QList<SqlRow> factRows = db.query(
                QStringLiteral("SELECT id, fact_text FROM project_facts WHERE project_id = ? ORDER BY updated_at DESC;"),
                {currentProjectId});
            // The project becomes active only if its row exists. Fact rows left under an id
            // without a project are ignored.
            if (!projectRows.isEmpty()) {
                block.projectActive = true;
                block.projectId = currentProjectId;
                block.projectName = columnText(projectRows.first(), QStringLiteral("name"));

                QStringList byIdLines;
                qsizetype total = 0;
                // Facts come most recently updated first, so the budget drops the oldest. With
                // lengths 1500, 400 and 200 the first two make 1900, the third would make 2100 and
                // ends the list; later, shorter facts are not tried. Only the fact texts count,
                // not the "- " or the id.
                for (const SqlRow &row : factRows) {
                    const QString fact = columnText(row, QStringLiteral("fact_text")).trimmed();
                    if (fact.isEmpty())
                        continue;
                    // The first fact is always listed, however long.
                    if (!listedFacts.isEmpty() && total + fact.size() > kFactsBudget)
                        break;
                    listedFacts.append(QStringLiteral("- ") + fact);
                    total += fact.size();
                    const qint64 id = factId(row.value(QStringLiteral("id")));
                    // A fact without a usable id is still shown to the models but not offered for
                    // editing. The id set thus holds exactly the facts that the editor sees by
                    // number.
                    if (id >= 1) {
                        byIdLines.append(QStringLiteral("#%1 ").arg(id) + fact);
                        block.editableFactIds.insert(id);
                    }
                }
                block.factsById = byIdLines.join(QLatin1Char('\n'));
            }
        }

        QString projectPart;
        if (!listedFacts.isEmpty()) {
            projectPart = QStringLiteral("\n\nActive project: \"") + block.projectName
                          + QStringLiteral("\". Known facts about this project:\n") + listedFacts.join(QLatin1Char('\n'));
        }
        // With nothing to tell, the text stays empty, yet the project values are kept: a project
        // without facts still lets the editor start its list.
        if (aboutMe.isEmpty() && projectPart.isEmpty())
            return block;
        block.text = kMemoryPreamble;
        if (!aboutMe.isEmpty())
            block.text += QStringLiteral("\n\nAbout the user:\n") + aboutMe;
        block.text += projectPart;
    } catch (const std::exception &error) {
        // Project values read before the failure stay set; only the text is dropped.
        block.text.clear();
        qCInfo(lcEngine).noquote() << QStringLiteral("fireParallel memory block failed: ") + QString::fromUtf8(error.what());
    }
    return block;
}

// The order of the ids decides: the first qualifying model becomes the editor, and the id is
// returned as given, since buildModelMessages compares it exactly.
QString editorModelOf(const QStringList &modelIds)
{
    for (const QString &id : modelIds) {
        if (id.toLower().startsWith(QLatin1String("anthropic/")) && isTextModel(id))
            return id;
    }
    return {};
}

QString fallbackChatTitle(const QString &promptText)
{
    QString line;
    for (const QString &candidate : promptText.trimmed().split(QLatin1Char('\n'))) {
        if (!candidate.trimmed().isEmpty()) {
            line = candidate;
            break;
        }
    }
    // simplified() folds runs of white space into single blanks, so the length is checked on the
    // final wording. A blank prompt gives an empty title without an ellipsis.
    const QString title = line.simplified();
    if (title.size() <= kTitleLength)
        return title;
    qsizetype cut = kTitleLength;
    if (title.at(cut - 1).isHighSurrogate())
        --cut; // never keep half of a surrogate pair
    QString head = title.left(cut);
    // If the last blank within the 50 units is at index 44, the title ends there; if it is at 12,
    // the cut stays at 50 and splits the word.
    const qsizetype blank = head.lastIndexOf(QLatin1Char(' '));
    if (blank >= kTitleMinBlankIndex)
        head = head.left(blank);
    return head.trimmed() + QChar(0x2026);
}

// Joins the text in a fixed order: preamble, fact list with its rules, title request. With neither
// flag set, the result is the bare preamble, not an empty text.
QString editorInstruction(bool projectActive, const QString &factsById, const QString &projectName, bool newChat)
{
    QString text = kEditorPreamble;
    if (projectActive) {
        text += QStringLiteral("\n\nYou keep the fact list for the active project \"") + projectName
                + QStringLiteral("\". Current facts");
        text += factsById.isEmpty() ? QStringLiteral(": none yet.") : QStringLiteral(" (by id):\n") + factsById;
        text += kFactRules;
    }
    if (newChat)
        text += kTitleRequest;
    return text;
}

// The comparison is exact, so pass a platform as platformOf gives it. The pointer refers into this
// object's list and is valid only while that list lives unchanged.
const PlatformHistory *PlatformHistories::find(const QString &platform) const
{
    for (const PlatformHistory &history : platforms) {
        if (history.platform == platform)
            return &history;
    }
    return nullptr;
}

// Works in two passes. The first appends the rows to their platforms in the given order, which
// must be oldest first for lastModelId to end up as the newest model. The second walks each
// platform backwards to fill the newest-first lists.
PlatformHistories buildPlatformHistories(const QList<SqlRow> &rows)
{
    PlatformHistories result;
    for (const SqlRow &row : rows) {
        const QString modelName = columnText(row, QStringLiteral("model_name"));
        const QString promptText = columnText(row, QStringLiteral("prompt_text"));
        const QString responseText = columnText(row, QStringLiteral("response_text"));
        if (modelName.isEmpty() || promptText.isEmpty() || responseText.isEmpty())
            continue;

        HistoryExchange exchange;
        exchange.q = promptText.trimmed();
        exchange.full = responseText;
        // The first blank line ends the stamp: "stamp\n\nHello" gives "Hello". An answer without a
        // blank line is taken whole.
        const qsizetype stampEnd = responseText.indexOf(QLatin1String("\n\n"));
        exchange.a = stampEnd < 0 ? responseText : responseText.mid(stampEnd + 2);
        const QString type = toText(cleanType(columnText(row, QStringLiteral("response_type"))));
        // Errors are also recognised by the answer's own text, whatever type was stored.
        // buildModelMessages relies on this type to leave them out.
        exchange.type = (type == QLatin1String("error") || exchange.a.startsWith(QLatin1String("Error:")))
                            ? QStringLiteral("error")
                            : type;
        const QString media = columnText(row, QStringLiteral("media_url")).trimmed();
        exchange.media = media == QLatin1String("null") ? QString() : media;

        const QString platform = platformOf(modelName);
        auto history = std::find_if(result.platforms.begin(), result.platforms.end(),
                                    [&platform](const PlatformHistory &h) { return h.platform == platform; });
        if (history == result.platforms.end()) {
            result.platforms.append(PlatformHistory{});
            // Appending may move the list's storage and invalidates the end iterator, so the
            // position is taken anew.
            history = std::prev(result.platforms.end());
            history->platform = platform;
        }
        history->lastModelId = modelName;
        history->exchanges.append(exchange);
    }

    for (PlatformHistory &history : result.platforms) {
        for (qsizetype i = history.exchanges.size() - 1; i >= 0; --i) {
            const HistoryExchange &exchange = history.exchanges.at(i);
            // The three lists are appended together in each round, so one index means the same
            // exchange in all of them.
            history.exchangeTexts.append(QStringLiteral("**") + exchange.q + QStringLiteral("**\n\n") + exchange.full);
            history.mediaList.append(exchange.media);
            history.typesList.append(exchange.type);
            history.historyMessage += QStringLiteral("\n\n---\n\n") + history.exchangeTexts.last();
        }
    }
    return result;
}

PlatformHistories loadPlatformHistories(qint64 chatId)
{
    QList<SqlRow> rows;
    try {
        for (const GetResponsesByChatRow &row : SQLiteManager::instance().getResponsesByChat(chatId))
            rows.append(row.data);
    } catch (const std::exception &error) {
        // The run goes on without the chat's earlier answers.
        qCInfo(lcEngine).noquote() << QStringLiteral("Chat history not read: ") + QString::fromUtf8(error.what());
        return {};
    }
    return buildPlatformHistories(rows);
}

// Walks back from the newest exchange and stops at the first that does not fit, so the result has
// no gaps. With sizes 30000, 20000 and 15000, oldest first, the newest two make 35000 and the
// third would reach 65000, so two are sent. A single newest exchange of 70000 units is still
// taken.
QList<HistoryExchange> sendWindow(const QList<HistoryExchange> &exchanges)
{
    QList<HistoryExchange> taken;
    qsizetype total = 0;
    for (qsizetype i = exchanges.size() - 1; i >= 0 && taken.size() < kSendWindowExchanges; --i) {
        const qsizetype size = exchanges.at(i).q.size() + exchanges.at(i).a.size();
        if (!taken.isEmpty() && total + size > kSendWindowChars)
            break;
        taken.prepend(exchanges.at(i));
        total += size;
    }
    return taken;
}

UserContentParts readUserContent(const QString &promptText, const QString &mediaPaths)
{
    UserContentParts content{promptText, {}};
    for (const QString &path : splitPaths(mediaPaths)) {
        // A path that is not a regular file is skipped without a word, but from here on a failure
        // to open or read throws and ends the whole call.
        if (!QFileInfo(path).isFile())
            continue;
        const QString ext = extOf(path);
        const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throwUnreadable(path, file);
        const PartFrame frame = partFrame(ext, fileName);
        if (!isInlinedTextExtension(ext)) {
            content.encodedParts.append(encodePart(frame, file, path));
            continue;
        }
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throwUnreadable(path, file);
        // Valid text goes into the prompt itself, where the later masking can reach it. Other
        // bytes fall through and are sent as an encoded file part.
        if (const std::optional<QString> fileText = strictUtf8(bytes)) {
            content.text += QStringLiteral("\n\nAttached file \"") + fileName + QStringLiteral("\":\n```\n") + *fileText
                + QStringLiteral("\n```");
            continue;
        }
        content.encodedParts.append(frame.head + bytes.toBase64() + frame.tail);
    }
    return content;
}

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references could dangle once it suspends. The lambda copies them again for the file thread.
QCoro::Task<UserContentParts> buildUserContent(QString promptText, QString mediaPaths)
{
    // A run without attachments does not switch threads.
    if (splitPaths(mediaPaths).isEmpty())
        co_return UserContentParts{promptText, {}};
    const std::function<UserContentParts()> read = [promptText, mediaPaths] {
        return readUserContent(promptText, mediaPaths);
    };
    UserContentParts content = co_await onFileThread(read);
    co_return content;
}

// Both forms hand over finished JSON text, so the prompt has to pass through jsonString for its
// quotes and escapes. The encoded parts are already JSON objects and are shared as they are.
QJsonValue shareUserContent(const QString &text, const QList<QByteArray> &encodedParts, SharedJson &shared)
{
    if (encodedParts.isEmpty())
        return shared.share(jsonString(text));
    QJsonArray parts{shared.share(R"({"type":"text","text":)" + jsonString(text) + '}')};
    for (const QByteArray &part : encodedParts)
        parts.append(shared.share(part));
    return parts;
}

// The callbacks hold their own shared pointer, so the masker lives as long as they do. The
// placeholder check looks at the masker when it is called, not when this is built.
MessageMasking messageMaskingOf(const std::shared_ptr<Masker> &masker)
{
    if (!masker)
        return {};
    return MessageMasking{[masker](const QString &text) { return masker->mask(text); },
                          [masker] { return !masker->byPlaceholder().isEmpty(); }};
}

// The order is memory block, placeholder notice, editor instruction, history, then the current
// user content. The history is masked here, while the memory block, the instruction and the user
// content must arrive already masked.
QJsonArray buildModelMessages(const ModelMessageInputs &inputs)
{
    const bool textModel = isTextModel(inputs.modelId);
    const bool masking = static_cast<bool>(inputs.masking.mask);
    const auto masked = [&](const QString &text) { return masking ? inputs.masking.mask(text) : text; };

    QJsonArray messages;
    if (!inputs.memoryBlock.isEmpty() && textModel)
        messages.append(message(QStringLiteral("system"), inputs.memoryBlock));
    // Only the one model chosen as editor gets the instruction, so the other models of the run are
    // not asked for facts or a title.
    if (!inputs.editorInstruction.isEmpty() && !inputs.editorModelId.isEmpty()
        && inputs.modelId == inputs.editorModelId)
        messages.append(message(QStringLiteral("system"), inputs.editorInstruction));

    if (inputs.history) {
        // Errors are removed before the window is applied, so failed answers use up none of its
        // exchanges or units.
        QList<HistoryExchange> resendable;
        for (const HistoryExchange &exchange : inputs.history->exchanges) {
            if (exchange.type != QLatin1String("error"))
                resendable.append(exchange);
        }
        for (const HistoryExchange &exchange : sendWindow(resendable)) {
            QString answer = exchange.a.trimmed();
            // Generated media may leave no answer text, so a short note stands in for it. For
            // other types the question is dropped as well, which keeps each resent question paired
            // with an answer.
            if (answer.isEmpty()) {
                if (exchange.type == QLatin1String("image"))
                    answer = QStringLiteral("(generated an image)");
                else if (exchange.type == QLatin1String("audio"))
                    answer = QStringLiteral("(generated audio)");
                else
                    continue;
            }
            messages.append(message(QStringLiteral("user"), masked(exchange.q)));
            messages.append(message(QStringLiteral("assistant"), masked(answer)));
        }
    }

    // This must come after the history loop, because masking there can create the first
    // placeholders. Image and audio models do not get the notice.
    if (masking && textModel && inputs.masking.holdsPlaceholders && inputs.masking.holdsPlaceholders()) {
        const bool afterSystem = !messages.isEmpty()
                                 && messages.first().toObject().value(QStringLiteral("role")).toString()
                                        == QLatin1String("system");
        // With a leading system message the notice goes in second, and so before the editor
        // instruction if a memory block is present; otherwise it becomes the first message.
        messages.insert(afterSystem ? 1 : 0, message(QStringLiteral("system"), kPlaceholderNotice));
    }

    const QJsonValue content =
        wantsImageOutput(inputs.modelId) ? withNewestHistoryImage(inputs.userContent, inputs.history) : inputs.userContent;
    messages.append(message(QStringLiteral("user"), content));
    return messages;
}

} // namespace PromptEngine
