#pragma once

#include <QWidget>

class UserProfileModel;

// The memory card "Get To Know Me" of the profile screen: the switch and the about-me box.
class ProfileMemoryCard : public QWidget
{
    Q_OBJECT
public:
    explicit ProfileMemoryCard(UserProfileModel *model, QWidget *parent = nullptr);

    // Re-applies the page model and the signed-in user's document.
    void refresh();

private:
    UserProfileModel *m_model;
};
