#pragma once

#include "tessel/ts_look.h"

#include <QWidget>

class ProjectsPanel;
class QToolButton;
class ThemeToggle;

// The workspace's sidebar: 52 pixels narrow, 240 wide. From the top: the app icon (opens
// the maker's site), the menu (widens or narrows), a divider, the history, the projects
// panel (wide and with the memory on only), then at the bottom the theme toggle and the
// account.
class WorkspaceSidebar : public QWidget, public TsLook
{
    Q_OBJECT
public:
    explicit WorkspaceSidebar(QWidget *parent = nullptr);

    void setExpanded(bool expanded, bool showProjects);
    ProjectsPanel *projectsPanel() const { return m_projects; }
    void applyLook() override;

signals:
    void menuTapped();

private:
    QToolButton *m_appIcon;
    QToolButton *m_menu;
    QToolButton *m_history;
    ProjectsPanel *m_projects;
    ThemeToggle *m_themeToggle;
    QToolButton *m_account;
};

