/*
 * Turns the Markdown parser's enter and leave calls into blocks of a text document, written at the
 * cursor that the runs writer owns. Enter and leave must come in pairs, because lists and quotes
 * are pushed on a stack and popped again, and the inset grows and shrinks with them. Blocks other
 * than rules go through openBlock, which applies the current inset and decides between reusing an
 * empty block and inserting one. Held text is flushed before the block is inspected or changed, so
 * that it lands in the block it belongs to.
 */
#include "answer_blocks_writer.h"

#include "custom_code/functions/answer_markdown_reader.h"
#include "custom_code/functions/answer_run_format.h"
#include "custom_code/functions/answer_runs_writer.h"

#include <QTextCursor>

namespace {

// The spacing of the answer's parts, in pixels: the same as the toolkit's HTML reader
// gives them, which the answers were shown with before.
constexpr qreal kBlockMargin = 12; // above and below paragraphs, quotes, code and lists
constexpr qreal kIndent = 40;      // a quote's margin on either side, a list level's indent

struct HeadingLook
{
    qreal top;
    qreal bottom;
    int sizeStep; // QTextFormat::FontSizeAdjustment
    bool bold;
};
// Indexed by level - 1. Level 6 has no margins and no character format of its own.
constexpr HeadingLook kHeadings[6] = {{18, 12, 3, true}, {16, 12, 2, true}, {14, 12, 1, true},
                                      {12, 12, 0, true}, {12, 4, -1, true}, {0, 0, 0, false}};

} // namespace

qreal AnswerInset::leftMargin() const
{
    // Lists push in from the left only: two lists inside one quote give 40 + 2 * 40 = 120 on the
    // left and 40 on the right.
    return sides + indent * kIndent;
}

AnswerBlocksWriter::AnswerBlocksWriter(AnswerRunsWriter &runs, AnswerRunFormat &format) : m_runs(runs), m_format(format)
{
}

void AnswerBlocksWriter::enterBlock(MD_BLOCKTYPE type, void *detail)
{
    switch (type) {
    case MD_BLOCK_QUOTE:
    case MD_BLOCK_UL:
    case MD_BLOCK_OL:
        enterContainer(type);
        break;
    case MD_BLOCK_LI:
        enterItem();
        break;
    case MD_BLOCK_P:
        openBlock(AnswerBlockSpec(kBlockMargin, kBlockMargin));
        break;
    case MD_BLOCK_H:
        // The bounds keep the index into kHeadings within its six rows.
        enterHeading(qBound(1, int(static_cast<MD_BLOCK_H_DETAIL *>(detail)->level), 6));
        break;
    case MD_BLOCK_CODE: {
        AnswerBlockSpec spec(kBlockMargin, kBlockMargin);
        spec.format.setNonBreakableLines(true);
        spec.charFormat = m_format.codeFormat();
        openBlock(spec);
        m_format.setCodeBlock(true);
        break;
    }
    case MD_BLOCK_HR:
        addRule();
        break;
    default:
        break;
    }
}

void AnswerBlocksWriter::leaveBlock(MD_BLOCKTYPE type)
{
    switch (type) {
    case MD_BLOCK_QUOTE:
    case MD_BLOCK_UL:
    case MD_BLOCK_OL:
        leaveContainer();
        break;
    case MD_BLOCK_H:
        m_format.setHeading(QTextCharFormat());
        break;
    case MD_BLOCK_CODE:
        leaveCode();
        break;
    // Paragraphs, items and rules need no closing, since the next block begun ends them.
    default:
        break;
    }
}

void AnswerBlocksWriter::enterHeading(int level)
{
    const HeadingLook &look = kHeadings[level - 1];
    AnswerBlockSpec spec(look.top, look.bottom);
    spec.format.setHeadingLevel(level);
    if (look.bold) {
        spec.charFormat.setProperty(QTextFormat::FontSizeAdjustment, look.sizeStep);
        spec.charFormat.setFontWeight(QFont::Bold);
    }
    // The same character format goes to the run format, for the heading's text, and to the block
    // itself; leaveBlock resets the former with an empty format.
    m_format.setHeading(spec.charFormat);
    openBlock(spec);
}

void AnswerBlocksWriter::leaveCode()
{
    // Must come before the code flag is dropped and before blockEmpty() is asked, as the last code
    // text may still be held.
    m_runs.flush();
    m_format.setCodeBlock(false);
    if (m_runs.blockEmpty()) { // code of no line: what comes next takes its block, and wraps
        QTextBlockFormat format = m_runs.cursor().blockFormat();
        format.clearProperty(QTextFormat::BlockNonBreakableLines);
        m_runs.cursor().setBlockFormat(format);
    }
}

