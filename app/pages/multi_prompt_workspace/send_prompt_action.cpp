/*
 * Runs one send as a chain of awaited steps. sendPrompt claims the send by setting the status and
 * emptying the field; sendAfterAccepted then gets the key, picks the models, stores the chat, the
 * attachments and the prompt, and launches the requests. SendSteps travels along by value with the
 * model, the guarded page and the session mark taken at the start. The session is asked again
 * after the waits for the key and the stores, because another user may have signed in meanwhile.
 * An early end after the claim must put the status back to idle, or sendPrompt would turn away
 * later sends.
 */
#include "pages/multi_prompt_workspace/send_prompt_action.h"

#include "app_state.h"
#include "auth/auth_util.h"
#include "backend/schema/users_record.h"
#include "components/action_feedback.h"
#include "custom_code/actions/prompt_engine/fan_out.h"
#include "custom_code/actions/prompt_engine/model_catalogue.h"
#include "custom_code/actions/session_key.h"
#include "custom_code/actions/stores/chats_store.h"
#include "custom_code/actions/stores/projects_store.h"
#include "custom_code/actions/user_folders.h"
#include "log_categories.h"
#include "pages/multi_prompt_workspace/multi_prompt_workspace_model.h"
#include "task_end.h"
#include "tessel/internationalization.h"
#include "tessel/notice_bar.h"

#include <QDateTime>

namespace {

const QString kThinking = QStringLiteral("thinking");
const QString kIdle = QStringLiteral("idle");

// Copies share one model and keep it alive, so the coroutine and the key notice callback can each
// hold their own after the page is gone.
class SendSteps
{
public:
    SendSteps(std::shared_ptr<MultiPromptWorkspaceModel> model, QPointer<QWidget> page)
        : m_model(std::move(model))
        , m_page(std::move(page))
    {
    }

    void refresh() const
    {
        // The guarded pointer turns null when the page is destroyed, which can happen during a
        // wait; the send goes on without it.
        if (m_page)
            m_model->updatePage();
    }
    // Every notice of the send comes here, its refusals too. A send that the end of the
    // program cut short has failed at nothing: whatever its step gave, it tells nobody.
    void notice(const QString &text, int durationMs) const
    {
        if (TaskEnd::reached()) {
            qCDebug(lcEngine).noquote() << QStringLiteral("send notice dropped: the program is ending");
            return;
        }
        if (m_page)
            showNoticeSnackBar(m_page, text, durationMs);
    }
    void notice(const ActionResult &failure, int durationMs) const { notice(failureText(m_page, failure), durationMs); }
    void stopIdle() const
    {
        m_model->sendStatus = kIdle;
        refresh();
    }
    // Nothing was sent: the prompt goes back into the field, unless something new was
    // typed there meanwhile. The attachments were never touched.
    void giveBackPrompt() const
    {
        MultiPromptWorkspaceModel &model = *m_model;
        if (model.textController && model.textController->toPlainText().isEmpty())
            model.textController->setPlainText(model.promptText);
    }
    // stopIdle comes last because it refreshes the page, which then shows the restored prompt and
    // the idle status together.
    void refuse(const QString &text, int durationMs) const
    {
        notice(text, durationMs);
        giveBackPrompt();
        stopIdle();
    }
    void refuse(const ActionResult &failure, int durationMs) const { refuse(failureText(m_page, failure), durationMs); }
    double screenWidth() const
    {
        // The width of the whole window, not of the page. With the page gone, the app state's
        // paneWidth takes its place.
        if (m_page && m_page->window())
            return m_page->window()->width();
        return TsAppState::instance().paneWidth;
    }
    // Asked after each wait: whether the user the send began with is still signed in on
    // the same database. When not (a sign-out, another user's sign-in), nothing of the
    // send belongs to the session now open: it ends here, storing and sending nothing more.
    bool userStayed(const QString &during) const
    {
        // A false answer has already given the prompt back and set the status to idle, so the
        // caller only has to return.
        if (m_session.holds())
            return true;
        qCInfo(lcEngine).noquote() << QStringLiteral("send dropped: the user changed while ") + during;
        giveBackPrompt();
        stopIdle();
        return false;
    }

