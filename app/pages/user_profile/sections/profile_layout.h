#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// The thin line between the profile's sections, in the theme's alternate colour.
class ProfileDivider : public QWidget
{
    Q_OBJECT
public:
    explicit ProfileDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The column of a section that opens with a divider: no margins, 16 between its rows.
QVBoxLayout *columnUnderDivider(QWidget *section);
