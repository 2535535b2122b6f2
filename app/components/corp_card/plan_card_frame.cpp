/*
 * Lays out a card button with a title column on the reading side and a price column on the other,
 * and restyles it from the theme. The constructor leaves the price and the line beneath it empty:
 * the owner supplies the price through setPrice and must call applyLook once its own widgets
 * exist, then again when theme or language changes.
 */
#include "plan_card_frame.h"

#include "custom_code/functions/bidi_isolate.h"
#include "tessel/internationalization.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PlanCardFrame::PlanCardFrame(const QString &title, const QString &perMonthKey, QWidget *parent)
    : CardButton(parent)
    , m_title(title)
    , m_perMonthKey(perMonthKey)
    , m_titleLabel(new TsLabel(title, this))
    , m_titleColumn(new QVBoxLayout)
    , m_priceLabel(new TsLabel(this))
    , m_perMonth(new TsLabel(this))
{
    m_titleColumn->setSpacing(8);
    // Placed by the layout, so a Latin title still starts on the reading side.
    m_titleColumn->addWidget(m_titleLabel, 0, Qt::AlignLeading);
    auto *priceColumn = new QVBoxLayout;
    priceColumn->setSpacing(2);
    priceColumn->addWidget(m_priceLabel, 0, Qt::AlignTrailing);
    priceColumn->addWidget(m_perMonth, 0, Qt::AlignTrailing);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(16);
    // Stretch 1 gives the spare width to the title column, so the price column stays as narrow as
    // its text.
    row->addLayout(m_titleColumn, 1);
    row->addLayout(priceColumn);
}

void PlanCardFrame::setDetail(QWidget *detail)
{
    m_titleColumn->addWidget(detail, 0, Qt::AlignLeading);
}

void PlanCardFrame::setPrice(const QString &price)
{
    m_price = price;
    // The isolated form goes to the label only; m_price and the accessible name keep the plain
    // text, so a title "Team" with "$145" is announced as "Team $145".
    m_priceLabel->setText(isolateLeftToRight(price));
    setAccessibleName(m_title + QLatin1Char(' ') + price);
}

void PlanCardFrame::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    setColors(theme.secondaryBackground(), theme.alternate());
    TextStyleHelper::override(theme.titleLarge(), {.color = theme.secondary(), .fontWeight = QFont::Bold})
        .applyTo(m_titleLabel);
    TextStyleHelper::override(theme.headlineMedium(), {.fontWeight = QFont::Bold}).applyTo(m_priceLabel);
    m_perMonth->setText(TsLocalizations::of(this).getText(m_perMonthKey));
    TextStyleHelper::override(theme.bodySmall(), {.color = theme.secondaryText()}).applyTo(m_perMonth);
}
