#pragma once

#include "custom_code/actions/stores/projects_store.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class QLabel;
class TsButton;
class UserProfileModel;

// The header of a project panel: the name at the start, the fact count ("3facts") and
// the open-close arrow at the end. A tap (or Space) opens or closes the panel.
class ProjectPanelHeader : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ProjectPanelHeader(QWidget *parent = nullptr);
    void showProject(const QString &name, qint64 factCount);
    QLabel *countLabel() const { return m_count; }
    void applyLook();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_name;
    QLabel *m_count;
    QLabel *m_arrow;
};

// One project of the Projects card as a collapsible panel: the header, and while open
// the project's facts (each with an edit and a delete icon) above "Add Facts", "Rename
// Project", "Clear Facts" and "Delete Project".
class ProjectPanel : public QWidget
{
    Q_OBJECT
public:
    ProjectPanel(const ProjectSummary &project, bool open, QPointer<UserProfileModel> model, QWidget *parent = nullptr);

    qint64 projectId() const { return m_projectId; }
    bool isOpen() const;
    ProjectPanelHeader *header() const { return m_header; }
    // The fact rows as shown, in order.
    QList<QWidget *> factRows() const { return m_factRows; }

signals:
    void openChanged(qint64 projectId, bool open);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *makeFactRow(const QJsonObject &fact, QPointer<UserProfileModel> model);
    QWidget *makeButtons(const ProjectSummary &project, QPointer<UserProfileModel> model);

    qint64 m_projectId;
    ProjectPanelHeader *m_header;
    QWidget *m_body;
    QList<QWidget *> m_factRows;
};
