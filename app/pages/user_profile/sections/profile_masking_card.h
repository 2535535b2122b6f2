#pragma once

#include <QWidget>

class UserProfileModel;

// The masking card of the profile screen: the switch and the mask words.
class ProfileMaskingCard : public QWidget
{
    Q_OBJECT
public:
    explicit ProfileMaskingCard(UserProfileModel *model, QWidget *parent = nullptr);

    // Re-applies the page model and the signed-in user's document.
    void refresh();

private:
    UserProfileModel *m_model;
};
