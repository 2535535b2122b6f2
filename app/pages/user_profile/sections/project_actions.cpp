/*
 * Carries out the changes to projects and their facts as coroutines. The public functions only
 * choose a store call and the model field for the reloaded list, then hand both to a helper that
 * shows a sheet, runs the change at once or asks first. Unless a question is declined or the model
 * is gone, each path ends in reloadProjects(), so the page shows what the store holds and not a
 * locally edited copy.
 */
#include "project_actions.h"

#include "components/action_feedback.h"
#include "components/facteditsheet_a_bottom/facteditsheet_a_bottom_widget.h"
#include "components/projectnamesheet_a_bottom/projectnamesheet_a_bottom_widget.h"
#include "custom_code/actions/stores/projects_store.h"
#include "pages/user_profile/user_profile_model.h"
#include "tessel/modal_overlay.h"

#include <functional>

namespace {

using ResultSlot = std::optional<QList<ProjectSummary>> UserProfileModel::*;

// A list that cannot be read leaves the one shown in place.
QCoro::Task<void> reloadProjects(QPointer<QWidget> context, QPointer<UserProfileModel> model, ResultSlot slot)
{
    const ActionValue<QList<ProjectSummary>> projects = co_await loadProfileProjects();
    if (!model)
        co_return;
    if (!projects) {
        reportFailure(context, projects.result());
        co_return;
    }
    (*model).*slot = projects.value();
    // The same list goes to two fields: the one chosen by the calling action, which holds that
    // action's own result, and the common projects list. Both are set before the page update so
    // that it sees them together.
    model->projects = projects.value();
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
    // With the window gone there is nobody to ask, so the answer stays false and
    // changeIfConfirmed() runs no change.
    if (context)
        confirmed = co_await showConfirmDialog(context, noTitle, text, yes, no);
    co_return confirmed;
}

// Shows the sheet until it closes, saved or not, then reloads the list all the same.
QCoro::Task<void> showSheetThenReload(QPointer<QWidget> context, QPointer<UserProfileModel> model, QWidget *sheet,
                                      ResultSlot slot)
{
    // The sheet saves through the function it was built with, so no outcome is taken from this
    // wait, and the sheet pointer is not used after it.
    co_await showBottomSheet(context, sheet, 0);
    if (!model)
        co_return;
    // The page is updated once as the sheet closes and again when the reloaded list arrives.
    model->updatePage();
    co_await reloadProjects(context, model, slot);
}

// Runs a change and reloads the list; a failed change is reported and the list shows
// what is stored.
QCoro::Task<void> changeThenReload(QPointer<QWidget> context, QPointer<UserProfileModel> model,
                                   std::function<QCoro::Task<ActionResult>()> change, ResultSlot slot)
{
    // The change is a by-value parameter, so the function and its captured ids live in this
    // coroutine's frame until the wait is over.
    const ActionResult changed = co_await change();
    // Called whatever the outcome, so telling success from failure is left to reportFailure().
    reportFailure(context, changed);
    co_await reloadProjects(context, model, slot);
}

// Asks the question; only a confirmation runs the change and reloads the list.
QCoro::Task<void> changeIfConfirmed(QPointer<QWidget> context, QPointer<UserProfileModel> model, QString question,
                                    std::function<QCoro::Task<ActionResult>()> change, ResultSlot slot)
{
    const bool confirmed = co_await confirm(context, question);
    if (!confirmed)
        co_return;
    co_await changeThenReload(context, model, change, slot);
}

} // namespace

// Like the other public functions here, this is no coroutine itself: it returns the helper's task,
// and the helper's by-value parameters carry everything across the waits.
QCoro::Task<void> addTestProject(QPointer<QWidget> context, QPointer<UserProfileModel> model)
{
    return changeThenReload(
        context, model, [] { return createProject(QStringLiteral("Test Project")); },
        &UserProfileModel::projectsAfterCreate);
}

QCoro::Task<void> addFactWithSheet(QPointer<QWidget> context, QPointer<UserProfileModel> model, qint64 projectId)
{
    // A new fact is saved with the id 0, where editFactWithSheet() passes the id of an existing
    // one; both use the same store call.
    auto *sheet = new FacteditsheetABottom(
        QString(), [projectId](QString text) { return saveProjectFact(0, projectId, std::move(text)); });
    return showSheetThenReload(context, model, sheet, &UserProfileModel::projectsAfterFactAdd);
}

QCoro::Task<void> editFactWithSheet(QPointer<QWidget> context, QPointer<UserProfileModel> model, qint64 projectId,
                                    qint64 factId, QString text)
{
    // The sheet starts from the text the caller passed and does not read the fact again from the
    // store.
    auto *sheet = new FacteditsheetABottom(
        text, [factId, projectId](QString edited) { return saveProjectFact(factId, projectId, std::move(edited)); });
    return showSheetThenReload(context, model, sheet, &UserProfileModel::projectsAfterFactEdit);
}

QCoro::Task<void> deleteFactNow(QPointer<QWidget> context, QPointer<UserProfileModel> model, qint64 projectId,
                                qint64 factId)
{
    // The ids are captured by value, so the deletion does not depend on the row whose icon was
    // pressed.
    return changeThenReload(
        context, model, [factId, projectId] { return deleteProjectFact(factId, projectId); },
        &UserProfileModel::projectsAfterFactDelete);
}

QCoro::Task<void> renameWithSheet(QPointer<QWidget> context, QPointer<UserProfileModel> model, qint64 projectId,
                                  QString name)
{
    // The old name only fills the sheet; the project to rename is found by its id.
    auto *sheet = new ProjectnamesheetABottom(
        name, [projectId](QString newName) { return renameProject(projectId, std::move(newName)); });
    return showSheetThenReload(context, model, sheet, &UserProfileModel::projectsAfterRename);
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
    // The question tells the user what happens to the project's chats, so its wording has to
    // change along with what deleteProject() does to them.
    return changeIfConfirmed(
        context, model, QStringLiteral("Delete this project? Its chats stay in history without a project tag."),
        [projectId] { return deleteProject(projectId); }, &UserProfileModel::projectsAfterDelete);
}
