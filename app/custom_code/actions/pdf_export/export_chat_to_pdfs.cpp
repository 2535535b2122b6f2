#include "export_chat_to_pdfs.h"

#include "backend/sqlite/sqlite_manager.h"
#include "log_categories.h"
#include "custom_code/actions/pdf_export/pdf_document.h"
#include "custom_code/actions/user_folders.h"

#include <QHash>

namespace {

bool isAsciiNameCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
}

struct VendorGroup
{
    QString key;
    QList<GetResponsesByChatRow> rows;
};

QList<VendorGroup> groupByVendor(const QList<GetResponsesByChatRow> &rows)
{
    QList<VendorGroup> groups;
    QHash<QString, qsizetype> indexOf;
    for (const GetResponsesByChatRow &row : rows) {
        const QString key = providerOf(row.modelName().value_or(QString()));
        auto found = indexOf.constFind(key);
        if (found == indexOf.constEnd()) {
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

} // namespace

QString providerOf(const QString &modelName)
{
    if (modelName.isEmpty())
        return QStringLiteral("General");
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
    return vendorKey.left(1).toUpper() + vendorKey.mid(1);
}

QString cleanPdfName(const QString &text)
{
    QString cleaned = text;
    for (QChar &c : cleaned) {
        if (!isAsciiNameCharacter(c) && !c.isSpace())
            c = QLatin1Char('_');
    }
    return cleaned.trimmed();
}

QCoro::Task<QString> exportChatToPdfs(qint64 chatId, QString title)
{
    try {
        const QList<GetResponsesByChatRow> rows = SQLiteManager::instance().getResponsesByChat(chatId);
        if (rows.isEmpty())
            co_return QString();
        pdfFontFamilies();
        const QList<VendorGroup> groups = groupByVendor(rows);
        const QString base = co_await orvaneUserFolder(kOrvanePdfFolder);
        const QString cleanTitle = cleanPdfName(title.isEmpty() ? QStringLiteral("Chat") : title);
        const QString chatFolder = base + QLatin1Char('/') + cleanTitle + QStringLiteral(" - orvane");
        makeFolder(chatFolder);
        for (const VendorGroup &group : groups) {
            const QString vendor = displayProvider(group.key);
            const QString stem = cleanPdfName(vendor) + QStringLiteral(" - ") + cleanTitle;
            const QString vendorFolder = chatFolder + QLatin1Char('/') + stem;
            makeFolder(vendorFolder);
            const QByteArray pdf = renderPdf(exchangeBlocks(group), cleanTitle + QStringLiteral(" - ORVANE"), vendor);
            writeWholeFile(vendorFolder + QLatin1Char('/') + stem + QStringLiteral(".pdf"), pdf);
        }
        co_return chatFolder;
    } catch (const std::exception &error) {
        qCInfo(lcFiles).noquote() << QStringLiteral("PDF export failed: ") + QString::fromUtf8(error.what());
    }
    co_return QString();
}
