#include "markdown_html.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <md4c-html.h>

namespace {

void appendOutput(const MD_CHAR *text, MD_SIZE size, void *userdata)
{
    static_cast<QByteArray *>(userdata)->append(text, qsizetype(size));
}

// An attribute value as md4c wrote it, back to its text: it escapes "&" and '"' there,
// and percent-encodes in addresses whatever an address may not hold.
QString attributeText(QString value)
{
    return value.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

QString escapedAttribute(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('"'), QStringLiteral("&quot;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
}

// The file an image source names, as an address that a rich editor reads, when it is an
// existing file inside one of the folders; otherwise empty.
QString permittedImage(const QString &source, const QStringList &folders)
{
    if (folders.isEmpty())
        return {};
    const QUrl url(source);
    QString path;
    if (url.isLocalFile())
        path = url.toLocalFile();
    else if (url.scheme().isEmpty() && source.startsWith(QLatin1Char('/')))
        path = QUrl::fromPercentEncoding(source.toUtf8());
    const QString file = path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return {};
    for (const QString &folder : folders) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        if (!root.isEmpty() && file.startsWith(root + QLatin1Char('/')))
            return QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    }
    return {};
}

// md4c writes every link as <a href="..." title="...">...</a> and every image as
// <img src="..." alt="..." title="...">; with raw HTML read as text, each "<" of the
// answer itself comes out as "&lt;", so every tag matched here is md4c's own. Links
// cannot nest, so the next </a> closes the link before it.
QString withPermittedAddresses(const QString &html, const QStringList &imageFolders)
{
    static const QRegularExpression tag(QStringLiteral("<a href=\"([^\"]*)\"(?: title=\"[^\"]*\")?>|</a>|<img "
                                                       "src=\"([^\"]*)\" alt=\"([^\"]*)\"(?: title=\"[^\"]*\")?>"));
    QString out;
    out.reserve(html.size());
    qsizetype copied = 0;
    bool droppedLink = false;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QString replacement;
        if (match.capturedStart(1) >= 0) {
            droppedLink = !isPermittedLink(attributeText(match.captured(1)));
            if (!droppedLink)
                continue;
        } else if (match.capturedStart(2) < 0) { // </a>
            if (!droppedLink)
                continue;
            droppedLink = false;
        } else {
            const QString image = permittedImage(attributeText(match.captured(2)), imageFolders);
            if (!image.isEmpty())
                replacement =
                    QStringLiteral("<img src=\"%1\" alt=\"%2\">").arg(escapedAttribute(image), match.captured(3));
            else
                replacement = match.captured(3); // escaped by md4c as an attribute, so it is text too
        }
        out.append(QStringView(html).mid(copied, match.capturedStart() - copied));
        out.append(replacement);
        copied = match.capturedEnd();
    }
    if (copied == 0)
        return html;
    out.append(QStringView(html).mid(copied));
    return out;
}

} // namespace

bool isPermittedLink(const QString &href)
{
    static const QRegularExpression scheme(QStringLiteral("\\A([A-Za-z][A-Za-z0-9+.\\-]*):"));
    const QString name = scheme.match(href).captured(1).toLower();
    return name == QLatin1String("http") || name == QLatin1String("https") || name == QLatin1String("mailto");
}

unsigned answerMarkdownFlags()
{
    return MD_DIALECT_GITHUB | MD_FLAG_NOHTML;
}

QString markdownToHtml(const QString &markdown, const QStringList &imageFolders)
{
    const QByteArray source = markdown.toUtf8();
    QByteArray html;
    html.reserve(source.size() * 2);
    md_html(source.constData(), MD_SIZE(source.size()), appendOutput, &html, answerMarkdownFlags(), 0);
    return withPermittedAddresses(QString::fromUtf8(html), imageFolders);
}
