#pragma once

#include "tessel/ts_look.h"

#include <QWidget>

class InitialsBadge;
class QLabel;
class QToolButton;
class TapArea;
class ThemeToggle;
class UserProfileModel;

// The profile screen's sidebar, 260 wide: the app icon with the product name, the
// navigation (workspace, chat history, payment, manage key, theme toggle) and at the
// foot the signed-in user's avatar, name and account type.
class ProfileSidebar : public QWidget, public TsLook
{
    Q_OBJECT
public:
    ProfileSidebar(UserProfileModel *model, QWidget *parent = nullptr);

    // Re-applies the signed-in user's values.
    void refresh();

    InitialsBadge *avatar() const { return m_avatar; }
    QLabel *nameLine() const { return m_name; }
    QLabel *typeLine() const { return m_type; }
    TapArea *manageKeyItem() const { return m_manageKey; }

private:
    void applyLook() override;
    QWidget *buildHead();
    QWidget *buildNavigation();
    QWidget *buildFoot();

    UserProfileModel *m_model;
    QToolButton *m_appIcon;
    QLabel *m_productName;
    QLabel *m_workspaceCaption;
    QLabel *m_systemCaption;
    TapArea *m_workspace;
    TapArea *m_chatHistory;
    TapArea *m_payment;
    TapArea *m_manageKey;
    ThemeToggle *m_themeToggle;
    QWidget *m_foot;
    InitialsBadge *m_avatar;
    QLabel *m_name;
    QLabel *m_type;
};
