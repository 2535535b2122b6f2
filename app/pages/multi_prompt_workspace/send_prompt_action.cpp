#include "pages/multi_prompt_workspace/send_prompt_action.h"

#include "app_state.h"
#include "auth/auth_util.h"
#include "backend/custom_cloud_functions/cloud_function_call.h"
#include "backend/schema/users_record.h"
#include "backend/sqlite/sqlite_manager.h"
#include "log_categories.h"
#include "custom_code/actions/prompt_engine/fan_out.h"
#include "custom_code/actions/prompt_engine/model_catalogue.h"
#include "custom_code/actions/stores/chats_store.h"
#include "custom_code/actions/stores/projects_store.h"
#include "custom_code/actions/user_folders.h"
#include "functions_error.h"
#include "pages/multi_prompt_workspace/multi_prompt_workspace_model.h"
#include "tessel/notice_bar.h"

#include <QDateTime>
#include <QJsonObject>

namespace {

const QString kThinking = QStringLiteral("thinking");
const QString kIdle = QStringLiteral("idle");

// The callable's returned data, or nothing when it failed with the client's own error.
QCoro::Task<std::optional<QJsonValue>> callKeyFunction(QString name, QJsonObject payload)
{
    try {
        const QJsonValue data = co_await callCloudFunction(name, payload);
        co_return data;
    } catch (const FunctionsError &) {
        co_return std::nullopt;
    }
}

QString textAt(const std::optional<QJsonValue> &data, const QString &key)
{
    if (!data)
        return QStringLiteral("null");
    const QJsonValue value = data->toObject().value(key);
    return value.isString() ? value.toString() : QStringLiteral("null");
}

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
        if (m_page)
            m_model->updatePage();
    }
    void notice(const QString &text, int durationMs) const
    {
        if (m_page)
            showNoticeSnackBar(m_page, text, durationMs);
    }
    void stopIdle() const
    {
        m_model->sendStatus = kIdle;
        refresh();
    }
    double screenWidth() const
    {
        if (m_page && m_page->window())
            return m_page->window()->width();
        return TsAppState::instance().paneWidth;
    }

    std::shared_ptr<MultiPromptWorkspaceModel> m_model;
    QPointer<QWidget> m_page;
};

// Fetches the vault of the user (or of the user's company) into the session key.
QCoro::Task<> fetchVault(SendSteps steps)
{
    TsAppState &state = TsAppState::instance();
    const std::optional<UsersRecord> &record = currentUserRecord();
    const QString companyId = record ? record->companyId() : QString();
    if (!companyId.isEmpty()) {
        const QString vaultCall = QStringLiteral("getMyCompanyVault");
        const std::optional<QJsonValue> data = co_await callKeyFunction(vaultCall, QJsonObject());
        steps.m_model->companyVaultResult.succeeded = data.has_value();
        steps.m_model->companyVaultResult.resultData = data.value_or(QJsonValue());
        state.sessionKey = textAt(data, QStringLiteral("encryptedVault"));
        steps.refresh();
        co_return;
    }
    const double balance = record ? record->balance() : 0.0;
    const QString mintCall = QStringLiteral("mintProvisionedKey");
    QJsonObject mintPayload;
    mintPayload.insert(QStringLiteral("creditAmount"), balance);
    const std::optional<QJsonValue> minted = co_await callKeyFunction(mintCall, mintPayload);
    steps.m_model->mintKeyResult.succeeded = minted.has_value();
    if (!minted) {
        steps.notice(QStringLiteral("Unable to initialize session. Please try again."), 2849);
        co_return;
    }
    steps.notice(QStringLiteral("Initializing session..."), 1350);
    const std::optional<DocumentReference> reference = currentUserReference();
    if (!reference)
        co_return;
    // The vault is read from this fresh copy: the cached document may not have caught
    // up with the mint yet.
    const UsersRecord fresh = co_await UsersRecord::getDocumentOnce(*reference);
    state.sessionKey = fresh.encryptedVault();
}

// Copies each attachment on its own, so the ones that could not be copied are known.
struct CopiedAttachments
{
    QStringList paths;
    QList<TsUploadedFile> notCopied;
};

QCoro::Task<CopiedAttachments> copyAttachments(QList<TsUploadedFile> files, qint64 chatId)
{
    CopiedAttachments copied;
    for (const TsUploadedFile &file : files) {
        const QString name = file.originalFilename.value_or(file.name.value_or(QString()));
        QList<MediaAttachment> one;
        one.append(MediaAttachment{name, file.data()});
        const QString path = co_await saveFilesToOrvaneMedia(one, chatId);
        if (path.isEmpty())
            copied.notCopied.append(file);
        else
            copied.paths.append(path);
    }
    co_return copied;
}

