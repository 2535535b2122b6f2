#include "custom_code/widgets/prompt_workspace_strip.h"

#include <QLabel>
#include <QVBoxLayout>

PromptWorkspaceStrip::PromptWorkspaceStrip(QWidget *parent)
    : QWidget(parent)
    , m_summary(new QLabel(this))
{
    setObjectName(QStringLiteral("promptWorkspaceStrip"));
    m_summary->setWordWrap(true);
    m_summary->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
}

void PromptWorkspaceStrip::setPanes(const QList<QJsonObject> &panes)
{
    if (panes == m_panes)
        return;
    m_panes = panes;
    QStringList lines;
    for (const QJsonObject &pane : panes)
        lines.append(pane.value(QStringLiteral("model")).toString());
    m_summary->setText(lines.join(QLatin1Char('\n')));
}
