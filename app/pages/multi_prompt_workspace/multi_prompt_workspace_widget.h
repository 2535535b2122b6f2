#pragma once

#include "tessel/ts_look.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <memory>

class AIPlatformBox;
class MultiPromptWorkspaceModel;
class NewSession;
class PromptBar;
class PromptDropZone;
class PromptWorkspaceStrip;
class ProjectsPanel;
class QLabel;
class QToolButton;
class ToggleSwitch;
class TsButton;
class WorkspaceSidebar;

// The main screen: a sidebar and the work area, which holds the header, the answer
// strip, the Veilguard switch with the sixteen platform tiles, and the prompt bar, with
// the file-drop overlay over it. After its first frame it loads the projects, then the
// model catalogue, and starts the update check.
class MultiPromptWorkspace : public QWidget, public TsLook
{
    Q_OBJECT
public:
    explicit MultiPromptWorkspace(QWidget *parent = nullptr);
    ~MultiPromptWorkspace() override;

    MultiPromptWorkspaceModel &model() const { return *m_model; }
    PromptBar *promptBar() const { return m_promptBar; }
    PromptWorkspaceStrip *strip() const { return m_strip; }
    PromptDropZone *dropZone() const { return m_dropZone; }
    QList<AIPlatformBox *> tiles() const { return m_tiles; }

    // The send button's action, as a task (tests await it).
    QCoro::Task<> send();
    // The "+" button's action.
    QCoro::Task<> attachFiles();
    // Resolves once the first-frame load has ended.
    bool firstFrameLoadDone() const { return m_firstFrameLoadDone; }

signals:
    void firstFrameLoadEnded();

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildTilesRow();
    void scheduleRefresh();
    void refresh();
    void applyLook() override;
    void newSession();

    std::shared_ptr<MultiPromptWorkspaceModel> m_model;
    bool m_refreshQueued = false;
    bool m_firstFrameLoadStarted = false;
    bool m_firstFrameLoadDone = false;

    WorkspaceSidebar *m_sidebar = nullptr;
    QWidget *m_workArea = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    TsButton *m_english = nullptr;
    TsButton *m_arabic = nullptr;
    NewSession *m_newSession = nullptr;
    PromptWorkspaceStrip *m_strip = nullptr;
    ToggleSwitch *m_veilguard = nullptr;
    QLabel *m_veilguardLabel = nullptr;
    QWidget *m_tileArea = nullptr;
    QList<AIPlatformBox *> m_tiles;
    PromptBar *m_promptBar = nullptr;
    PromptDropZone *m_dropZone = nullptr;
};
