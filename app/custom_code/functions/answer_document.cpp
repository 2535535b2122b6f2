#include "answer_document.h"

#include "custom_code/functions/markdown_html.h"

#include <QTextOption>

namespace {

constexpr char16_t kZeroWidthSpace = 0x200B;

// Table rules are the table's background showing through one pixel between cells that
// are filled with the page colour. The same grid drawn as collapsed cell borders costs
// the text layout several times over: laying out and painting a table then looks up the
// neighbours of every cell edge.
QString withCellGrid(QString html)
{
    return html.replace(QStringLiteral("<table>"),
                        QStringLiteral("<table border=\"0\" cellspacing=\"1\" cellpadding=\"4\">"));
}

bool breaksRun(char16_t c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == kZeroWidthSpace;
}

// Whether a break may stand before c: never inside a surrogate pair, nor before a mark
// or a joiner that belongs to the character before it.
bool mayBreakBefore(QChar c, QChar previous)
{
    return !c.isLowSurrogate() && !c.isMark() && c.unicode() != 0x200D && previous.unicode() != 0x200D;
}

// md4c escapes "<", ">" and "&" in text, so a "<" opens a tag and an "&" an entity.
// The run is counted across tags: emphasis inside a word does not break it. Sets
// *added when a break was put in.
QString withLayoutBreaks(const QString &html, bool *added)
{
    *added = false;
    if (html.size() <= kLongestUnbrokenRun)
        return html;
    QString out;
    qsizetype copied = 0;
    qsizetype run = 0;
    int preformatted = 0;
    const qsizetype size = html.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = html.at(i).unicode();
        if (c == '<') {
            const QStringView tag = QStringView(html).mid(i, 6);
            if (tag.startsWith(u"<pre>") || tag.startsWith(u"<pre "))
                ++preformatted;
            else if (tag.startsWith(u"</pre>"))
                preformatted = qMax(0, preformatted - 1);
            const qsizetype end = html.indexOf(QLatin1Char('>'), i);
            i = end < 0 ? size : end;
            continue;
        }
        if (breaksRun(c) || preformatted > 0) {
            run = 0;
            continue;
        }
        if (run >= kLongestUnbrokenRun && mayBreakBefore(html.at(i), html.at(i - 1))) {
            out.append(QStringView(html).mid(copied, i - copied));
            out.append(QChar(kZeroWidthSpace));
            copied = i;
            run = 0;
        }
        ++run;
        if (c == '&') {
            const qsizetype end = QStringView(html).mid(i, 12).indexOf(QLatin1Char(';'));
            i += qMax(end, 0);
        }
    }
    if (copied == 0)
        return html;
    *added = true;
    out.append(QStringView(html).mid(copied));
    return out;
}

} // namespace

AnswerDocument::AnswerDocument(QObject *parent) : QTextDocument(parent)
{
    QTextOption option = defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setDefaultTextOption(option);
}

void AnswerDocument::setAnswer(const QString &markdown)
{
    setHtml(withLayoutBreaks(withCellGrid(markdownToHtml(markdown)), &m_breaksAdded));
}

QString AnswerDocument::withoutLayoutBreaks(QString shown) const
{
    return m_breaksAdded ? shown.remove(QChar(kZeroWidthSpace)) : shown;
}

QVariant AnswerDocument::loadResource(int, const QUrl &)
{
    return {};
}
