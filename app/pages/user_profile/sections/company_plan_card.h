#pragma once

#include <QWidget>

class UserProfileModel;

// The company's plan, seats and status, with change-plan, members and cancel actions.
class CompanyPlanCard : public QWidget
{
    Q_OBJECT
public:
    explicit CompanyPlanCard(UserProfileModel *model, QWidget *parent = nullptr);

    // Re-applies the page model and the signed-in user's document.
    void refresh();

private:
    UserProfileModel *m_model;
};
