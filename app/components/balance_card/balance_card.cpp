/*
 * Shows the signed-in user's balance on a dark rounded card beside a status chip. The amount sits
 * in an AuthUserStream, whose builder makes a fresh, styled label for each user record, while
 * applyLook() sets the texts and colours of the title and the chip. balanceText() reads the amount
 * back from whichever label the stream holds at that moment.
 */
#include "balance_card.h"

#include "auth/auth_util.h"
#include "components/auth_user_stream/auth_user_stream.h"
#include "tessel/internationalization.h"
#include "tessel/tessel_theme.h"
#include "tessel/tessel_util.h"
#include "tessel/ts_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// The card keeps its dark look in both themes.

// The chip's ground: the primary green at a fifth of its strength.
QColor chipGround(const TesselTheme &theme)
{
    QColor ground = theme.primary();
    // 0x33 is 51 of 255, which is 0.2.
    ground.setAlpha(0x33);
    return ground;
}
} // namespace

BalanceCard::BalanceCard(BalanceCardModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(createModel<BalanceCardModel>(this, model))
    , m_title(new TsLabel(this))
    , m_chip(new TsLabel(this))
{
    setObjectName(QStringLiteral("BalanceCard"));
    setMinimumHeight(108);
    QPointer<BalanceCard> self(this);
    // The builder runs for the first time inside this constructor call, before m_balance is
    // assigned, so it must not use that member.
    m_balance = new AuthUserStream(
        [self]() -> QWidget * {
            const std::optional<UsersRecord> &record = currentUserRecord();
            // Without a user record the amount falls back to 0.0, so the label is never left
            // blank.
            auto *label = new TsLabel(formatNumber(record ? record->balance() : 0.0, QStringLiteral("$")));
            label->setObjectName(QStringLiteral("balance"));
            if (self)
                TextStyleHelper::override(TesselTheme::of(self).headlineSmall(),
                                          {.color = QColor(Qt::white), .fontWeight = QFont::Bold})
                    .applyTo(label);
            return label;
        },
        this);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(m_title, 0, Qt::AlignLeading);
    texts->addWidget(m_balance, 0, Qt::AlignLeading);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 16, 20, 16);
    // The stretch of 1 gives the texts all spare width, which pushes the chip to the far edge.
    row->addLayout(texts, 1);
    row->addWidget(m_chip, 0, Qt::AlignVCenter);
    applyLook();
}

QString BalanceCard::balanceText() const
{
    // The cast gives null when the stream holds no content, and the result is then an empty
    // string.
    const auto *label = qobject_cast<const QLabel *>(m_balance->content());
    return label ? label->text() : QString();
}

void BalanceCard::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    m_title->setText(texts.getText(QStringLiteral("yic0ldnu")));
    TextStyleHelper::override(theme.bodyMedium(), {.color = TesselTheme::onCreditCard()}).applyTo(m_title);
    m_chip->setText(texts.getText(QStringLiteral("ytu4xkvj")));
    TextStyleHelper::override(theme.labelMedium(), {.color = theme.primary(), .fontWeight = QFont::DemiBold})
        .applyTo(m_chip);
    // HexArgb keeps the alpha in the colour name, so the ground reads #33 followed by red, green
    // and blue. A plain name would drop it and make the chip opaque.
    m_chip->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 12px; padding: 4px 12px; }")
            .arg(theme.primary().name(QColor::HexArgb), chipGround(theme).name(QColor::HexArgb)));
}

void BalanceCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border keeps the card apart from a dark page.
    painter.setPen(QPen(TesselTheme::of(this).alternate(), 1));
    painter.setBrush(TesselTheme::creditCard());
    // The half-pixel inset puts the middle of the 1-pixel pen on pixel centres, so the border
    // stays sharp and inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
