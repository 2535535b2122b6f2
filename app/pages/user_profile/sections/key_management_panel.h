#pragma once

#include <QWidget>

class UserProfileModel;

// The company's management key: the key card and the key input.
class KeyManagementPanel : public QWidget
{
    Q_OBJECT
public:
    explicit KeyManagementPanel(UserProfileModel *model, QWidget *parent = nullptr);

    // Re-applies the page model and the signed-in user's document.
    void refresh();

private:
    UserProfileModel *m_model;
};
