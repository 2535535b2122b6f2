#include "answer_view.h"

#include "tessel/tessel_util.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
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
    // The pane shows through.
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
    // Another colour for the same answer at the same width and font changes no line.
    if (m_look && m_look->font == look.font && markdown == m_markdown && answer->textWidth() == width
        && !answer->isEmpty()) {
        setColours(look);
        return;
    }
    // Emptied first, so that a new font or width lays out nothing of the old answer.
    answer->clear();
    if (!m_look || m_look->font != look.font)
        answer->setDefaultFont(look.font);
    if (answer->textWidth() != width)
        answer->setTextWidth(width);
    // One edit block: the answer is laid out once, when its height is asked for.
    answer->setAnswer(markdown);
    m_markdown = markdown;
    setColours(look);
    fitHeight();
}

void AnswerBrowser::setColours(const AnswerLook &look)
{
    if (palette().color(QPalette::Text) != look.text) {
        QPalette colours = palette();
        colours.setColor(QPalette::Text, look.text);
        setPalette(colours);
    }
    QList<ExtraSelection> links;
    QTextCharFormat linkColour;
    linkColour.setForeground(look.link);
    for (const auto &[start, end] : m_document->linkRanges()) {
        QTextCursor link(m_document);
        link.setPosition(start);
        link.setPosition(end, QTextCursor::KeepAnchor);
        links.append({link, linkColour});
    }
    setExtraSelections(links);
    m_look = look;
    viewport()->update();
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

void AnswerBrowser::paintEvent(QPaintEvent *event)
{
    QTextBrowser::paintEvent(event);
    if (m_rules.isEmpty() || !m_look)
        return;
    QPainter painter(viewport());
    for (const QRectF &rule : std::as_const(m_rules)) {
        if (rule.intersects(event->rect()))
            painter.fillRect(rule, m_look->rule);
    }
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
    m_rules = m_document->tableRules();
    if (wanted != height())
        setFixedHeight(wanted);
    // The answer is laid out at the view's width and never scrolls sideways. A range left
    // from an earlier width would shift it: right to left, the view shows the range's end.
    horizontalScrollBar()->setRange(0, 0);
}
