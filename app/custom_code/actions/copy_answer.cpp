#include "copy_answer.h"

#include "clipboard.h"
#include "custom_code/actions/user_folders.h"
#include "custom_code/functions/markdown_html.h"
#include "log_categories.h"
#include "platform_services.h"

#include <QRegularExpression>

namespace {

// Removes blank lines before a block and white space after it, but keeps the
// indentation of its first line: indented code must paste with its structure.
QString trimBlockEdges(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    qsizetype start = 0;
    for (qsizetype i = 0; i < end && text.at(i).isSpace(); ++i) {
        if (text.at(i) == QLatin1Char('\n'))
            start = i + 1;
    }
    return text.mid(start, end - start);
}

QString escapeHtml(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
}

bool isStampLine(const QString &block)
{
    static const QRegularExpression stamp(QStringLiteral("^.+ - \\d{2}:\\d{2} - \\d{2}-\\d{2}-\\d{4} - ZDR [✓✗]"));
    return stamp.match(block).hasMatch();
}

} // namespace

std::optional<CopiedAnswer> composeCopiedAnswer(const QString &text, const QStringList &imageFolders)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    static const QRegularExpression blankLine(QStringLiteral("\\n\\s*\\n"));
    QStringList blocks;
    for (const QString &piece : trimBlockEdges(text).split(blankLine)) {
        const QString block = trimBlockEdges(piece);
        if (!block.isEmpty())
            blocks.append(block);
    }

    qsizetype answerStart = 0;
    std::optional<QString> question;
    const QString first = blocks.value(0).trimmed();
    if (first.startsWith(QLatin1String("**")) && first.endsWith(QLatin1String("**")) && first.size() > 4) {
        question = first.mid(2, first.size() - 4).trimmed();
        answerStart = 1;
    }
    if (answerStart < blocks.size() && isStampLine(blocks.at(answerStart).trimmed()))
        ++answerStart;

    const QString body = trimBlockEdges(blocks.mid(answerStart).join(QStringLiteral("\n\n")));
    CopiedAnswer copied;
    copied.plain = question ? *question + QStringLiteral("\n\n") + body : body;
    copied.html = QStringLiteral("<html><body>");
    if (question)
        copied.html += QStringLiteral("<p><strong>") + escapeHtml(*question) + QStringLiteral("</strong></p>");
    copied.html += markdownToHtml(body, imageFolders) + QStringLiteral("</body></html>");
    return copied;
}

QCoro::Task<bool> copyAnswerToClipboard(std::optional<QString> text)
{
    // Finding the media folder creates it, so it is looked for only when the text holds
    // an image, which markdown always begins with "![".
    QStringList mediaFolder;
    if (text && text->contains(QLatin1String("!["))) {
        try {
            mediaFolder.append(orvaneUserFolderNow(kOrvaneMediaFolder));
        } catch (const UserFileError &error) {
            // Without the folder no image is kept; the copy goes on.
            qCInfo(lcFiles).noquote() << QStringLiteral("Copy without images: ") + QString::fromUtf8(error.what());
        }
    }
    const std::optional<CopiedAnswer> copied = composeCopiedAnswer(text.value_or(QString()), mediaFolder);
    if (!copied)
        co_return false;
    co_return PlatformServices::clipboard().write(copied->html, copied->plain);
}