    std::shared_ptr<MultiPromptWorkspaceModel> m_model;
    QPointer<QWidget> m_page;
    // Made together with the first SendSteps, before any wait; the copies carry that same mark on.
    SessionMark m_session;
};

// The key callables' outcomes, kept as the screen's records of them.
void keepKeyCalls(MultiPromptWorkspaceModel &model, const SessionKeyCalls &calls)
{
    // An unset outcome leaves the earlier record as it was; only a set one, true or false, is
    // written.
    if (calls.companyVault)
        model.companyVaultResult.succeeded = *calls.companyVault;
    if (calls.mint)
        model.mintKeyResult.succeeded = *calls.mint;
    if (calls.aiKey)
        model.sessionKeyResult.succeeded = *calls.aiKey;
}

// Copies each attachment on its own, so the ones that could not be copied are known.
struct CopiedAttachments
{
    // One entry is added to both paths and copied for each stored file, so the two lists keep the
    // same length and order.
    QStringList paths;
    QList<TsUploadedFile> copied;
    QList<TsUploadedFile> notCopied;
};

// Stops at the first file after the session ended: the rest belong to nobody now.
QCoro::Task<CopiedAttachments> copyAttachments(QList<TsUploadedFile> files, qint64 chatId, SessionMark session)
{
    CopiedAttachments copied;
    // The list is a copy of the model's: files attached while a copy is awaited change the model's
    // list, not the one this loop walks.
    for (const TsUploadedFile &file : files) {
        if (!session.holds())
            break;
        const QString name = file.originalFilename.value_or(file.name.value_or(QString()));
        // The call gives one path for its whole list, so it gets a single file: an empty path then
        // tells exactly which file failed.
        QList<MediaAttachment> one;
        one.append(MediaAttachment{name, file.data()});
        const QString path = co_await saveFilesToOrvaneMedia(one, chatId);
        if (path.isEmpty()) {
            copied.notCopied.append(file);
        } else {
            copied.paths.append(path);
            copied.copied.append(file);
        }
    }
    co_return copied;
}

// Takes the steps by value, since a reference could dangle across a wait. The references below
// stay valid: one is to the app's single state, the other to the model that the steps keep alive.
QCoro::Task<> sendAfterAccepted(SendSteps steps)
{
    TsAppState &state = TsAppState::instance();
    MultiPromptWorkspaceModel &model = *steps.m_model;

    if (balanceRefusesSending()) {
        steps.refuse(QStringLiteral("Insufficient balance. Please add credits in your settings to submit prompts."),
                     3100);
        co_return;
    }

    const SessionKeyNotice keyNotice = [steps](const QString &text, int durationMs) { steps.notice(text, durationMs); };
    const SessionKeyOutcome key = co_await obtainSessionAiKey(keyNotice);
    keepKeyCalls(model, key.calls);
    // Asked before the key's result is looked at, so a fetch that failed because the user signed
    // out ends without a key notice.
    if (!steps.userStayed(QStringLiteral("the key was fetched")))
        co_return;
    if (!key.result) {
        steps.refuse(key.result, 4000);
        co_return;
    }

    // No tile on, or privacy mode leaving none of them: nothing would be sent, so nothing
    // is stored either.
    const QStringList modelIds = PromptEngine::modelsToAsk(
        PromptEngine::filterEnabledModels(state.selectedModels, state.selectedPlatforms), state.zdrModelIds,
        state.isPrivacyModeEnabled());
    if (modelIds.isEmpty()) {
        steps.giveBackPrompt();
        steps.stopIdle();
        co_return;
    }

    model.sendStatus = kThinking;
    // Filled again below only when there are attachments; without the clearing, a prompt with none
    // would be stored with the paths of the send before.
    model.mediaPaths.clear();
    steps.refresh();

    if (state.currentChatId == 0) {
        // The id is the clock in milliseconds, known before anything is stored, so one number
        // serves the chat, its project link and its attachments.
        const qint64 chatId = QDateTime::currentMSecsSinceEpoch();
        const ActionResult created = co_await createChat(chatId);
        if (!steps.userStayed(QStringLiteral("the chat was stored")))
            co_return;
        if (!created) {
            steps.refuse(created, 4000);
            co_return;
        }
        // Set only once the chat is stored: after a failed creation it stays 0, and the next send
        // tries to create a chat again.
        state.currentChatId = chatId;
        steps.refresh();
        const ActionResult attached = co_await setChatProject(chatId, state.currentProjectId);
        if (!steps.userStayed(QStringLiteral("the chat joined its project")))
            co_return;
        // A chat that could not join its project can still take the prompt, so this failure is
        // told and the send goes on.
        if (!attached)
            steps.notice(attached, 4000);
        const ActionValue<QList<ProjectSummary>> projects = co_await loadProfileProjects();
        if (!steps.userStayed(QStringLiteral("the projects were read")))
            co_return;
        // A failed read is passed over and leaves the lists on the screen as they were.
        if (projects) {
            model.reloadedProjects = projects.value();
            model.workspaceProjects = model.reloadedProjects;
        }
        steps.refresh();
    }
    // Either the chat that was open or the one just created. The local copy keeps the rest of the
    // send on it, even if currentChatId changes during a wait.
    const qint64 chatId = state.currentChatId;

    // The files this send takes; files attached while it runs stay for the next one.
    QList<TsUploadedFile> taken;
    if (!model.uploadedFilePath.isEmpty()) {
        const CopiedAttachments copied = co_await copyAttachments(model.uploadedFilePath, chatId, steps.m_session);
        if (!steps.userStayed(QStringLiteral("the attachments were copied")))
            co_return;
        taken = copied.copied;
        // A failed copy does not stop the send: of three files with one failure, two paths go with
        // the prompt, one per line, and a notice is shown.
        const QList<TsUploadedFile> &notCopied = copied.notCopied;
        model.savedMediaPaths = copied.paths.join(QLatin1Char('\n'));
        model.mediaPaths = model.savedMediaPaths;
        if (!notCopied.isEmpty())
            steps.notice(TsLocalizations::of(steps.m_page).getText(QStringLiteral("qaii35ht")), 4000);
        steps.refresh();
    }

    const QString mediaPaths = model.mediaPaths;
    const QString promptText = model.promptText;
    const ActionValue<qint64> saved = co_await savePrompt(chatId, mediaPaths, promptText);
    if (!steps.userStayed(QStringLiteral("the prompt was stored")))
        co_return;
    if (!saved) {
        // No request has gone out yet. A chat created above stays current, so a new try stores its
        // prompt there instead of creating another chat.
        steps.refuse(saved.result(), 4000);
        co_return;
    }
    model.lastInsertRows = {saved.value()};
    state.currentPromptId = saved.value();
    steps.refresh();

    const QStringList zdrIds = state.zdrModelIds;
    const double width = steps.screenWidth();
    co_await PromptEngine::fireParallelOpenRouterRequests(
        state.sessionKey, model.promptText, chatId, state.currentPromptId, modelIds, zdrIds, width, model.mediaPaths);

    // Idle follows the launch, not the answers, so the next prompt can be sent while models are
    // still answering.
    model.sendStatus = kIdle;
    // Only copied files leave the list. If A was copied, B failed and C was attached meanwhile, B
    // and C stay. A send that ended earlier never gets here and keeps all its files for a new try.
    for (const TsUploadedFile &file : std::as_const(taken))
        model.uploadedFilePath.removeOne(file);
    steps.refresh();
}

} // namespace

