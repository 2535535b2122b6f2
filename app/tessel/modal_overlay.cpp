#include "modal_overlay.h"

#include "next_signal.h"
#include "tessel_theme.h"
#include "ts_button.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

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
    , m_placement(placement)
    , m_dismissResult(dismissResult)
    , m_focusBefore(QApplication::focusWidget())
{
    setObjectName(QStringLiteral("modalOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    content->setParent(this);
    content->setAutoFillBackground(true);
    QPalette contentPalette = content->palette();
    contentPalette.setColor(QPalette::Window, TesselTheme::of(window).secondaryBackground());
    content->setPalette(contentPalette);
    window->installEventFilter(this);
    setGeometry(window->rect());
    placeContent();
    show();
    raise();
    content->show();
    // Focus moves into the layer so that Esc and Tab stay inside it.
    if (QWidget *first = content->nextInFocusChain(); first && content->isAncestorOf(first))
        first->setFocus(Qt::PopupFocusReason);
    else
        setFocus(Qt::PopupFocusReason);
}

void ModalOverlay::placeContent()
{
    const QSize hint = m_content->sizeHint().expandedTo(m_content->minimumSizeHint());
    if (m_placement == Placement::BottomSheet) {
        const int height = std::min(hint.height(), this->height());
        m_content->setGeometry(0, this->height() - height, width(), height);
        return;
    }
    const QSize size = hint.boundedTo(this->size() - QSize(32, 32));
    m_content->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

bool ModalOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placeContent();
    }
    return QWidget::eventFilter(watched, event);
}

void ModalOverlay::mousePressEvent(QMouseEvent *event)
{
    if (!m_content->geometry().contains(event->position().toPoint()))
        done(m_dismissResult);
}

void ModalOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        done(m_dismissResult);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModalOverlay::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 110));
}

void ModalOverlay::done(int result)
{
    if (m_done)
        return;
    m_done = true;
    hide();
    if (m_focusBefore)
        m_focusBefore->setFocus(Qt::OtherFocusReason);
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

QCoro::Task<int> showMessageDialog(QWidget *context, QString title, QString text, QStringList buttons,
                                   int dismissIndex)
{
    const TesselTheme &theme = TesselTheme::of(context);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("messageDialog"));
    card->setMinimumWidth(320);
    card->setMaximumWidth(520);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    auto *titleLabel = new QLabel(title, card);
    titleLabel->setTextFormat(Qt::PlainText);
    theme.titleLarge().applyTo(titleLabel);
    titleLabel->setWordWrap(true);
    if (title.isEmpty())
        titleLabel->hide(); // a question without a title starts with its text
    column->addWidget(titleLabel);
    auto *textLabel = new QLabel(text, card);
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setWordWrap(true);
    theme.bodyMedium().applyTo(textLabel);
    column->addWidget(textLabel);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        TsButtonOptions options;
        options.textStyle = theme.labelLarge();
        const bool last = i == buttons.size() - 1;
        options.textStyle.color = last ? theme.onPrimary() : theme.primaryText();
        options.color = last ? theme.primary() : theme.secondaryBackground();
        options.borderSide = last ? std::nullopt : std::optional<QPen>(QPen(theme.alternate(), 1));
        options.height = 40;
        options.padding = QMargins(16, 0, 16, 0);
        options.borderRadius = 8;
        QPointer<QWidget> cardGuard(card);
        auto *button = new TsButton(buttons.at(i),
                                    [cardGuard, index = int(i)]() -> QCoro::Task<void> {
                                        if (cardGuard)
                                            if (ModalOverlay *overlay = ModalOverlay::of(cardGuard))
                                                overlay->done(index);
                                        co_return;
                                    },
                                    options, card);
        row->addWidget(button);
    }
    column->addLayout(row);
    co_return co_await showDialog(context, card, dismissIndex);
}

QCoro::Task<bool> showConfirmDialog(QWidget *context, QString title, QString text, QString yesText,
                                    QString noText)
{
    QStringList buttons{noText, yesText};
    const int choice = co_await showMessageDialog(context, title, text, buttons, 0);
    co_return choice == 1;
}
