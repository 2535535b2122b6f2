#include "answer_view.h"

#include "custom_code/functions/markdown_html.h"
#include "tessel/tessel_util.h"

#include <QAbstractTextDocumentLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QtMath>

QVariant AnswerDocument::loadResource(int, const QUrl &)
{
    return {};
}

std::unique_ptr<AnswerDocument> layOutAnswer(const QString &markdown, const AnswerLook &look, qreal width)
{
    auto document = std::make_unique<AnswerDocument>();
    document->setDocumentMargin(0);
    document->setDefaultFont(look.font);
    document->setDefaultStyleSheet(
        QStringLiteral("body { color: %1; } a { color: %2; } "
                       "table { border-collapse: collapse; margin-top: 6px; margin-bottom: 6px; } "
                       "th, td { border: 1px solid %3; padding: 4px; }")
            .arg(look.text.name(), look.link.name(), look.rule.name()));
    document->setTextWidth(width);
    document->setHtml(markdownToHtml(markdown));
    document->documentLayout()->documentSize(); // the whole layout happens here, off screen
    return document;
}

AnswerBrowser::AnswerBrowser(QWidget *parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl &url) { launchURL(url.toString()); });
    showDocument(std::make_unique<AnswerDocument>());
}

void AnswerBrowser::showDocument(std::unique_ptr<AnswerDocument> document)
{
    // The browser deletes only the document it made itself; ours are its children.
    QPointer<QTextDocument> previous = this->document();
    const bool ours = previous && previous->parent() == this;
    document->setParent(this);
    setDocument(document.release());
    if (ours && previous)
        delete previous.data();
    fitHeight();
}

QVariant AnswerBrowser::loadResource(int, const QUrl &)
{
    return {};
}

void AnswerBrowser::resizeEvent(QResizeEvent *event)
{
    // Growing to the answer's own height changes no line: only a new width needs the
    // browser to lay the answer out again.
    if (event->size().width() == event->oldSize().width())
        return;
    QTextBrowser::resizeEvent(event);
    fitHeight();
}

void AnswerBrowser::fitHeight()
{
    const int wanted = qCeil(document()->documentLayout()->documentSize().height()) + 2;
    if (wanted != height())
        setFixedHeight(wanted);
}
