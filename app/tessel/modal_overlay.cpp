#include "modal_overlay.h"

#include "fitting_scroll_area.h"
#include "giving_column.h"
#include "next_signal.h"
#include "overlay_fit.h"
#include "scroll_into_view.h"
#include "tessel_theme.h"
#include "ts_button.h"
#include "ts_label.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>
#include <optional>

ModalOverlay *ModalOverlay::open(QWidget *context, QWidget *content, Placement placement, int dismissResult)
{
    QWidget *window = context ? context->window() : nullptr;
    if (!window) {
        content->deleteLater();
        return nullptr;
    }
    return new ModalOverlay(window, content, placement, dismissResult);
}

ModalOverlay *ModalOverlay::of(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *overlay = qobject_cast<ModalOverlay *>(w))
            return overlay;
    }
    return nullptr;
}

ModalOverlay::ModalOverlay(QWidget *window, QWidget *content, Placement placement, int dismissResult)
    : QWidget(window)
    , m_content(content)
    , m_frame(new QScrollArea(this))
    , m_placement(placement)
    , m_dismissResult(dismissResult)
    , m_focusBefore(window->focusWidget())
{
    setObjectName(QStringLiteral("modalOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    // The frame scrolls the content only in a window smaller than the least the content
    // can be; otherwise the content fills it exactly.
    m_frame->setObjectName(QStringLiteral("modalFrame"));
    m_frame->setFrameShape(QFrame::NoFrame);
    m_frame->setFocusPolicy(Qt::NoFocus);
    m_frame->viewport()->setAutoFillBackground(false);
    m_frame->setWidget(content);
    content->setAutoFillBackground(true);
    applyLook();
    window->installEventFilter(this);
    content->installEventFilter(this);
    setGeometry(window->rect());
    placeContent();
    show();
    raise();
    content->show();
    // The layer takes the keyboard: the focus moves into it, and back when it goes astray.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, &ModalOverlay::keepFocusInside);
    if (content->focusProxy())
        content->setFocus(Qt::PopupFocusReason);
    else
        focusFirstControl(Qt::PopupFocusReason);
}

ModalOverlay::~ModalOverlay()
{
    // Its controls give up the focus as they go, after this part of the layer is gone.
    disconnect(m_focusWatch);
}

void ModalOverlay::applyLook()
{
    QPalette contentPalette = m_content->palette();
    contentPalette.setColor(QPalette::Window, TesselTheme::of(this).secondaryBackground());
    m_content->setPalette(contentPalette);
}

void ModalOverlay::placeContent()
{
    const int bar = m_frame->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_frame);
    const OverlayFit fit = fitOverlay(m_content, size(), m_placement == Placement::BottomSheet, bar);
    m_frame->setHorizontalScrollBarPolicy(fit.sidewaysBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_frame->setVerticalScrollBarPolicy(fit.upDownBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // While the whole content scrolls, the frame takes the focus, to be scrolled with the keys.
    m_frame->setFocusPolicy(fit.sidewaysBar || fit.upDownBar ? Qt::TabFocus : Qt::NoFocus);
    m_frame->setGeometry(fit.card);
    m_content->resize(fit.content);
}

bool ModalOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placeContent();
    }
    // The content asks for another size (a switch of language or theme): it is placed again.
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        placeContent();
    return QWidget::eventFilter(watched, event);
}

void ModalOverlay::mousePressEvent(QMouseEvent *event)
{
    if (!m_frame->geometry().contains(event->position().toPoint()))
        done(m_dismissResult);
}

void ModalOverlay::keyPressEvent(QKeyEvent *event)
{
    // A key that the focused control left reaches the layer; none goes on to the window.
    event->accept();
    if (event->key() == Qt::Key_Escape)
        done(m_dismissResult);
}

void ModalOverlay::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 110));
}

namespace {

// Whether Tab stops at the widget, as Qt decides it for a window's focus chain.
bool takesTabFocus(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isVisible() && widget->isEnabled()
        && !widget->focusProxy();
}

} // namespace

QList<QWidget *> ModalOverlay::controls() const
{
    QList<QWidget *> found;
    QWidget *first = window();
    for (QWidget *widget = first->nextInFocusChain(); widget && widget != first; widget = widget->nextInFocusChain()) {
        if (widget != this && isAncestorOf(widget) && takesTabFocus(widget))
            found.append(widget);
    }
    return found;
}

void ModalOverlay::focusControl(QWidget *control, Qt::FocusReason reason)
{
    control->setFocus(reason);
    scrollIntoViewWithin(control, this);
}

void ModalOverlay::focusFirstControl(Qt::FocusReason reason)
{
    const QList<QWidget *> all = controls();
    if (all.isEmpty())
        setFocus(reason);
    else
        focusControl(all.first(), reason);
}

bool ModalOverlay::focusNextPrevChild(bool next)
{
    if (m_done)
        return QWidget::focusNextPrevChild(next);
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    const QList<QWidget *> all = controls();
    if (all.isEmpty()) {
        setFocus(reason);
        return true;
    }
    const qsizetype count = all.size();
    qsizetype at = all.indexOf(window()->focusWidget());
    if (at < 0)
        at = next ? -1 : count;
    focusControl(all.at((at + (next ? 1 : -1) + count) % count), reason);
    return true;
}

