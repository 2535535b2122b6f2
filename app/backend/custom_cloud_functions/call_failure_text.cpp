/*
 * Turns call errors into log text and decides which service messages a user may see, going by the
 * error's code and the start of its message.
 */
#include "call_failure_text.h"

#include "functions_error.h"

namespace {

// Both tests must hold: an "internal" error with any other message stays showable.
bool carriesReplyText(const QString &code, const QString &message)
{
    return code == QLatin1String("internal") && message.startsWith(QLatin1String("HTTP "));
}

} // namespace

QString describeCallFailure(const std::exception &error)
{
    if (const auto *functionsError = dynamic_cast<const FunctionsError *>(&error)) {
        // A positive status is added to the code, as in "internal: HTTP 500".
        if (functionsError->httpStatus() > 0)
            return functionsError->code() + QStringLiteral(": HTTP %1").arg(functionsError->httpStatus());
        return functionsError->code();
    }
    return QString::fromUtf8(error.what());
}

bool isShowableMessage(const QString &code, const QString &message)
{
    return !message.trimmed().isEmpty() && !carriesReplyText(code, message);
}
