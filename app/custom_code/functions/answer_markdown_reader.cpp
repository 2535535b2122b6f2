#include "answer_markdown_reader.h"

#include "custom_code/functions/markdown_html.h"
#include "custom_code/functions/markdown_written_text.h"

#include <QByteArray>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <md4c.h>

#include <optional>
#include <vector>

namespace {

constexpr char16_t kZeroWidthSpace = 0x200B;
constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kReplacement = 0xFFFD;

// The spacing of the answer's parts, in pixels: the same as the toolkit's HTML reader
// gives them, which the answers were shown with before.
constexpr qreal kBlockMargin = 12; // above and below paragraphs, quotes, code and lists
constexpr qreal kIndent = 40;      // a quote's margin on either side, a list level's indent
constexpr qreal kTableMargin = 6;  // above and below a table
constexpr qreal kCellPadding = 4;

struct HeadingLook
{
    qreal top;
    qreal bottom;
    int sizeStep; // QTextFormat::FontSizeAdjustment
    bool bold;
};
constexpr HeadingLook kHeadings[6] = {{18, 12, 3, true}, {16, 12, 2, true}, {14, 12, 1, true},
                                      {12, 12, 0, true}, {12, 4, -1, true}, {0, 0, 0, false}};

bool collapses(QChar c)
{
    return c.isSpace() && c != QChar::Nbsp && c != QChar::ParagraphSeparator;
}

// Whether a break may stand before c: never inside a surrogate pair, nor before a mark
// or a joiner that belongs to the character before it.
bool mayBreakBefore(QChar c, QChar previous)
{
    return !c.isLowSurrogate() && !c.isMark() && c.unicode() != 0x200D && previous.unicode() != 0x200D;
}

// The direction of the first letter that has one.
std::optional<Qt::LayoutDirection> firstStrongDirection(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i).unicode(), text.at(i + 1).unicode());
            ++i;
        }
        switch (QChar::direction(c)) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return std::nullopt;
}

// md4c's parse of an answer written into a document. Blocks follow the rules of the
// toolkit's HTML reader: a block that is still empty when the next begins (a list item
// before its first paragraph, a quote before its first line) becomes that block, taking
// the larger top margin and the new bottom one.
class AnswerWriter
{
public:
    AnswerWriter(QTextDocument *document, QString codeFamily) : m_cursor(document), m_codeFamily(std::move(codeFamily))
    {
        m_codeFormat.setFontFamilies({m_codeFamily});
    }

    bool write(const QString &markdown)
    {
        const QByteArray source = markdown.toUtf8();
        MD_PARSER parser{};
        parser.flags = answerMarkdownFlags();
        parser.enter_block = [](MD_BLOCKTYPE type, void *detail, void *self) {
            static_cast<AnswerWriter *>(self)->enterBlock(type, detail);
            return 0;
        };
        parser.leave_block = [](MD_BLOCKTYPE type, void *, void *self) {
            static_cast<AnswerWriter *>(self)->leaveBlock(type);
            return 0;
        };
        parser.enter_span = [](MD_SPANTYPE type, void *detail, void *self) {
            static_cast<AnswerWriter *>(self)->enterSpan(type, detail);
            return 0;
        };
        parser.leave_span = [](MD_SPANTYPE type, void *, void *self) {
            static_cast<AnswerWriter *>(self)->leaveSpan(type);
            return 0;
        };
        parser.text = [](MD_TEXTTYPE type, const MD_CHAR *text, MD_SIZE size, void *self) {
            static_cast<AnswerWriter *>(self)->addText(type, text, size);
            return 0;
        };
        QTextCursor edit = m_cursor;
        edit.beginEditBlock(); // the layout hears of the whole answer once
        md_parse(source.constData(), MD_SIZE(source.size()), &parser, this);
        flush();
        edit.endEditBlock();
        return m_breaksAdded;
    }

private:
    // A list or a quote being read.
    struct Container
    {
        MD_BLOCKTYPE type = MD_BLOCK_DOC;
        bool kept = true;    // false beyond kDeepestNesting: its items are lines of the deepest kept one
        bool nested = false; // a list inside another list has no margins of its own
        QTextListFormat format;
        // Made with the first item; gone when a list inside took its only item's block.
        QPointer<QTextList> list;
        QTextBlock lastItem;
    };

