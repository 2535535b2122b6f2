#include "log_out.h"

#include "tessel/tessel_theme.h"

#include <QPainter>

LogOut::LogOut(LogOutModel *model, QString text, QWidget *parent)
    : QWidget(parent)
    , m_model(createModel<LogOutModel>(this, model))
    , m_text(std::move(text))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LogOut::setText(const QString &text)
{
    m_text = text;
    update();
}

void LogOut::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TesselTheme &theme = TesselTheme::of(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.alternate());
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    const TsTextStyle style = theme.labelLarge();
    painter.setFont(style.font);
    painter.setPen(Qt::white);
    const QRect box = rect().adjusted(8, 0, -8, 0);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetrics(style.font).elidedText(m_text, Qt::ElideRight, box.width()));
}
