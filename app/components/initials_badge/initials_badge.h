#pragma once

#include "tessel/ts_label.h"

#include <QColor>

// A round badge with a user's initials (its text) in white on a filled disc, `size`
// across. It only shows; a screen that opens something from it puts it in a TapArea.
class InitialsBadge : public TsLabel
{
    Q_OBJECT
public:
    explicit InitialsBadge(int size, QWidget *parent = nullptr);

    // The disc's colour and the initials' font.
    void setLook(const QColor &fill, const QFont &font);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
};
