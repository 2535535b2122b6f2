#pragma once

#include "tessel/ts_look.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class TsButton;
class UserProfileModel;

// A dividing line, then the note on the daily update check and the button that checks
// now; a check that cannot start shows a notice.
class ProfileUpdatesRow : public QWidget, public TsLook
{
    Q_OBJECT
public:
    ProfileUpdatesRow(UserProfileModel *model, QWidget *parent = nullptr);

    TsButton *checkButton() const { return m_button; }

private:
    void applyLook() override;
    QCoro::Task<void> checkNow();

    UserProfileModel *m_model;
    QLabel *m_note;
    TsButton *m_button = nullptr;
};
