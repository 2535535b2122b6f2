#include "pdf_document.h"

#include "tessel/util/resource_font.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

constexpr qreal kMargin = 56.69;      // 2 cm
constexpr qreal kRuleBand = 16;
constexpr qreal kHeaderGap = 12;
constexpr qreal kCodePadX = 8;
constexpr qreal kCodePadY = 2;
constexpr qreal kCodeSize = 9.5;

// Arabic text takes Noto Naskh Arabic first; other text takes Noto Sans first, so its
// punctuation comes from the face whose glyphs map back to their characters (the
// extractors read a Naskh full stop as nothing).
QFont documentFont(qreal size, bool bold, Qt::LayoutDirection direction = Qt::RightToLeft)
{
    QFont font;
    QStringList families = pdfFontFamilies();
    if (direction == Qt::LeftToRight)
        std::reverse(families.begin(), families.end());
    font.setFamilies(families);
    font.setPointSizeF(size);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setKerning(true);
    return font;
}

// The lines of one text laid out at a width, handed out one by one, a stretch of the text
// at a time. Before it breaks a line, Qt reads on to the end of the word that crosses
// the width, so a text with no break opportunity in it (a minified line of code) costs
// the square of its length when laid out whole. A stretch of a few thousand units is
// laid out instead, and all its lines but the last are kept: the last may have been cut
// by the stretch's end, while every line before it was broken where the whole text
// breaks. The next stretch starts where the last line started.
class LineFlow
{
public:
    LineFlow(const QList<PdfRun> &runs, Qt::LayoutDirection direction, qreal width, QPaintDevice *device)
        : m_width(width)
    {
        for (const PdfRun &run : runs) {
            QTextLayout::FormatRange range;
            range.start = int(m_text.size());
            range.length = int(run.text.size());
            range.format.setFont(QFont(documentFont(run.size, run.bold, direction), device));
            range.format.setForeground(run.color);
            m_formats.append(range);
            m_text += run.text;
        }
        const qreal baseSize = runs.isEmpty() ? 11 : runs.first().size;
        m_font = QFont(documentFont(baseSize, false, direction), device);
        m_option = QTextOption(direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        m_option.setTextDirection(direction);
        m_option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

    // Moves to the next line; false after the last one.
    bool next()
    {
        if (++m_line < m_lines)
            return true;
        if (m_layout && m_end == m_text.size())
            return false;
        layOutStretchFrom(m_end);
        m_line = 0;
        return m_lines > 0;
    }

    bool isLast() const { return m_end == m_text.size() && m_line == m_lines - 1; }
    qreal height() const { return m_layout->lineAt(m_line).height(); }
    // Draws the line with its top at `top`, the layout's left edge at `left`.
    void draw(QPainter &painter, qreal left, qreal top) const
    {
        const QTextLine line = m_layout->lineAt(m_line);
        line.draw(&painter, QPointF(left, top - line.y()));
    }

private:
    static constexpr qsizetype kStretch = 2048;

    void layOutStretchFrom(qsizetype from)
    {
        // A stretch that ends within its first line (many units of no width) is taken
        // longer until it holds a second line.
        for (qsizetype length = kStretch;; length *= 2) {
            qsizetype end = std::min(m_text.size(), from + length);
            if (end < m_text.size() && m_text.at(end - 1).isHighSurrogate())
                --end;
            layOut(from, end);
            const int count = m_layout->lineCount();
            if (end == m_text.size()) {
                m_end = end;
                m_lines = count;
                return;
            }
            if (count >= 2) {
                m_end = from + m_layout->lineAt(count - 1).textStart();
                m_lines = count - 1;
                return;
            }
        }
    }

    void layOut(qsizetype from, qsizetype end)
    {
        QList<QTextLayout::FormatRange> formats;
        for (const QTextLayout::FormatRange &range : std::as_const(m_formats)) {
            const qsizetype start = std::max<qsizetype>(range.start, from);
            const qsizetype stop = std::min<qsizetype>(range.start + range.length, end);
            if (start < stop)
                formats.append({int(start - from), int(stop - start), range.format});
        }
        m_layout = std::make_unique<QTextLayout>(m_text.mid(from, end - from), m_font);
        m_layout->setFormats(formats);
        m_layout->setTextOption(m_option);
        m_layout->setCacheEnabled(true);
        m_layout->beginLayout();
        qreal y = 0;
        for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
            line.setLineWidth(m_width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        m_layout->endLayout();
    }

    QString m_text;
    QList<QTextLayout::FormatRange> m_formats;
    QFont m_font;
    QTextOption m_option;
    qreal m_width;
    std::unique_ptr<QTextLayout> m_layout; // the stretch being handed out
    qsizetype m_end = 0;                   // where its kept lines end in the text
    int m_lines = 0;                       // how many of its lines are kept
    int m_line = -1;
};

// Places blocks down the pages, starting a page (with its header) when the next line
// does not fit.
class PageFlow
{
public:
    PageFlow(QPdfWriter &writer, QPainter &painter, QString title, QString vendor)
        : m_writer(writer)
        , m_painter(painter)
        , m_title(std::move(title))
        , m_vendor(std::move(vendor))
    {
        const QRectF area = writer.pageLayout().paintRect(QPageLayout::Point);
        m_width = area.width();
        m_bottom = area.height();
        drawHeader();
    }

    void place(const PdfBlock &block)
    {
        switch (block.kind) {
        case PdfBlock::Kind::Space:
            m_y = qMin(m_y + block.height, m_bottom);
            break;
        case PdfBlock::Kind::Rule: {
            ensureRoom(kRuleBand);
            const qreal thickness = block.height > 0 ? block.height : 1;
            m_painter.fillRect(QRectF(0, m_y + (kRuleBand - thickness) / 2, m_width, thickness), block.color);
            m_y += kRuleBand;
            break;
        }
        case PdfBlock::Kind::CodeLine:
            placeCode(block.code);
            break;
        case PdfBlock::Kind::Text:
            placeText(block);
            break;
        }
    }

private:
    void ensureRoom(qreal height)
    {
        if (m_y + height > m_bottom && m_y > m_contentTop) {
            if (!m_writer.newPage())
                throw std::runtime_error("the PDF writer could not start a page");
            drawHeader();
        }
    }

    void drawHeader()
    {
        m_y = 0;
        LineFlow title({PdfRun{m_title, 16, true}}, Qt::LeftToRight, m_width, &m_writer);
        LineFlow vendor({PdfRun{m_vendor, 12, false, pdfColors::kHeaderVendor}}, Qt::LeftToRight, m_width, &m_writer);
        title.next();
        vendor.next();
        const qreal rowHeight = qMax(title.height(), vendor.height());
        title.draw(m_painter, 0, (rowHeight - title.height()) / 2);
        // The vendor's line, right-aligned by hand: its natural width at the end.
        QFontMetricsF metrics(QFont(documentFont(12, false, Qt::LeftToRight), &m_writer));
        const qreal vendorWidth = metrics.horizontalAdvance(m_vendor);
        vendor.draw(m_painter, m_width - vendorWidth, (rowHeight - vendor.height()) / 2);
        m_y = rowHeight + kHeaderGap;
        m_contentTop = m_y;
    }

    void placeText(const PdfBlock &block)
    {
        const qreal width = m_width - block.indent;
        LineFlow lines(block.runs, block.direction, width, &m_writer);
        while (lines.next()) {
            ensureRoom(lines.height());
            lines.draw(m_painter, block.indent, m_y);
            m_y += lines.height();
        }
        m_y = qMin(m_y + block.bottomInset, m_bottom);
    }

    // Long code lines wrap; each wrapped line carries its own piece of the grey box,
    // so the box breaks with the page.
    void placeCode(const QString &code)
    {
        LineFlow lines({PdfRun{code, kCodeSize}}, Qt::LeftToRight, m_width - 2 * kCodePadX, &m_writer);
        for (bool first = true; lines.next(); first = false) {
            const qreal top = first ? kCodePadY : 0;
            const qreal bottom = lines.isLast() ? kCodePadY : 0;
            const qreal height = top + lines.height() + bottom;
            ensureRoom(height);
            m_painter.fillRect(QRectF(0, m_y, m_width, height), pdfColors::kCodeBackground);
            lines.draw(m_painter, kCodePadX, m_y + top);
            m_y += height;
        }
    }

    QPdfWriter &m_writer;
    QPainter &m_painter;
    QString m_title;
    QString m_vendor;
    qreal m_width = 0;
    qreal m_bottom = 0;
    qreal m_y = 0;
    qreal m_contentTop = 0;
};

int loadFont(const QString &resource)
{
    if (!QFile::exists(resource))
        throw std::runtime_error(("missing font asset " + resource).toStdString());
    const int id = addResourceFont(resource);
    if (id < 0)
        throw std::runtime_error(("unreadable font asset " + resource).toStdString());
    return id;
}

} // namespace

QStringList pdfFontFamilies()
{
    static QStringList families;
    if (!families.isEmpty())
        return families;
    QStringList loaded;
    for (const char *face : {"NotoNaskhArabic-Regular", "NotoNaskhArabic-Bold", "NotoSans-Regular", "NotoSans-Bold"}) {
        const QStringList names =
            QFontDatabase::applicationFontFamilies(loadFont(QStringLiteral(":/assets/fonts/%1.ttf").arg(QLatin1String(face))));
        for (const QString &name : names) {
            if (!loaded.contains(name))
                loaded.append(name);
        }
    }
    // Arabic first: its face carries the Arabic letters, Noto Sans the Latin ones.
    std::stable_sort(loaded.begin(), loaded.end(), [](const QString &a, const QString &b) {
        return a.contains(QLatin1String("Arabic")) && !b.contains(QLatin1String("Arabic"));
    });
    families = loaded;
    return families;
}

QByteArray renderPdf(const PdfBlockList &blocks, const QString &headerTitle, const QString &headerVendor)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point));
        writer.setCreator(QStringLiteral("Orvane"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error("the PDF writer could not start");
        PageFlow flow(writer, painter, headerTitle, headerVendor);
        for (const PdfBlock &block : blocks)
            flow.place(block);
        if (!painter.end())
            throw std::runtime_error("the PDF writer could not finish");
    }
    return bytes;
}
