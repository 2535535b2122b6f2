#include "answer_document.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextOption>
#include <QTextTable>

#include <set>
#include <vector>

namespace {

constexpr char16_t kZeroWidthSpace = 0x200B;

// The document's tables, nested ones too.
QList<QTextTable *> tablesOf(const QTextDocument *document)
{
    QList<QTextTable *> tables;
    QList<QTextFrame *> frames = document->rootFrame()->childFrames();
    while (!frames.isEmpty()) {
        QTextFrame *frame = frames.takeLast();
        frames.append(frame->childFrames());
        auto *table = qobject_cast<QTextTable *>(frame);
        if (table && table->rows() > 0 && table->columns() > 0)
            tables.append(table);
    }
    return tables;
}

// Whether the cell is the one that begins at its row and column, not one spanned into it.
bool beginsAt(const QTextTableCell &cell, int row, int column)
{
    return cell.row() == row && cell.column() == column;
}

qreal topPadding(const QTextTable *table, const QTextTableCell &cell)
{
    const QTextCharFormat format = cell.format();
    return format.hasProperty(QTextFormat::TableCellTopPadding)
        ? format.doubleProperty(QTextFormat::TableCellTopPadding)
        : table->format().cellPadding();
}

} // namespace

AnswerFonts answerFonts(const QFont &text)
{
    const QFont code = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return {text, code.families().value(0, code.family())};
}

AnswerDocument::AnswerDocument(QObject *parent) : QTextDocument(parent)
{
    setUndoRedoEnabled(false); // shown, never edited
    setDocumentMargin(0);      // the pane's padding is the answer's margin
    QTextOption option = defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setDefaultTextOption(option);
}

void AnswerDocument::setAnswer(const QString &markdown, const QString &codeFamily)
{
    if (!isEmpty())
        clear();
    m_breaksAdded = writeAnswerMarkdown(this, markdown, codeFamily);
}

QString AnswerDocument::withoutLayoutBreaks(QString shown) const
{
    return m_breaksAdded ? shown.remove(QChar(kZeroWidthSpace)) : shown;
}

QVariant AnswerDocument::loadResource(int, const QUrl &)
{
    return {};
}

void AnswerDocument::alignRowBaselines()
{
    documentLayout()->documentSize();
    QTextCursor edit(this);
    edit.beginEditBlock(); // one layout for every cell moved
    for (QTextTable *table : tablesOf(this)) {
        for (int row = 0; row < table->rows(); ++row) {
            // How far below the row's top each cell's first baseline lies.
            std::vector<std::pair<QTextTableCell, qreal>> baselines;
            qreal lowest = 0;
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                const QTextLayout *lines = cell.firstCursorPosition().block().layout();
                if (!beginsAt(cell, row, column) || !lines || lines->lineCount() == 0)
                    continue;
                const QTextLine first = lines->lineAt(0);
                const qreal baseline = topPadding(table, cell) + first.y() + first.ascent();
                baselines.emplace_back(cell, baseline);
                lowest = qMax(lowest, baseline);
            }
            for (auto &[cell, baseline] : baselines) {
                if (lowest - baseline < 1.0 / 64) // the layout's own step
                    continue;
                QTextCharFormat format = cell.format();
                format.setProperty(QTextFormat::TableCellTopPadding, topPadding(table, cell) + lowest - baseline);
                cell.setFormat(format);
            }
        }
    }
    edit.endEditBlock();
    documentLayout()->documentSize();
}

QList<QRectF> AnswerDocument::tableRules() const
{
    QList<QRectF> rules;
    QAbstractTextDocumentLayout *layout = documentLayout();
    for (const QTextTable *table : tablesOf(this)) {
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
                if (!beginsAt(cell, row, column))
                    continue;
                const QRectF first = layout->blockBoundingRect(cell.firstCursorPosition().block());
                const QRectF last = layout->blockBoundingRect(cell.lastCursorPosition().block());
                const QRectF box = QRectF(first.topLeft(), QPointF(first.right(), last.bottom()))
                                       .adjusted(-padding, -topPadding(table, cell), padding, padding);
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

LaidOutAnswer layOutAnswer(const QString &markdown, const AnswerFonts &fonts, int width)
{
    LaidOutAnswer answer;
    answer.document = std::make_unique<AnswerDocument>();
    AnswerDocument *document = answer.document.get();
    document->setDefaultFont(fonts.text);
    document->setTextWidth(width);
    document->setAnswer(markdown, fonts.codeFamily);
    document->alignRowBaselines(); // the whole layout, here
    answer.rules = document->tableRules();
    answer.links = document->linkRanges();
    answer.plainText = document->withoutLayoutBreaks(document->toPlainText());
    // Each line keeps the font engine it was last shaped with, and an engine belongs to
    // the thread that loaded it: gone with that thread, it would be used again by the
    // next paint. Set anew, the layout drops that engine and keeps its lines, so the next
    // paint takes its engine on its own thread. Qt documents neither half of this;
    // tst_answer_document checks both.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (QTextLayout *lines = block.layout())
            lines->setFont(lines->font());
    }
    return answer;
}
