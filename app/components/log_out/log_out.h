#pragma once

#include "components/log_out/log_out_model.h"
#include "components/pill_badge/pill_badge.h"

// The log-out chip: 130 x 35, filled with the theme's alternate colour, the label centred.
class LogOut : public PillBadge
{
    Q_OBJECT
public:
    LogOut(LogOutModel *model, QString text, QWidget *parent = nullptr);

private:
    TesselModelRef<LogOutModel> m_model;
};
