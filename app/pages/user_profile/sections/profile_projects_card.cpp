/*
 * Lists the stored projects as panels that open and close. refresh() compares the model's projects
 * with those shown and calls showProjects() only on a difference; applyLook() calls it regardless.
 * As panels are thrown away at each rebuild, the card itself remembers by project id which ones
 * are open.
 */
#include "profile_projects_card.h"

#include "pages/user_profile/user_profile_model.h"
#include "project_actions.h"
#include "project_panel.h"
#include "tessel/internationalization.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_button.h"
#include "tessel/ts_label.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr int kPanelGap = 12;
} // namespace

ProfileProjectsCard::ProfileProjectsCard(UserProfileModel *model, QWidget *parent)
    : ProfileSectionCard(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("profileProjectsCard"));
    m_title = new TsLabel(this);
    m_explanation = new TsLabel(this);
    const QPointer<UserProfileModel> guardedModel(model);
    const QPointer<QWidget> self(this);
    m_addTest = new TsButton(
        QString(),
        [self, guardedModel]() -> QCoro::Task<void> {
            // Worked out before the wait: g++ 12 mishandles temporaries inside a co_await.
            QPointer<QWidget> window;
            // The card may be gone by the time of the press; the window then stays null.
            if (self)
                window = self->window();
            co_await addTestProject(window, guardedModel);
        },
        buttonOptions(TesselTheme::of(this), 40), this);
    m_addTest->setObjectName(QStringLiteral("addTestProject"));
    m_list = new QVBoxLayout;
    m_list->setSpacing(kPanelGap);

    column()->addWidget(m_title);
    column()->addWidget(m_explanation);
    column()->addWidget(m_addTest, 0, Qt::AlignLeading);
    column()->addLayout(m_list);

    applyLook();
    refresh();
}

void ProfileProjectsCard::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    m_title->setText(texts.getText(QStringLiteral("o9i5tgrh")));
    styleTitle(m_title, theme, theme.primaryText());
    m_explanation->setText(texts.getText(QStringLiteral("jbf952u2")));
    styleExplanation(m_explanation, theme);
    m_addTest->setOptions(buttonOptions(theme, 40));
    m_addTest->setText(texts.getText(QStringLiteral("4jcgrq4d")));
    m_addTest->setAccessibleName(m_addTest->text());
    showProjects(m_shown); // the panels take the new texts and colours
}

void ProfileProjectsCard::refresh()
{
    // Skipping an unchanged list keeps the existing panels, so an ordinary page update does not
    // rebuild them.
    if (m_model->projects != m_shown)
        showProjects(m_model->projects);
}

void ProfileProjectsCard::showProjects(const QList<ProjectSummary> &projects)
{
    // A panel may hold the button whose press is still running.
    for (ProjectPanel *panel : std::as_const(m_panels)) {
        panel->hide();
        panel->deleteLater();
    }
    m_panels.clear();
    // applyLook() passes m_shown itself, and that self-assignment leaves the list whole for the
    // loop.
    m_shown = projects;
    QSet<qint64> stillListed;
    for (const ProjectSummary &project : projects) {
        const qint64 id = project.value(QStringLiteral("id")).toInteger();
        stillListed.insert(id);
        // A new panel starts open if its project's id was open before the rebuild.
        auto *panel = new ProjectPanel(project, m_openIds.contains(id), QPointer<UserProfileModel>(m_model), this);
        // The panel reports each change with its id, so the next rebuild finds it in m_openIds.
        // The connection ends when the panel is deleted.
        connect(panel, &ProjectPanel::openChanged, this, [this](qint64 projectId, bool open) {
            if (open)
                m_openIds.insert(projectId);
            else
                m_openIds.remove(projectId);
        });
        m_list->addWidget(panel);
        panel->show();
        m_panels.append(panel);
    }
    // Forgets the ids of projects that are no longer listed: with 3 and 7 open and a new list of 3
    // and 9, only 3 remains. Should 7 return later, it starts closed.
    m_openIds.intersect(stillListed);
}
