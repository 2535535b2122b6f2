#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The content of one exported PDF as a list of blocks placed top to bottom. Sizes are
// in points.

struct PdfRun
{
    QString text;
    qreal size = 11;
    bool bold = false;
    QColor color = Qt::black;
    bool operator==(const PdfRun &other) const = default;
};

struct PdfBlock
{
    enum class Kind { Text, Space, Rule, CodeLine };
    Kind kind = Kind::Text;
    // Text: styled runs in one direction, inset on the left and at the bottom.
    QList<PdfRun> runs;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    qreal indent = 0;
    qreal bottomInset = 0;
    // Space: its height. Rule: its thickness, in a band 16 points high.
    qreal height = 0;
    QColor color;
    // CodeLine: the line, in a grey box of the full width.
    QString code;
};

using PdfBlockList = QList<PdfBlock>;

namespace pdfColors {
inline const QColor kPromptLabel{0x37, 0x47, 0x4F}; // also inline code
inline const QColor kAnswerLabel{0x15, 0x65, 0xC0};
inline const QColor kHeaderVendor{0x61, 0x61, 0x61};
inline const QColor kCodeBackground{0xEE, 0xEE, 0xEE};
inline const QColor kMarkdownRule{0xBD, 0xBD, 0xBD};
inline const QColor kExchangeRule{0xE0, 0xE0, 0xE0};
} // namespace pdfColors

// Replaces the symbols the document's fonts lack with ASCII stand-ins ("✓" -> "[x]", ...).
QString sanitize(QString text);
// Whether the text holds a letter of the Arabic blocks.
bool hasArabic(const QString &text);
Qt::LayoutDirection dirFor(const QString &text);

// The styled runs of one paragraph piece: **bold** and `code` read, nothing else.
QList<PdfRun> inlineSpans(const QString &text, qreal fontSize);
// A paragraph cut into pieces of at most 1,200 UTF-16 units (at a space where one
// falls at 800 or later), each its own block.
void addPara(PdfBlockList &blocks, const QString &text, qreal fontSize, const QString &bullet = QString(),
             qreal indent = 0);
void addCodeLine(PdfBlockList &blocks, const QString &line);
// The blocks of one prompt or answer: headings, lists, rules, fenced code, paragraphs.
void renderMarkdown(PdfBlockList &blocks, const QString &text);

PdfBlock pdfRule(qreal thickness, const QColor &color);

inline PdfBlock pdfSpace(qreal height)
{
    PdfBlock block;
    block.kind = PdfBlock::Kind::Space;
    block.height = height;
    return block;
}
