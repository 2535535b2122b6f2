#include "notice_bar.h"

#include "app_timings.h"
#include "console_log.h"
#include "notice_sink.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_appearance.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>

NoticeBarHost *NoticeBarHost::forContext(QWidget *context)
{
    // Notices belong to the main window, also when they are asked for from a dialog.
    QWidget *window = TsAppearance::instance() ? TsAppearance::instance()->mainWindow() : nullptr;
    if (!window && context)
        window = context->window();
    if (!window)
        return nullptr;
    if (auto *existing = window->findChild<NoticeBarHost *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new NoticeBarHost(window);
}

NoticeBarHost::NoticeBarHost(QWidget *window)
    : QWidget(window)
    , m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("noticeBarHost"));
    setAutoFillBackground(true);
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(m_label);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &NoticeBarHost::hideNotice);
    window->installEventFilter(this);
    hide();
}

void NoticeBarHost::showNotice(const QString &text, const QColor &textColor, const QColor &background,
                               int durationMs)
{
    QPalette barPalette = palette();
    barPalette.setColor(QPalette::Window, background);
    setPalette(barPalette);
    TsTextStyle style = TesselTheme::of(this).bodyMedium();
    style.color = textColor;
    style.applyTo(m_label);
    m_label->setText(text);
    placeAtBottom();
    show();
    raise();
    m_timer.start(std::max(durationMs, 0));
}

void NoticeBarHost::hideNotice()
{
    m_timer.stop();
    hide();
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

bool NoticeBarHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        placeAtBottom();
    return QWidget::eventFilter(watched, event);
}

void NoticeBarHost::placeAtBottom()
{
    const QWidget *window = parentWidget();
    const int width = window->width();
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                     : sizeHint().height();
    setGeometry(0, window->height() - height, width, height);
}

void showNoticeSnackBar(QWidget *context, const QString &text, std::optional<int> durationMs)
{
    NoticeBarHost *host = NoticeBarHost::forContext(context);
    if (!host) {
        consoleLog(QStringLiteral("showNoticeSnackBar failed: no window to show it in"));
        return;
    }
    host->showNotice(text, TesselTheme::of(context).primaryText(), NoticeBarHost::noticeBackground(),
                     durationMs.value_or(appTimings().noticeBarMs));
}

void installNoticeBarSink()
{
    setNoticeSink([](QObject *context, const QString &text) {
        if (auto *widget = qobject_cast<QWidget *>(context))
            showNoticeSnackBar(widget, text);
        else
            consoleLog(QStringLiteral("showNoticeSnackBar failed: the notice has no screen"));
    });
}
