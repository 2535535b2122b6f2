#pragma once

#include <QJsonObject>
#include <QList>
#include <QWidget>

class QLabel;

// Stand-in for the answer strip until its own implementation lands: shows how many
// panes there are and each pane's model.
class PromptWorkspaceStrip : public QWidget
{
    Q_OBJECT
public:
    explicit PromptWorkspaceStrip(QWidget *parent = nullptr);

    void setPanes(const QList<QJsonObject> &panes);
    const QList<QJsonObject> &panes() const { return m_panes; }

private:
    QList<QJsonObject> m_panes;
    QLabel *m_summary;
};