    // What a block asks for: its margins above and below, and formats of its own.
    struct BlockSpec
    {
        BlockSpec(qreal top = 0, qreal bottom = 0) : top(top), bottom(bottom) { }

        qreal top;
        qreal bottom;
        QTextBlockFormat format;
        QTextCharFormat charFormat;
        bool listItem = false;
    };

    // The table being read, and what its cells replace while they are read.
    struct TableState
    {
        QTextTable *table;
        int row = -1;
        int column = -1;
        int outerIndent;
        qreal outerSides;
    };

    void enterBlock(MD_BLOCKTYPE type, void *detail)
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
            openBlock(BlockSpec(kBlockMargin, kBlockMargin));
            break;
        case MD_BLOCK_H: {
            const int level = qBound(1, int(static_cast<MD_BLOCK_H_DETAIL *>(detail)->level), 6);
            const HeadingLook &look = kHeadings[level - 1];
            BlockSpec spec(look.top, look.bottom);
            spec.format.setHeadingLevel(level);
            if (look.bold) {
                spec.charFormat.setProperty(QTextFormat::FontSizeAdjustment, look.sizeStep);
                spec.charFormat.setFontWeight(QFont::Bold);
            }
            m_heading = spec.charFormat;
            openBlock(spec);
            formatChanged();
            break;
        }
        case MD_BLOCK_CODE: {
            BlockSpec spec(kBlockMargin, kBlockMargin);
            spec.format.setNonBreakableLines(true);
            spec.charFormat = m_codeFormat;
            openBlock(spec);
            m_codeBlock = true;
            formatChanged();
            break;
        }
        case MD_BLOCK_HR:
            addRule();
            break;
        case MD_BLOCK_TABLE:
            enterTable(*static_cast<MD_BLOCK_TABLE_DETAIL *>(detail));
            break;
        case MD_BLOCK_TR:
            if (m_table) {
                ++m_table->row;
                m_table->column = -1;
            }
            break;
        case MD_BLOCK_TH:
        case MD_BLOCK_TD:
            enterCell(type == MD_BLOCK_TH, static_cast<MD_BLOCK_TD_DETAIL *>(detail)->align);
            break;
        default:
            break;
        }
    }

    void leaveBlock(MD_BLOCKTYPE type)
    {
        switch (type) {
        case MD_BLOCK_QUOTE:
        case MD_BLOCK_UL:
        case MD_BLOCK_OL:
            leaveContainer();
            break;
        case MD_BLOCK_H:
            m_heading = QTextCharFormat();
            formatChanged();
            break;
        case MD_BLOCK_CODE:
            flush();
            m_codeBlock = false;
            if (m_blockEmpty) { // code of no line: what comes next takes its block, and wraps
                QTextBlockFormat format = m_cursor.blockFormat();
                format.clearProperty(QTextFormat::BlockNonBreakableLines);
                m_cursor.setBlockFormat(format);
            }
            formatChanged();
            break;
        case MD_BLOCK_TH:
        case MD_BLOCK_TD:
            flush();
            m_headerCell = false;
            m_skippedCell = false;
            formatChanged();
            break;
        case MD_BLOCK_TABLE:
            leaveTable();
            break;
        default:
            break;
        }
    }

    void enterContainer(MD_BLOCKTYPE type)
    {
        Container container;
        container.type = type;
        container.kept = ++m_depth <= kDeepestNesting;
        if (!container.kept) {
            m_containers.push_back(container);
            return;
        }
        if (type == MD_BLOCK_QUOTE) {
            m_containers.push_back(container);
            m_sides += kIndent;
            BlockSpec spec(kBlockMargin, kBlockMargin);
            spec.format.setProperty(QTextFormat::BlockQuoteLevel, 1);
            openBlock(spec);
            return;
        }
        for (const Container &outer : m_containers)
            container.nested = container.nested || (outer.kept && outer.type != MD_BLOCK_QUOTE);
        container.format.setStyle(type == MD_BLOCK_UL ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
        container.format.setIndent(++m_indent);
        m_containers.push_back(container);
    }

    void leaveContainer()
    {
        --m_depth;
        const Container container = m_containers.back();
        m_containers.pop_back();
        if (!container.kept)
            return;
        if (container.type == MD_BLOCK_QUOTE) {
            m_sides -= kIndent;
            return;
        }
        --m_indent;
        // The list's bottom margin goes to its last item's first block.
        if (!container.nested && container.lastItem.isValid()) {
            flush();
            QTextCursor item(container.lastItem);
            QTextBlockFormat format;
            format.setBottomMargin(kBlockMargin);
            item.mergeBlockFormat(format);
        }
    }

    void enterItem()
    {
        if (m_containers.empty())
            return;
        Container &list = m_containers.back();
        if (!list.kept) {
            // A line of the deepest item kept.
            if (m_lineHasText) {
                appendSeparator(kLineSeparator);
                m_lineHasText = false;
            }
            return;
        }
        BlockSpec spec(!list.list && !list.nested ? kBlockMargin : 0);
        spec.listItem = true;
        openBlock(spec);
        if (list.list)
            list.list->add(m_cursor.block());
        else
            list.list = m_cursor.createList(list.format);
        list.lastItem = m_cursor.block();
    }

    void enterTable(const MD_BLOCK_TABLE_DETAIL &detail)
    {
        flush();
        const int rows = int(detail.head_row_count + detail.body_row_count);
        const int columns = int(detail.col_count);
        if (rows <= 0 || columns <= 0)
            return;
        QTextTableFormat format;
        format.setBorder(0);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Outset);
        format.setBorderBrush(Qt::darkGray);
        format.setCellSpacing(1); // the rules' pixel
        format.setCellPadding(kCellPadding);
        format.setHeaderRowCount(int(detail.head_row_count));
        format.setColumnWidthConstraints(QList<QTextLength>(columns));
        format.setTopMargin(kTableMargin);
        format.setBottomMargin(kTableMargin);
        format.setLeftMargin(m_sides + m_indent * kIndent);
        format.setRightMargin(m_sides);
        m_table = TableState{m_cursor.insertTable(rows, columns, format), -1, -1, m_indent, m_sides};
        // Cells begin with no indent and no margin of their own.
        m_indent = 0;
        m_sides = 0;
    }

    void enterCell(bool header, MD_ALIGN align)
    {
        flush();
        if (!m_table || ++m_table->column >= m_table->table->columns() || m_table->row >= m_table->table->rows()) {
            m_skippedCell = true;
            return;
        }
        QTextTable *table = m_table->table;
        m_cursor = table->cellAt(m_table->row, m_table->column).firstCursorPosition();
        m_blockEmpty = true;
        m_headerCell = header;
        BlockSpec spec;
        switch (align) {
        case MD_ALIGN_LEFT:
            spec.format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
            break;
        case MD_ALIGN_CENTER:
            spec.format.setAlignment(Qt::AlignHCenter);
            break;
        case MD_ALIGN_RIGHT:
            spec.format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
            break;
        default:
            spec.format.setAlignment(header ? Qt::AlignCenter : Qt::AlignLeft);
            break;
        }
        if (header)
            spec.charFormat.setFontWeight(QFont::Bold);
        openBlock(spec);
        formatChanged();
    }

    // Every cell takes the direction of the table's first letter, as the text of one
    // paragraph does: its cells line up at one side, whichever letters each holds.
    void leaveTable()
    {
        if (!m_table)
            return;
        flush();
        QTextTable *table = m_table->table;
        const QTextBlock first = table->document()->findBlock(table->firstPosition());
        const auto inTable = [table](const QTextBlock &block) {
            return block.isValid() && block.position() <= table->lastPosition();
        };
        std::optional<Qt::LayoutDirection> direction;
        for (QTextBlock block = first; inTable(block) && !direction; block = block.next())
            direction = firstStrongDirection(block.text());
        QTextBlockFormat cellDirection;
        cellDirection.setLayoutDirection(direction.value_or(Qt::LeftToRight));
        for (QTextBlock block = first; inTable(block); block = block.next())
            QTextCursor(block).mergeBlockFormat(cellDirection);
        // A right-to-left table stands where its text begins: at the right.
        if (direction == Qt::RightToLeft) {
            QTextTableFormat format = table->format();
            format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
            table->setFormat(format);
        }
        // The answer goes on after the line that ends the table.
        m_cursor = table->lastCursorPosition();
        m_cursor.movePosition(QTextCursor::NextBlock);
        m_indent = m_table->outerIndent;
        m_sides = m_table->outerSides;
        m_table.reset();
        // The line after the table stays empty, unless the last cell was: then it takes
        // what comes next (as the HTML reader did).
        m_lineHasText = false;
    }

    void addRule()
    {
        flush();
        QTextBlockFormat format;
        format.setTopMargin(0);
        format.setBottomMargin(0);
        format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength());
        if (m_blockEmpty)
            m_cursor.mergeBlockFormat(format);
        else
            m_cursor.insertBlock(format, QTextCharFormat());
        m_blockEmpty = false;
        m_lineHasText = false;
    }

    // Begins a block, or makes the empty one before it this block.
    void openBlock(const BlockSpec &spec)
    {
        flush();
        QTextBlockFormat format;
        QTextCharFormat charFormat;
        if (m_blockEmpty) {
            format = m_cursor.blockFormat();
            charFormat = m_cursor.blockCharFormat();
            format.setTopMargin(qMax(format.topMargin(), spec.top));
        } else {
            format.setTopMargin(spec.top);
        }
        format.setBottomMargin(spec.bottom);
        format.setLeftMargin(m_sides);
        format.setRightMargin(m_sides);
        if (spec.listItem)
            format.setIndent(0); // the list's indent is the item's
        else if (m_indent > 0 && !(m_blockEmpty && isItemOfInnermostList(m_cursor.block())))
            format.setIndent(m_indent);
        format.merge(spec.format);
        charFormat.merge(spec.charFormat);
        if (m_blockEmpty) {
            m_cursor.setBlockFormat(format);
            m_cursor.setBlockCharFormat(charFormat);
        } else {
            m_cursor.insertBlock(format, charFormat);
        }
        m_blockEmpty = true;
        m_dropSpace = true;
        m_lineHasText = false;
        m_run = 0;
    }

    bool isItemOfInnermostList(const QTextBlock &block) const
    {
        for (auto it = m_containers.rbegin(); it != m_containers.rend(); ++it) {
            if (it->kept && it->type != MD_BLOCK_QUOTE)
                return it->list && it->list->itemNumber(block) >= 0;
        }
        return false;
    }

    void enterSpan(MD_SPANTYPE type, void *detail)
    {
        if (m_image > 0) {
            m_image += type == MD_SPAN_IMG; // an image's description is plain text
            return;
        }
        switch (type) {
        case MD_SPAN_EM:
            ++m_italic;
            break;
        case MD_SPAN_STRONG:
            ++m_bold;
            break;
        case MD_SPAN_CODE:
            ++m_codeSpan;
            break;
        case MD_SPAN_A: {
            const QString address = linkAddress(static_cast<MD_SPAN_A_DETAIL *>(detail)->href);
            m_link = isPermittedLink(address) ? address : QString();
            break;
        }
        case MD_SPAN_IMG:
            takeFormat(); // the description's, to the image's end
            m_image = 1;
            return;
        default:
            break;
        }
        formatChanged();
    }

    void leaveSpan(MD_SPANTYPE type)
    {
        if (m_image > 0) {
            m_image -= type == MD_SPAN_IMG;
            if (m_image > 0)
                return;
        } else {
            switch (type) {
            case MD_SPAN_EM:
                --m_italic;
                break;
            case MD_SPAN_STRONG:
                --m_bold;
                break;
            case MD_SPAN_CODE:
                --m_codeSpan;
                break;
            case MD_SPAN_A:
                m_link.clear();
                break;
            default:
                break;
            }
        }
        formatChanged();
    }

    void addText(MD_TEXTTYPE type, const MD_CHAR *text, MD_SIZE size)
    {
        if (m_skippedCell)
            return;
        switch (type) {
        case MD_TEXT_NULLCHAR:
            appendText(QString(QChar(kReplacement)));
            break;
        case MD_TEXT_BR:
            if (m_image > 0)
                appendText(u" ");
            else
                appendSeparator(kLineSeparator);
            break;
        case MD_TEXT_SOFTBR:
            appendText(u"\n");
            break;
        case MD_TEXT_ENTITY:
            appendText(entityText(text, size));
            break;
        default:
            if (m_codeBlock)
                appendCode(QString::fromUtf8(text, qsizetype(size)));
            else
                appendText(QString::fromUtf8(text, qsizetype(size)));
            break;
        }
    }

    // Text as the HTML reader takes it: white space collapsed to one space and none at
    // the start of a line; a paragraph separator begins a new block.
    void appendText(QStringView text)
    {
        takeFormat();
        for (const QChar c : text) {
            if (collapses(c)) {
                m_run = 0;
                if (m_dropSpace)
                    continue;
                m_dropSpace = true;
                append(u' ');
                continue;
            }
            if (c == QChar::ParagraphSeparator) {
                newLineBlock();
                continue;
            }
            m_dropSpace = false;
            if (c == kZeroWidthSpace) {
                m_run = 0;
            } else {
                if (m_run >= kLongestUnbrokenRun && mayBreakBefore(c, m_previous)) {
                    m_pending.append(QChar(kZeroWidthSpace));
                    m_breaksAdded = true;
                    m_run = 0;
                }
                ++m_run;
            }
            append(c);
        }
    }

    // A code block's text keeps its spaces; every line is a block of its own.
    void appendCode(QStringView text)
    {
        takeFormat();
        for (const QChar c : text) {
            if (c == u'\n' || c == QChar::ParagraphSeparator)
                newLineBlock();
            else if (c != u'\r')
                append(c);
        }
    }

    void appendSeparator(char16_t separator)
    {
        takeFormat();
        append(QChar(separator));
        m_dropSpace = true;
        m_lineHasText = false;
        m_run = 0;
    }

    void append(QChar c)
    {
        m_pending.append(c);
        m_previous = c;
        m_blockEmpty = false;
        m_lineHasText = true;
    }

    // Ends the line's block and begins the next with its format; the margin below goes
    // to the last of them.
    void newLineBlock()
    {
        flush();
        QTextBlockFormat format = m_cursor.blockFormat();
        if (format.hasProperty(QTextFormat::BlockBottomMargin)) {
            QTextBlockFormat above = format;
            above.clearProperty(QTextFormat::BlockBottomMargin);
            m_cursor.setBlockFormat(above);
        }
        format.clearProperty(QTextFormat::BlockTopMargin);
        m_cursor.insertBlock(format, m_pendingFormat);
        m_blockEmpty = false;
        m_lineHasText = false;
        m_dropSpace = !m_codeBlock;
        m_run = 0;
    }

    void formatChanged() { m_formatChanged = true; }

    void takeFormat()
    {
        if (!m_formatChanged)
            return;
        m_formatChanged = false;
        if (m_image > 0)
            return;
        QTextCharFormat format = m_heading;
        if (m_bold > 0 || m_headerCell)
            format.setFontWeight(QFont::Bold);
        if (m_italic > 0)
            format.setFontItalic(true);
        if (m_codeSpan > 0 || m_codeBlock)
            format.setFontFamilies({m_codeFamily});
        if (!m_link.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorHref(m_link);
            format.setFontUnderline(true);
        }
        if (format == m_pendingFormat)
            return;
        flush();
        m_pendingFormat = format;
    }

    void flush()
    {
        if (m_pending.isEmpty())
            return;
        m_cursor.insertText(m_pending, m_pendingFormat);
        m_pending.clear();
    }

    QTextCursor m_cursor;
    const QString m_codeFamily;
    QTextCharFormat m_codeFormat;

    // Blocks
    std::vector<Container> m_containers;
    int m_depth = 0;   // of lists and quotes, kept or not
    int m_indent = 0;  // kept lists around the text
    qreal m_sides = 0; // margin on either side, of the kept quotes around the text
    std::optional<TableState> m_table;
    bool m_blockEmpty = true;   // the block at the cursor holds nothing yet
    bool m_lineHasText = false; // since the block or its last line separator began
    bool m_codeBlock = false;
    bool m_headerCell = false;
    bool m_skippedCell = false; // a cell beyond the table's columns
    QTextCharFormat m_heading;

    // Spans
    int m_bold = 0;
    int m_italic = 0;
    int m_codeSpan = 0;
    int m_image = 0; // images nest in image descriptions
    QString m_link;  // the permitted address of the link being read

    // Text not yet written, all in one format
    QString m_pending;
    QTextCharFormat m_pendingFormat;
    bool m_formatChanged = true;
    bool m_dropSpace = true;
    QChar m_previous;
    qsizetype m_run = 0;
    bool m_breaksAdded = false;
};

} // namespace

bool writeAnswerMarkdown(QTextDocument *document, const QString &markdown, const QString &codeFamily)
{
    return AnswerWriter(document, codeFamily).write(markdown);
}
