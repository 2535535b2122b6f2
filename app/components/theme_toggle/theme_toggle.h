#pragma once

#include "tessel/ts_look.h"

#include <QToolButton>

// The sidebar's sun: switches the theme in use to light when it is dark and to dark
// otherwise, and stores the choice. It never returns to following the system.
class ThemeToggle : public QToolButton, public TsLook
{
    Q_OBJECT
public:
    explicit ThemeToggle(QWidget *parent = nullptr);

    // The same switch for any screen.
    static void toggleTheme(const QWidget *context);

private:
    void applyLook() override;
};
