/*
 * Shows short messages one at a time in a bar over the bottom edge of a window, while later ones
 * wait in a queue. The free functions choose colours and a duration, find or make the window's
 * host and hand it a NoticeContent. The host presents it at once or queues it, with its own
 * visibility as the busy sign. The timer and outside callers both end a notice through
 * hideNotice(), which presents the next in line.
 */
#include "notice_bar.h"

#include "app_timings.h"
#include "log_categories.h"
#include "notice_sink.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_appearance.h"
#include "tessel/ts_label.h"
#include "tessel/ts_spinner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>

namespace {
constexpr int spinnerSide = 20;
constexpr int spinnerGap = 10;
} // namespace

// The theme's background colour becomes the text colour and its text colour the bar. Both fields
// are QColor, so swapped arguments would still compile.
NoticeContent NoticeContent::plain(const QWidget *context, const QString &text, int durationMs)
{
    const TesselTheme &theme = TesselTheme::of(context);
    return NoticeContent{text, theme.primaryBackground(), theme.primaryText(), durationMs};
}

NoticeBarHost *NoticeBarHost::forContext(QWidget *context)
{
    // Notices belong to the main window, also when they are asked for from a dialog.
    QWidget *window = TsAppearance::instance() ? TsAppearance::instance()->mainWindow() : nullptr;
    if (!window && context)
        window = context->window();
    if (!window)
        return nullptr;
    // Looking among direct children alone skips the host of a dialog nested under this window, and
    // reusing the one found keeps a single queue per window.
    if (auto *existing = window->findChild<NoticeBarHost *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new NoticeBarHost(window);
}

NoticeBarHost::NoticeBarHost(QWidget *window)
    : QWidget(window)
    , m_label(new TsLabel(this))
    , m_spinner(new TsSpinner(spinnerSide, this))
{
    setObjectName(QStringLiteral("noticeBarHost"));
    setAutoFillBackground(true);
    m_label->setWordWrap(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(spinnerGap); // the row mirrors itself, so the gap is on the spinner's end side
    layout->addWidget(m_spinner, 0, Qt::AlignVCenter);
    layout->addWidget(m_label, 1);
    m_spinner->hide();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &NoticeBarHost::hideNotice);
    window->installEventFilter(this);
    hide();
}

void NoticeBarHost::showNotice(const NoticeContent &notice)
{
    if (isVisible()) {
        m_queue.push_back(notice);
        return;
    }
    present(notice);
}

void NoticeBarHost::showNotice(const QString &text, const QColor &textColor, const QColor &background,
                               int durationMs)
{
    showNotice(NoticeContent{text, textColor, background, durationMs});
}

// Text, style and spinner come before placeAtBottom(), because the bar's height depends on them.
// Starting the timer again replaces its old interval, which durationMs() then reports. A negative
// duration counts as 0 and ends the notice when control returns to the event loop.
void NoticeBarHost::present(const NoticeContent &notice)
{
    QPalette barPalette = palette();
    barPalette.setColor(QPalette::Window, notice.background);
    setPalette(barPalette);
    TsTextStyle style = TesselTheme::of(this).bodyMedium();
    style.color = notice.textColor;
    style.applyTo(m_label);
    m_label->setText(notice.text);
    m_spinner->setColor(notice.spinnerColor);
    m_spinner->setVisible(notice.showSpinner);
    placeAtBottom();
    show();
    raise();
    m_timer.start(std::max(notice.durationMs, 0));
}

void NoticeBarHost::hideNotice()
{
    m_timer.stop();
    hide();
    if (m_queue.empty())
        return;
    // Copied out first, because pop_front() destroys the element that present() still has to read.
    const NoticeContent next = m_queue.front();
    m_queue.pop_front();
    present(next);
}

QString NoticeBarHost::text() const
{
    return m_label->text();
}

QColor NoticeBarHost::textColor() const
{
    return m_label->palette().color(QPalette::WindowText);
}

QColor NoticeBarHost::backgroundColor() const
{
    return palette().color(QPalette::Window);
}

TsSpinner *NoticeBarHost::spinner() const
{
    // isVisibleTo() asks whether the spinner would show if the bar did, so the answer stays the
    // same while the bar is hidden.
    return m_spinner->isVisibleTo(this) ? m_spinner : nullptr;
}

bool NoticeBarHost::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden bar can skip this, as present() places it before showing it.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        placeAtBottom();
    return QWidget::eventFilter(watched, event);
}

void NoticeBarHost::placeAtBottom()
{
    const QWidget *window = parentWidget();
    const int width = window->width();
    // The wrapping label ties height to width: in a window 400 wide the margins leave 368 for
    // text, or 338 beside the spinner and its gap. A resulting height of 48 in a window 800 high
    // puts the top at 752.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                     : sizeHint().height();
    setGeometry(0, window->height() - height, width, height);
}

namespace {
void queueNotice(QWidget *context, const NoticeContent &notice)
{
    NoticeBarHost *host = NoticeBarHost::forContext(context);
    if (!host) {
        qCInfo(lcUi).noquote() << QStringLiteral("showNoticeSnackBar failed: no window to show it in");
        return;
    }
    host->showNotice(notice);
}
} // namespace

void showNoticeSnackBar(QWidget *context, const QString &text, std::optional<int> durationMs)
{
    queueNotice(context, {text, TesselTheme::of(context).primaryText(), NoticeBarHost::noticeBackground(),
                          durationMs.value_or(appTimings().noticeBarMs)});
}

void showPlainSnackBar(QWidget *context, const QString &text, std::optional<int> durationMs)
{
    queueNotice(context, NoticeContent::plain(context, text, durationMs.value_or(appTimings().noticeBarMs)));
}

void showErrorSnackBar(QWidget *context, const QString &text, std::optional<int> durationMs)
{
    const TesselTheme &theme = TesselTheme::of(context);
    queueNotice(context, {text, theme.onError(), theme.error(), durationMs.value_or(appTimings().noticeBarMs)});
}

void installNoticeBarSink()
{
    // The cast gives null for a null context as well as for an object that is not a widget; either
    // way the text is logged as failed and dropped.
    setNoticeSink([](QObject *context, const QString &text) {
        // Sign-in notices answer the user's latest step: they replace the one shown, in
        // the toolkit's plain look.
        if (auto *widget = qobject_cast<QWidget *>(context)) {
            if (NoticeBarHost *host = NoticeBarHost::forContext(widget))
                host->hideNotice();
            showPlainSnackBar(widget, text);
        } else
            qCInfo(lcUi).noquote() << QStringLiteral("showNoticeSnackBar failed: the notice has no screen");
    });
}
