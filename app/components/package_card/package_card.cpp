/*
 * Lays out a title and a check mark in one row with the price below, on top of a card button. The
 * constructor fixes the texts, while the selected state can change later through setSelected().
 * Colours, fonts and the check pixmap are set in applyLook(), which runs at construction, on a
 * change of selection and when called from outside.
 */
#include "package_card.h"

#include "custom_code/functions/bidi_isolate.h"
#include "tessel/tessel_theme.h"
#include "tessel/tessel_util.h"
#include "tessel/ts_icons.h"
#include "tessel/ts_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A filled circle with a check mark inside.
QPixmap checkCircle(const QColor &colour, qreal devicePixelRatio)
{
    const int side = 22;
    // The pixmap is allocated in device pixels but drawn in logical ones: at a ratio of 2 it holds
    // 44 x 44 pixels, while the painter still works in 22 x 22, so the circle stays sharp.
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0, 0, side, side));
    paintGlyph(painter, QRectF(4, 4, side - 8, side - 8), TsGlyph::Check, Qt::white, false);
    return pixmap;
}

} // namespace

PackageCard::PackageCard(PackageCardModel *model, const QString &title, const QString &price, bool isSelected,
                         QWidget *parent)
    : CardButton(parent)
    , m_model(createModel<PackageCardModel>(this, model))
    , m_title(valueOrDefault(title, QStringLiteral("Starter")))
    , m_price(valueOrDefault(price, QStringLiteral("$15")))
    , m_selected(isSelected)
    , m_titleLabel(new TsLabel(m_title, this))
    , m_priceLabel(new TsLabel(isolateLeftToRight(m_price), this))
    , m_check(new TsLabel(this))
{
    setObjectName(QStringLiteral("PackageCard"));
    // Uses the stored strings, not the price label's text, which has gone through
    // isolateLeftToRight().
    setAccessibleName(m_title + QLatin1Char(' ') + m_price);
    setCheckable(false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->addWidget(m_titleLabel);
    top->addStretch(1);
    top->addWidget(m_check, 0, Qt::AlignTop);
    column->addLayout(top);
    column->addWidget(m_priceLabel, 0, Qt::AlignLeading);
    applyLook();
}

void PackageCard::setSelected(bool selected)
{
    // An unchanged state returns early and spares restyling the labels and redrawing the pixmap.
    if (selected == m_selected)
        return;
    m_selected = selected;
    applyLook();
}

void PackageCard::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    // The border colour is the only part that depends on the selection; the check mark below is
    // set in both states.
    setColors(theme.secondaryBackground(), m_selected ? theme.secondary() : theme.alternate());
    theme.titleSmall().applyTo(m_titleLabel);
    TextStyleHelper::override(theme.headlineMedium(), {.fontWeight = QFont::Bold}).applyTo(m_priceLabel);
    m_check->setPixmap(checkCircle(theme.accentContainer(), devicePixelRatioF()));
}
