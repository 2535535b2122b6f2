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

// One text laid out at a width: its lines, ready to be placed one by one.
class LaidText
{
public:
    LaidText(const QList<PdfRun> &runs, Qt::LayoutDirection direction, qreal width, QPaintDevice *device)
    {
        QString text;
        QList<QTextLayout::FormatRange> formats;
        for (const PdfRun &run : runs) {
            QTextLayout::FormatRange range;
            range.start = int(text.size());
            range.length = int(run.text.size());
            range.format.setFont(QFont(documentFont(run.size, run.bold, direction), device));
            range.format.setForeground(run.color);
            formats.append(range);
            text += run.text;
        }
        const qreal baseSize = runs.isEmpty() ? 11 : runs.first().size;
        m_layout.setText(text);
        m_layout.setFont(QFont(documentFont(baseSize, false, direction), device));
        m_layout.setFormats(formats);
        QTextOption option(direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        option.setTextDirection(direction);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout.setTextOption(option);
        m_layout.setCacheEnabled(true);
        m_layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        m_layout.endLayout();
    }

    int lineCount() const { return m_layout.lineCount(); }
    qreal lineHeight(int i) const { return m_layout.lineAt(i).height(); }
    // Draws line i with its top at `top`, the layout's left edge at `left`.
    void drawLine(QPainter &painter, int i, qreal left, qreal top) const
    {
        const QTextLine line = m_layout.lineAt(i);
        line.draw(&painter, QPointF(left, top - line.y()));
    }

private:
    QTextLayout m_layout;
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
        const LaidText title({PdfRun{m_title, 16, true}}, Qt::LeftToRight, m_width, &m_writer);
        const LaidText vendor({PdfRun{m_vendor, 12, false, pdfColors::kHeaderVendor}}, Qt::LeftToRight, m_width, &m_writer);
        const qreal rowHeight = qMax(title.lineHeight(0), vendor.lineHeight(0));
        title.drawLine(m_painter, 0, 0, (rowHeight - title.lineHeight(0)) / 2);
        // The vendor's line, right-aligned by hand: its natural width at the end.
        QFontMetricsF metrics(QFont(documentFont(12, false, Qt::LeftToRight), &m_writer));
        const qreal vendorWidth = metrics.horizontalAdvance(m_vendor);
        vendor.drawLine(m_painter, 0, m_width - vendorWidth, (rowHeight - vendor.lineHeight(0)) / 2);
        m_y = rowHeight + kHeaderGap;
        m_contentTop = m_y;
    }

    void placeText(const PdfBlock &block)
    {
        const qreal width = m_width - block.indent;
        const LaidText text(block.runs, block.direction, width, &m_writer);
        for (int i = 0; i < text.lineCount(); ++i) {
            ensureRoom(text.lineHeight(i));
            text.drawLine(m_painter, i, block.indent, m_y);
            m_y += text.lineHeight(i);
        }
        m_y = qMin(m_y + block.bottomInset, m_bottom);
    }

    // Long code lines wrap; each wrapped line carries its own piece of the grey box,
    // so the box breaks with the page.
    void placeCode(const QString &code)
    {
        const LaidText text({PdfRun{code, kCodeSize}}, Qt::LeftToRight, m_width - 2 * kCodePadX, &m_writer);
        for (int i = 0; i < text.lineCount(); ++i) {
            const qreal top = i == 0 ? kCodePadY : 0;
            const qreal bottom = i == text.lineCount() - 1 ? kCodePadY : 0;
            const qreal height = top + text.lineHeight(i) + bottom;
            ensureRoom(height);
            m_painter.fillRect(QRectF(0, m_y, m_width, height), pdfColors::kCodeBackground);
            text.drawLine(m_painter, i, kCodePadX, m_y + top);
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
