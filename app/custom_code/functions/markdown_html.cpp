#include "markdown_html.h"

#include <QByteArray>
#include <QRegularExpression>

#include <md4c-html.h>

namespace {

void appendOutput(const MD_CHAR *text, MD_SIZE size, void *userdata)
{
    static_cast<QByteArray *>(userdata)->append(text, qsizetype(size));
}

// md4c escapes every "<" of plain text, so a filtered tag in its output can only be
// raw HTML of the source.
QString filterTags(QString html)
{
    static const QRegularExpression filtered(
        QStringLiteral("<(?=/?(?:title|textarea|style|xmp|iframe|noembed|noframes|script|plaintext)(?:[\\s/>]|\\z))"),
        QRegularExpression::CaseInsensitiveOption);
    return html.replace(filtered, QStringLiteral("&lt;"));
}

} // namespace

QString markdownToHtml(const QString &markdown)
{
    const QByteArray source = markdown.toUtf8();
    QByteArray html;
    html.reserve(source.size() * 2);
    md_html(source.constData(), MD_SIZE(source.size()), appendOutput, &html, MD_DIALECT_GITHUB, 0);
    return filterTags(QString::fromUtf8(html));
}
