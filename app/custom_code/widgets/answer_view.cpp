/*
 * Has markdown laid out on a file thread, then paints, selects and copies the finished document on
 * the interface thread. A request runs from showAnswer or resizeEvent through makeAnswer to adopt,
 * which replaces the document, rules, links and selection together. Requests are numbered:
 * m_making holds the newest number, and m_latest shares it with workers, which must not touch the
 * view. Painting and mouse handling use what adopt stored last, so the old answer stays usable
 * while a new one is made.
 */
#include "answer_view.h"

#include "clipboard.h"
#include "file_threads.h"
#include "platform_services.h"
#include "tessel/tessel_util.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QThread>
#include <QtMath>

// An empty document stands in until the first adopt, so painting and hit tests need no null check.
// m_latest is shared because a worker may still read it after the view is gone.
AnswerView::AnswerView(QWidget *parent)
    : QWidget(parent)
    , m_document(std::make_unique<AnswerDocument>())
    , m_selection(m_document.get())
    , m_latest(std::make_shared<std::atomic<quint64>>(0))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(2);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true); // the pointing hand over links
    setCursor(Qt::IBeamCursor);
    // The pane shows through: no background of its own.
    connect(this, &AnswerView::anchorClicked, this, [](const QUrl &url) { launchURL(url.toString()); });
}

// Numbering starts at 1, so 0 matches no request. A worker that has already begun finishes its
// layout, but finds its view pointer null when it returns and drops the result.
AnswerView::~AnswerView()
{
    *m_latest = 0; // makers still waiting to begin give up
}

void AnswerView::showAnswer(const QString &markdown, const AnswerLook &look, int width)
{
    // Another colour for the same answer at the same width and font changes no line.
    const bool laidOut = m_look && m_look->font == look.font && markdown == m_wantedMarkdown && width == m_wantedWidth;
    // Must follow the comparison above, which needs the old look. Running it before makeAnswer
    // gives the answer still on show the new colours at once.
    setColours(look);
    if (!laidOut)
        makeAnswer(markdown, look.font, width);
}

void AnswerView::makeAnswer(const QString &markdown, const QFont &font, int width)
{
    // If request 2 comes while 1 is being laid out, 1 still finishes, but its callback compares 1
    // with m_making, now 2, and discards it.
    const quint64 making = ++m_making;
    // Recorded when asked for, not when shown, so repeating the request or getting a resize to
    // this width meanwhile starts no second layout.
    m_wantedMarkdown = markdown;
    m_wantedWidth = width;
    *m_latest = making;
    auto made = std::make_shared<LaidOutAnswer>();
    QThread *interface = thread();
    // Taken here: the file thread reads nothing of the look that this thread may change.
    const AnswerFonts fonts = answerFonts(font);
    const auto layOut = [made, markdown, fonts, width, interface, making, latest = m_latest] {
        if (*latest != making) // superseded before it began
            return false;
        *made = layOutAnswer(markdown, fonts, width);
        // Qt lets an object be moved only from the thread it belongs to, so the worker hands the
        // document over before the interface thread uses it.
        made->document->moveToThread(interface);
        return true;
    };
    const bool started = FileThreads::start(
        [layOut, made, markdown, making, view = QPointer<AnswerView>(this)] {
            if (!layOut())
                return;
            FileThreads::backToInterface([made, markdown, making, view] {
                // The view may have been destroyed or asked for something newer during the layout,
                // so both are checked here and not on the worker.
                if (view && view->m_making == making)
                    view->adopt(std::move(*made), markdown);
                made->document.reset(); // one superseded goes on the thread it now belongs to
            });
        },
        true);
    if (!started && layOut()) // no application: made here and now
        adopt(std::move(*made), markdown);
}

void AnswerView::adopt(LaidOutAnswer answer, const QString &markdown)
{
    // The cursor is bound before the document is moved, because answer.document is null after the
    // next line. The old selection is dropped with the old text.
    m_selection = QTextCursor(answer.document.get());
    m_document = std::move(answer.document);
    m_rules = std::move(answer.rules);
    m_links = std::move(answer.links);
    m_markdown = markdown;
    // Set before answerShown is emitted, so that a listener finds isMakingAnswer() false.
    m_shown = m_making;
    // What a screen reader reads: the view paints its text itself.
    setAccessibleDescription(answer.plainText);
    // A press made on the old answer must not become a click or a drag on the new one.
    m_pressedLink.clear();
    m_selecting = false;
    // A fractional height is rounded up: 120.4 gives 121, and 123 with the 2 added.
    const int wanted = qCeil(m_document->documentLayout()->documentSize().height()) + 2;
    if (wanted != height())
        setFixedHeight(wanted);
    update();
    emit answerShown();
}

void AnswerView::setColours(const AnswerLook &look)
{
    // An unset look equals no look, so the first one is always taken.
    if (m_look == look)
        return;
    if (palette().color(QPalette::Text) != look.text) {
        QPalette colours = palette();
        colours.setColor(QPalette::Text, look.text);
        setPalette(colours);
    }
    m_look = look;
    update();
}

