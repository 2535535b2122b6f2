#include "session_key.h"

#include "app_state.h"
#include "auth/auth_util.h"
#include "backend/custom_cloud_functions/call_failure_text.h"
#include "backend/custom_cloud_functions/cloud_function_call.h"
#include "backend/schema/users_record.h"
#include "backend/sqlite/sqlite_manager.h"
#include "functions_error.h"
#include "log_categories.h"
#include "tessel/util/json_text.h"

#include <QJsonObject>

#include <stdexcept>

namespace {

const QString kNull = QStringLiteral("null");

// The callable's returned data, or nothing when it failed with the client's own error.
QCoro::Task<std::optional<QJsonValue>> callKeyFunction(QString name, QJsonObject payload)
{
    try {
        const QJsonValue sent = payload;
        const QJsonValue data = co_await callCloudFunction(name, sent);
        co_return data;
    } catch (const FunctionsError &error) {
        // The caller reports it as a missing key or vault; the reason is only here.
        qCWarning(lcAuth).noquote() << QStringLiteral("Error calling ") + name + QStringLiteral(": ")
                + describeCallFailure(error);
    }
    co_return std::nullopt;
}

// The text form of the returned data's `key`, "null" when it holds none.
QString textAt(const QJsonValue &data, const QString &key)
{
    const QJsonValue value = data.toObject().value(key);
    return isJsonPresent(value) ? jsonTextForm(value) : kNull;
}

bool isCompanyUser()
{
    const std::optional<UsersRecord> &record = currentUserRecord();
    return record && !record->companyId().isEmpty();
}

QCoro::Task<ActionValue<QString>> fetchKeyVault()
{
    if (isCompanyUser()) {
        const QString vaultCall = QStringLiteral("getMyCompanyVault");
        const QJsonObject emptyMap;
        const std::optional<QJsonValue> data = co_await callKeyFunction(vaultCall, emptyMap);
        if (!data)
            co_return ActionValue<QString>::failure(QStringLiteral("Couldn't load workspace, please retry."));
        co_return ActionValue<QString>::success(textAt(*data, QStringLiteral("encryptedVault")));
    }
    const std::optional<DocumentReference> reference = currentUserReference();
    if (!reference)
        throw std::runtime_error("no signed-in user's document");
    // The fresh copy, not the cached document, which may not have caught up with a mint yet.
    const UsersRecord fresh = co_await UsersRecord::getDocumentOnce(*reference);
    co_return ActionValue<QString>::success(fresh.encryptedVault());
}

// The vault into the session key, as the log-in and a send's first key both take it.
QCoro::Task<SessionKeyOutcome> storeVault(SessionMark mark, SessionKeyOutcome outcome)
{
    const bool company = isCompanyUser();
    const ActionValue<QString> vault = co_await fetchKeyVault();
    if (company)
        outcome.calls.companyVault = vault.ok();
    if (!mark.holds()) {
        outcome.userChanged = true;
        co_return outcome;
    }
    if (vault)
        TsAppState::instance().sessionKey = vault.value();
    outcome.result = vault.result();
    co_return outcome;
}

// Has the cloud provision an individual's key worth the cached balance, which puts its
// vault into the user's document.
QCoro::Task<bool> mintKey()
{
    const std::optional<UsersRecord> &record = currentUserRecord();
    const double balance = record ? record->balance() : 0.0;
    const QString mintCall = QStringLiteral("mintProvisionedKey");
    QJsonObject payload;
    payload.insert(QStringLiteral("creditAmount"), balance);
    const std::optional<QJsonValue> minted = co_await callKeyFunction(mintCall, payload);
    co_return minted.has_value();
}

} // namespace

SessionMark::SessionMark() : m_uid(currentUserUid()), m_epoch(SQLiteManager::databaseEpoch())
{
}

bool SessionMark::holds() const
{
    return currentUserUid() == m_uid && SQLiteManager::databaseEpoch() == m_epoch;
}

QCoro::Task<SessionKeyOutcome> loadSessionVault()
{
    const SessionMark mark;
    const SessionKeyOutcome start;
    const SessionKeyOutcome outcome = co_await storeVault(mark, start);
    co_return outcome;
}

QCoro::Task<SessionKeyOutcome> obtainSessionAiKey(SessionKeyNotice notice)
{
    const SessionMark mark;
    SessionKeyOutcome outcome;
    TsAppState &state = TsAppState::instance();
    // Only while no vault or key was obtained yet: after a failed key call ("null") the
    // key call alone is tried again, so no second key is minted.
    if (state.sessionKey.isEmpty()) {
        bool vaultReady = true;
        if (!isCompanyUser()) {
            vaultReady = co_await mintKey();
            outcome.calls.mint = vaultReady;
            if (!mark.holds()) {
                outcome.userChanged = true;
                co_return outcome;
            }
            if (vaultReady)
                notice(QStringLiteral("Initializing session..."), 1350);
            else
                notice(QStringLiteral("Unable to initialize session. Please try again."), 2849);
        }
        if (vaultReady) {
            outcome = co_await storeVault(mark, outcome);
            if (outcome.userChanged)
                co_return outcome;
            if (!outcome.result)
                state.sessionKey = kNull;
        }
    }

    const QString keyCall = QStringLiteral("getDecryptedSessionKey");
    const QJsonObject emptyMap;
    const std::optional<QJsonValue> data = co_await callKeyFunction(keyCall, emptyMap);
    outcome.calls.aiKey = data.has_value();
    if (!mark.holds()) {
        outcome.userChanged = true;
        co_return outcome;
    }
    state.sessionKey = data ? textAt(*data, QStringLiteral("apiKey")) : kNull;
    if (hasSessionKey(state.sessionKey))
        outcome.result = ActionResult::success();
    else
        outcome.result = ActionResult::failure(
            QStringLiteral("Your AI key isn't available right now. If you're on a team, ask your admin to check the "
                           "team key and billing."));
    co_return outcome;
}

void forgetSessionKey(const SessionMark &mark)
{
    if (mark.holds())
        TsAppState::instance().sessionKey.clear();
}

QCoro::Task<void> refillSessionKey(SessionMark mark)
{
    if (!mark.holds())
        co_return;
    try {
        const QString keyCall = QStringLiteral("getDecryptedSessionKey");
        const QJsonValue emptyMap = QJsonObject();
        const QJsonValue result = co_await callCloudFunction(keyCall, emptyMap);
        if (!mark.holds()) {
            qCInfo(lcNet) << "callSetCompanyProvisioningKey: key refill dropped: the user changed while it ran";
            co_return;
        }
        const QString key = textAt(result, QStringLiteral("apiKey"));
        if (hasSessionKey(key)) {
            TsAppState &state = TsAppState::instance();
            state.update([&state, key] { state.sessionKey = key; });
        }
    } catch (const std::exception &error) {
        qCInfo(lcNet).noquote() << QStringLiteral("callSetCompanyProvisioningKey: key refill skipped: ")
                + describeCallFailure(error);
    }
}
