#pragma once

#include <QVBoxLayout>

// A column of a dialog in which some parts give way. Lower than its parts need, the
// column takes the height it lacks from its giving parts first (a text that can scroll),
// down to their least height, so that a title and the buttons keep the height their
// lines need; only a column lower than that squeezes every part, as a box layout does.
// Its least height for a width (QLayout::totalMinimumHeightForWidth) counts the giving
// parts at their least and every other part at its full height for that width.
class GivingColumn : public QVBoxLayout
{
public:
    explicit GivingColumn(QWidget *parent = nullptr);

    // Adds a part that gives way when the column is short of height.
    void addGivingWidget(QWidget *widget, int stretch = 0);

    void setGeometry(const QRect &rect) override;
};