bool ModalOverlay::isTopmost() const
{
    // Siblings are kept in their stacking order: the last one is shown on top.
    const QObjectList &siblings = parentWidget()->children();
    for (auto it = siblings.crbegin(); it != siblings.crend(); ++it) {
        if (auto *overlay = qobject_cast<ModalOverlay *>(*it); overlay && !overlay->m_done)
            return overlay == this;
    }
    return false;
}

void ModalOverlay::keepFocusInside(QWidget *before, QWidget *focused)
{
    if (m_done)
        return;
    if (!focused) {
        // A control of the layer let the focus go by itself (a tap beside a field has
        // already given it to the layer): the layer keeps it, so that Esc still reaches it.
        if (before && isAncestorOf(before) && window()->isActiveWindow() && isTopmost())
            setFocus(Qt::OtherFocusReason);
        return;
    }
    if (focused->window() != window())
        return;
    if (focused == this || isAncestorOf(focused)) {
        m_lastFocused = focused;
        return;
    }
    if (!isTopmost())
        return;
    if (m_lastFocused && m_lastFocused != this && takesTabFocus(m_lastFocused))
        focusControl(m_lastFocused, Qt::OtherFocusReason);
    else
        focusFirstControl(Qt::OtherFocusReason);
}

void ModalOverlay::done(int result)
{
    if (m_done)
        return;
    m_done = true;
    // The focus goes back where it was before the layer hides, so that Qt does not pass
    // it on to whatever follows the layer.
    if (m_focusBefore && m_focusBefore->isVisible() && m_focusBefore->isEnabled())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    hide();
    emit finished(result);
    deleteLater();
}

namespace {
// An overlay destroyed before its result reached the waiter (its window went) gives -1 at once.
QCoro::Task<int> awaitOverlay(QPointer<ModalOverlay> overlay)
{
    ModalOverlay *const shown = overlay.data();
    const std::optional<int> result = co_await nextSignal(shown, &ModalOverlay::finished);
    co_return result.value_or(-1);
}
} // namespace

QCoro::Task<int> showDialog(QWidget *context, QWidget *content, int dismissResult)
{
    return awaitOverlay(ModalOverlay::open(context, content, ModalOverlay::Placement::Centre, dismissResult));
}

QCoro::Task<int> showBottomSheet(QWidget *context, QWidget *content, int dismissResult)
{
    return awaitOverlay(ModalOverlay::open(context, content, ModalOverlay::Placement::BottomSheet, dismissResult));
}

namespace {

// The card of a message dialog: its title, its text and its buttons, the last one the
// main action.
class MessageCard : public QWidget, public TsLook
{
public:
    MessageCard(const QString &title, const QString &text, const QStringList &buttons)
    {
        setObjectName(QStringLiteral("messageDialog"));
        setMinimumWidth(320);
        setMaximumWidth(520);
        auto *column = new GivingColumn(this);
        column->setContentsMargins(24, 24, 24, 20);
        column->setSpacing(12);
        m_title = new TsLabel(title, this);
        m_title->setWordWrap(true);
        if (title.isEmpty())
            m_title->hide(); // a question without a title starts with its text
        column->addWidget(m_title);
        m_text = new TsLabel(text);
        m_text->setWordWrap(true);
        // In a window too low for the whole text, the text scrolls under the title.
        column->addGivingWidget(new FittingScrollArea(m_text, this));
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            QPointer<QWidget> cardGuard(this);
            auto *button = new TsButton(
                buttons.at(i),
                [cardGuard, index = int(i)]() -> QCoro::Task<void> {
                    if (cardGuard)
                        if (ModalOverlay *overlay = ModalOverlay::of(cardGuard))
                            overlay->done(index);
                    co_return;
                },
                TsButtonOptions{}, this);
            row->addWidget(button);
            m_buttons.append(button);
        }
        column->addLayout(row);
        applyLook();
    }

private:
    void applyLook() override
    {
        const TesselTheme &theme = TesselTheme::of(this);
        theme.titleLarge().applyTo(m_title);
        theme.bodyMedium().applyTo(m_text);
        for (TsButton *button : std::as_const(m_buttons)) {
            const bool last = button == m_buttons.last();
            TsButtonOptions options;
            options.textStyle = theme.labelLarge();
            options.textStyle.color = last ? theme.onPrimary() : theme.primaryText();
            options.color = last ? theme.primary() : theme.secondaryBackground();
            options.borderSide = last ? std::nullopt : std::optional<QPen>(QPen(theme.alternate(), 1));
            options.height = 40;
            options.padding = QMargins(16, 0, 16, 0);
            options.borderRadius = 8;
            button->setOptions(options);
        }
    }

    QLabel *m_title;
    QLabel *m_text;
    QList<TsButton *> m_buttons;
};

} // namespace

QCoro::Task<int> showMessageDialog(QWidget *context, QString title, QString text, QStringList buttons, int dismissIndex)
{
    auto *card = new MessageCard(title, text, buttons);
    co_return co_await showDialog(context, card, dismissIndex);
}

QCoro::Task<bool> showConfirmDialog(QWidget *context, QString title, QString text, QString yesText, QString noText)
{
    QStringList buttons{noText, yesText};
    const int choice = co_await showMessageDialog(context, title, text, buttons, 0);
    co_return choice == 1;
}
