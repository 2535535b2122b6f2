#include "cloud_function_call.h"

#include "orvane_windows/windows_firebase_functions.h"

namespace {

std::shared_ptr<WindowsFirebaseFunctions> &registeredFunctions()
{
    static std::shared_ptr<WindowsFirebaseFunctions> functions;
    return functions;
}

} // namespace

void setCloudFunctions(std::shared_ptr<WindowsFirebaseFunctions> functions)
{
    registeredFunctions() = std::move(functions);
}

bool hasCloudFunctions()
{
    return registeredFunctions() != nullptr;
}

QCoro::Task<QJsonValue> callCloudFunction(QString name, QJsonValue payload)
{
    const auto functions = registeredFunctions();
    if (!functions)
        throw FunctionsError(QStringLiteral("internal"), QStringLiteral("The cloud functions client is not set up"));
    const WindowsHttpsCallable callable = functions->httpsCallable(QString(), name);
    co_return co_await callable.call(std::move(payload));
}
