/*
 * Turns the stored rows of a chat into one PDF per model vendor. The rows are grouped by vendor
 * key, each group becomes a list of blocks, and a file thread renders that list to bytes, while
 * the coroutine awaits the documents in group order and writes each into a folder of its own.
 * Title and vendor text is cleaned before it enters a path, so a "/" in it cannot add a folder
 * level. A standard exception on the way ends as a logged message and an empty result, after the
 * started documents have been awaited.
 */
#include "export_chat_to_pdfs.h"

#include "backend/sqlite/sqlite_manager.h"
#include "log_categories.h"
#include "custom_code/actions/pdf_export/pdf_document.h"
#include "custom_code/actions/user_folders.h"
#include "file_threads.h"
#include "log_categories.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <atomic>
#include <cerrno>
#include <vector>

#include <sys/stat.h>

namespace {

bool isAsciiNameCharacter(QChar c)
{
    // Compared by code value, because QChar's own letter and digit tests also accept those of
    // other scripts.
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
}

struct VendorGroup
{
    QString key;
    QList<GetResponsesByChatRow> rows;
};

// Groups stand in the order their vendors first appear, and rows keep their order inside a group:
// "a/x", "b/y", "a/z" give group "a" with two rows, then "b" with one.
QList<VendorGroup> groupByVendor(const QList<GetResponsesByChatRow> &rows)
{
    QList<VendorGroup> groups;
    // Holds positions in the list rather than pointers, which would dangle when an append moves
    // the groups.
    QHash<QString, qsizetype> indexOf;
    for (const GetResponsesByChatRow &row : rows) {
        const QString key = providerOf(row.modelName().value_or(QString()));
        auto found = indexOf.constFind(key);
        if (found == indexOf.constEnd()) {
            // The size before the append is the index the new group is about to get.
            found = indexOf.insert(key, groups.size());
            groups.append(VendorGroup{key, {}});
        }
        groups[*found].rows.append(row);
    }
    return groups;
}

PdfBlock pdfLabel(PdfRun run)
{
    PdfBlock block;
    block.runs = {std::move(run)};
    return block;
}

PdfBlockList exchangeBlocks(const VendorGroup &group)
{
    PdfBlockList blocks;
    for (const GetResponsesByChatRow &row : group.rows) {
        const QString model = row.modelName().value_or(QString());
        // Cleaning comes before the upper case, so "openai/gpt-4" is labelled "OPENAI_GPT-4
        // RESPONSE". A row without a model takes the group's key, which is "General" then.
        const QString label = cleanPdfName(model.isEmpty() ? group.key : model).toUpper();
        blocks.append(pdfLabel(PdfRun{QStringLiteral("PROMPT"), 10, true, pdfColors::kPromptLabel}));
        blocks.append(pdfSpace(4));
        renderMarkdown(blocks, row.promptText().value_or(QString()));
        blocks.append(pdfSpace(10));
        blocks.append(pdfLabel(PdfRun{label + QStringLiteral(" RESPONSE"), 10, true, pdfColors::kAnswerLabel}));
        blocks.append(pdfSpace(4));
        renderMarkdown(blocks, row.responseText().value_or(QString()));
        blocks.append(pdfSpace(12));
        blocks.append(pdfRule(1, pdfColors::kExchangeRule));
        blocks.append(pdfSpace(16));
    }
    return blocks;
}

// A new folder under base: stem, or else stem + " (n)" for the smallest n >= 2 that no
// file or folder has yet. Made with mkdir, so two exports never get the same one.
QString makeFreshFolder(const QString &base, const QString &stem)
{
    // Kept outside the loop and handed over by address, so a retry goes on from the number reached
    // instead of starting again.
    int number = 1;
    for (;;) {
        const QString name = firstFreeName(
            stem, QString(),
            [&base](const QString &candidate) { return QFileInfo::exists(base + QLatin1Char('/') + candidate); },
            &number);
        const QString path = base + QLatin1Char('/') + name;
        if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
            return path;
        // EEXIST means the name was taken between the check and mkdir, so another one is tried.
        // Other errors, such as a base folder that does not exist, would come back on every round
        // and must leave the loop.
        if (errno != EEXIST)
            throw UserFileError(QStringLiteral("cannot create folder ") + path);
        ++number; // made by someone else meanwhile
    }
}

} // namespace

QString pdfTitleName(const QString &title)
{
    constexpr qsizetype kLongest = 100;
    const QString cleaned = cleanPdfName(title.isEmpty() ? QStringLiteral("Chat") : title);
    // Trimmed once more because the cut can fall just after a space: with one at position 99, the
    // result has 99 characters or fewer.
    return cleaned.size() > kLongest ? cleaned.left(kLongest).trimmed() : cleaned;
}

QString providerOf(const QString &modelName)
{
    if (modelName.isEmpty())
        return QStringLiteral("General");
    // At least 1, so that a leading "/" does not give an empty key. "openai/gpt_4" gives "openai"
    // because the slash is looked for first; "/x_y" falls through to the underscore and gives
    // "/x".
    if (const qsizetype slash = modelName.indexOf(QLatin1Char('/')); slash >= 1)
        return modelName.left(slash);
    if (const qsizetype underscore = modelName.indexOf(QLatin1Char('_')); underscore >= 1)
        return modelName.left(underscore);
    return modelName;
}

