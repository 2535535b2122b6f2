#include "orvane_auth_flow/auth_frame/auth_text_field.h"

#include "orvane_auth_flow/auth_frame/auth_frame_colors.h"
#include "tessel/tessel_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The eye of a password field: open while the text shows, struck out while hidden.
class VisibilityToggle : public QToolButton
{
public:
    explicit VisibilityToggle(QWidget *parent)
        : QToolButton(parent)
    {
        setFixedSize(24, 24);
        // The eye is left out of the keyboard's way from field to field.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setAutoRaise(true);
    }
    bool textShown = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(TesselTheme::of(this).secondaryText(), 2));
        const QRectF eye(2, 6, 20, 12);
        QPainterPath outline;
        outline.moveTo(eye.left(), eye.center().y());
        outline.quadTo(eye.center().x(), eye.top() - 4, eye.right(), eye.center().y());
        outline.quadTo(eye.center().x(), eye.bottom() + 4, eye.left(), eye.center().y());
        painter.drawPath(outline);
        painter.drawEllipse(eye.center(), 3, 3);
        if (!textShown)
            painter.drawLine(QPointF(4, 4), QPointF(20, 20));
    }
};

} // namespace

AuthTextField::AuthTextField(const QString &label, QLineEdit *input, bool password,
                             std::function<void()> onToggleVisibility, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(label, this))
    , m_input(input)
{
    setAttribute(Qt::WA_StyledBackground, false);
    m_input->setParent(this);
    m_input->setFrame(false);
    m_input->setAccessibleName(label);
    m_input->installEventFilter(this);
    auto *text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(2);
    text->addWidget(m_label);
    text->addWidget(m_input);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 12, 8);
    row->addLayout(text, 1);
    if (password) {
        auto *toggle = new VisibilityToggle(this);
        m_toggle = toggle;
        connect(m_toggle, &QToolButton::clicked, this, [onToggleVisibility] {
            if (onToggleVisibility)
                onToggleVisibility();
        });
        row->addWidget(m_toggle, 0, Qt::AlignVCenter);
        setTextVisible(false);
    }
    applyTheme();
}

void AuthTextField::setTextVisible(bool visible)
{
    if (!m_toggle)
        return;
    m_input->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    static_cast<VisibilityToggle *>(m_toggle)->textShown = visible;
    m_toggle->setAccessibleName(visible ? QStringLiteral("Hide password") : QStringLiteral("Show password"));
    m_toggle->update();
}

void AuthTextField::applyTheme()
{
    const TesselTheme &theme = TesselTheme::of(this);
    theme.labelMedium().applyTo(m_label);
    theme.bodyMedium().applyTo(m_input);
    QPalette palette = m_input->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, theme.primaryText());
    m_input->setPalette(palette);
    // The cursor takes the text colour; the field's green shows through the border.
    m_input->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; selection-background-color: %2; }")
                               .arg(theme.primaryText().name(), authFieldFocusColor().name()));
    update();
}

void AuthTextField::paintEvent(QPaintEvent *)
{
    const TesselTheme &theme = TesselTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor border = m_input->hasFocus() ? authFieldFocusColor() : theme.secondaryBackground();
    painter.setPen(QPen(border, 2));
    painter.setBrush(theme.secondaryBackground());
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
}

bool AuthTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}
