#pragma once

#include "tessel/ts_look.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class TapArea;
class UserProfileModel;

// A dividing line and, at the end of the row, the Log Out chip: after a "Yes" the user
// is signed out on this computer and the log-in page replaces the whole stack.
class LogOutRow : public QWidget, public TsLook
{
    Q_OBJECT
public:
    LogOutRow(UserProfileModel *model, QWidget *parent = nullptr);

    TapArea *logOutChip() const { return m_chip; }

private:
    void applyLook() override;
    QCoro::Task<void> logOut();

    UserProfileModel *m_model;
    TapArea *m_chip;
};
