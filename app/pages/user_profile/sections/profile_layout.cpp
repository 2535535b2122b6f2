/*
 * Draws the one-pixel line that opens a section; the colour is looked up at each paint, so a
 * repaint is enough after a change of theme.
 */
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