QString displayProvider(const QString &vendorKey)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("anthropic"), QStringLiteral("Anthropic")}, {QStringLiteral("openai"), QStringLiteral("OpenAI")},
        {QStringLiteral("google"), QStringLiteral("Google")},       {QStringLiteral("meta-llama"), QStringLiteral("Meta")},
        {QStringLiteral("mistralai"), QStringLiteral("Mistral")},   {QStringLiteral("deepseek"), QStringLiteral("DeepSeek")},
        {QStringLiteral("cohere"), QStringLiteral("Cohere")},       {QStringLiteral("perplexity"), QStringLiteral("Perplexity")},
        {QStringLiteral("qwen"), QStringLiteral("Qwen")},           {QStringLiteral("x-ai"), QStringLiteral("xAI")},
        {QStringLiteral("nvidia"), QStringLiteral("NVIDIA")},       {QStringLiteral("microsoft"), QStringLiteral("Microsoft")},
        {QStringLiteral("minimax"), QStringLiteral("MiniMax")},     {QStringLiteral("moonshotai"), QStringLiteral("Moonshot")},
        {QStringLiteral("xiaomi"), QStringLiteral("Xiaomi")},       {QStringLiteral("z-ai"), QStringLiteral("Z-AI")}};
    if (const auto found = names.constFind(vendorKey); found != names.constEnd())
        return *found;
    if (vendorKey.isEmpty())
        return vendorKey;
    // For a key outside the table only the first letter changes: "acme-labs" is shown as
    // "Acme-labs".
    return vendorKey.left(1).toUpper() + vendorKey.mid(1);
}

QString cleanPdfName(const QString &text)
{
    QString cleaned = text;
    for (QChar &c : cleaned) {
        // Works on UTF-16 units, so a character outside the basic plane, such as an emoji, becomes
        // two underscores. "a/b: c " ends as "a_b_ c".
        if (!isAsciiNameCharacter(c) && !c.isSpace())
            c = QLatin1Char('_');
    }
    return cleaned.trimmed();
}

// The title and the callback are taken by value, so the coroutine's frame keeps them across its
// suspensions, whatever becomes of the caller's own.
QCoro::Task<QString> exportChatToPdfs(qint64 chatId, QString title, PdfExportProgress progress)
{
    // Each vendor's document is laid out and serialised on a file thread, all vendors side
    // by side; the files are written one after the other in vendor order, so a failure
    // leaves the earlier vendors' files and none of the later ones.
    std::vector<QCoro::Task<QByteArray>> documents;
    // Shared with each job by value, so the flag lives as long as the last job that may read it.
    const auto stop = std::make_shared<std::atomic<bool>>(false);
    qsizetype waiting = 0; // the first document not awaited yet
    std::optional<QString> failure;
    QString chatFolder;
    try {
        const QList<GetResponsesByChatRow> rows = SQLiteManager::instance().getResponsesByChat(chatId);
        if (rows.isEmpty())
            co_return QString();
        // This also fills the function's static list before a job starts, so the file threads only
        // read it.
        pdfFontFamilies(); // loaded here: the font database takes new faces on this thread only
        const QList<VendorGroup> groups = groupByVendor(rows);
        const QString base = co_await orvaneUserFolder(kOrvanePdfFolder);
        const QString cleanTitle = pdfTitleName(title);
        chatFolder = makeFreshFolder(base, cleanTitle + QStringLiteral(" - orvane"));
        if (progress)
            progress(0, int(groups.size()));
        documents.reserve(groups.size());
        for (const VendorGroup &group : groups) {
            const QString vendor = displayProvider(group.key);
            // Everything is captured by copy, so the job does not reach into this coroutine's
            // frame from its thread.
            documents.push_back(onFileThread<QByteArray>([group, vendor, cleanTitle, stop]() -> QByteArray {
                // Looked at once, before the work: a job that has not begun gives no bytes after a
                // failure, but one already rendering runs to its end.
                if (stop->load())
                    return {};
                return renderPdf(exchangeBlocks(group), cleanTitle + QStringLiteral(" - ORVANE"), vendor);
            }));
        }
        for (qsizetype k = 0; k < groups.size(); ++k) {
            // Moved on before the await, so a document whose await throws counts as awaited and is
            // not awaited again below. With three vendors and a failure while the second is
            // written, waiting is 2 and only documents[2] is left.
            waiting = k + 1;
            const QByteArray pdf = co_await documents[k];
            const QString stem = cleanPdfName(displayProvider(groups.at(k).key)) + QStringLiteral(" - ") + cleanTitle;
            const QString vendorFolder = chatFolder + QLatin1Char('/') + stem;
            std::function<void()> write = [vendorFolder, stem, pdf] {
                makeFolder(vendorFolder);
                writeWholeFile(vendorFolder + QLatin1Char('/') + stem + QStringLiteral(".pdf"), pdf);
            };
            QCoro::Task<void> written = onFileThread<void>(std::move(write), true);
            co_await written;
            if (progress)
                progress(int(k) + 1, int(groups.size()));
        }
    } catch (const std::exception &error) {
        // Only the text is kept here, because C++ does not allow co_await inside a catch handler;
        // the waiting has to follow after it.
        failure = QString::fromUtf8(error.what());
    }
    if (!failure)
        co_return chatFolder;
    // Set before the waits, so that jobs still queued return at once and the waits are short.
    stop->store(true);
    // The documents still being made are waited for: their jobs hold nothing of this
    // coroutine, but their tasks are owned here.
    for (; waiting < qsizetype(documents.size()); ++waiting) {
        // Each wait has its own try, so a second failing document does not end the loop while
        // later tasks are still running.
        try {
            co_await documents[waiting];
        } catch (const std::exception &) {
            // The export has failed already, and says why below; nothing is kept.
        }
    }
    qCInfo(lcFiles).noquote() << QStringLiteral("PDF export failed: ") + *failure;
    co_return QString();
}