QCoro::Task<> sendAfterAccepted(SendSteps steps)
{
    TsAppState &state = TsAppState::instance();
    MultiPromptWorkspaceModel &model = *steps.m_model;

    if (balanceRefusesSending()) {
        steps.notice(QStringLiteral("Insufficient balance. Please add credits in your settings to submit prompts."), 3100);
        steps.stopIdle();
        co_return;
    }

    const quint64 epoch = SQLiteManager::databaseEpoch();
    if (!hasSessionKey(state.sessionKey))
        co_await fetchVault(steps);
    const QString keyCall = QStringLiteral("getDecryptedSessionKey");
    const std::optional<QJsonValue> keyData = co_await callKeyFunction(keyCall, QJsonObject());
    if (SQLiteManager::databaseEpoch() != epoch) {
        // The user changed while the key was fetched: nothing of this send belongs to the new one.
        qCInfo(lcEngine).noquote() << (QStringLiteral("send dropped: the user changed while the key was fetched"));
        steps.stopIdle();
        co_return;
    }
    model.sessionKeyResult.succeeded = keyData.has_value();
    model.sessionKeyResult.resultData = keyData.value_or(QJsonValue());
    state.sessionKey = textAt(keyData, QStringLiteral("apiKey"));
    if (!hasSessionKey(state.sessionKey)) {
        steps.notice(QStringLiteral("Your AI key isn't available right now. If you're on a team, ask your admin to "
                                    "check the team key and billing."),
                     4000);
        steps.stopIdle();
        co_return;
    }

    model.sendStatus = kThinking;
    model.mediaPaths.clear();
    steps.refresh();

    if (state.currentChatId == 0) {
        const qint64 chatId = QDateTime::currentMSecsSinceEpoch();
        SQLiteManager::instance().createChat(chatId);
        state.currentChatId = chatId;
        steps.refresh();
        const ActionResult attached = co_await setChatProject(chatId, state.currentProjectId);
        if (!attached)
            steps.notice(attached.message(), 4000);
        const ActionValue<QList<ProjectSummary>> projects = co_await loadProfileProjects();
        if (projects) {
            model.reloadedProjects = projects.value();
            model.workspaceProjects = model.reloadedProjects;
        }
        steps.refresh();
    }
    const qint64 chatId = state.currentChatId;

    QList<TsUploadedFile> notCopied;
    if (!model.uploadedFilePath.isEmpty()) {
        const CopiedAttachments copied = co_await copyAttachments(model.uploadedFilePath, chatId);
        notCopied = copied.notCopied;
        model.savedMediaPaths = copied.paths.join(QLatin1Char('\n'));
        model.mediaPaths = model.savedMediaPaths;
        if (!notCopied.isEmpty())
            steps.notice(QStringLiteral("Some files could not be attached and were not sent."), 4000);
        steps.refresh();
    }

    SQLiteManager::instance().savePrompt(chatId, model.mediaPaths, model.promptText);
    const QList<GetLastInsertIdRow> rows = SQLiteManager::instance().getLastInsertId();
    model.lastInsertRows.clear();
    for (const GetLastInsertIdRow &row : rows)
        model.lastInsertRows.append(row.id());
    if (!rows.isEmpty())
        state.currentPromptId = rows.first().id();
    steps.refresh();

    const QStringList modelIds = PromptEngine::filterEnabledModels(state.selectedModels, state.selectedPlatforms);
    const QStringList zdrIds = state.zdrModelIds;
    const double width = steps.screenWidth();
    co_await PromptEngine::fireParallelOpenRouterRequests(state.sessionKey, model.promptText, chatId,
                                                          state.currentPromptId, modelIds, zdrIds, width,
                                                          model.mediaPaths);

    model.sendStatus = kIdle;
    model.uploadedFilePath = notCopied;
    steps.refresh();
}

} // namespace

bool balanceRefusesSending()
{
    const std::optional<UsersRecord> &record = currentUserRecord();
    const bool noCredit = !record || record->balance() <= 0;
    const bool noCompany = !record || record->companyId().isEmpty();
    return noCredit && noCompany;
}

QCoro::Task<> sendPrompt(std::shared_ptr<MultiPromptWorkspaceModel> model, QPointer<QWidget> page)
{
    if (model->sendStatus == kThinking)
        co_return;
    model->promptText = model->textController ? model->textController->toPlainText() : QString();
    if (page)
        model->updatePage();
    if (model->promptText.isEmpty())
        co_return;
    model->sendStatus = kThinking;
    if (model->textController)
        model->textController->clear();
    SendSteps steps(model, page);
    steps.refresh();
    try {
        co_await sendAfterAccepted(steps);
    } catch (const std::exception &error) {
        qCInfo(lcEngine).noquote() << (QStringLiteral("send failed: ") + QString::fromUtf8(error.what()));
        model->sendStatus = kIdle;
        if (model->textController && model->textController->toPlainText().isEmpty())
            model->textController->setPlainText(model->promptText);
        steps.notice(QStringLiteral("Sending failed. Please try again."), 4000);
        steps.refresh();
    }
}