void AnswerBlocksWriter::enterContainer(MD_BLOCKTYPE type)
{
    Container container;
    container.type = type;
    // Containers beyond the limit are counted and pushed too, so that each leave finds its own
    // entry. With a limit of 3, a fourth level changes neither inset nor format, and leaving it
    // just undoes the count.
    container.kept = ++m_depth <= kDeepestNesting;
    if (!container.kept) {
        m_containers.push_back(container);
        return;
    }
    if (type == MD_BLOCK_QUOTE) {
        m_containers.push_back(container);
        // The inset grows before openBlock so that the quote's first block already has its
        // margins. A paragraph that follows at once takes over this empty block and keeps its
        // quote level.
        m_inset.sides += kIndent;
        AnswerBlockSpec spec(kBlockMargin, kBlockMargin);
        spec.format.setProperty(QTextFormat::BlockQuoteLevel, 1);
        openBlock(spec);
        return;
    }
    // Looks through all outer containers, so a list in a quote in a list is nested too. It runs
    // before the push, or the list would find itself.
    for (const Container &outer : m_containers)
        container.nested = container.nested || (outer.kept && outer.type != MD_BLOCK_QUOTE);
    container.format.setStyle(type == MD_BLOCK_UL ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
    container.format.setIndent(++m_inset.indent);
    m_containers.push_back(container);
}

void AnswerBlocksWriter::leaveContainer()
{
    --m_depth;
    const Container container = m_containers.back();
    m_containers.pop_back();
    if (!container.kept)
        return;
    if (container.type == MD_BLOCK_QUOTE) {
        m_inset.sides -= kIndent;
        return;
    }
    --m_inset.indent;
    // The list's bottom margin goes to its last item's first block.
    if (!container.nested && container.lastItem.isValid()) {
        m_runs.flush();
        QTextCursor item(container.lastItem);
        // Holds the bottom margin alone, so the merge leaves the item's other settings as they
        // are. The separate cursor keeps the writing position where it was.
        QTextBlockFormat format;
        format.setBottomMargin(kBlockMargin);
        item.mergeBlockFormat(format);
    }
}

void AnswerBlocksWriter::enterItem()
{
    if (m_containers.empty())
        return;
    Container &list = m_containers.back();
    // The separator is added only after text, so an item that starts on an empty line leaves no
    // blank one.
    if (!list.kept) {
        // A line of the deepest item kept.
        if (m_runs.lineHasText())
            m_runs.appendLineSeparator();
        return;
    }
    // Only the first item of an outermost list gets the top margin of 12; later and nested items
    // get 0. The bottom stays 0 until leaveContainer knows which item is last.
    AnswerBlockSpec spec(!list.list && !list.nested ? kBlockMargin : 0);
    spec.listItem = true;
    openBlock(spec);
    QTextCursor &cursor = m_runs.cursor();
    // Needs the block that openBlock just made current: add() and createList() both turn that
    // block into the item.
    if (list.list)
        list.list->add(cursor.block());
    else
        list.list = cursor.createList(list.format);
    list.lastItem = cursor.block();
}

void AnswerBlocksWriter::addRule()
{
    m_runs.flush();
    QTextBlockFormat format;
    format.setTopMargin(0);
    format.setBottomMargin(0);
    format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength());
    // Merging keeps the rest of an empty block's format, such as its place in a list.
    if (m_runs.blockEmpty())
        m_runs.cursor().mergeBlockFormat(format);
    else
        m_runs.cursor().insertBlock(format, QTextCharFormat());
    m_runs.ruleWritten();
}

void AnswerBlocksWriter::openBlock(const AnswerBlockSpec &spec)
{
    m_runs.flush();
    QTextCursor &cursor = m_runs.cursor();
    const bool blockEmpty = m_runs.blockEmpty();
    QTextBlockFormat format;
    QTextCharFormat charFormat;
    // A quote's empty block (12 above, 12 below) followed by a level 5 heading (12, 4) becomes one
    // block with max(12, 12) = 12 above and 4 below.
    if (blockEmpty) {
        format = cursor.blockFormat();
        charFormat = cursor.blockCharFormat();
        format.setTopMargin(qMax(format.topMargin(), spec.top));
    } else {
        format.setTopMargin(spec.top);
    }
    format.setBottomMargin(spec.bottom);
    format.setLeftMargin(m_inset.sides);
    format.setRightMargin(m_inset.sides);
    // A further paragraph of an item is no list item itself, so it is indented by the list depth
    // to line up with the item's text. An item's still empty block keeps its indent of 0, or the
    // depth would count twice.
    if (spec.listItem)
        format.setIndent(0); // the list's indent is the item's
    else if (m_inset.indent > 0 && !(blockEmpty && isItemOfInnermostList(cursor.block())))
        format.setIndent(m_inset.indent);
    // Merged last, so a block's own formats win over the values set above.
    format.merge(spec.format);
    charFormat.merge(spec.charFormat);
    if (blockEmpty) {
        cursor.setBlockFormat(format);
        cursor.setBlockCharFormat(charFormat);
    } else {
        cursor.insertBlock(format, charFormat);
    }
    m_runs.blockBegun();
}

bool AnswerBlocksWriter::isItemOfInnermostList(const QTextBlock &block) const
{
    // Searches from the innermost container outwards, past quotes and lists that were not kept;
    // the first kept list decides. itemNumber() is -1 for a block outside that list, and a list
    // that is gone gives false.
    for (auto it = m_containers.rbegin(); it != m_containers.rend(); ++it) {
        if (it->kept && it->type != MD_BLOCK_QUOTE)
            return it->list && it->list->itemNumber(block) >= 0;
    }
    return false;
}