bool balanceRefusesSending()
{
    const std::optional<UsersRecord> &record = currentUserRecord();
    // A missing document counts as no credit and as no company, so it refuses; a balance of 0 with
    // a company id passes.
    const bool noCredit = !record || record->balance() <= 0;
    const bool noCompany = !record || record->companyId().isEmpty();
    return noCredit && noCompany;
}

QCoro::Task<> sendPrompt(std::shared_ptr<MultiPromptWorkspaceModel> model, QPointer<QWidget> page)
{
    if (model->sendStatus == kThinking)
        co_return;
    // The field is cleared below, so this copy is what giveBackPrompt restores after a refusal.
    model->promptText = model->textController ? model->textController->toPlainText() : QString();
    if (page)
        model->updatePage();
    if (model->promptText.isEmpty())
        co_return;
    // No wait lies between the test of the status and this line, so a second press on the same
    // thread cannot start a send in between.
    model->sendStatus = kThinking;
    if (model->textController)
        model->textController->clear();
    SendSteps steps(model, page);
    steps.refresh();
    // An exception from a step would otherwise leave the status at thinking and block later sends;
    // refuse resets it. At the end of the program its notice is dropped and only the log tells.
    try {
        co_await sendAfterAccepted(steps);
    } catch (const std::exception &error) {
        const QString reason = QString::fromUtf8(error.what());
        if (TaskEnd::reached())
            qCDebug(lcEngine).noquote() << QStringLiteral("send ended with the program: ") + reason;
        else
            qCInfo(lcEngine).noquote() << (QStringLiteral("send failed: ") + reason);
        steps.refuse(ActionResult::ownTextFailure(kSendFailed), 4000);
    }
}
