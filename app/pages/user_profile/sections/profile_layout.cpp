#include "profile_layout.h"

#include "tessel/tessel_theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

ProfileDivider::ProfileDivider(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(1);
}

void ProfileDivider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), TesselTheme::of(this).alternate());
}

QVBoxLayout *columnUnderDivider(QWidget *section)
{
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new ProfileDivider(section));
    return column;
}

void alignToReadingStart(const QList<QLabel *> &labels)
{
    for (QLabel *label : labels) {
        const Qt::Alignment start = label->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft;
        label->setAlignment(start | Qt::AlignAbsolute | (label->alignment() & Qt::AlignVertical_Mask));
    }
}
