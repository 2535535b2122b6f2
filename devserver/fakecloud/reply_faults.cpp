/*
 * Bends a finished reply script into a late, silent, broken or damaged one, and works out who is
 * calling from the bearer token. A service queues faults, takes one for a reply and hands it to
 * applyFault together with the script it would have sent. On the caller's side, callerUid reads
 * the token with bearerToken and asks a UidResolver for its user.
 */
#include "reply_faults.h"

#include "identity_service.h"

namespace fakecloud {

ReplyScript applyFault(const ReplyFault &fault, ReplyScript script)
{
    switch (fault.kind) {
    case ReplyFault::Kind::None:
        return script;
    case ReplyFault::Kind::Delay: {
        ReplyScript delayed;
        // The wait comes before the first copied step, so even the status line is late; the
        // script's own waits still apply after it.
        delayed.wait(fault.ms);
        for (const auto &step : script.steps()) {
            switch (step.kind) {
            case ReplyScript::StepKind::Write: delayed.write(step.bytes); break;
            case ReplyScript::StepKind::Wait: delayed.wait(step.ms); break;
            case ReplyScript::StepKind::Close: delayed.close(); break;
            case ReplyScript::StepKind::Reset: delayed.reset(); break;
            }
        }
        return delayed;
    }
    case ReplyFault::Kind::Hang:
        return ReplyScript().wait(10 * 60 * 1000).close();
    case ReplyFault::Kind::Drop:
        // A few bytes first, so that the client sees a broken reply rather than a
        // connection it may quietly try again.
        return ReplyScript().write("HTTP/1.1 2").reset();
    case ReplyFault::Kind::Corrupt: {
        // The writes are joined first, so a blank line that ends the headers is found even when
        // two writes split it. The body keeps its length, so a Content-Length header still
        // matches. Without a blank line, indexOf gives -1 and the overwriting starts at byte 0.
        QByteArray bytes;
        for (const auto &step : script.steps()) {
            if (step.kind == ReplyScript::StepKind::Write)
                bytes += step.bytes;
        }
        const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
        const qsizetype bodyStart = headEnd < 0 ? 0 : headEnd + 4;
        for (qsizetype i = bodyStart; i < bytes.size(); ++i)
            bytes[i] = char(0xff);
        return ReplyScript().write(bytes);
    }
    }
    return script;
}

void FaultQueue::push(const ReplyFault &fault, int times)
{
    for (int i = 0; i < times; ++i)
        m_faults.append(fault);
}

ReplyFault FaultQueue::take()
{
    // An empty queue gives a default fault of kind None, which applyFault passes through, so
    // callers need no check of their own.
    return m_faults.isEmpty() ? ReplyFault() : m_faults.takeFirst();
}

UidResolver identityUidResolver(std::shared_ptr<const IdentityService> identity)
{
    // The lambda holds its own shared pointer, so the identity service lives at least as long as
    // the resolver.
    return [identity](const QByteArray &idToken) {
        return identity->uidForIdToken(QString::fromUtf8(idToken)).value_or(QString());
    };
}

QByteArray bearerToken(const HttpRequest &request)
{
    const QByteArray value = request.header("Authorization").trimmed();
    // The match is case-sensitive and includes the blank. A bare "Bearer " has lost its blank to
    // trimmed() and so gives no token.
    if (!value.startsWith("Bearer "))
        return {};
    return value.mid(7).trimmed();
}

std::optional<QString> callerUid(const HttpRequest &request, const UidResolver &resolveUid)
{
    const QByteArray token = bearerToken(request);
    if (token.isEmpty())
        return QString();
    // With no resolver set, every token that is sent counts as not valid.
    const QString uid = resolveUid ? resolveUid(token) : QString();
    if (uid.isEmpty())
        return std::nullopt;
    return uid;
}

ReplyScript unauthenticatedReply()
{
    return errorReply(401, QStringLiteral("UNAUTHENTICATED"), QStringLiteral("Request had invalid authentication credentials."));
}

ReplyScript errorReply(int httpStatus, const QString &status, const QString &message)
{
    return ReplyScript::json(httpStatus, {{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), httpStatus},
                                                                               {QStringLiteral("status"), status},
                                                                               {QStringLiteral("message"), message}}}});
}

} // namespace fakecloud
