/*
 * Keeps the process-wide functions client behind a function-local static, created on first use,
 * and routes callable calls to it.
 */
#include "cloud_function_call.h"

namespace {

std::shared_ptr<FunctionsClient> &registeredFunctions()
{
    static std::shared_ptr<FunctionsClient> functions;
    return functions;
}

} // namespace

void setCloudFunctions(std::shared_ptr<FunctionsClient> functions)
{
    registeredFunctions() = std::move(functions);
}

bool hasCloudFunctions()
{
    return registeredFunctions() != nullptr;
}

QCoro::Task<QJsonValue> callCloudFunction(QString name, QJsonValue payload)
{
    // The copied shared_ptr keeps this client alive across the await, even if setCloudFunctions
    // replaces it meanwhile.
    const auto functions = registeredFunctions();
    if (!functions)
        throw FunctionsError(QStringLiteral("internal"), QStringLiteral("The cloud functions client is not set up"));
    co_return co_await functions->callFunction(std::move(name), std::move(payload));
}