void AnswerView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.clip = event->rect();
    QTextCharFormat linkColour;
    linkColour.setForeground(m_look ? m_look->link : palette().color(QPalette::Link));
    // Links are coloured as extra selections, which leaves the document untouched when the colour
    // changes. The end is exclusive: the pair 5 and 9 covers characters 5 to 8.
    for (const auto &[start, end] : std::as_const(m_links)) {
        QTextCursor link(m_document.get());
        link.setPosition(start);
        link.setPosition(end, QTextCursor::KeepAnchor);
        context.selections.append({link, linkColour});
    }
    if (m_selection.hasSelection()) {
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        QTextCharFormat selected;
        selected.setBackground(palette().brush(group, QPalette::Highlight));
        selected.setForeground(palette().brush(group, QPalette::HighlightedText));
        // Appended after the links, so that selected link text shows the highlight colours.
        context.selections.append({m_selection, selected});
    }
    m_document->documentLayout()->draw(&painter, context);
    if (!m_look)
        return;
    for (const QRectF &rule : std::as_const(m_rules)) {
        if (rule.intersects(event->rect()))
            painter.fillRect(rule, m_look->rule);
    }
}

void AnswerView::resizeEvent(QResizeEvent *)
{
    // Growing to the answer's own height changes no line: only another width needs a new
    // layout, made like a new answer while this one stays shown.
    if (m_look && width() != m_wantedWidth && !m_wantedMarkdown.isNull())
        makeAnswer(m_wantedMarkdown, m_look->font, width());
}

// The fuzzy hit takes the nearest text position, so a drag beside or below the text still extends
// the selection.
int AnswerView::positionAt(QPoint point) const
{
    return m_document->documentLayout()->hitTest(point, Qt::FuzzyHit);
}

void AnswerView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressedLink = m_document->documentLayout()->anchorAt(event->position());
    const int at = positionAt(event->position().toPoint());
    if (at >= 0) {
        // With Shift the anchor stays: an anchor at 3 and a press at 10 select 3 to 10. Without it
        // both ends move and the selection empties.
        m_selection.setPosition(
            at, event->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        m_selecting = true;
    }
    update();
}

void AnswerView::mouseMoveEvent(QMouseEvent *event)
{
    // The button is checked as well as the flag, so a drag whose release never arrived does not go
    // on selecting.
    if (m_selecting && (event->buttons() & Qt::LeftButton)) {
        const int at = positionAt(event->position().toPoint());
        if (at >= 0 && at != m_selection.position()) {
            m_selection.setPosition(at, QTextCursor::KeepAnchor);
            update();
        }
        return;
    }
    const bool overLink = !m_document->documentLayout()->anchorAt(event->position()).isEmpty();
    setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void AnswerView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_selecting = false;
    // Taken and cleared in one step, so one press gives at most one click.
    const QString link = std::exchange(m_pressedLink, QString());
    // A release that leaves text selected is no click, even over a link. Otherwise press and
    // release must be over the same link.
    if (m_selection.hasSelection()) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection())
            clipboard->setMimeData(selectionData(), QClipboard::Selection);
    } else if (!link.isEmpty() && m_document->documentLayout()->anchorAt(event->position()) == link) {
        emit anchorClicked(QUrl(link));
    }
}

void AnswerView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int at = positionAt(event->position().toPoint());
    if (at < 0)
        return;
    m_selection.setPosition(at);
    m_selection.select(QTextCursor::WordUnderCursor);
    // Ends the drag begun by the first press, so that moving the mouse does not alter the selected
    // word, and the coming release opens no link.
    m_selecting = false;
    m_pressedLink.clear();
    update();
}

void AnswerView::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy)
        copy();
    else if (event == QKeySequence::SelectAll)
        selectAll();
    else
        QWidget::keyPressEvent(event);
}

void AnswerView::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    // popup() returns at once, so the menu lives on the heap and deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The words the text views of the toolkit use, in their translations.
    QAction *copyText = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"), this,
                                        &AnswerView::copy);
    copyText->setEnabled(m_selection.hasSelection());
    menu->addSeparator();
    QAction *all = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"), this,
                                   &AnswerView::selectAll);
    all->setEnabled(!m_document->isEmpty());
    menu->popup(event->globalPos());
}

void AnswerView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update(); // the selection in the active colours
}

void AnswerView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void AnswerView::selectAll()
{
    m_selection.select(QTextCursor::Document);
    update();
}

void AnswerView::copy() const
{
    // Copying nothing leaves the clipboard's content alone.
    if (!m_selection.hasSelection())
        return;
    const auto [html, plainText] = copiedSelection();
    PlatformServices::clipboard().write(html, plainText);
}

std::pair<QString, QString> AnswerView::copiedSelection() const
{
    const QTextDocumentFragment selection = m_selection.selection();
    return {m_document->withoutLayoutBreaks(selection.toHtml()),
            m_document->withoutLayoutBreaks(selection.toPlainText())};
}

// The caller owns the result; mouseReleaseEvent passes it on to the clipboard, which takes
// ownership.
QMimeData *AnswerView::selectionData() const
{
    const auto [html, plainText] = copiedSelection();
    auto *data = new QMimeData;
    data->setHtml(html);
    data->setText(plainText);
    return data;
}
