#pragma once

#include <QWidget>

class UserProfileModel;

// The Projects card of the profile screen: projects and their facts.
class ProfileProjectsCard : public QWidget
{
    Q_OBJECT
public:
    explicit ProfileProjectsCard(UserProfileModel *model, QWidget *parent = nullptr);

    // Re-applies the page model and the signed-in user's document.
    void refresh();

private:
    UserProfileModel *m_model;
};
