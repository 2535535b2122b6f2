#pragma once

#include "tessel/ts_look.h"

#include <QWidget>

class QLabel;

// Stands for a screen that is not built yet: its route name in the theme's colours,
// following theme changes.
class PagePlaceholder : public QWidget, public TsLook
{
    Q_OBJECT
public:
    explicit PagePlaceholder(const QString &routeName, QWidget *parent = nullptr);

    QString routeName() const;

private:
    void applyLook() override;

    QLabel *m_title;
};
