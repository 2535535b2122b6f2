#pragma once

#include "fake_cloud_server.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace fakecloud {

// What a test can do to a reply on its way out.
struct ReplyFault
{
    enum class Kind { None, Delay, Hang, Drop, Corrupt };
    Kind kind = Kind::None;
    int ms = 0;

    static ReplyFault delay(int ms) { return {Kind::Delay, ms}; }
    // Says nothing until the client gives up (or ten minutes pass).
    static ReplyFault hang() { return {Kind::Hang, 0}; }
    // Resets the connection in the middle of the status line.
    static ReplyFault drop() { return {Kind::Drop, 0}; }
    // Keeps the status line and headers and overwrites every byte of the body.
    static ReplyFault corrupt() { return {Kind::Corrupt, 0}; }
};

ReplyScript applyFault(const ReplyFault &fault, ReplyScript script);

// Faults for the next replies of a service, first in first out.
class FaultQueue
{
public:
    void push(const ReplyFault &fault, int times = 1);
    ReplyFault take();
    void clear() { m_faults.clear(); }

private:
    QList<ReplyFault> m_faults;
};

// Maps an ID token to its user id; the empty text for a token that is not valid.
using UidResolver = std::function<QString(const QByteArray &idToken)>;

class IdentityService;
// The uids of the ID tokens that the identity service issued.
UidResolver identityUidResolver(std::shared_ptr<const IdentityService> identity);

// The token of an "Authorization: Bearer <token>" header, or nothing.
QByteArray bearerToken(const HttpRequest &request);
// The caller's uid: the empty text without a token, nothing for a token that is not valid.
std::optional<QString> callerUid(const HttpRequest &request, const UidResolver &resolveUid);
ReplyScript unauthenticatedReply();

// {"error": {"code": <http status>, "status": <status>, "message": <message>}}.
ReplyScript errorReply(int httpStatus, const QString &status, const QString &message);

} // namespace fakecloud
