#include "session_key.h"

#include "auth/auth_util.h"
#include "backend/custom_cloud_functions/cloud_function_call.h"
#include "backend/schema/users_record.h"
#include "functions_error.h"
#include "tessel/util/json_text.h"

#include <QJsonObject>

#include <optional>
#include <stdexcept>

namespace {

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

// The text form of the returned data's `key`, "null" when it holds none.
QString textAt(const QJsonValue &data, const QString &key)
{
    const QJsonValue value = data.toObject().value(key);
    return isJsonPresent(value) ? jsonTextForm(value) : QStringLiteral("null");
}

} // namespace

QString noAiKeyText()
{
    return QStringLiteral("Your AI key isn't available right now. If you're on a team, ask your admin to check the "
                          "team key and billing.");
}

QCoro::Task<ActionValue<QString>> fetchKeyVault()
{
    const std::optional<UsersRecord> &record = currentUserRecord();
    if (record && !record->companyId().isEmpty()) {
        const QString vaultCall = QStringLiteral("getMyCompanyVault");
        const std::optional<QJsonValue> data = co_await callKeyFunction(vaultCall, QJsonObject());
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

QCoro::Task<ActionResult> mintProvisionedKey(double creditAmount)
{
    const QString mintCall = QStringLiteral("mintProvisionedKey");
    QJsonObject payload;
    payload.insert(QStringLiteral("creditAmount"), creditAmount);
    const std::optional<QJsonValue> minted = co_await callKeyFunction(mintCall, payload);
    if (!minted)
        co_return ActionResult::failure(QStringLiteral("Unable to initialize session. Please try again."));
    co_return ActionResult::success();
}

QCoro::Task<ActionValue<QString>> fetchSessionAiKey()
{
    const QString keyCall = QStringLiteral("getDecryptedSessionKey");
    const std::optional<QJsonValue> data = co_await callKeyFunction(keyCall, QJsonObject());
    if (!data)
        co_return ActionValue<QString>::failure(noAiKeyText());
    co_return ActionValue<QString>::success(textAt(*data, QStringLiteral("apiKey")));
}
