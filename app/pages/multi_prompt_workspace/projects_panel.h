#pragma once

#include "custom_code/actions/stores/projects_store.h"
#include "tessel/ts_look.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <functional>
#include <QWidget>

class QVBoxLayout;
class TsButton;

// The sidebar's projects: "No Project", one row per project (the chosen one with its
// chats under it) and "+ Project". Choosing sets the project of the next new chat; a
// chat line reopens that chat in a new workspace screen.
class ProjectsPanel : public QWidget, public TsLook
{
    Q_OBJECT
public:
    explicit ProjectsPanel(QWidget *parent = nullptr);

    // Shows these projects with `currentProjectId` chosen (rebuilt only on a change).
    void setProjects(const QList<ProjectSummary> &projects, qint64 currentProjectId);
    void applyLook() override;

signals:
    void projectChosen(qint64 projectId);
    void chatTapped(qint64 chatId);

public:
    // "+ Project", set by the workspace: opens the sheet and reloads the list; the button
    // stays busy until that task ends.
    std::function<QCoro::Task<>()> onNewProject;

private:
    void rebuild();

    QList<ProjectSummary> m_projects;
    qint64 m_current = -1;
    QWidget *m_rows;
    QVBoxLayout *m_rowsLayout;
    TsButton *m_add = nullptr;
};
