#pragma once

#include "custom_code/actions/stores/projects_store.h"
#include "profile_section_card.h"

#include <QList>
#include <QSet>

class ProjectPanel;
class QLabel;
class QVBoxLayout;
class TsButton;
class UserProfileModel;

// The Projects card of the profile screen: "Add test Project" and one collapsible
// panel per stored project with its facts. Panels start closed; a panel that the user
// opened stays open while the list is reloaded after an action.
class ProfileProjectsCard : public ProfileSectionCard
{
    Q_OBJECT
public:
    explicit ProfileProjectsCard(UserProfileModel *model, QWidget *parent = nullptr);

    // Re-applies the page model.
    void refresh();

    TsButton *addTestProjectButton() const { return m_addTest; }
    // The panels as shown, in list order.
    QList<ProjectPanel *> panels() const { return m_panels; }

protected:
    void applyLook() override;

private:
    void showProjects(const QList<ProjectSummary> &projects);

    UserProfileModel *m_model;
    QLabel *m_title;
    QLabel *m_explanation;
    TsButton *m_addTest;
    QVBoxLayout *m_list;
    QList<ProjectPanel *> m_panels;
    QList<ProjectSummary> m_shown;
    QSet<qint64> m_openIds;
};
