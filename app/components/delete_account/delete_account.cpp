#include "delete_account.h"

#include "tessel/tessel_theme.h"

#include <QPainter>

namespace {
constexpr int kIconSize = 16;
constexpr int kGap = 5;
} // namespace

DeleteAccount::DeleteAccount(DeleteAccountModel *model, TsGlyph icon, QString text, QWidget *parent)
    : QWidget(parent)
    , m_model(createModel<DeleteAccountModel>(this, model))
    , m_icon(icon)
    , m_text(std::move(text))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DeleteAccount::setText(const QString &text)
{
    m_text = text;
    update();
}

void DeleteAccount::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TesselTheme &theme = TesselTheme::of(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.error());
    painter.drawRoundedRect(QRectF(rect()), 8, 8);

    const TsTextStyle style = theme.labelMedium();
    const QFontMetrics metrics(style.font);
    const int textRoom = width() - 12 - kIconSize - kGap;
    const QString shown = metrics.elidedText(m_text, Qt::ElideRight, textRoom);
    const int textWidth = metrics.horizontalAdvance(shown);
    const int left = (width() - kIconSize - kGap - textWidth) / 2;
    const bool rtl = isRightToLeft();
    // Icon first in reading order: on the left in English, on the right in Arabic.
    const QRect iconBox(rtl ? width() - left - kIconSize : left, (height() - kIconSize) / 2, kIconSize, kIconSize);
    const QRect textBox(rtl ? left : left + kIconSize + kGap, 0, textWidth, height());
    paintGlyph(painter, iconBox, m_icon, Qt::white, rtl);
    painter.setFont(style.font);
    painter.setPen(Qt::white);
    painter.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine, shown);
}
