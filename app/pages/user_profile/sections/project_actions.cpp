#include "project_actions.h"

#include "components/facteditsheet_a_bottom/facteditsheet_a_bottom_widget.h"
#include "components/projectnamesheet_a_bottom/projectnamesheet_a_bottom_widget.h"
#include "custom_code/actions/stores/projects_store.h"
#include "pages/user_profile/user_profile_model.h"
#include "tessel/modal_overlay.h"

#include <functional>

namespace {

using ResultSlot = std::optional<QList<ProjectSummary>> UserProfileModel::*;

QCoro::Task<void> reloadProjects(QPointer<UserProfileModel> model, ResultSlot slot)
{
    const QList<ProjectSummary> projects = co_await loadProfileProjects();
    if (!model)
        co_return;
    (*model).*slot = projects;
    model->projects = projects;
    model->updatePage();
}

// A question without a title. (Each wait in this file stands alone with named arguments:
// g++ 12 mishandles temporaries and conditions around a co_await.)
QCoro::Task<bool> confirm(QPointer<QWidget> context, QString text)
{
    const QString noTitle;
    const QString yes = QStringLiteral("Confirm");
    const QString no = QStringLiteral("Cancel");
    bool confirmed = false;
    if (context)
        confirmed = co_await showConfirmDialog(context, noTitle, text, yes, no);
    co_return confirmed;
}

// Shows the sheet until it closes, saved or not, then reloads the list all the same.
QCoro::Task<void> showSheetThenReload(QPointer<QWidget> context, QPointer<UserProfileModel> model, QWidget *sheet,
                                      ResultSlot slot)
{
    co_await showBottomSheet(context, sheet, 0);
    if (!model)
        co_return;
    model->updatePage();
    co_await reloadProjects(model, slot);
}

// Asks the question; only a confirmation runs the change and reloads the list.
QCoro::Task<void> changeIfConfirmed(QPointer<QWidget> context, QPointer<UserProfileModel> model, QString question,
                                    std::function<QCoro::Task<void>()> change, ResultSlot slot)
{
    const bool confirmed = co_await confirm(context, question);
    if (!confirmed)
        co_return;
    co_await change();
    co_await reloadProjects(model, slot);
}

} // namespace

QCoro::Task<void> addTestProject(QPointer<UserProfileModel> model)
{
    const QString name = QStringLiteral("Test Project");
    co_await createProject(name);
    co_await reloadProjects(model, &UserProfileModel::projectsAfterCreate);
}

QCoro::Task<void> addFactWithSheet(QPointer<QWidget> context, QPointer<UserProfileModel> model, qint64 projectId)
{
    auto *sheet = new FacteditsheetABottom(0, projectId, QString());
    co_await showSheetThenReload(context, model, sheet, &UserProfileModel::projectsAfterFactAdd);
}

QCoro::Task<void> editFactWithSheet(QPointer<QWidget> context, QPointer<UserProfileModel> model, qint64 projectId,
                                    qint64 factId, QString text)
{
    auto *sheet = new FacteditsheetABottom(factId, projectId, text);
    co_await showSheetThenReload(context, model, sheet, &UserProfileModel::projectsAfterFactEdit);
}

QCoro::Task<void> deleteFactNow(QPointer<UserProfileModel> model, qint64 projectId, qint64 factId)
{
    co_await deleteProjectFact(factId, projectId);
    co_await reloadProjects(model, &UserProfileModel::projectsAfterFactDelete);
}

QCoro::Task<void> renameWithSheet(QPointer<QWidget> context, QPointer<UserProfileModel> model, qint64 projectId,
                                  QString name)
{
    auto *sheet = new ProjectnamesheetABottom(projectId, name);
    co_await showSheetThenReload(context, model, sheet, &UserProfileModel::projectsAfterRename);
}

QCoro::Task<void> clearFactsIfConfirmed(QPointer<QWidget> context, QPointer<UserProfileModel> model, qint64 projectId)
{
    return changeIfConfirmed(
        context, model, QStringLiteral("Delete all facts in this project?"),
        [projectId] { return clearProjectFacts(projectId); }, &UserProfileModel::projectsAfterClear);
}

QCoro::Task<void> deleteProjectIfConfirmed(QPointer<QWidget> context, QPointer<UserProfileModel> model,
                                           qint64 projectId)
{
    return changeIfConfirmed(
        context, model, QStringLiteral("Delete this project? Its chats stay in history without a project tag."),
        [projectId] { return deleteProject(projectId); }, &UserProfileModel::projectsAfterDelete);
}
