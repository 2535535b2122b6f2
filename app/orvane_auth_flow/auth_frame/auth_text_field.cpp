/*
 * Paints a rounded box and lays a frameless, transparent QLineEdit inside it, so that label, text
 * and eye look like one field. The input comes from outside and is reparented here. An event
 * filter on it reports focus changes, and each one repaints the box, whose border colour depends
 * on the focus.
 */
#include "orvane_auth_flow/auth_frame/auth_text_field.h"

#include "orvane_auth_flow/auth_frame/auth_frame_colors.h"
#include "tessel/field_direction.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_eye_toggle.h"
#include "tessel/ts_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

AuthTextField::AuthTextField(const QString &label, QLineEdit *input, bool password,
                             std::function<void()> onToggleVisibility, QWidget *parent)
    : QWidget(parent)
    , m_label(new TsLabel(label, this))
    , m_input(input)
{
    setAttribute(Qt::WA_StyledBackground, false);
    // From here on the field is the input's Qt parent and deletes it along with itself, unless the
    // input is given another parent first.
    m_input->setParent(this);
    m_input->setFrame(false);
    emptyFieldFollowsInterface(m_input);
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
        m_toggle = new TsEyeToggle(TsEyeToggle::Secret::Password, 24, 24, std::move(onToggleVisibility), this);
        row->addWidget(m_toggle, 0, Qt::AlignVCenter);
        // Has to follow the creation of the eye, because setTextVisible returns early without one.
        // A password therefore starts hidden.
        setTextVisible(false);
    }
    applyLook();
}

void AuthTextField::setLabel(const QString &label)
{
    m_label->setText(label);
    m_input->setAccessibleName(label);
}

void AuthTextField::setTextVisible(bool visible)
{
    // A field without an eye is no password field, and its echo mode is left alone. Otherwise text
    // and eye change together, so they cannot disagree.
    if (!m_toggle)
        return;
    m_input->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    m_toggle->setTextShown(visible);
}

void AuthTextField::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    theme.labelMedium().applyTo(m_label);
    theme.bodyMedium().applyTo(m_input);
    QPalette palette = m_input->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, theme.primaryText());
    m_input->setPalette(palette);
    // The cursor takes the text colour; the field's green shows through the border.
    m_input->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; color: %1; selection-background-color: %2; }")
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
    // A pen 2 wide reaches 1 pixel to either side of its path, so the path is moved in by 1. A box
    // of 300 x 56 is outlined at 298 x 54 and the border just meets the edge, uncut.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
}

// A press anywhere in the box, the label row and the margins included, is a press on
// the field: left to the frame, it would take the focus away.
void AuthTextField::mousePressEvent(QMouseEvent *event)
{
    m_input->setFocus(Qt::MouseFocusReason);
    event->accept();
}

bool AuthTextField::eventFilter(QObject *watched, QEvent *event)
{
    // Only watches: the event is not consumed, so the input still handles its own focus change.
    if (watched == m_input && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}
