/*
 * Stacks a caption over a value. The two labels are the only store of the texts, so the getters
 * read them back and each setter combines its new text with the other label's current one for the
 * accessible name. Fonts and colours are set apart from the texts, in applyLook().
 */
#include "profile_stat.h"

#include "tessel/tessel_theme.h"
#include "tessel/tessel_util.h"
#include "tessel/ts_label.h"

#include <QLabel>
#include <QVBoxLayout>

ProfileStat::ProfileStat(ProfileStatModel *model, const QString &label, const QString &value, QWidget *parent)
    : QWidget(parent)
    , m_model(createModel<ProfileStatModel>(this, model))
    , m_label(new TsLabel(label, this))
    , m_value(new TsLabel(value, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(6);
    column->addWidget(m_label);
    column->addWidget(m_value);
    m_label->setObjectName(QStringLiteral("statLabel"));
    m_value->setObjectName(QStringLiteral("statValue"));
    // Lets the user select the value with the mouse to copy it; the caption gets no such flag.
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    applyLook();
}

void ProfileStat::setLabel(const QString &label)
{
    m_label->setText(label);
    // The name sits on the value's label and contains the caption, so a new caption has to rebuild
    // it too.
    m_value->setAccessibleName(label + QStringLiteral(": ") + m_value->text());
}

void ProfileStat::setValue(const QString &value)
{
    m_value->setText(value);
    m_value->setAccessibleName(m_label->text() + QStringLiteral(": ") + value);
}

QString ProfileStat::label() const
{
    return m_label->text();
}

QString ProfileStat::value() const
{
    return m_value->text();
}

void ProfileStat::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    TextStyleHelper::override(theme.labelMedium(), {.color = theme.secondaryText()}).applyTo(m_label);
    TextStyleHelper::override(theme.titleLarge(), {.fontWeight = QFont::DemiBold}).applyTo(m_value);
    // A Latin value stays under its label in Arabic.
    alignTextToStart({m_label, m_value});
}
