#include "answer_view.h"

#include "tessel/tessel_util.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QtMath>

AnswerBrowser::AnswerBrowser(QWidget *parent) : QTextBrowser(parent)
{
    m_document = new AnswerDocument(this);
    setDocument(m_document); // empty, so this costs no layout
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The pane shows through. Only the base is set here: the text colour is inherited from
    // the pane, so that it follows a switch of theme (a style sheet would freeze it).
    viewport()->setAutoFillBackground(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    document()->setDocumentMargin(0);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl &url) { launchURL(url.toString()); });
    fitHeight();
}

void AnswerBrowser::showAnswer(const QString &markdown, const AnswerLook &look, int width)
{
    AnswerDocument *answer = m_document;
    // Another colour for the same answer at the same width and font changes no line: the
    // document is recoloured where it stands, not read in again.
    if (m_look && m_look->font == look.font && markdown == m_markdown && answer->textWidth() == width
        && !answer->isEmpty()) {
        const AnswerLook old = *m_look;
        setLook(look);
        recolour(old, look);
        return;
    }
    // Emptied first, so that a new look or width lays out nothing of the old answer.
    answer->clear();
    if (m_look != look)
        setLook(look);
    if (answer->textWidth() != width)
        answer->setTextWidth(width);
    // One edit block: the answer is laid out once, when its height is asked for.
    answer->setAnswer(markdown);
    m_markdown = markdown;
    fitHeight();
}

void AnswerBrowser::setLook(const AnswerLook &look)
{
    m_document->setDefaultFont(look.font);
    m_document->setDefaultStyleSheet(
        QStringLiteral("body { color: %1; } a { color: %2; } "
                       "table { background-color: %3; margin-top: 6px; margin-bottom: 6px; } "
                       "th, td { background-color: %4; }")
            .arg(look.text.name(), look.link.name(), look.rule.name(), look.page.name()));
    m_look = look;
}

void AnswerBrowser::recolour(const AnswerLook &from, const AnswerLook &to)
{
    const auto swapped = [](const QBrush &brush, const QColor &old, const QColor &wanted) {
        return brush.style() != Qt::NoBrush && brush.color() == old && old != wanted;
    };
    QTextCursor cursor(m_document);
    cursor.beginEditBlock(); // one change for the layout, not one per fragment
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const bool link = fragment.charFormat().isAnchor();
            const QColor &old = link ? from.link : from.text;
            const QColor &wanted = link ? to.link : to.text;
            if (!swapped(fragment.charFormat().foreground(), old, wanted))
                continue;
            QTextCharFormat colour;
            colour.setForeground(wanted);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(colour);
        }
    }
    QList<QTextFrame *> frames = m_document->rootFrame()->childFrames();
    while (!frames.isEmpty()) {
        QTextFrame *frame = frames.takeLast();
        frames.append(frame->childFrames());
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        QTextTableFormat format = table->format();
        if (swapped(format.background(), from.rule, to.rule)) {
            format.setBackground(to.rule);
            table->setFormat(format);
        }
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(row, column);
                if (cell.row() != row || cell.column() != column) // spanned
                    continue;
                QTextCharFormat cellFormat = cell.format();
                if (swapped(cellFormat.background(), from.page, to.page)) {
                    cellFormat.setBackground(to.page);
                    cell.setFormat(cellFormat);
                }
            }
        }
    }
    cursor.endEditBlock();
}

QMimeData *AnswerBrowser::createMimeDataFromSelection() const
{
    const QTextDocumentFragment selection = textCursor().selection();
    auto *data = new QMimeData;
    data->setHtml(m_document->withoutLayoutBreaks(selection.toHtml()));
    data->setText(m_document->withoutLayoutBreaks(selection.toPlainText()));
    return data;
}

QVariant AnswerBrowser::loadResource(int, const QUrl &)
{
    return {};
}

void AnswerBrowser::resizeEvent(QResizeEvent *event)
{
    // Growing to the answer's own height changes no line, nor does reaching the width the
    // answer was already laid out at: only another width needs a new layout.
    if (event->size().width() == event->oldSize().width() || viewport()->width() == qRound(document()->textWidth()))
        return;
    QTextBrowser::resizeEvent(event);
    fitHeight();
}

void AnswerBrowser::fitHeight()
{
    const int wanted = qCeil(document()->documentLayout()->documentSize().height()) + 2;
    if (wanted != height())
        setFixedHeight(wanted);
    // The answer is laid out at the view's width and never scrolls sideways. A range left
    // from an earlier width would shift it: right to left, the view shows the range's end.
    horizontalScrollBar()->setRange(0, 0);
}
