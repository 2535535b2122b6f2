#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class TapArea;
class UserProfileModel;

// A dividing line and, at the end of the row, the Log Out chip: after a "Yes" the user
// is signed out on this computer and the log-in page replaces the whole stack.
class LogOutRow : public QWidget
{
    Q_OBJECT
public:
    LogOutRow(UserProfileModel *model, QWidget *parent = nullptr);

    void refresh();
    TapArea *logOutChip() const { return m_chip; }

private:
    QCoro::Task<void> logOut();

    UserProfileModel *m_model;
    TapArea *m_chip;
};
