#include "answer_document.h"

#include "custom_code/functions/markdown_html.h"

#include <QAbstractTextDocumentLayout>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextOption>
#include <QTextTable>

#include <set>
#include <vector>

namespace {

constexpr char16_t kZeroWidthSpace = 0x200B;

// Table rules are painted by the view into a one-pixel gap around and between the cells.
// The same grid drawn as collapsed cell borders costs the text layout several times over:
// laying out and painting a table then looks up the neighbours of every cell edge.
QString withCellGrid(QString html)
{
    return html.replace(QStringLiteral("<table>"),
                        QStringLiteral("<table border=\"0\" cellspacing=\"1\" cellpadding=\"4\">"));
}

// Whether the HTML shows any text: something other than white space outside its tags.
bool showsText(QStringView html)
{
    bool inTag = false;
    for (QChar c : html) {
        if (c == u'<')
            inTag = true;
        else if (c == u'>')
            inTag = false;
        else if (!inTag && !c.isSpace())
            return true;
    }
    return false;
}

// Lists and quotes nested deeper than kDeepestNesting lose their tags; an item of a list
// that lost its tags starts a line when text came before it. md4c writes only
// well-formed HTML and, with raw HTML read as text, every tag in it is its own.
QString withBoundedNesting(const QString &html)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)(ul|ol|blockquote|li)[ >]"));
    QString out;
    qsizetype copied = 0;
    std::vector<bool> dropped; // per open list or quote, whether its tags are left out
    int depth = 0;
    bool textSinceBreak = false;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const bool closing = match.capturedLength(1) > 0;
        bool drop = false;
        if (match.capturedView(2) == u"li") {
            drop = !dropped.empty() && dropped.back();
        } else if (!closing) {
            ++depth;
            drop = depth > kDeepestNesting;
            dropped.push_back(drop);
        } else if (!dropped.empty()) {
            --depth;
            drop = dropped.back();
            dropped.pop_back();
        }
        if (!drop)
            continue;
        const QStringView before = QStringView(html).mid(copied, match.capturedStart() - copied);
        textSinceBreak = textSinceBreak || showsText(before);
        out.append(before);
        if (!closing && match.capturedView(2) == u"li" && textSinceBreak) {
            out.append(QStringLiteral("<br>"));
            textSinceBreak = false;
        }
        const qsizetype end = html.indexOf(QLatin1Char('>'), match.capturedStart());
        copied = end < 0 ? html.size() : end + 1;
    }
    if (copied == 0)
        return html;
    out.append(QStringView(html).mid(copied));
    return out;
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
    setUndoRedoEnabled(false); // shown, never edited
    setDocumentMargin(0);      // the pane's padding is the answer's margin
    QTextOption option = defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setDefaultTextOption(option);
    setDefaultStyleSheet(QStringLiteral("table { margin-top: 6px; margin-bottom: 6px; }"));
}

void AnswerDocument::setAnswer(const QString &markdown)
{
    setHtml(withLayoutBreaks(withBoundedNesting(withCellGrid(markdownToHtml(markdown))), &m_breaksAdded));
}

QString AnswerDocument::withoutLayoutBreaks(QString shown) const
{
    return m_breaksAdded ? shown.remove(QChar(kZeroWidthSpace)) : shown;
}

QVariant AnswerDocument::loadResource(int, const QUrl &)
{
    return {};
}

QList<QRectF> AnswerDocument::tableRules() const
{
    QList<QRectF> rules;
    QAbstractTextDocumentLayout *layout = documentLayout();
    QList<QTextFrame *> frames = rootFrame()->childFrames();
    while (!frames.isEmpty()) {
        QTextFrame *frame = frames.takeLast();
        frames.append(frame->childFrames());
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table || table->rows() == 0 || table->columns() == 0)
            continue;
        const qreal padding = table->format().cellPadding();
        const qreal gap = table->format().cellSpacing();
        // Where cells begin and end across (the same for every row) and where each row
        // does (as tall as its tallest cell); a rule runs in the gap before each start
        // and after each end (a rule between two cells is both).
        const auto exact = [](qreal at) { return qRound(at * 64) / 64.0; }; // the layout's own steps
        std::set<qreal> across;
        std::vector<std::pair<qreal, qreal>> rows(table->rows(), {1e12, -1e12});
        QRectF grid;
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                if (cell.row() != row || cell.column() != column) // spanned
                    continue;
                const QRectF first = layout->blockBoundingRect(cell.firstCursorPosition().block());
                const QRectF last = layout->blockBoundingRect(cell.lastCursorPosition().block());
                const QRectF box = QRectF(first.topLeft(), QPointF(first.right(), last.bottom()))
                                       .adjusted(-padding, -padding, padding, padding);
                across.insert(exact(box.left() - gap));
                across.insert(exact(box.right()));
                rows[row].first = qMin(rows[row].first, box.top() - gap);
                rows[row].second = qMax(rows[row].second, box.bottom());
                grid |= box.adjusted(-gap, -gap, gap, gap);
            }
        }
        std::set<qreal> down;
        for (const auto &[top, bottom] : rows) {
            if (top > bottom) // every cell spanned from above
                continue;
            down.insert(exact(top));
            down.insert(exact(bottom));
        }
        for (qreal x : across)
            rules.append(QRectF(x, grid.top(), gap, grid.height()));
        for (qreal y : down)
            rules.append(QRectF(grid.left(), y, grid.width(), gap));
    }
    return rules;
}

QList<std::pair<int, int>> AnswerDocument::linkRanges() const
{
    QList<std::pair<int, int>> links;
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref().isEmpty())
                continue;
            const int end = fragment.position() + fragment.length();
            if (!links.isEmpty() && links.last().second == fragment.position())
                links.last().second = end;
            else
                links.append({fragment.position(), end});
        }
    }
    return links;
}

LaidOutAnswer layOutAnswer(const QString &markdown, const QFont &font, int width)
{
    LaidOutAnswer answer;
    answer.document = std::make_unique<AnswerDocument>();
    AnswerDocument *document = answer.document.get();
    document->setDefaultFont(font);
    document->setTextWidth(width);
    document->setAnswer(markdown);
    document->documentLayout()->documentSize(); // the whole layout, here
    answer.rules = document->tableRules();
    answer.links = document->linkRanges();
    answer.plainText = document->withoutLayoutBreaks(document->toPlainText());
    // Each line keeps the font it was last shaped with, and a font belongs to the thread
    // that loaded it: gone with that thread, it would be used again by the next paint.
    // Set anew, the next paint takes its font on its own thread.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (QTextLayout *lines = block.layout())
            lines->setFont(lines->font());
    }
    return answer;
}
