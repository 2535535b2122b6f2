#include "key_field.h"

#include "tessel/field_direction.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_eye_toggle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

KeyField::KeyField(QLineEdit *input, std::function<void()> onToggle, QWidget *parent)
    : QWidget(parent)
    , m_input(input)
{
    m_input->setParent(this);
    m_input->show(); // an input kept by a model from an earlier showing was hidden then
    m_input->setFrame(false);
    emptyFieldFollowsInterface(m_input);
    m_input->installEventFilter(this);
    m_eye = new TsEyeToggle(TsEyeToggle::Secret::Key, 22, 30, std::move(onToggle), this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 6, 4);
    row->setSpacing(6);
    row->addWidget(m_input, 1);
    row->addWidget(m_eye);
    setObscured(true);
    applyLook();
}

void KeyField::setObscured(bool obscured)
{
    if (m_input)
        m_input->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    m_eye->setTextShown(!obscured);
}

void KeyField::setBorderColors(const QColor &unfocused, const QColor &focused)
{
    m_unfocusedBorder = unfocused;
    m_focusedBorder = focused;
    update();
}

void KeyField::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    if (m_input) {
        theme.bodyMedium().applyTo(m_input);
        m_input->setStyleSheet(
            QStringLiteral("QLineEdit { background: transparent; color: %1; }").arg(theme.primaryText().name()));
    }
    update();
}

void KeyField::paintEvent(QPaintEvent *)
{
    const QColor border = m_input && m_input->hasFocus() ? m_focusedBorder : m_unfocusedBorder;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(border.isValid() && border.alpha() > 0 ? QPen(border, 1.5) : QPen(Qt::NoPen));
    painter.setBrush(TesselTheme::of(this).primaryBackground());
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
}

bool KeyField::eventFilter(QObject *watched, QEvent *event)
{
    // Only the input is watched. It is not looked at through m_input here: the model may be
    // deleting it, and a QLineEdit half-way through its destruction is no longer one.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    return QWidget::eventFilter(watched, event);
}
